#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A fixed-size lock-free queue of multichannel samples between one writing and one reading
// thread. The writer never waits and never allocates: what does not fit is dropped.
class SampleQueue
{
public:
    SampleQueue (int numChannels, int capacity);

    // [writer] Channels beyond numChannels are written as silence. False when it did not fit.
    bool push (const float* const* channels, int numChannels, int numSamples) noexcept;

    // [reader] Moves up to into.getNumSamples() samples into `into`; returns how many.
    int pop (juce::AudioBuffer<float>& into) noexcept;
    // [any thread]
    int getNumReady() const noexcept { return fifo.getNumReady(); }
    // [reader] Drops all that is waiting.
    void discard() noexcept;

private:
    juce::AbstractFifo fifo;
    juce::AudioBuffer<float> storage;
    // Both threads address the samples through these only: AudioBuffer's own copy and clear
    // methods also write its "is clear" flag, which the two threads would then share.
    float* const* const channelData;
    const int numStored;
};
