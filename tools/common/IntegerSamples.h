#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// A float signal as a 24-bit integer file holds it: each sample rounded to the nearest of its 2^24
// steps and held within full scale. Measuring the rounded block measures the file; what had to be
// clipped is counted.
class IntegerSamples
{
public:
    static constexpr int bits = 24;

    // Rounds the first `numSamples` of every channel of `block` in place.
    void quantise (juce::AudioBuffer<float>& block, int numSamples);

    // Writes a quantised block through an integer writer, exactly as quantised.
    bool write (juce::AudioFormatWriter& writer, const juce::AudioBuffer<float>& block, int numSamples);

    juce::int64 clippedSamples() const { return clipped; }
    // The largest magnitude met before clipping (infinity for a non-finite sample).
    float peakBeforeClipping() const { return peak; }

private:
    juce::int64 clipped = 0;
    float peak = 0.0f;
    juce::HeapBlock<int> scratch;
    juce::HeapBlock<const int*> channelPointers; // null-terminated, as JUCE's writers take them
    int scratchSize = 0, pointerCount = 0;
};
