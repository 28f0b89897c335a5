#pragma once

#include "DownmixParameterTable.h"

// Turns "Key=value" settings from a command line into host-parameter values. Values are read in the
// units the parameter's text form shows (dB, Hz or kHz, ms, %) or, for a choice, as its name or its
// index, or, when asked, as normalised 0..1 numbers. Machine-wide and action parameters are not settable this way.
class DownmixParameterParser
{
public:
    struct Setting
    {
        int index = -1;
        float value = 0.0f;
    };

    // False with a one-line reason in `error` for an unknown key, junk or a value out of range.
    static bool parseAssignment (const juce::String& assignment, bool normalised, Setting& setting, juce::String& error);

    // The host parameter with this key (case-insensitive); nullptr when there is none.
    static const DownmixParameters::Definition* findHostParameter (const juce::String& key);

    static bool parseValue (const DownmixParameters::Definition& definition, const juce::String& text, bool normalised,
                            float& value, juce::String& error);

    // What a value in natural units may be: "a level from -70dB to 20dB", "one of Mute (0), Solo (1)".
    static juce::String describeValues (const DownmixParameters::Definition& definition);
};
