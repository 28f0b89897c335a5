#include "AllocationCounting.h"
#include "ProcessorTestSupport.h"
#include "dsp/downmix/DownmixParameterIndex.h"
#include "dsp/loudness/LoudnessMeter.h"

#include <functional>
#include <thread>

namespace
{
// Counts heap allocations made by this thread while it lives.
struct AllocationCounter
{
    AllocationCounter() { zephra::test::countedAllocations = 0; zephra::test::countAllocationsOnThisThread (true); }
    ~AllocationCounter() { zephra::test::countAllocationsOnThisThread (false); }
    int count() const { return zephra::test::countedAllocations.load(); }
};

// Keeps the readings from being optimised away.
volatile double readingSink = 0.0;

// Runs `blocks` blocks of 512 samples of sines (each channel at its own phase) through the
// processor on an audio thread of its own, `automate (b)` before block b, and answers how often
// that thread allocated. `meanwhile` runs here, again and again, until the audio thread is done.
int allocationsOfAudioThread (ZephraDownmixProcessor& processor, int blocks, const std::function<void (int)>& automate,
                              const std::function<void()>& meanwhile = nullptr)
{
    std::atomic<bool> done { false };
    int allocations = -1;
    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> block (8, 512);
        juce::MidiBuffer midi;
        const AllocationCounter counter;
        for (int b = 0; b < blocks; ++b)
        {
            for (int channel = 0; channel < 8; ++channel)
                for (int i = 0; i < 512; ++i)
                    block.setSample (channel, i, std::sin (0.01f * static_cast<float> (b * 512 + i) + static_cast<float> (channel)));
            automate (b);
            processor.processBlock (block, midi);
        }
        allocations = counter.count();
        done = true;
    });
    while (meanwhile != nullptr && ! done)
        meanwhile();
    audioThread.join();
    return allocations;
}
} // namespace

using namespace zephra::test;

TEST (Allocation, AudioCallbacksAndHostAutomationAllocateNothingOncePrepared)
{
    namespace Idx = DownmixParameterIndex;
    // The default chain, then every stage switched on, with the delay seek handing windows over and
    // the monitor switches cross-fading; a consumer is attached, so the meters and the haze run too.
    for (const bool allStages : { false, true })
    {
        auto processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
        setSelector (*processor, Index::routing, 4); // differs from the host's NM: the correction runs
        if (allStages)
            for (const int index : { Idx::shelfLRsOn, Idx::shelfLRsrOn, Idx::highPassOn, Idx::bassFoldOn, Idx::lfeEnable, Idx::seekDelay })
                setQuietly (*processor, index, 1.0f);
        processor->prepareToPlay (48000.0, 512);
        const auto consumer = processor->attachAnalysisConsumer();

        int allocations = -1;
        std::thread audioThread ([&]
        {
            juce::AudioBuffer<float> block (8, 512);
            juce::AudioBuffer<float> oversized (8, 2048);
            juce::MidiBuffer midi;
            block.clear();
            oversized.clear();

            const AllocationCounter counter;
            for (int b = 0; b < 40; ++b)
            {
                processor->setParameter (Index::trimC, b % 2 == 0 ? 0.25f : 0.75f); // automation on the audio thread
                if (allStages && b % 5 == 0)
                    processor->setParameter (b % 10 == 0 ? Idx::monitorInOut : Idx::monitorSurroundDownmix, b % 20 < 10 ? 0.0f : 1.0f);
                if (allStages && b % 3 == 0) // filters redesigned on the audio thread
                    processor->setParameter (b % 2 == 0 ? Idx::highPassCutoff : Idx::shelfLRsCutoff, b % 4 == 0 ? 0.1f : 0.2f);
                if (b % 20 < 10)
                    processor->processBlock (block, midi);
                else
                    processor->processBlockBypassed (block, midi);
            }
            processor->processBlock (oversized, midi);
            allocations = counter.count();
        });
        audioThread.join();

        EXPECT_EQ (allocations, 0) << (allStages ? "all stages" : "defaults");
        setQuietly (*processor, Idx::seekDelay, 0.0f);
    }
}

