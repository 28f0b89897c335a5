#pragma once

#include "ProcessorTestSupport.h"
#include "dsp/downmix/DownmixParameterIndex.h"
#include "dsp/downmix/DownmixScales.h"

#include <functional>
#include <vector>

namespace zephra::test
{
namespace Idx = DownmixParameterIndex;

inline float levelPosition (float db) { return DownmixScales::dbToLevel (db); }

// A prepared processor on a 5.1 or 7.1 input (internal order, no correction) with a stereo output
// (or the input's own), rendering an input given per channel and sample.
struct DownmixRun
{
    using Signal = std::function<float (int channel, long sample)>;

    explicit DownmixRun (int inputChannels, int blockSizeToUse = 512, double rateToUse = 48000.0, bool surroundOutput = false)
        : processor (makeProcessor (juce::AudioProcessor::wrapperType_Undefined,
                                    inputChannels == 6 ? Set::create5point1() : Set::create7point1(),
                                    surroundOutput ? (inputChannels == 6 ? Set::create5point1() : Set::create7point1()) : Set::stereo())),
          channels (inputChannels), blockSize (blockSizeToUse), rate (rateToUse)
    {
    }

    void prepare() { processor->prepareToPlay (rate, blockSize); }

    // Renders whole blocks covering `numSamples` more samples; appends both output channels.
    void render (long numSamples, const Signal& signal)
    {
        juce::AudioBuffer<float> block (channels, blockSize);
        juce::MidiBuffer midi;
        for (long done = 0; done < numSamples; done += blockSize)
        {
            for (int channel = 0; channel < channels; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (channel, i, signal (channel, position + i));
            processor->processBlock (block, midi);
            for (int side = 0; side < 2; ++side)
                output[static_cast<size_t> (side)].insert (output[static_cast<size_t> (side)].end(),
                                                           block.getReadPointer (side), block.getReadPointer (side) + blockSize);
            position += blockSize;
        }
    }

    float out (int side, long sample) const { return output[static_cast<size_t> (side)][static_cast<size_t> (sample)]; }

    std::unique_ptr<ZephraDownmixProcessor> processor;
    int channels, blockSize;
    double rate;
    long position = 0;
    std::array<std::vector<float>, 2> output;
};
} // namespace zephra::test
