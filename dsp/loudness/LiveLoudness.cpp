#include "LiveLoudness.h"

#include <limits>
#include <numeric>

namespace
{
// About 0.7 s at 48 kHz: the worker drains every 20 ms.
constexpr int queueCapacity = 1 << 15;
constexpr int chunkLength = 4096;
constexpr int drainIntervalMs = 20;
// The correlation follows about as fast as the momentary loudness.
constexpr double correlationSeconds = 0.4;
constexpr float silence = -std::numeric_limits<float>::infinity();
constexpr auto relaxed = std::memory_order_relaxed;
} // namespace

LiveLoudness::Side::Side (int numChannels) : queue (numChannels, queueCapacity), momentary (silence), shortTerm (silence)
{
}

LiveLoudness::LiveLoudness() : juce::Thread ("Loudness"), chunk (maxInputs, chunkLength)
{
}

LiveLoudness::~LiveLoudness()
{
    // Waits rather than kills: a killed thread can leave a lock held. A measurement step is short.
    stopThread (-1);
}

void LiveLoudness::prepare (double sampleRate, int numInputs) noexcept
{
    preparedRate.store (sampleRate, relaxed);
    preparedInputs.store (juce::jlimit (0, maxInputs, numInputs), relaxed);
    restart();
}

void LiveLoudness::start()
{
    if (! isThreadRunning())
        startThread();
}

void LiveLoudness::pushInput (const float* const* channels, int numChannels, int numSamples) noexcept
{
    input.queue.push (channels, numChannels, numSamples);
}

void LiveLoudness::pushOutput (const float* const* channels, int numChannels, int numSamples) noexcept
{
    output.queue.push (channels, numChannels >= 2 ? 2 : 0, numSamples);
}

LiveLoudness::Reading LiveLoudness::read() const noexcept
{
    return { input.momentary.load (relaxed), input.shortTerm.load (relaxed), output.momentary.load (relaxed),
             output.shortTerm.load (relaxed), output.phaseCorrelation.load (relaxed) };
}

void LiveLoudness::run()
{
    while (! threadShouldExit())
    {
        wait (drainIntervalMs);
        measureQueued();
    }
}

void LiveLoudness::measureQueued()
{
    if (! measuring || measuredGeneration != wantedGeneration.load (relaxed))
        startAgain();
    if (input.meter == nullptr)
        return;
    drain (input);
    drain (output);
}

void LiveLoudness::startAgain()
{
    measuring = true;
    measuredGeneration = wantedGeneration.load (relaxed);
    const double rate = preparedRate.load (relaxed);
    const int inputs = preparedInputs.load (relaxed);
    const bool prepared = rate > 0.0 && inputs > 0;

    std::vector<int> inputTypes (static_cast<size_t> (inputs));
    std::iota (inputTypes.begin(), inputTypes.end(), 0);
    hopLength = static_cast<int> (rate / 10.0);
    for (auto* side : { &input, &output })
    {
        // Whatever waits was queued before the request.
        side->queue.discard();
        side->meter.reset();
        try
        {
            if (prepared)
                side->meter = std::make_unique<LoudnessMeter> (side == &input ? inputTypes : std::vector<int> { 0, 1 }, rate,
                                                               LoudnessMeter::Scope::live);
        }
        catch (const std::exception&)
        {
            // A rate libebur128 cannot take, or no memory: the figures stay silent.
            input.meter.reset();
        }
        side->untilPublished = hopLength;
        side->momentary.store (silence, relaxed);
        side->shortTerm.store (silence, relaxed);
        side->phaseCorrelation.store (0.0f, relaxed);
    }
    output.correlation = std::make_unique<StereoCorrelation> (rate, correlationSeconds);
}

void LiveLoudness::drain (Side& side)
{
    // In pieces that end on the 100 ms marks, where the figures are read.
    for (;;)
    {
        juce::AudioBuffer<float> piece (chunk.getArrayOfWritePointers(), chunk.getNumChannels(), std::min (chunkLength, side.untilPublished));
        const int count = side.queue.pop (piece);
        if (count == 0)
            return;
        side.meter->add (piece.getArrayOfReadPointers(), count);
        if (side.correlation != nullptr)
            side.correlation->add (piece.getReadPointer (0), piece.getReadPointer (1), count);
        side.untilPublished -= count;
        if (side.untilPublished == 0)
        {
            publish (side);
            side.untilPublished = hopLength;
        }
    }
}

void LiveLoudness::publish (Side& side)
{
    side.momentary.store (static_cast<float> (side.meter->momentary()), relaxed);
    side.shortTerm.store (static_cast<float> (side.meter->shortTerm()), relaxed);
    if (side.correlation != nullptr)
        side.phaseCorrelation.store (static_cast<float> (side.correlation->value()), relaxed);
}
