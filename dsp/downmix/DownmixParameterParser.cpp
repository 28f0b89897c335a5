/*
 * Turns Key=value text into a host parameter index and a stored value, or into an error that lists
 * the accepted values. parseAssignment splits at the first '=', and findHostParameter matches the
 * key, ignoring case, among host parameters. parseValue reads the value either as a raw 0..1
 * number or in the parameter's own units. Natural reading tries named choices first, then converts
 * frequencies, levels, delays, pans and the map version through DownmixScales and TsSelector.
 */
#include "DownmixParameterParser.h"
#include "DownmixChoices.h"
#include "DownmixScales.h"
#include "SurroundDelays.h"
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
    // Trimming first matters: trailing spaces would stop strtod short of the end and fail the end
    // check below.
    const auto trimmed = text.trim().toStdString();
    if (trimmed.empty())
        return false;

    char* end = nullptr;
    // errno is cleared so that a stale error is not read as this call's. An overflowing text such
    // as "1e999" sets ERANGE and is rejected.
    errno = 0;
    number = std::strtod (trimmed.c_str(), &end);
    // Three checks: no range error, every character consumed, and a finite result, which also
    // rejects "inf" and "nan".
    return errno == 0 && end == trimmed.c_str() + trimmed.size() && std::isfinite (number);
}

// A number with an optional unit suffix (any case, spaces allowed before it).
bool readNumberWithUnit (const juce::String& text, const char* unit, double& number)
{
    const auto trimmed = text.trim();
    // Only a matching suffix is removed, ignoring case: "2.5 MS" with unit "ms" becomes "2.5 ",
    // which readNumber trims and reads as 2.5.
    const auto withoutUnit = trimmed.endsWithIgnoreCase (unit) ? trimmed.dropLastCharacters (static_cast<int> (strlen (unit)))
                                                                : trimmed;
    return readNumber (withoutUnit, number);
}

bool inRange (double number, double low, double high) { return number >= low && number <= high; }

// Names match ignoring case and spaces ("-inf dB" is also "-INFDB").
bool sameName (const juce::String& text, const juce::String& name)
{
    return text.removeCharacters (" ").equalsIgnoreCase (name.removeCharacters (" "));
}

// A choice by its index or its name.
bool parseChoice (const Definition& definition, const juce::String& text, float& value)
{
    const auto wanted = text.trim();
    const bool isIndex = wanted.isNotEmpty() && wanted.containsOnly ("0123456789") && wanted.length() < 6; // no int overflow
    for (const auto& choice : DownmixChoices::of (definition))
        if (isIndex ? wanted.getIntValue() == choice.index : sameName (wanted, choice.name))
        {
            value = choice.value;
            return true;
        }
    return false;
}

bool parseNormalised (const juce::String& text, float& value)
{
    double number = 0.0;
    // Both ends of 0..1 are accepted.
    if (! readNumber (text, number) || ! inRange (number, 0.0, 1.0))
        return false;
    value = static_cast<float> (number);
    return true;
}

juce::String describeChoices (const juce::Array<DownmixChoices::Choice>& choices)
{
    juce::StringArray parts;
    for (const auto& choice : choices)
        parts.add (choice.name + " (" + juce::String (choice.index) + ")");
    return "one of " + parts.joinIntoString (", ");
}

juce::String describeDelayRange()
{
    const auto at = [] (double rate) { return juce::String (SurroundDelays::maximumDelayMs (rate), 2) + "ms at " + juce::String (rate / 1000.0, 1) + "kHz"; };
    // Shows the longest delay in ms and the sample cap converted at 176.4 kHz and 192 kHz.
    return "a delay from 0ms to " + juce::String (SurroundDelays::longestDelayMs) + "ms (at most " + juce::String (SurroundDelays::baseDelay)
           + " samples: " + at (176400.0) + ", " + at (192000.0) + ")";
}

