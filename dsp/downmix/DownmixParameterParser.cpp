#include "DownmixParameterParser.h"
#include "DownmixScales.h"
#include "DownmixVocabulary.h"
#include "../../framework/processor/TsSelector.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
using DownmixParameters::Definition;
using DownmixParameters::TextForm;

// The whole text must be a finite number; strtod alone would accept "3abc" or "nan".
bool readNumber (const juce::String& text, double& number)
{
    const auto trimmed = text.trim().toStdString();
    if (trimmed.empty())
        return false;

    char* end = nullptr;
    errno = 0;
    number = std::strtod (trimmed.c_str(), &end);
    return errno == 0 && end == trimmed.c_str() + trimmed.size() && std::isfinite (number);
}

// A number with an optional unit suffix (any case, spaces allowed before it).
bool readNumberWithUnit (const juce::String& text, const char* unit, double& number)
{
    const auto trimmed = text.trim();
    const auto withoutUnit = trimmed.endsWithIgnoreCase (unit) ? trimmed.dropLastCharacters (static_cast<int> (strlen (unit)))
                                                                : trimmed;
    return readNumber (withoutUnit, number);
}

bool inRange (double number, double low, double high) { return number >= low && number <= high; }

// Index of `text` among `names` ignoring case and spaces; -1 when absent.
int findName (const juce::String& text, const juce::StringArray& names)
{
    const auto wanted = text.removeCharacters (" ");
    for (int i = 0; i < names.size(); ++i)
        if (wanted.equalsIgnoreCase (names[i].removeCharacters (" ")))
            return i;
    return -1;
}

bool parseChoice (const juce::String& text, const juce::StringArray& names, float& value)
{
    const int code = findName (text, names);
    if (code < 0)
        return false;
    value = TsSelector::toValue (code);
    return true;
}

// Two-state parameters hold 0 or 1, not selectors.
bool parseSwitch (const juce::String& text, const char* offName, const char* onName, float& value)
{
    const int state = findName (text, { offName, onName });
    if (state < 0)
        return false;
    value = static_cast<float> (state);
    return true;
}

juce::StringArray frameRateNames()
{
    juce::StringArray names;
    for (int code = 0; code < DownmixVocabulary::numFrameRates; ++code)
        names.add (DownmixVocabulary::frameRateName (code));
    return names;
}

bool parseNormalised (const juce::String& text, float& value)
{
    double number = 0.0;
    if (! readNumber (text, number) || ! inRange (number, 0.0, 1.0))
        return false;
    value = static_cast<float> (number);
    return true;
}

// What a value of this form looks like, for the refusal message.
juce::String expectedForm (TextForm form)
{
    switch (form)
    {
        case TextForm::OnOff:          return "On or Off";
        case TextForm::PrePost:        return "Pre or Post";
        case TextForm::Frequency:      return "a frequency from 20Hz to 22kHz";
        case TextForm::DbWithUnit:
        case TextForm::Db1:
        case TextForm::Db2:            return "a level from -70dB to 20dB";
        case TextForm::Milliseconds:   return "a delay from 0ms to 100ms";
        case TextForm::Pan:            return "a pan from <C> (0%) to 100%";
        case TextForm::MuteSolo:       return "Mute or Solo";
        case TextForm::Coefficient:    return "0dB, -3dB or -6dB";
        case TextForm::LfeCoefficient: return "0dB, -3dB, -6dB or -inf dB";
        case TextForm::RoutingName:    return "a routing name (Film, ITU, DTS, DTS1, DTS2, Dolby1, Dolby2, SDDS1, SDDS2, NM, Auto)";
        case TextForm::FrameRateName:  return "a frame rate (" + frameRateNames().joinIntoString (", ") + ")";
        case TextForm::MapVersion:     return "1";
        case TextForm::Value2:
        case TextForm::ValueGeneral:
        case TextForm::NotShown:       break;
    }
    return "a number from 0 to 1";
}

