#include "DownmixTestSupport.h"

#include <cmath>

using namespace zephra::test;

namespace
{
float db (ZephraDownmixProcessor& processor, int index) { return DownmixScales::levelToDb (processor.getParameterValue (index)); }

void moveInEditor (ZephraDownmixProcessor& processor, int index, float value)
{
    auto& record = processor.getParamRecord (index);
    record.setTouchedByGui (true);
    processor.setParameterInternal (index, value, true, false, false, true);
    record.setTouchedByGui (false);
}
} // namespace

TEST (DownmixProcessor, LinkedTrimsFollowTheEditorButNotTheHost)
{
    auto processor = makeProcessor();
    setQuietly (*processor, Idx::trimLRMid, levelPosition (-3.0f));
    setQuietly (*processor, Idx::trimLRSide, levelPosition (-6.0f));
    setQuietly (*processor, Idx::msLink, 0.0f);
    setQuietly (*processor, Idx::msLink, 1.0f); // the distance is taken when the link is switched

    moveInEditor (*processor, Idx::trimLRMid, levelPosition (0.0f));
    EXPECT_NEAR (db (*processor, Idx::trimLRSide), -3.0f, 1e-3f);

    processor->setParameter (Idx::trimLRMid, levelPosition (-10.0f)); // host automation
    EXPECT_NEAR (db (*processor, Idx::trimLRSide), -3.0f, 1e-3f);

    // The editor's narrower range clamps the partner and writes a stray value back.
    processor->setTrimRange (levelPosition (-20.0f), levelPosition (0.0f));
    moveInEditor (*processor, Idx::trimLRMid, levelPosition (-22.0f));
    EXPECT_NEAR (db (*processor, Idx::trimLRMid), -20.0f, 1e-3f);
    EXPECT_NEAR (db (*processor, Idx::trimLRSide), -20.0f, 1e-3f);
    setQuietly (*processor, Idx::trimC, levelPosition (10.0f));
    EXPECT_NEAR (db (*processor, Idx::trimC), 0.0f, 1e-3f);
}

TEST (DownmixProcessor, PairSoloMuteAndPairNodes)
{
    auto processor = makeProcessor();
    setQuietly (*processor, Idx::hazeLink, 1.0f); // persistent: a previous run may have left it off
    moveInEditor (*processor, Idx::soloMuteL, 1.0f);
    EXPECT_EQ (processor->getParameterValue (Idx::soloMuteR), 1.0f);
    EXPECT_EQ (processor->getParameterValue (Idx::soloMuteLR), 1.0f);

    moveInEditor (*processor, Idx::soloMuteLRs, 1.0f);
    EXPECT_EQ (processor->getParameterValue (Idx::soloMuteLs), 1.0f);
    EXPECT_EQ (processor->getParameterValue (Idx::soloMuteRs), 1.0f);

    setQuietly (*processor, Idx::hazeLink, 0.0f);
    moveInEditor (*processor, Idx::soloMuteR, 0.0f);
    EXPECT_EQ (processor->getParameterValue (Idx::soloMuteL), 1.0f);
    EXPECT_EQ (processor->getParameterValue (Idx::soloMuteLR), 0.0f);
    setQuietly (*processor, Idx::hazeLink, 1.0f);
}

TEST (DownmixProcessor, BassFoldCutoffSetsTheTransitionEdges)
{
    auto processor = makeProcessor();
    const float cutoff = static_cast<float> (DownmixScales::hzToFrequency (120.0));
    processor->setParameterInternal (Idx::bassFoldCutoff, cutoff, true, false, false, true);
    EXPECT_FLOAT_EQ (processor->getParameterValue (Idx::minFreq), cutoff);
    EXPECT_NEAR (DownmixScales::frequencyToHz (processor->getParameterValue (Idx::maxFreq)), 120.0 * 170.0 / 90.0, 0.01);
    EXPECT_NEAR (processor->getBassFoldFrequency(), 120.0f, 0.01f);
}

TEST (DownmixProcessor, RecoversFromNonFiniteInputWithinLatencyAndOneBlock)
{
    DownmixRun run (8);
    for (const int index : { static_cast<int> (Idx::shelfLRsOn), static_cast<int> (Idx::shelfLRsrOn), static_cast<int> (Idx::highPassOn) })
        setQuietly (*run.processor, index, 1.0f);
    run.prepare();

    const long poisonStart = 8192, poisonEnd = poisonStart + 512;
    run.render (poisonEnd + ZephraDownmixProcessor::reportedLatency + 4096, [&] (int channel, long n)
    {
        if (n >= poisonStart && n < poisonEnd)
            return channel % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
        return 0.1f * std::sin (0.01f * static_cast<float> (n));
    });

    EXPECT_FALSE (std::isfinite (run.out (0, poisonStart + ZephraDownmixProcessor::reportedLatency)));
    for (long n = poisonEnd + ZephraDownmixProcessor::reportedLatency + run.blockSize; n < run.position; ++n)
        ASSERT_TRUE (std::isfinite (run.out (0, n)) && std::isfinite (run.out (1, n))) << n;
}

