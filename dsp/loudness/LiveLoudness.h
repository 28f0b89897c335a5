#pragma once

#include "LoudnessMeter.h"
#include "SampleQueue.h"
#include "StereoCorrelation.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

// Momentary and short-term loudness of the routed surround input and of the stereo output, and the
// output's phase correlation, for the editor. libebur128 allocates in some modes and each reading
// sums its whole window, so the audio thread only copies its blocks into lock-free queues; a worker
// thread measures them and publishes the figures as atomics every 100 ms of audio.
class LiveLoudness : private juce::Thread
{
public:
    static constexpr int maxInputs = 8;

    // LUFS, minus infinity for silence; correlation -1 .. +1.
    struct Reading
    {
        float inputMomentary, inputShortTerm, outputMomentary, outputShortTerm, outputCorrelation;
        float momentaryDelta() const noexcept { return outputMomentary - inputMomentary; }
        float shortTermDelta() const noexcept { return outputShortTerm - inputShortTerm; }
    };

    LiveLoudness();
    ~LiveLoudness() override;

    // [message thread, audio stopped] The input's width (channels in the internal order L, R, C,
    // LFE, Ls, Rs, Lsr, Rsr) and the rate; the figures start again.
    void prepare (double sampleRate, int numInputs) noexcept;
    // [message thread] Starts the worker if it is not running yet.
    void start();

    // [audio thread] Forget what was measured so far.
    void restart() noexcept { wantedGeneration.fetch_add (1, std::memory_order_relaxed); }
    void pushInput (const float* const* channels, int numChannels, int numSamples) noexcept;
    // Fewer than two channels measure as silence.
    void pushOutput (const float* const* channels, int numChannels, int numSamples) noexcept;

    // [any thread]
    Reading read() const noexcept;
    // [any thread] Whether blocks still wait for the worker.
    bool hasQueued() const noexcept { return input.queue.getNumReady() > 0 || output.queue.getNumReady() > 0; }

private:
    // One measured signal: its queue, its meter (worker) and its published figures.
    struct Side
    {
        explicit Side (int numChannels);

        SampleQueue queue;
        std::unique_ptr<LoudnessMeter> meter;
        std::unique_ptr<StereoCorrelation> correlation; // the output only
        int untilPublished = 0;
        std::atomic<float> momentary, shortTerm, phaseCorrelation { 0.0f };
    };

    void run() override;
    void measureQueued();
    void startAgain();
    void drain (Side& side);
    static void publish (Side& side);

    Side input { maxInputs }, output { 2 };
    juce::AudioBuffer<float> chunk;
    int hopLength = 0;

    std::atomic<double> preparedRate { 0.0 };
    std::atomic<int> preparedInputs { 0 };
    std::atomic<std::uint32_t> wantedGeneration { 0 };
    std::uint32_t measuredGeneration = 0;
    bool measuring = false;
};
