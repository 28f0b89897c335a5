#include "ProcessorTestSupport.h"
#include "dsp/loudness/LoudnessMeter.h"
#include "dsp/loudness/StereoCorrelation.h"
#include "framework/processor/TsJuceChannelUser.h"
#include "tools/zephra-demo-scene/DemoScene.h"

#include <thread>

using namespace zephra::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int standardEightChannelOrder = 4; // DTS2: L, R, C, LFE, Ls, Rs, Lsr, Rsr, as the scene is written

// Feeds `seconds` of the demo scene through the processor as zephra-render does, and the same
// input and output to the offline meters.
struct SceneRun
{
    explicit SceneRun (ZephraDownmixProcessor& processorToFeed) : processor (processorToFeed)
    {
        setSelector (processor, Index::routing, standardEightChannelOrder);
        processor.prepareToPlay (rate, blockSize);
    }

    void play (double seconds)
    {
        const int hostOrder = processor.getHostDefaultChannelOrder();
        juce::AudioBuffer<float> fileBlock (8, blockSize), block (8, blockSize);
        juce::MidiBuffer midi;
        const int blocks = static_cast<int> (seconds * rate) / blockSize;
        for (int b = 0; b < blocks; ++b)
        {
            scene.render (fileBlock);
            block.clear();
            for (int position = 0; position < 8; ++position)
                block.copyFrom (TsJuceChannelUser::getChannelType (hostOrder, position), 0, fileBlock, position, 0, blockSize);
            input.add (fileBlock.getArrayOfReadPointers(), blockSize);
            processor.processBlock (block, midi);
            output.add (block.getArrayOfReadPointers(), blockSize);
            correlation.add (block.getReadPointer (0), block.getReadPointer (1), blockSize);
            // Offline we run far faster than the audio clock: let the worker keep up.
            if (b % 16 == 15)
                waitForWorker();
        }
        waitForWorker();
    }

    void waitForWorker() const
    {
        for (int tries = 0; tries < 500 && processor.getLiveLoudness().hasQueued(); ++tries)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        std::this_thread::sleep_for (std::chrono::milliseconds (60)); // one more round publishes
    }

    ZephraDownmixProcessor& processor;
    DemoScene scene { rate, 8 };
    LoudnessMeter input { { 0, 1, 2, 3, 4, 5, 6, 7 }, rate, LoudnessMeter::Scope::live };
    LoudnessMeter output { { 0, 1 }, rate, LoudnessMeter::Scope::live };
    StereoCorrelation correlation { rate, 0.4 };
};
} // namespace

TEST (LiveLoudness, ReadoutsOnTheDemoSceneMatchTheOfflineFiguresAfterThreeSeconds)
{
    auto processor = makeProcessor();
    SceneRun run (*processor);
    const auto consumer = processor->attachAnalysisConsumer();
    run.play (3.2);

    const auto reading = processor->getLiveLoudness().read();
    EXPECT_NEAR (reading.inputShortTerm, run.input.shortTerm(), 0.2);
    EXPECT_NEAR (reading.inputMomentary, run.input.momentary(), 0.2);
    EXPECT_NEAR (reading.outputShortTerm, run.output.shortTerm(), 0.2);
    EXPECT_NEAR (reading.outputMomentary, run.output.momentary(), 0.2);
    EXPECT_NEAR (reading.shortTermDelta(), run.output.shortTerm() - run.input.shortTerm(), 0.2);
    EXPECT_NEAR (reading.outputCorrelation, run.correlation.value(), 0.05);
    // The scene is loud enough that none of this is a reading of silence.
    EXPECT_GT (reading.inputShortTerm, -40.0f);
    EXPECT_GT (reading.outputShortTerm, -40.0f);
}

TEST (LiveLoudness, MeasuresOnlyWhileAConsumerIsAttachedAndStartsAfreshForANewOne)
{
    auto processor = makeProcessor();
    SceneRun run (*processor);
    run.play (1.0);
    EXPECT_EQ (processor->getLiveLoudness().read().outputShortTerm, -HUGE_VALF) << "no consumer, no measurement";

    {
        const auto consumer = processor->attachAnalysisConsumer();
        run.play (1.0);
        EXPECT_GT (processor->getLiveLoudness().read().outputMomentary, -40.0f);
    }

    // Silence for the next consumer: what the first one saw must not linger in its figures.
    const auto next = processor->attachAnalysisConsumer();
    juce::AudioBuffer<float> silence (8, blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < 20; ++b)
    {
        silence.clear();
        processor->processBlock (silence, midi);
    }
    run.waitForWorker();
    EXPECT_EQ (processor->getLiveLoudness().read().inputShortTerm, -HUGE_VALF);
}
