#include "ZephraReceiveProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZephraReceiveProcessor();
}
