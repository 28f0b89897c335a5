#include "TsChannelOrderCorrector.h"
#include "TsJuceChannelUser.h"

void TsChannelOrderCorrector::prepare (int maxBlockSize)
{
    scratch.setSize (maxChannels, std::max (1, maxBlockSize));
}

void TsChannelOrderCorrector::apply (juce::AudioBuffer<float>& buffer, int hostOrder, int selectedOrder) noexcept
{
    if (hostOrder == selectedOrder)
        return;

    // Channels beyond the eighth belong to no order and stay where they are.
    const int numChannels = std::min (buffer.getNumChannels(), maxChannels);
    const int numSamples = buffer.getNumSamples();
    jassert (numSamples <= scratch.getNumSamples());

    scratch.clear (0, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const int hostPosition = TsJuceChannelUser::mapChannel (channel, TsJuceChannelUser::internalOrder, hostOrder);
        const int internalPosition = TsJuceChannelUser::mapChannel (hostPosition, selectedOrder, TsJuceChannelUser::internalOrder);

        if (internalPosition < numChannels)
            scratch.copyFrom (internalPosition, 0, buffer, channel, 0, numSamples);
    }

    for (int channel = 0; channel < numChannels; ++channel)
        buffer.copyFrom (channel, 0, scratch, channel, 0, numSamples);
}
