#pragma once

#include <juce_core/juce_core.h>

// An open editor that can put a warning in front of the user; the processor base hands it the
// warnings it raises. [message thread]
class TsJuceWarningDisplay
{
public:
    virtual ~TsJuceWarningDisplay() = default;
    virtual void showWarning (const juce::String& title, const juce::String& message) = 0;
};
