/*
 * Lists the named settings of a parameter definition and maps a stored value back to one of them.
 * Names come from a per-parameter override, then from the definition's text form. Routing names
 * come from DownmixVocabulary up to the first empty name, followed by Auto. Two-state parameters
 * store the plain index, the others store it through TsSelector, and selectedBy reverses whichever
 * encoding applies.
 */
#include "DownmixChoices.h"
#include "DownmixParameterIndex.h"
#include "DownmixVocabulary.h"
#include "../../framework/processor/TsSelector.h"

namespace DownmixChoices
{
namespace
{
using DownmixParameters::Definition;
using DownmixParameters::TextForm;

// Two-state parameters hold 0 or 1; the others hold their index as a selector (n / 1000).
bool holdsState (const Definition& definition)
{
    return definition.text == TextForm::OnOff || definition.text == TextForm::PrePost;
}

juce::StringArray namesOf (const Definition& definition)
{
    // This switch is checked before the text form, so these three parameters get their own names
    // whatever form they declare.
    switch (definition.index)
    {
        case DownmixParameterIndex::listenMode: return { "Mono", "Stereo", "Both" }; // which parts of the fold are heard
        case DownmixParameterIndex::bassSource: return { "Left", "Right", "Both" };  // what feeds the mono part
        case DownmixParameterIndex::algorithm:  return { "Time domain", "Spectral 2048", "Spectral 8192" };
        default: break;
    }

    switch (definition.text)
    {
        case TextForm::OnOff:          return { "Off", "On" };
        case TextForm::PrePost:        return { "Post", "Pre" };
        case TextForm::MuteSolo:       return { "Mute", "Solo" };
        case TextForm::Coefficient:    return { "0dB", "-3dB", "-6dB" };
        case TextForm::LfeCoefficient: return { "0dB", "-3dB", "-6dB", "-inf dB" };
        case TextForm::FrameRateName:
        {
            juce::StringArray names;
            for (int code = 0; code < DownmixVocabulary::numFrameRates; ++code)
                names.add (DownmixVocabulary::frameRateName (code));
            return names;
        }
        default: return {};
    }
}
} // namespace

juce::Array<Choice> of (const Definition& definition)
{
    juce::Array<Choice> choices;
    if (definition.text == TextForm::RoutingName)
    {
        // The list stops at the first order with an empty name. Auto is then added under its own
        // code, so its index need not match its position.
        for (int order = 0; DownmixVocabulary::routingName (order).isNotEmpty(); ++order)
            choices.add ({ order, DownmixVocabulary::routingName (order), TsSelector::toValue (order) });
        choices.add ({ DownmixVocabulary::autoRouting, "Auto", TsSelector::toValue (DownmixVocabulary::autoRouting) });
        return choices;
    }

    const auto names = namesOf (definition);
    for (int index = 0; index < names.size(); ++index)
        choices.add ({ index, names[index], holdsState (definition) ? static_cast<float> (index) : TsSelector::toValue (index) });
    return choices;
}

std::optional<Choice> selectedBy (const Definition& definition, float value)
{
    const auto choices = of (definition);
    if (choices.isEmpty())
        return std::nullopt;

    if (holdsState (definition))
        return choices[value != 0.0f ? 1 : 0];

    const int code = TsSelector::fromValue (value);
    if (definition.text == TextForm::RoutingName)
    {
        // Routing codes are matched by index, not position, because Auto's code is its own; a code
        // that matches nothing selects no choice.
        for (const auto& choice : choices)
            if (choice.index == code)
                return choice;
        return std::nullopt;
    }
    // A code past the end selects the last choice: code 7 on a three-name list gives index 2.
    return choices[std::min (code, choices.size() - 1)];
}
} // namespace DownmixChoices
