#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class TsJuceProcessorBase;

// The host's view of one host parameter. The value lives in the processor's record; names, texts,
// steps and flags come from the product, so every wrapper reports what the product says.
class TsJuceHostParameter : public juce::AudioParameterFloat
{
public:
    TsJuceHostParameter (TsJuceProcessorBase& owner, int parameterIndex, const juce::String& parameterId, const juce::String& key,
                         float defaultValue);

    float getValue() const override;
    void setValue (float newValue) override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getText (float value, int maximumStringLength) const override;
    int getNumSteps() const override;
    bool isAutomatable() const override;
    bool isMetaParameter() const override;

private:
    TsJuceProcessorBase& processor;
    int index;
};