juce::String describeRange (TextForm form)
{
    switch (form)
    {
        case TextForm::Frequency:      return "a frequency from 20Hz to 22kHz";
        case TextForm::DbWithUnit:
        case TextForm::Db1:
        case TextForm::Db2:            return "a level from -70dB to 20dB";
        case TextForm::Milliseconds:   return describeDelayRange();
        case TextForm::Pan:            return "a pan from <C> (0%) to 100%";
        case TextForm::MapVersion:     return "1";
        default:                       return "a number from 0 to 1";
    }
}

bool parseNatural (const Definition& definition, const juce::String& text, float& value)
{
    // A definition with named choices accepts only those, whatever its text form.
    if (! DownmixChoices::of (definition).isEmpty())
        return parseChoice (definition, text, value);

    double number = 0.0;
    switch (definition.text)
    {
        case TextForm::Frequency:
        {
            // The unit decides the scale: "1.5kHz" is 1500 Hz, while "1500", "1500hz" and "1500
            // Hz" are already in Hz. The range check comes after the scaling.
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
            // The accepted range runs from minDb to minDb + dbRange, checked in dB before the
            // conversion to a level.
            if (! readNumberWithUnit (text, "dB", number)
                || ! inRange (number, DownmixScales::minDb, DownmixScales::minDb + DownmixScales::dbRange))
                return false;
            value = DownmixScales::dbToLevel (static_cast<float> (number));
            return true;

        case TextForm::Milliseconds:
            if (! readNumberWithUnit (text, "ms", number) || ! inRange (number, 0.0, 100.0))
                return false;
            // The range check is a plain 0..100 ms, and the value is stored as ms / 100, so 25 ms
            // becomes 0.25.
            value = static_cast<float> (number / 100.0);
            return true;

        case TextForm::Pan:
            // "<C>" or "C", in any case and with any spacing, means centre and stores 0.
            if (sameName (text, "<C>") || sameName (text, "C"))
            {
                value = 0.0f;
                return true;
            }
            // The readout prints int (value * 101), so p % is the value p / 100.
            if (! readNumberWithUnit (text, "%", number) || ! inRange (number, 0.0, 100.0))
                return false;
            // "50%" and "50" both store 0.5.
            value = static_cast<float> (number / 100.0);
            return true;

        case TextForm::MapVersion:
            // Only the exact text "1" after trimming is accepted; "1.0" fails.
            if (text.trim() != "1")
                return false;
            value = TsSelector::toValue (1);
            return true;

        default:
            break;
    }

    // Every other text form takes a plain normalised number.
    return parseNormalised (text, value);
}
} // namespace

const Definition* DownmixParameterParser::findHostParameter (const juce::String& key)
{
    // Only definitions indexed below numHost can be set this way, and the first key match wins.
    for (const auto& definition : DownmixParameters::all())
        if (definition.index < DownmixParameters::numHost && key.equalsIgnoreCase (definition.key))
            return &definition;
    return nullptr;
}

juce::String DownmixParameterParser::describeValues (const Definition& definition)
{
    const auto choices = DownmixChoices::of (definition);
    return choices.isEmpty() ? describeRange (definition.text) : describeChoices (choices);
}

bool DownmixParameterParser::parseValue (const Definition& definition, const juce::String& text, bool normalised,
                                         float& value, juce::String& error)
{
    if (normalised ? parseNormalised (text, value) : parseNatural (definition, text, value))
        return true;

    // In normalised mode the message gives the default 0..1 range, which Value2 falls through to.
    // Otherwise it lists the parameter's choices or its natural range.
    error = "bad value '" + text + "' for " + definition.key + ": expected "
          + (normalised ? describeRange (TextForm::Value2) : describeValues (definition));
    return false;
}

bool DownmixParameterParser::parseAssignment (const juce::String& assignment, bool normalised, Setting& setting, juce::String& error)
{
    const int equals = assignment.indexOfChar ('=');
    // A result of -1 means no '=' was found, and 0 means the key is empty, as in "=5"; both are
    // rejected before any lookup.
    if (equals <= 0)
    {
        error = "expected Key=value, got '" + assignment + "'";
        return false;
    }

    // The split is at the first '=', so for "A=b=c" the value text is "b=c" and fails to parse.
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

    // setting is written only on success. On failure it keeps its old contents and error holds the
    // message.
    setting = { definition->index, value };
    return true;
}
