#pragma once

#include "dsp/downmix/DownmixScales.h"
#include "dsp/downmix/ZephraDownmixProcessor.h"
#include "framework/processor/TsSelector.h"

#include <gtest/gtest.h>
#include <memory>
#include <mutex>

namespace zephra::test
{
using Set = juce::AudioChannelSet;
using Wrapper = juce::AudioProcessor::WrapperType;

// The product with its processing taken out, for tests of what the framework does around it
// (channel order, bypass): the signal leaves as it came.
struct PassThroughProcessor : ZephraDownmixProcessor
{
    void processAudio (juce::AudioBuffer<float>&) override {}
};

// A processor as a given wrapper would create it, on the given input bus with a stereo output.
template <typename Processor = ZephraDownmixProcessor>
std::unique_ptr<ZephraDownmixProcessor> makeProcessor (Wrapper wrapper = juce::AudioProcessor::wrapperType_Undefined,
                                                       Set input = Set::create7point1(), Set output = Set::stereo())
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
    std::unique_ptr<ZephraDownmixProcessor> processor = std::make_unique<Processor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    EXPECT_TRUE (processor->setBusesLayout (layout));
    return processor;
}

// Writes as the product itself would: not undoable, no host echo.
inline void setQuietly (TsJuceProcessorBase& processor, int index, float value)
{
    processor.setParameterInternal (index, value, false, false, false, false);
}

inline void setSelector (TsJuceProcessorBase& processor, int index, int selector)
{
    setQuietly (processor, index, TsSelector::toValue (selector));
}

inline int getSelector (TsJuceProcessorBase& processor, int index)
{
    return TsSelector::fromValue (processor.getParameterValue (index));
}

// Records what the processor tells its host, from whichever thread tells it.
struct HostNotifications : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { record (changed, index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { record (begun, index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { record (ended, index); }

    void record (juce::Array<int>& list, int index)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        list.add (index);
    }

    std::mutex mutex;
    juce::Array<int> changed, begun, ended;
};

// Default positions of the 0 dB and -3 dB trims.
constexpr float zeroDbLevel = DownmixScales::dbToLevel (0.0f);
constexpr float minus3DbLevel = DownmixScales::dbToLevel (-3.0f);

namespace Index
{
constexpr int routing = 0, timecode = 1, bypass = 3, shelfCutoff = 22, trimC = 54, trimMid = 55, trimSide = 56;
constexpr int routingDefault = 9000, routingDefault71 = 9001, lockColours = 9006;
constexpr int undo = 9101, redo = 9102, ab = 9103, aToB = 9104;
} // namespace Index
} // namespace zephra::test
