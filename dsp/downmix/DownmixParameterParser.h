#pragma once

#include "DownmixParameterTable.h"

// Turns "Key=value" settings from a command line into host-parameter values. Values are read in the
// units the parameter's text form shows (dB, Hz or kHz, ms, %, On/Off, choice names) or, when asked,
// as normalised 0..1 numbers. Machine-wide and action parameters are not settable this way.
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
};