TEST (DownmixProcessor, OddRatesAndBlockSizes)
{
    struct Case
    {
        double rate;
        int announced;
        std::vector<int> blocks;
        int lsLine; // with a 25 ms Ls delay
    };
    const Case cases[] = {
        { 0.0, 512, { 512 }, 3072 - 1102 }, // keeps the initial 44.1 kHz
        { 384000.0, 512, { 512, 512 }, 0 },
        { 48000.0, 1, { 1, 1, 1 }, 3072 - 1200 },
        { 48000.0, 8192, { 8192, 7, 8192 }, 3072 - 1200 },
        { 48000.0, 256, { 256, 3000, 100 }, 3072 - 1200 }, // larger than announced
    };

    for (const auto& c : cases)
    {
        auto processor = makeProcessor();
        for (const int index : { static_cast<int> (Idx::shelfLRsOn), static_cast<int> (Idx::highPassOn), static_cast<int> (Idx::seekDelay) })
            setQuietly (*processor, index, 1.0f);
        setQuietly (*processor, Idx::delayLs, 0.25f);
        processor->prepareToPlay (c.rate, c.announced);

        juce::MidiBuffer midi;
        for (const int size : c.blocks)
        {
            juce::AudioBuffer<float> block (8, size);
            for (int channel = 0; channel < 8; ++channel)
                for (int i = 0; i < size; ++i)
                    block.setSample (channel, i, 0.5f);
            processor->processBlock (block, midi);
            for (int i = 0; i < size; ++i)
                ASSERT_TRUE (std::isfinite (block.getSample (0, i))) << c.rate << " " << size;
        }
        EXPECT_EQ (processor->getDelays().getLineDelay (DownmixerAlgo::chLs), c.lsLine) << c.rate;
        setQuietly (*processor, Idx::seekDelay, 0.0f);
    }
}

TEST (DownmixProcessor, MetersAndHazeSeeTheirFeeds)
{
    auto processor = makeProcessor();
    setQuietly (*processor, Idx::routing, 0.004f);          // DTS2: inputs in the internal order
    setQuietly (*processor, Idx::hazeDisplay, 1.0f);        // haze taps before the processing
    setQuietly (*processor, Idx::soloMuteInput1 + 1, 1.0f); // mute the second input (R)
    processor->prepareToPlay (48000.0, 512);

    juce::MidiBuffer midi;
    const auto runBlocks = [&] (int count)
    {
        for (int b = 0; b < count; ++b)
        {
            juce::AudioBuffer<float> block (8, 512);
            for (int channel = 0; channel < 8; ++channel)
                for (int i = 0; i < 512; ++i)
                    block.setSample (channel, i, 0.5f * std::sin (0.07f * static_cast<float> (b * 512 + i + channel)));
            processor->processBlock (block, midi);
        }
    };
    runBlocks (12);

    auto& meters = processor->getMeters();
    EXPECT_NEAR (meters.inputMeter (0).getLevelDb(), -6.0f, 0.5f);
    EXPECT_LT (meters.inputMeter (1).getLevelDb(), -100.0f); // metered after the mute
    EXPECT_GT (meters.nodeMeter (0).getLevelDb(), -20.0f);
    EXPECT_GT (meters.outputMeter (0).getLevelDb(), -20.0f);

    auto& haze = processor->getHazeAnalysis().getObserver();
    EXPECT_EQ (haze.getLength(), 256);
    double energy = 0.0;
    for (int bin = 0; bin < haze.getNumBins(); ++bin)
        energy += std::abs (haze.getBin (4, bin).re) + std::abs (haze.getBin (4, bin).im);
    EXPECT_GT (energy, 0.0);

    // Monitoring the input: the output meters fall towards silence instead of showing it.
    setQuietly (*processor, Idx::monitorInOut, 0.0f);
    const float before = meters.outputMeter (0).getLevelDb();
    runBlocks (2);
    juce::Thread::sleep (120);
    EXPECT_LT (meters.outputMeter (0).getLevelDb(), before - 1.0f);
}