TEST (Allocation, BassFoldModesAndKernelRedesignsOnTheAudioThreadAllocateNothing)
{
    namespace Idx = DownmixParameterIndex;
    constexpr int phase = 99, autoPhase = 100, autoTrim = 94;
    for (const int mode : { 0, 1, 2 })
    {
        auto processor = makeProcessor();
        for (const int index : { static_cast<int> (Idx::bassFoldOn), autoPhase, autoTrim })
            setQuietly (*processor, index, 1.0f);
        setSelector (*processor, Idx::algorithm, mode);
        processor->prepareToPlay (48000.0, 512);
        processor->stopTimer(); // every redesign below happens on the audio thread, at a frame boundary

        const int allocations = allocationsOfAudioThread (*processor, 48, [&] (int b)
        {
            if (b % 8 == 0)
                processor->setParameter (phase, b % 16 == 0 ? 0.3f : 0.7f);
        });
        EXPECT_EQ (allocations, 0) << "mode " << mode;
    }
}

TEST (Allocation, BassFoldModeAutomationWithLatencyReportsAllocatesNothingOnTheAudioThread)
{
    // The host automates the mode on the audio thread while the timer tells the new latencies:
    // the results' alignment lines start and stop waiting with what they were given at construction.
    namespace Idx = DownmixParameterIndex;
    auto processor = makeProcessor();
    setQuietly (*processor, Idx::bassFoldOn, 1.0f);
    setQuietly (*processor, Idx::algorithmChangeSafety, 0.0f);
    processor->prepareToPlay (48000.0, 512);
    processor->stopTimer();

    const int allocations = allocationsOfAudioThread (*processor, 120, [&] (int b)
    {
        if (b % 10 == 0)
            processor->setParameter (Idx::algorithm, TsSelector::toValue (b / 10 % 3));
        if (b % 20 == 10)
            processor->setParameter (b % 40 == 10 ? Idx::monitorInOut : Idx::monitorSurroundDownmix, b % 80 < 40 ? 0.0f : 1.0f);
    }, [&]
    {
        processor->configureProduct(); // the timer's turn
        processor->pollProductTimer();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    });

    EXPECT_EQ (allocations, 0);
    processor->pollProductTimer();
    EXPECT_EQ (processor->getLatencySamples(), 3072 + 5120); // the last mode automated
    setQuietly (*processor, Idx::algorithmChangeSafety, 1.0f);
}

// libebur128 is C: its allocations go to malloc. The live meter (momentary and short-term) takes
// nothing per block, the gated integrated loudness without a histogram takes memory as it goes; the
// plug-in still runs its meters on its worker, as each reading sums a whole window.
TEST (Allocation, LibEbur128LiveMeterTakesNoMemoryPerBlockTheGatedOneDoes)
{
    if (! countsMalloc())
        GTEST_SKIP() << "a sanitizer owns malloc";

    const std::vector<int> stereo { 0, 1 };
    juce::AudioBuffer<float> block (2, 512);
    juce::Random random (5);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 512; ++i)
            block.setSample (channel, i, random.nextFloat() - 0.5f);

    const auto mallocsOver = [&] (LoudnessMeter& meter)
    {
        meter.add (block.getArrayOfReadPointers(), 512); // warmed up
        const AllocationCounter counter;
        countedMallocs = 0;
        for (int b = 0; b < 400; ++b)
        {
            meter.add (block.getArrayOfReadPointers(), 512);
            readingSink += meter.momentary() + meter.shortTerm();
        }
        return countedMallocs.load() + counter.count();
    };

    LoudnessMeter live (stereo, 48000.0, LoudnessMeter::Scope::live);
    EXPECT_EQ (mallocsOver (live), 0);
    // Nor does the render's meter: gating on a histogram, and the true-peak meter.
    LoudnessMeter programme (stereo, 48000.0, LoudnessMeter::Scope::programme);
    EXPECT_EQ (mallocsOver (programme), 0);

    // The counter does see libebur128: its gated measurement without a histogram allocates per block.
    ebur128_state* gated = ebur128_init (2, 48000, EBUR128_MODE_I);
    std::vector<float> interleaved (1024, 0.25f);
    const AllocationCounter counter;
    countedMallocs = 0;
    for (int b = 0; b < 100; ++b)
        ebur128_add_frames_float (gated, interleaved.data(), 512);
    EXPECT_GT (countedMallocs.load(), 0);
    ebur128_destroy (&gated);
}
