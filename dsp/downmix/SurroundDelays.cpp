/*
 * Converts each surround's delay position into a length for its channel's delay line, and runs
 * eight CDelayFilter lines in place on the audio thread. Setters on any thread only store atomics:
 * positions and sampleRate are kept so applyDelay can recompute lengths whenever either one
 * changes. applyDelay writes to lineDelays while enabled, and to pendingDelays while disabled.
 * setEnabled moves lengths between the two arrays. process copies lineDelays into the lines at the
 * start of each block, so a change takes effect from the next block.
 */
#include "SurroundDelays.h"

namespace
{
// Keeps a delay that went through the float position (441 samples -> 0.1 -> 441) whole.
constexpr double representationMargin = 0.001;

template <size_t... I>
std::array<CDelayFilter<float>, sizeof... (I)> makeLines (std::index_sequence<I...>)
{
    return { ((void) I, CDelayFilter<float> (SurroundDelays::capacity, false))... };
}
} // namespace

int SurroundDelays::maximumDelaySamples (double rate) noexcept
{
    // A zero, negative or NaN rate allows no delay at all.
    if (! (rate > 0.0))
        return 0;
    // At 48 kHz, 25 ms × 48 + 0.001 floors to 1200, which is below 3072, so the result is 1200. At
    // 192 kHz the 4800 samples exceed the base delay and the result is held at 3072.
    return static_cast<int> (std::min (static_cast<double> (baseDelay), std::floor (longestDelayMs * rate / 1000.0 + representationMargin)));
}

double SurroundDelays::maximumDelayMs (double rate) noexcept
{
    // At 48 kHz this gives min (25, 64) = 25 ms.
    return rate > 0.0 ? std::min (longestDelayMs, baseDelay * 1000.0 / rate) : 0.0;
}

float SurroundDelays::maximumPosition (double rate) noexcept
{
    return static_cast<float> (maximumDelayMs (rate) / 100.0);
}

SurroundDelays::SurroundDelays()
    : lines (makeLines (std::make_index_sequence<numLines>()))
{
    for (auto& line : lines)
        line.setDelay (baseDelay);
    for (auto& delay : lineDelays)
        delay.store (baseDelay, std::memory_order_relaxed);
    for (auto& delay : pendingDelays)
        delay.store (baseDelay, std::memory_order_relaxed);
    for (auto& position : positions)
        position.store (0.0f, std::memory_order_relaxed);
}

void SurroundDelays::setDelay (int surround, float position) noexcept
{
    if (surround < 0 || surround >= numSurrounds)
        return;
    positions[static_cast<size_t> (surround)].store (position, std::memory_order_relaxed);
    applyDelay (surround);
}

void SurroundDelays::applyDelay (int surround) noexcept
{
    const float position = positions[static_cast<size_t> (surround)].load (std::memory_order_relaxed);
    const double rate = sampleRate.load (std::memory_order_relaxed);
    // At 48 kHz, position 0.05 is 5 ms, which is 240 samples, so the surround's line runs 3072 −
    // 240 = 2832 samples late.
    const double samples = std::floor (static_cast<double> (position) * 100.0 * rate / 1000.0 + representationMargin);
    if (! (samples >= 0.0)) // negative or NaN
        return;

    // Longer delays than the rate allows (a session moved to a higher rate) hold at the longest.
    const int lineDelay = baseDelay - static_cast<int> (std::min (samples, static_cast<double> (maximumDelaySamples (rate))));
    const int surroundChannel = firstSurroundChannel + surround;
    // While disabled, the lines keep running at the base delay, and new settings wait in
    // pendingDelays until setEnabled (true).
    auto& target = enabled.load (std::memory_order_relaxed) ? lineDelays : pendingDelays;

    // The fronts and LFE are rewritten to the base delay on every call, keeping them the reference
    // the surrounds align to.
    for (int channel = 0; channel < firstSurroundChannel; ++channel)
        target[index (channel)].store (limitToCapacity (baseDelay), std::memory_order_relaxed);
    target[index (surroundChannel)].store (limitToCapacity (lineDelay), std::memory_order_relaxed);
}

void SurroundDelays::setEnabled (bool on) noexcept
{
    // Switching off twice would save the 3072s of the first switch as the pending delays.
    if (enabled.exchange (on, std::memory_order_relaxed) == on)
        return;

    // Switching on restores the saved lengths; switching off saves them and then sets every line
    // to the base delay.
    for (size_t line = 0; line < numLines; ++line)
    {
        if (on)
        {
            lineDelays[line].store (limitToCapacity (pendingDelays[line].load (std::memory_order_relaxed)), std::memory_order_relaxed);
        }
        else
        {
            pendingDelays[line].store (lineDelays[line].load (std::memory_order_relaxed), std::memory_order_relaxed);
            lineDelays[line].store (limitToCapacity (baseDelay), std::memory_order_relaxed);
        }
    }
}

void SurroundDelays::setSampleRate (double newSampleRate) noexcept
{
    if (! (newSampleRate > 0.0))
        return;
    sampleRate.store (newSampleRate, std::memory_order_relaxed);
    // Each stored position is converted again, so a surround keeps its length in milliseconds
    // while its sample count changes with the rate.
    for (int surround = 0; surround < numSurrounds; ++surround)
        applyDelay (surround);
}

void SurroundDelays::process (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    // Channels beyond the eight lines, or beyond the buffer, pass through untouched.
    const int channels = juce::jmin (numChannels, numLines, buffer.getNumChannels());
    const int numSamples = buffer.getNumSamples();

    for (int channel = 0; channel < channels; ++channel)
    {
        auto& line = lines[static_cast<size_t> (channel)];
        // The length is read once per block, so a setting made mid-block applies from the next
        // block.
        line.setDelay (lineDelays[static_cast<size_t> (channel)].load (std::memory_order_relaxed));

        float* samples = buffer.getWritePointer (channel);
        for (int i = 0; i < numSamples; ++i)
            samples[i] = line.process (samples[i]);
    }
}

void SurroundDelays::clear() noexcept
{
    for (auto& line : lines)
        line.clear();
}
