/*
 * Turns a parameter's normalised value into the text its text form calls for: choice names, Hz or
 * kHz, dB, ms, pan percentages, resolved routing and frame-rate names, or plain numbers.
 */
#include "DownmixParameterText.h"
#include "DownmixChoices.h"
#include "DownmixScales.h"
#include "DownmixVocabulary.h"

#include <sstream>

namespace DownmixParameters
{
namespace
{
juce::String formatFrequency (float value)
{
    const double hz = DownmixScales::frequencyToHz (value);
    // Values above 1000 Hz switch to kHz, so position 1.0 (22000 Hz) prints as "22.0kHz", while
    // exactly 1000 Hz stays "1000.0Hz".
    if (hz > 1000.0)
        return juce::String (hz / 1000.0, 1) + "kHz";
    return juce::String (hz, 1) + "Hz";
}

juce::String formatPan (float value)
{
    // value * 101 is truncated, so 1.0 gives 101, which is capped at 100%, and any value below
    // 1/101 prints "<C>".
    const int amount = static_cast<int> (value * 101.0f);
    return amount > 0 ? juce::String (std::min (amount, 100)) + "%" : juce::String ("<C>");
}

juce::String formatGeneral (float value)
{
    std::ostringstream stream;
    // Nine significant digits are enough for any float to read back unchanged.
    stream.precision (9);
    stream << value;
    return stream.str();
}
} // namespace

juce::String formatText (const Definition& definition, float value, int routingOrder, int frameRateCode)
{
    const float db = DownmixScales::levelToDb (value);

    switch (definition.text)
    {
        case TextForm::OnOff:
        case TextForm::PrePost:
        case TextForm::MuteSolo:
        case TextForm::Coefficient:
        case TextForm::LfeCoefficient: return DownmixChoices::selectedBy (definition, value)->name;
        case TextForm::Frequency:      return formatFrequency (value);
        case TextForm::DbWithUnit:     return juce::String (db, 2) + "dB";
        case TextForm::Db1:            return juce::String (db, 1);
        case TextForm::Db2:            return juce::String (db, 2);
        case TextForm::Milliseconds:   return juce::String (DownmixScales::delayToMs (value), 2) + "ms";
        case TextForm::Pan:            return formatPan (value);
        case TextForm::RoutingName:    return DownmixVocabulary::routingName (routingOrder);
        case TextForm::FrameRateName:  return DownmixVocabulary::frameRateName (frameRateCode);
        case TextForm::MapVersion:     return "1";
        case TextForm::Value2:         return juce::String (value, 2);
        case TextForm::ValueGeneral:   return formatGeneral (value);
        case TextForm::NotShown:       return {};
    }

    // Reached only for a text value outside the listed forms.
    return juce::String (value, 2);
}
} // namespace DownmixParameters
