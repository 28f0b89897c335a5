/*
 * Delays each channel by the latency length, and while engaged renders what is left in the lines,
 * fed with silence, into a tail buffer that then replaces the block. advance counts samples and,
 * once the count reaches the length, sets the engaged flag and restarts the count.
 */
#include "TsLatencyBypass.h"

TsLatencyBypass::TsLatencyBypass()
{
    for (auto& line : lines)
        line = std::make_unique<CDelayFilter<float>> (lineCapacity, true);

    setLength (0);
}

void TsLatencyBypass::prepare (int maxBlockSize)
{
    // prepare must run before renderTail with at least the largest block size.
    tail.setSize (maxChannels, std::max (1, maxBlockSize));
}

void TsLatencyBypass::setLength (int latencyInSamples) noexcept
{
    length = latencyInSamples;
    // The lines are clamped to lineCapacity, but length keeps the full latency for counting.
    for (auto& line : lines)
        line->setDelay (std::min (lineCapacity, latencyInSamples));
}

bool TsLatencyBypass::renderTail (int numChannels, int numSamples) noexcept
{
    if (! engaged)
        return false;

    jassert (numSamples <= tail.getNumSamples());
    tailChannels = std::min (numChannels, maxChannels);
    tailSamples = numSamples;

    for (int channel = 0; channel < tailChannels; ++channel)
    {
        auto* samples = tail.getWritePointer (channel);
        for (int i = 0; i < numSamples; ++i)
            samples[i] = lines[static_cast<size_t> (channel)]->process (0.0f);
    }

    advance (numSamples, false);
    return true;
}

void TsLatencyBypass::replaceWithTail (juce::AudioBuffer<float>& buffer) const noexcept
{
    const int numChannels = std::min (tailChannels, buffer.getNumChannels());
    for (int channel = 0; channel < numChannels; ++channel)
        buffer.copyFrom (channel, 0, tail, channel, 0, std::min (tailSamples, buffer.getNumSamples()));
}

void TsLatencyBypass::advance (int numSamples, bool engageWhenDone) noexcept
{
    runCount += numSamples;
    // For example, with a length of 480 and blocks of 256, the second tail block reaches 512 and
    // disengages.
    if (runCount >= length)
    {
        engaged = engageWhenDone;
        runCount = 0;
    }
}
