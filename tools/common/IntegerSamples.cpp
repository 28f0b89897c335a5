/*
 * Rounds float blocks to the 24-bit grid of 2^23 steps per unit, clips into range and counts
 * clipped samples while tracking the peak. It then writes them as full-scale 32-bit integers
 * through a JUCE writer. quantise must run before write, whose conversion assumes values in range.
 * Scratch buffers grow only, so they are reused across blocks.
 */
#include "IntegerSamples.h"

#include <cmath>

namespace
{
// 2^23 = 8388608 steps per unit, so the range is -8388608 to 8388607.
constexpr double steps = 1 << (IntegerSamples::bits - 1);
constexpr double highest = steps - 1, lowest = -steps;
} // namespace

void IntegerSamples::quantise (juce::AudioBuffer<float>& block, int numSamples)
{
    for (int channel = 0; channel < block.getNumChannels(); ++channel)
    {
        auto* samples = block.getWritePointer (channel);
        for (int i = 0; i < numSamples; ++i)
        {
            const double value = samples[i];
            peak = std::max (peak, std::isnan (value) ? std::numeric_limits<float>::infinity() : static_cast<float> (std::abs (value)));
            double step = std::isnan (value) ? 0.0 : std::round (value * steps);
            // 1.0 rounds to 8388608, above highest, is counted and held at 8388607, i.e.
            // 0.99999988; NaN becomes 0 and is also counted.
            if (std::isnan (value) || step > highest || step < lowest)
            {
                ++clipped;
                step = juce::jlimit (lowest, highest, step);
            }
            samples[i] = static_cast<float> (step / steps);
        }
    }
}

bool IntegerSamples::write (juce::AudioFormatWriter& writer, const juce::AudioBuffer<float>& block, int numSamples)
{
    const int channels = block.getNumChannels();
    // One channel-major region of numSamples ints per channel.
    if (scratchSize < channels * numSamples)
    {
        scratchSize = channels * numSamples;
        scratch.malloc (static_cast<size_t> (scratchSize));
    }
    if (pointerCount < channels + 1)
    {
        pointerCount = channels + 1;
        channelPointers.malloc (static_cast<size_t> (pointerCount));
    }
    auto* pointers = channelPointers.get();
    for (int channel = 0; channel < channels; ++channel)
    {
        int* destination = scratch.get() + channel * numSamples;
        const auto* source = block.getReadPointer (channel);
        // JUCE's integer writers take full-scale 32-bit samples and keep their top bits.
        for (int i = 0; i < numSamples; ++i)
            destination[i] = static_cast<int> (std::lround (static_cast<double> (source[i]) * steps)) * (1 << (32 - bits));
        pointers[channel] = destination;
    }
    pointers[channels] = nullptr;
    return writer.write (pointers, numSamples);
}
