#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

// The linear 100-sample cross-fade between two monitor feeds when a monitor switch changes; it runs
// across block boundaries when blocks are shorter. Armed from any thread, run on the audio thread.
class MonitorCrossfade
{
public:
    enum Switch { none = 0, inOut, surroundDownmix };
    static constexpr int length = 100;

    // [any thread] Arming one switch's fade disarms the other's.
    void arm (Switch which) noexcept { armed.store (which, std::memory_order_relaxed); }

    // [audio thread] Takes up a newly armed fade; call once per block before isPending.
    void beginBlock() noexcept;
    bool isPending (Switch which) const noexcept { return pending == which; }

    // [audio thread] Fades `target` in and `other` out over the next samples of the fade, then adds
    // `other` into `target`. Both hold numSamples samples of numChannels channels.
    void apply (float* const* target, const float* const* other, int numChannels, int numSamples) noexcept;

    // [audio thread, or while not processing] Drops any fade, armed or running.
    void reset() noexcept;

private:
    void finish() noexcept;

    std::atomic<int> armed { none };
    int pending = none;
    int remaining = 0;
    bool started = false;
    float gain = 1.0f;
};
