#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

class IntegerSamples;

// Streams a whole file through a block processor that delays its output by a reported latency, and
// writes an output aligned with the input: the first `latency` output samples are dropped and the
// input is followed by silence until the tail is out. Memory stays at one block whatever the length.
class StreamingRender
{
public:
    struct Channels
    {
        int processorChannels = 0;     // width of the buffer the processor gets
        juce::Array<int> inputSlots;   // processor channel of each file channel
        juce::Array<int> outputSlots;  // processor channel of each output file channel
    };

    struct Hooks
    {
        std::function<void (juce::AudioBuffer<float>&)> process;
        std::function<int()> latency;   // asked after the first block (some wrappers only know it then)
        std::function<void (juce::int64 done, juce::int64 total)> progress; // optional
        // Optional: each block of the file as read and of the output as written, in file channels.
        std::function<void (const juce::AudioBuffer<float>&, int numSamples)> inputRead, outputWritten;
        // Optional: rounds the output to an integer file's steps before it is measured and written.
        IntegerSamples* integerOutput = nullptr;
    };

    // Linear peaks per file channel, filled by run().
    juce::Array<float> inputPeaks, outputPeaks;

    // False with a one-line reason when reading or writing fails. Without a writer the output is
    // only passed to the hooks.
    bool run (juce::AudioFormatReader& reader, juce::AudioFormatWriter* writer, const Channels& channels, int blockSize,
              const Hooks& hooks, juce::String& error);
};

// "-3.1 dBFS", or "-inf dBFS" for silence.
juce::String peakText (float linearPeak);