bool parseNatural (TextForm form, const juce::String& text, float& value)
{
    double number = 0.0;
    switch (form)
    {
        case TextForm::OnOff:   return parseSwitch (text, "Off", "On", value);
        case TextForm::PrePost: return parseSwitch (text, "Post", "Pre", value);

        case TextForm::Frequency:
        {
            const bool kilo = text.trim().endsWithIgnoreCase ("kHz");
            if (! readNumberWithUnit (text, kilo ? "kHz" : "Hz", number))
                return false;
            number *= kilo ? 1000.0 : 1.0;
            if (! inRange (number, DownmixScales::minHz, DownmixScales::maxHz))
                return false;
            value = static_cast<float> (DownmixScales::hzToFrequency (number));
            return true;
        }

        case TextForm::DbWithUnit:
        case TextForm::Db1:
        case TextForm::Db2:
            if (! readNumberWithUnit (text, "dB", number)
                || ! inRange (number, DownmixScales::minDb, DownmixScales::minDb + DownmixScales::dbRange))
                return false;
            value = DownmixScales::dbToLevel (static_cast<float> (number));
            return true;

        case TextForm::Milliseconds:
            if (! readNumberWithUnit (text, "ms", number) || ! inRange (number, 0.0, 100.0))
                return false;
            value = static_cast<float> (number / 100.0);
            return true;

        case TextForm::Pan:
            if (findName (text, { "<C>", "C" }) >= 0)
            {
                value = 0.0f;
                return true;
            }
            // The readout prints int (value * 101), so p % is the value p / 100.
            if (! readNumberWithUnit (text, "%", number) || ! inRange (number, 0.0, 100.0))
                return false;
            value = static_cast<float> (number / 100.0);
            return true;

        case TextForm::MuteSolo:       return parseChoice (text, { "Mute", "Solo" }, value);
        case TextForm::Coefficient:    return parseChoice (text, { "0dB", "-3dB", "-6dB" }, value);
        case TextForm::LfeCoefficient: return parseChoice (text, { "0dB", "-3dB", "-6dB", "-inf dB" }, value);

        case TextForm::RoutingName:
        {
            const int code = DownmixVocabulary::routingCodeForName (text.trim());
            if (code < 0)
                return false;
            value = TsSelector::toValue (code);
            return true;
        }

        case TextForm::FrameRateName:  return parseChoice (text, frameRateNames(), value);
        case TextForm::MapVersion:
            if (text.trim() != "1")
                return false;
            value = TsSelector::toValue (1);
            return true;

        case TextForm::Value2:
        case TextForm::ValueGeneral:
        case TextForm::NotShown:
            break;
    }

    return parseNormalised (text, value);
}
} // namespace

const Definition* DownmixParameterParser::findHostParameter (const juce::String& key)
{
    for (const auto& definition : DownmixParameters::all())
        if (definition.index < DownmixParameters::numHost && key.equalsIgnoreCase (definition.key))
            return &definition;
    return nullptr;
}

bool DownmixParameterParser::parseValue (const Definition& definition, const juce::String& text, bool normalised,
                                         float& value, juce::String& error)
{
    if (normalised ? parseNormalised (text, value) : parseNatural (definition.text, text, value))
        return true;

    error = "bad value '" + text + "' for " + definition.key + ": expected "
          + (normalised ? juce::String ("a number from 0 to 1") : expectedForm (definition.text));
    return false;
}

bool DownmixParameterParser::parseAssignment (const juce::String& assignment, bool normalised, Setting& setting, juce::String& error)
{
    const int equals = assignment.indexOfChar ('=');
    if (equals <= 0)
    {
        error = "expected Key=value, got '" + assignment + "'";
        return false;
    }

    const auto key = assignment.substring (0, equals).trim();
    const auto* definition = findHostParameter (key);
    if (definition == nullptr)
    {
        error = "unknown parameter '" + key + "'";
        return false;
    }

    float value = 0.0f;
    if (! parseValue (*definition, assignment.substring (equals + 1), normalised, value, error))
        return false;

    setting = { definition->index, value };
    return true;
}
