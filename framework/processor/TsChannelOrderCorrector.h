#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Re-seats the channels of a block from the host's native order into the internal order, so that
// the channel found at position j of the host's order is treated as the one the selected order
// lists at position j.
class TsChannelOrderCorrector
{
public:
    static constexpr int maxChannels = 8;

    // [audio or preparing thread] Sizes the scratch for blocks up to `maxBlockSize`.
    void prepare (int maxBlockSize);
    int getCapacity() const noexcept { return scratch.getNumSamples(); }

    // [audio thread] Blocks longer than the capacity are the caller's to split.
    void apply (juce::AudioBuffer<float>& buffer, int hostOrder, int selectedOrder) noexcept;

private:
    juce::AudioBuffer<float> scratch;
};
