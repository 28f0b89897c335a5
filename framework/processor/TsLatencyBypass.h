#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include "CDelayFilter.h"

#include <array>
#include <memory>

// Latency-matched bypass. Entering, the processed output continues until the dry lines hold a full
// latency of input; leaving, the lines' remaining dry samples play out while the engine refills.
// Only the audio callbacks touch it.
class TsLatencyBypass
{
public:
    static constexpr int maxChannels = 8;
    static constexpr int lineCapacity = 16383;

    TsLatencyBypass();

    void prepare (int maxBlockSize);
    int getTailCapacity() const noexcept { return tail.getNumSamples(); }

    // Follows a change of the reported latency; the lines' delays clamp to their capacity.
    void setLength (int latencyInSamples) noexcept;
    int getLength() const noexcept { return length; }
    bool isEngaged() const noexcept { return engaged; }

    // Host bypass call. `processNormally` runs for the blocks that still carry processed audio.
    template <typename ProcessFn>
    void processBypassed (juce::AudioBuffer<float>& buffer, ProcessFn&& processNormally)
    {
        const int numChannels = std::min (buffer.getNumChannels(), maxChannels);
        const int numSamples = buffer.getNumSamples();

        if (engaged)
        {
            for (int channel = 0; channel < numChannels; ++channel)
            {
                auto* samples = buffer.getWritePointer (channel);
                for (int i = 0; i < numSamples; ++i)
                    samples[i] = lines[static_cast<size_t> (channel)]->process (samples[i]);
            }
            return;
        }

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto* samples = buffer.getReadPointer (channel);
            for (int i = 0; i < numSamples; ++i)
                lines[static_cast<size_t> (channel)]->process (samples[i]);
        }

        processNormally (buffer);
        advance (numSamples, true);
    }

    // Normal processing call, before the product runs: renders the hand-back tail when one is due.
    // Returns whether the block must be replaced by the tail afterwards.
    bool renderTail (int numChannels, int numSamples) noexcept;

    // Replaces the processed block with the tail rendered by renderTail.
    void replaceWithTail (juce::AudioBuffer<float>& buffer) const noexcept;

private:
    void advance (int numSamples, bool engageWhenDone) noexcept;

    std::array<std::unique_ptr<CDelayFilter<float>>, maxChannels> lines;
    juce::AudioBuffer<float> tail;
    int tailChannels = 0;
    int tailSamples = 0;
    int length = 0;
    bool engaged = false;
    int runCount = 0;
};
