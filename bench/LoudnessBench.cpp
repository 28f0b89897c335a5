// Cost of the plug-in's loudness metering per 512-sample block of 7.1: the audio thread's part
// (copying the routed input and the output into the queues) and the worker's part (libebur128 on
// both, the correlation, and the figures read every 100 ms of audio, as the worker reads them).
// Compare with processBlockWholeChain/channels:8/allStages:0/consumer:0.
// Also the true-peak meter of zephra-render's loudness figures against libebur128's true-peak
// mode, on one channel: frames per second of one channel.

#include "dsp/loudness/LoudnessMeter.h"
#include "dsp/loudness/SampleQueue.h"
#include "dsp/loudness/StereoCorrelation.h"
#include "dsp/loudness/TruePeakMeter.h"

#include <benchmark/benchmark.h>

#include <numeric>

namespace
{
constexpr int blockLength = 512;
constexpr double rate = 48000.0;

juce::AudioBuffer<float> noise (int channels)
{
    juce::AudioBuffer<float> buffer (channels, blockLength);
    juce::Random random (3);
    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < blockLength; ++i)
            buffer.setSample (channel, i, random.nextFloat() - 0.5f);
    return buffer;
}

void loudnessFeedOnTheAudioThread (benchmark::State& state)
{
    const auto input = noise (8), output = noise (2);
    SampleQueue inputQueue (8, 1 << 15), outputQueue (2, 1 << 15);
    for (auto _ : state)
    {
        inputQueue.push (input.getArrayOfReadPointers(), 8, blockLength);
        outputQueue.push (output.getArrayOfReadPointers(), 2, blockLength);
        // The worker's side, so that the queues never fill; it only moves an index.
        inputQueue.discard();
        outputQueue.discard();
    }
}
BENCHMARK (loudnessFeedOnTheAudioThread)->Unit (benchmark::kMicrosecond);

void loudnessMeasureOnTheWorker (benchmark::State& state)
{
    const auto input = noise (8), output = noise (2);
    std::vector<int> surround (8);
    std::iota (surround.begin(), surround.end(), 0);
    LoudnessMeter inputMeter (surround, rate, LoudnessMeter::Scope::live), outputMeter ({ 0, 1 }, rate, LoudnessMeter::Scope::live);
    StereoCorrelation correlation (rate, 0.4);
    const int hop = static_cast<int> (rate / 10.0);
    int untilRead = hop;
    for (auto _ : state)
    {
        inputMeter.add (input.getArrayOfReadPointers(), blockLength);
        outputMeter.add (output.getArrayOfReadPointers(), blockLength);
        correlation.add (output.getReadPointer (0), output.getReadPointer (1), blockLength);
        untilRead -= blockLength;
        if (untilRead <= 0 && (untilRead += hop) > 0)
            benchmark::DoNotOptimize (inputMeter.momentary() + inputMeter.shortTerm() + outputMeter.momentary() + outputMeter.shortTerm()
                                      + correlation.value());
    }
}
BENCHMARK (loudnessMeasureOnTheWorker)->Unit (benchmark::kMicrosecond);

// quiet:0, noise as loud as the peak all along: every tile is worked out. quiet:1, noise 12 dB
// under a peak met before: the meter passes over tiles that cannot reach it.
void truePeakMeter (benchmark::State& state)
{
    auto block = noise (1);
    TruePeakMeter meter (1, rate);
    if (state.range (0) != 0)
    {
        meter.add (block.getArrayOfReadPointers(), blockLength);
        block.applyGain (0.25f);
    }
    for (auto _ : state)
    {
        meter.add (block.getArrayOfReadPointers(), blockLength);
        benchmark::DoNotOptimize (meter.peak (0));
    }
    state.SetItemsProcessed (state.iterations() * blockLength);
}
BENCHMARK (truePeakMeter)->ArgName ("quiet")->Arg (0)->Arg (1);

// With its K-weighting filter (the mode implies the momentary loudness), a tenth of its time.
void libebur128TruePeakMode (benchmark::State& state)
{
    const auto block = noise (1);
    ebur128_state* meter = ebur128_init (1, static_cast<unsigned long> (rate), EBUR128_MODE_TRUE_PEAK);
    for (auto _ : state)
        ebur128_add_frames_float (meter, block.getReadPointer (0), blockLength);
    state.SetItemsProcessed (state.iterations() * blockLength);
    ebur128_destroy (&meter);
}
BENCHMARK (libebur128TruePeakMode);
} // namespace
