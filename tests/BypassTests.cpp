#include "ProcessorTestSupport.h"

using namespace zephra::test;

namespace
{
// Runs a processor through a script of blocks, bypassed or not, on the input x[n] = n + 1 in every
// channel, and keeps the first channel of the output. Sample values are exact in float up to 2^24.
struct BypassRun
{
    explicit BypassRun (int blockSizeToUse) : blockSize (blockSizeToUse)
    {
        processor = makeProcessor<PassThroughProcessor> (juce::AudioProcessor::wrapperType_VST3, Set::create5point1());
        setSelector (*processor, Index::routing, 1);
        processor->prepareToPlay (48000.0, blockSize);
    }

    void run (bool bypassed)
    {
        juce::AudioBuffer<float> block (6, blockSize);
        for (int channel = 0; channel < 6; ++channel)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (channel, i, static_cast<float> (next + i + 1));

        juce::MidiBuffer midi;
        if (bypassed)
            processor->processBlockBypassed (block, midi);
        else
            processor->processBlock (block, midi);

        output.push_back (std::vector<float> (block.getReadPointer (0), block.getReadPointer (0) + blockSize));
        next += blockSize;
    }

    // What block b carried: the processed signal (the input as it came), the dry signal delayed by
    // `delay`, or something else.
    bool isProcessed (size_t b) const { return isDelayedBy (b, 0); }
    bool isDelayedBy (size_t b, int delay) const
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const long n = static_cast<long> (b) * blockSize + i;
            const float expected = n - delay >= 0 ? static_cast<float> (n - delay + 1) : 0.0f;
            if (output[b][static_cast<size_t> (i)] != expected)
                return false;
        }
        return true;
    }

    std::unique_ptr<ZephraDownmixProcessor> processor;
    int blockSize;
    int next = 0;
    std::vector<std::vector<float>> output;
};
} // namespace

TEST (Bypass, HandsOverWithoutAGapAtBlocksOf512)
{
    BypassRun run (512);
    ASSERT_EQ (run.processor->getLatencySamples(), 3072);

    for (int b = 0; b < 7; ++b)
        run.run (true);
    for (size_t b = 0; b < 6; ++b)
        EXPECT_TRUE (run.isProcessed (b)) << "entering, block " << b;
    EXPECT_TRUE (run.isDelayedBy (6, 3072));

    // Leaving: six blocks of dry tail (delayed exactly as when bypassed), then processing again.
    for (int b = 0; b < 7; ++b)
        run.run (false);
    for (size_t b = 7; b < 13; ++b)
        EXPECT_TRUE (run.isDelayedBy (b, 3072)) << "tail, block " << b;
    EXPECT_TRUE (run.isProcessed (13));
}

TEST (Bypass, LastTailBlockOf1000EndsInSilence)
{
    BypassRun run (1000);
    for (int b = 0; b < 5; ++b)
        run.run (true);
    EXPECT_TRUE (run.isProcessed (3));
    EXPECT_TRUE (run.isDelayedBy (4, 3072));

    for (int b = 0; b < 5; ++b)
        run.run (false);
    EXPECT_TRUE (run.isDelayedBy (7, 3072));

    // The fourth tail block holds the last 72 dry samples (inputs 4929..5000), then 928 zeros.
    const auto& last = run.output[8];
    EXPECT_EQ (last[0], 4929.0f);
    EXPECT_EQ (last[71], 5000.0f);
    for (size_t i = 72; i < 1000; ++i)
        ASSERT_EQ (last[i], 0.0f) << i;
    EXPECT_TRUE (run.isProcessed (9));
}

TEST (Bypass, FollowsALatencyChangeClampedToTheLines)
{
    struct Case { int latency, expectedDelay; };
    for (const auto& c : { Case { 5000, 5000 }, Case { 20000, 16383 } })
    {
        BypassRun run (1024);
        for (int b = 0; b < 24; ++b)
            run.run (true);
        EXPECT_TRUE (run.isDelayedBy (23, 3072));

        run.processor->setLatencySamples (c.latency);
        run.run (true);
        EXPECT_TRUE (run.isDelayedBy (24, c.expectedDelay)) << c.latency;
    }
}

TEST (Bypass, ZeroLengthAndOversizedBlocksAreSafe)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 256);
    juce::MidiBuffer midi;

    juce::AudioBuffer<float> empty (8, 0);
    processor->processBlock (empty, midi);
    processor->processBlockBypassed (empty, midi);

    // Four times the announced size, and fewer channels than announced.
    juce::AudioBuffer<float> oversized (8, 1024);
    oversized.clear();
    processor->processBlock (oversized, midi);
    juce::AudioBuffer<float> narrow (3, 1024);
    narrow.clear();
    processor->processBlock (narrow, midi);
    processor->processBlockBypassed (narrow, midi);
    EXPECT_EQ (processor->getSamplesProcessed(), 3 * 1024);
}
