#include "../dsp/downmix/ZephraDownmixProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZephraDownmixProcessor();
}
