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
} // namespace

LiveLoudness::LiveLoudness()
    : juce::Thread ("Loudness"),
      inputQueue (maxInputs, queueCapacity),
      outputQueue (2, queueCapacity),
      chunk (maxInputs, chunkLength),
      inputMomentary (silence),
      inputShortTerm (silence),
      outputMomentary (silence),
      outputShortTerm (silence)
{
}

LiveLoudness::~LiveLoudness()
{
    stopThread (2000);
}

void LiveLoudness::prepare (double sampleRate, int numInputs) noexcept
{
    preparedRate.store (sampleRate, std::memory_order_relaxed);
    preparedInputs.store (juce::jlimit (0, maxInputs, numInputs), std::memory_order_relaxed);
    restart();
}

void LiveLoudness::start()
{
    if (! isThreadRunning())
        startThread();
}

void LiveLoudness::pushInput (const float* const* channels, int numChannels, int numSamples) noexcept
{
    inputQueue.push (channels, numChannels, numSamples);
}

void LiveLoudness::pushOutput (const float* const* channels, int numChannels, int numSamples) noexcept
{
    outputQueue.push (channels, numChannels >= 2 ? 2 : 0, numSamples);
}

LiveLoudness::Reading LiveLoudness::read() const noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;
    return { inputMomentary.load (relaxed), inputShortTerm.load (relaxed), outputMomentary.load (relaxed),
             outputShortTerm.load (relaxed), outputCorrelation.load (relaxed) };
}

void LiveLoudness::run()
{
    while (! threadShouldExit())
    {
        wait (drainIntervalMs);
        measureQueued();
    }
}

void LiveLoudness::startAgain()
{
    measuredGeneration = wantedGeneration.load (std::memory_order_relaxed);
    // Whatever waits was queued before the request.
    inputQueue.discard();
    outputQueue.discard();

    inputMeter.reset();
    outputMeter.reset();
    const double rate = preparedRate.load (std::memory_order_relaxed);
    const int inputs = preparedInputs.load (std::memory_order_relaxed);
    if (rate > 0.0 && inputs > 0)
    {
        std::vector<int> inputTypes (static_cast<size_t> (inputs));
        std::iota (inputTypes.begin(), inputTypes.end(), 0);
        inputMeter = std::make_unique<LoudnessMeter> (inputTypes, rate, LoudnessMeter::Scope::live);
        outputMeter = std::make_unique<LoudnessMeter> (std::vector<int> { 0, 1 }, rate, LoudnessMeter::Scope::live);
    }
    correlation = std::make_unique<StereoCorrelation> (rate, correlationSeconds);
    for (auto* figure : { &inputMomentary, &inputShortTerm, &outputMomentary, &outputShortTerm })
        figure->store (silence, std::memory_order_relaxed);
    outputCorrelation.store (0.0f, std::memory_order_relaxed);
}

void LiveLoudness::measureQueued()
{
    if (measuredGeneration != wantedGeneration.load (std::memory_order_relaxed) || correlation == nullptr)
        startAgain();
    if (inputMeter == nullptr)
        return;

    while (const int count = inputQueue.pop (chunk))
        inputMeter->add (chunk.getArrayOfReadPointers(), count);
    while (const int count = outputQueue.pop (chunk))
    {
        outputMeter->add (chunk.getArrayOfReadPointers(), count);
        correlation->add (chunk.getReadPointer (0), chunk.getReadPointer (1), count);
    }
    publish();
}

void LiveLoudness::publish()
{
    constexpr auto relaxed = std::memory_order_relaxed;
    inputMomentary.store (static_cast<float> (inputMeter->momentary()), relaxed);
    inputShortTerm.store (static_cast<float> (inputMeter->shortTerm()), relaxed);
    outputMomentary.store (static_cast<float> (outputMeter->momentary()), relaxed);
    outputShortTerm.store (static_cast<float> (outputMeter->shortTerm()), relaxed);
    outputCorrelation.store (static_cast<float> (correlation->value()), relaxed);
}
