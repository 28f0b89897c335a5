/*
 * Delays the engine's four result feeds on the audio thread so they all leave at one latency.
 * process picks each feed's delay and hands it to delayFeed, which runs every channel through its
 * own preallocated delay line; clear wipes every line.
 */
#include "FeedAlignment.h"

namespace
{
constexpr int downmixOut = 3;
constexpr bool isDownmix (int feed) noexcept { return feed == 1 || feed == downmixOut; }
} // namespace

FeedAlignment::FeedAlignment (int capacityInSamples)
    : capacity (juce::jmax (0, capacityInSamples))
{
    for (int feed = 0; feed < numFeeds; ++feed)
    {
        auto& lines = feeds[static_cast<size_t> (feed)].lines;
        const int count = isDownmix (feed) ? 2 : maxChannels;
        lines.reserve (static_cast<size_t> (count));
        for (int channel = 0; channel < count; ++channel)
            lines.emplace_back (capacity, false);
    }
}

void FeedAlignment::process (std::array<juce::AudioBuffer<float>, numFeeds>& results, int numChannels, int numSamples, int extra,
                             int foldLatency) noexcept
{
    const int wanted = juce::jlimit (0, capacity, extra);
    for (int feed = 0; feed < numFeeds; ++feed)
    {
        // Only the processed downmix subtracts the bass-fold's own latency; extra 512 and
        // foldLatency 384 give it 128 and the other feeds 512, and a fold longer than extra leaves
        // it undelayed.
        const int delay = feed == downmixOut ? juce::jmax (0, wanted - foldLatency) : wanted;
        auto& state = feeds[static_cast<size_t> (feed)];
        auto& result = results[static_cast<size_t> (feed)];
        const int channels = juce::jmin (numChannels, static_cast<int> (state.lines.size()), result.getNumChannels());
        delayFeed (state, result, channels, numSamples, delay);
    }
}

void FeedAlignment::delayFeed (Feed& feed, juce::AudioBuffer<float>& samples, int numChannels, int numSamples, int delay) noexcept
{
    if (delay != feed.delay)
    {
        // Lines that stood still hold old audio: a feed that starts waiting starts from silence.
        for (auto& line : feed.lines)
        {
            // A line at delay 0 was bypassed and still holds old samples, so it is cleared before
            // it starts delaying.
            if (feed.delay == 0)
                line.clear();
            line.setDelay (delay);
        }
        feed.delay = delay;
    }
    // At zero delay the samples pass through and the lines are not advanced.
    if (delay == 0)
        return;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto& line = feed.lines[static_cast<size_t> (channel)];
        float* data = samples.getWritePointer (channel);
        for (int i = 0; i < numSamples; ++i)
            data[i] = line.process (data[i]);
    }
}

void FeedAlignment::clear() noexcept
{
    for (auto& feed : feeds)
        for (auto& line : feed.lines)
            line.clear();
}
