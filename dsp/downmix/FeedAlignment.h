#pragma once

#include "../../framework/processor/CDelayFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

// Keeps the engine's four results at one latency. The bass-fold's spectral modes delay the processed
// downmix only; the host is told the chain's longest latency, so every other result waits for it,
// and the processed downmix waits for whatever its bass-fold mode leaves short.
class FeedAlignment
{
public:
    static constexpr int numFeeds = 4;
    static constexpr int maxChannels = 8;

    // Lines for extra delays of up to `capacity` samples, allocated here once.
    explicit FeedAlignment (int capacity);

    // [audio thread] `results` in the engine's order (surround in, downmix in, surround out, downmix
    // out); the downmixes carry two channels, the surrounds `numChannels`. Everything is delayed by
    // `extra`, the processed downmix by what `extra` exceeds `foldLatency` by.
    void process (std::array<juce::AudioBuffer<float>, numFeeds>& results, int numChannels, int numSamples, int extra,
                  int foldLatency) noexcept;

    // [audio thread, or while not processing]
    void clear() noexcept;

private:
    struct Feed
    {
        std::vector<CDelayFilter<float>> lines;
        int delay = 0;
    };

    static void delayFeed (Feed& feed, juce::AudioBuffer<float>& samples, int numChannels, int numSamples, int delay) noexcept;

    int capacity;
    std::array<Feed, numFeeds> feeds;
};
