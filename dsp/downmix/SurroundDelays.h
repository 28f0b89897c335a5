#pragma once

#include "../../framework/processor/CDelayFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

// The eight channel delay lines of the engine. Fronts and LFE run 3072 samples late (the reported
// latency); a surround channel runs 3072 minus its set delay late, so a surround that arrived that
// much later leaves aligned with the fronts. Settings come from any thread and reach the lines at
// the start of the next block.
class SurroundDelays
{
public:
    static constexpr int capacity = 65536;
    static constexpr int baseDelay = 3072;
    static constexpr int numLines = 8;
    static constexpr int numSurrounds = 4;
    static constexpr int firstSurroundChannel = 4; // Ls; then Rs, Lsr, Rsr in the internal order
    static constexpr double longestDelayMs = 25.0;

    // The longest surround delay at a rate: 25 ms, or the whole base delay where 25 ms would need
    // more (above 122.88 kHz: 17.41 ms at 176.4 kHz, 16 ms at 192 kHz).
    static int maximumDelaySamples (double sampleRate) noexcept;
    static double maximumDelayMs (double sampleRate) noexcept;
    // The same as a delay parameter's position (milliseconds / 100).
    static float maximumPosition (double sampleRate) noexcept;

    SurroundDelays();

    // [any thread] Surround 0 Ls, 1 Rs, 2 Lsr, 3 Rsr; position × 100 = milliseconds.
    void setDelay (int surround, float position) noexcept;
    void setEnabled (bool on) noexcept;
    bool isEnabled() const noexcept { return enabled.load (std::memory_order_relaxed); }

    // [any thread] Keeps every surround delay's length in milliseconds at the new rate.
    void setSampleRate (double newSampleRate) noexcept;

    // [any thread] By channel in the internal order (L, R, C, LFE, Ls, Rs, Lsr, Rsr).
    int getLineDelay (int channel) const noexcept { return lineDelays[index (channel)].load (std::memory_order_relaxed); }
    int getPendingDelay (int channel) const noexcept { return pendingDelays[index (channel)].load (std::memory_order_relaxed); }

    // [audio thread] Delays the first numChannels channels in place.
    void process (juce::AudioBuffer<float>& buffer, int numChannels) noexcept;

    // [audio thread, or while not processing]
    void clear() noexcept;

private:
    static size_t index (int channel) noexcept { return static_cast<size_t> (juce::jlimit (0, numLines - 1, channel)); }
    static int limitToCapacity (int delay) noexcept { return juce::jlimit (0, capacity, delay); }
    void applyDelay (int surround) noexcept;

    std::array<CDelayFilter<float>, numLines> lines;
    std::array<std::atomic<int>, numLines> lineDelays;
    std::array<std::atomic<int>, numLines> pendingDelays;
    std::array<std::atomic<float>, numSurrounds> positions;
    std::atomic<bool> enabled { true };
    std::atomic<double> sampleRate { 44100.0 };
};
