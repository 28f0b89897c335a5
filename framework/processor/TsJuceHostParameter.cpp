#include "TsJuceHostParameter.h"
#include "TsJuceProcessorBase.h"

TsJuceHostParameter::TsJuceHostParameter (TsJuceProcessorBase& owner, int parameterIndex, const juce::String& parameterId,
                                          const juce::String& key, float defaultValue)
    : juce::AudioParameterFloat (juce::ParameterID (parameterId, 1), key,
                                 juce::NormalisableRange<float> (0.0f, 1.0f), defaultValue),
      processor (owner),
      index (parameterIndex)
{
}

float TsJuceHostParameter::getValue() const { return processor.getParameter (index); }
void TsJuceHostParameter::setValue (float newValue) { processor.setParameter (index, newValue); }

juce::String TsJuceHostParameter::getName (int maximumStringLength) const
{
    return processor.getParameterName (index).substring (0, maximumStringLength);
}

juce::String TsJuceHostParameter::getText (float value, int maximumStringLength) const
{
    return processor.getParameterTextForValue (index, value).substring (0, maximumStringLength);
}

int TsJuceHostParameter::getNumSteps() const { return processor.getParameterNumSteps (index); }
bool TsJuceHostParameter::isAutomatable() const { return processor.isParameterAutomatable (index); }
bool TsJuceHostParameter::isMetaParameter() const { return processor.isMetaParameter (index); }
