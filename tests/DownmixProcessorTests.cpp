/*
 * These tests check ZephraDownmixProcessor's parameter links, latency, robustness and analysis.
 * Editor moves carry linked trims and pair solo/mute to their partners, while host automation
 * moves only the one parameter. The bass-fold cutoff sets the transition edges. The reported
 * latency must match where a click comes out, across bass-fold modes, mode changes made on the
 * audio thread and told only by pollProductTimer, and a restored state. The output must stay
 * finite with non-finite input, short or narrow blocks, odd rates and filters retuned from another
 * thread. Meters and the haze observer run only while an analysis consumer is attached, restart
 * from silence, and never change the audio.
 */
#include "DownmixTestSupport.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

using namespace zephra::test;

namespace
{
// This reads a parameter's normalised value and converts it to dB with the level scale.
float db (ZephraDownmixProcessor& processor, int index) { return DownmixScales::levelToDb (processor.getParameterValue (index)); }

// This marks the parameter record as touched by the GUI for the length of one setParameterInternal
// call, so the processor treats that one change as an editor move, the path that drives linked
// partners. The flag is cleared afterwards so the record is not left marked.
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
    // Switching the link off and on records the current mid-to-side distance: -3 - (-6) = 3 dB.
    setQuietly (*processor, Idx::msLink, 1.0f); // the distance is taken when the link is switched

    moveInEditor (*processor, Idx::trimLRMid, levelPosition (0.0f));
    // The editor moved mid from -3 to 0 dB, and side keeps the 3 dB gap at -3 dB.
    EXPECT_NEAR (db (*processor, Idx::trimLRSide), -3.0f, 1e-3f);

    processor->setParameter (Idx::trimLRMid, levelPosition (-10.0f)); // host automation
    // Host automation moves only the mid, so side stays at -3 dB.
    EXPECT_NEAR (db (*processor, Idx::trimLRSide), -3.0f, 1e-3f);

    // The editor's narrower range clamps the partner and writes a stray value back.
    processor->setTrimRange (levelPosition (-20.0f), levelPosition (0.0f));
    moveInEditor (*processor, Idx::trimLRMid, levelPosition (-22.0f));
    EXPECT_NEAR (db (*processor, Idx::trimLRMid), -20.0f, 1e-3f);
    // -22 dB is clamped to the -20 dB floor. Side, which the 3 dB gap would put at -25 dB, is
    // clamped to -20 dB as well.
    EXPECT_NEAR (db (*processor, Idx::trimLRSide), -20.0f, 1e-3f);
    setQuietly (*processor, Idx::trimC, levelPosition (10.0f));
    // Trim C is not part of the link, yet a quiet set of +10 dB still ends at the new 0 dB
    // ceiling.
    EXPECT_NEAR (db (*processor, Idx::trimC), 0.0f, 1e-3f);
}

TEST (DownmixProcessor, PairSoloMuteAndPairNodes)
{
    auto processor = makeProcessor();
    setQuietly (*processor, Idx::hazeLink, 1.0f); // persistent: a previous run may have left it off
    moveInEditor (*processor, Idx::soloMuteL, 1.0f);
    EXPECT_EQ (processor->getParameterValue (Idx::soloMuteR), 1.0f);
    // With the link on, an editor solo/mute on L sets R and the LR pair switch too.
    EXPECT_EQ (processor->getParameterValue (Idx::soloMuteLR), 1.0f);

    moveInEditor (*processor, Idx::soloMuteLRs, 1.0f);
    EXPECT_EQ (processor->getParameterValue (Idx::soloMuteLs), 1.0f);
    // The pair switch works the other way as well, setting both members.
    EXPECT_EQ (processor->getParameterValue (Idx::soloMuteRs), 1.0f);

    setQuietly (*processor, Idx::hazeLink, 0.0f);
    moveInEditor (*processor, Idx::soloMuteR, 0.0f);
    EXPECT_EQ (processor->getParameterValue (Idx::soloMuteL), 1.0f);
    // With the link off, R alone is cleared. L keeps its state, and the pair switch drops because
    // its members now differ.
    EXPECT_EQ (processor->getParameterValue (Idx::soloMuteLR), 0.0f);
    // This puts the persistent link back on for later runs.
    setQuietly (*processor, Idx::hazeLink, 1.0f);
}

TEST (DownmixProcessor, BassFoldCutoffSetsTheTransitionEdges)
{
    auto processor = makeProcessor();
    const float cutoff = static_cast<float> (DownmixScales::hzToFrequency (120.0));
    processor->setParameterInternal (Idx::bassFoldCutoff, cutoff, true, false, false, true);
    EXPECT_FLOAT_EQ (processor->getParameterValue (Idx::minFreq), cutoff);
    // The upper edge lies at cutoff * 170 / 90, so 120 Hz gives about 226.7 Hz.
    EXPECT_NEAR (DownmixScales::frequencyToHz (processor->getParameterValue (Idx::maxFreq)), 120.0 * 170.0 / 90.0, 0.01);
    EXPECT_NEAR (processor->getBassFoldFrequency(), 120.0f, 0.01f);
}

TEST (DownmixProcessor, RecoversFromNonFiniteInputWithinLatencyAndOneBlock)
{
    DownmixRun run (8);
    // All three filters are on so that the poison reaches their internal state as well as the
    // plain paths.
    for (const int index : { static_cast<int> (Idx::shelfLRsOn), static_cast<int> (Idx::shelfLRsrOn), static_cast<int> (Idx::highPassOn) })
        setQuietly (*run.processor, index, 1.0f);
    run.prepare();

    const long poisonStart = 8192, poisonEnd = poisonStart + 512;
    run.render (poisonEnd + ZephraDownmixProcessor::baseLatency + 4096, [&] (int channel, long n)
    {
        if (n >= poisonStart && n < poisonEnd)
            return channel % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
        return 0.1f * std::sin (0.01f * static_cast<float> (n));
    });

    // The poison must appear at exactly one latency after it starts, so the check proves it passed
    // through and was not hidden.
    EXPECT_FALSE (std::isfinite (run.out (0, poisonStart + ZephraDownmixProcessor::baseLatency)));
    // From one block after the poison has cleared the latency, every output sample must be finite
    // again.
    for (long n = poisonEnd + ZephraDownmixProcessor::baseLatency + run.blockSize; n < run.position; ++n)
        ASSERT_TRUE (std::isfinite (run.out (0, n)) && std::isfinite (run.out (1, n))) << n;
}

TEST (DownmixProcessor, BlocksWithFewerChannelsThanTheLayoutPassSafely)
{
    // A host may hand over fewer channels than the layout has; with seven of 7.1 the rear pair is
    // incomplete.
    for (const int layoutChannels : { 6, 8 })
    {
        DownmixRun run (layoutChannels);
        run.prepare();
        juce::MidiBuffer midi;
        // Each channel count from 1 up to one less than the layout is tried, and only the channels
        // actually supplied are checked.
        for (int channels = 1; channels < layoutChannels; ++channels)
        {
            juce::AudioBuffer<float> block (channels, 256);
            for (int channel = 0; channel < channels; ++channel)
                for (int i = 0; i < 256; ++i)
                    block.setSample (channel, i, 0.5f * std::sin (0.05f * static_cast<float> (i + channel)));
            run.processor->processBlock (block, midi);
            for (int channel = 0; channel < channels; ++channel)
                for (int i = 0; i < 256; ++i)
                    ASSERT_TRUE (std::isfinite (block.getSample (channel, i))) << layoutChannels << " " << channels;
        }
    }
}

TEST (DownmixProcessor, ChannelsMissingFromABlockKeepTheirTime)
{
    // A narrow block between full ones must not hold the delay lines back: the click still comes out
    // exactly one latency later.
    DownmixRun run (8);
    run.prepare();
    const long click = 100;
    run.render (run.blockSize, [&] (int channel, long n) { return channel == 0 && n == click ? 1.0f : 0.0f; });

    juce::AudioBuffer<float> narrow (2, run.blockSize);
    narrow.clear();
    juce::MidiBuffer midi;
    // A two-channel silent block goes through between full ones. Its output is appended by hand
    // and the position moved on, so run.out stays aligned with time.
    run.processor->processBlock (narrow, midi);
    for (int side = 0; side < 2; ++side)
        run.output[static_cast<size_t> (side)].insert (run.output[static_cast<size_t> (side)].end(),
                                                       narrow.getReadPointer (side), narrow.getReadPointer (side) + run.blockSize);
    run.position += run.blockSize;
    run.render (ZephraDownmixProcessor::baseLatency + run.blockSize, [] (int, long) { return 0.0f; });

    long loudest = 0;
    for (long n = 0; n < run.position; ++n)
        if (std::abs (run.out (0, n)) > std::abs (run.out (0, loudest)))
            loudest = n;
    // The click must still peak at 100 + baseLatency, which shows the narrow block moved every
    // delay line on by a full block.
    EXPECT_EQ (loudest, click + ZephraDownmixProcessor::baseLatency);
}

namespace
{
// Where the loudest sample of the left output from `from` on lies.
long loudestLeft (const DownmixRun& run, long from = 0)
{
    // The search starts at from, and ties keep the earlier sample.
    long loudest = from;
    for (long n = from; n < run.position; ++n)
        if (std::abs (run.out (0, n)) > std::abs (run.out (0, loudest)))
            loudest = n;
    return loudest;
}

// A click on both fronts at `at`.
DownmixRun::Signal frontClick (long at)
{
    // The click is 0.5 on channels 0 and 1 at the single sample at; a negative at gives pure
    // silence.
    return [=] (int channel, long n) { return channel < 2 && n == at ? 0.5f : 0.0f; };
}
} // namespace

TEST (DownmixProcessor, EveryBassFoldModeAndMonitorFeedLeavesAtTheReportedLatency)
{
    struct Case
    {
        bool fold;
        int mode;
        bool downmix, processed;
        int latency;
    };
    // The base latency is 3072, with 1280 more for mode 1 and 5120 more for mode 2, and only when
    // the bass-fold is on. Mode 2 with the fold off stays at 3072. The monitor feed does not
    // change these figures.
    const Case cases[] = {
        { false, 2, true, true, 3072 }, // a spectral mode chosen, the bass-fold off
        { true, 0, true, true, 3072 },  { true, 1, true, true, 3072 + 1280 }, { true, 2, true, true, 3072 + 5120 },
        { true, 2, true, false, 3072 + 5120 }, { true, 1, false, true, 3072 + 1280 }, { true, 2, false, false, 3072 + 5120 },
    };
    for (const auto& c : cases)
    {
        const auto label = juce::String (c.fold ? "on" : "off") + " mode " + juce::String (c.mode) + (c.downmix ? " downmix" : " surround")
                           + (c.processed ? " out" : " in");
        DownmixRun run (8, 512, 48000.0, ! c.downmix);
        setQuietly (*run.processor, Idx::bassFoldOn, c.fold ? 1.0f : 0.0f);
        setSelector (*run.processor, Idx::algorithm, c.mode);
        setQuietly (*run.processor, Idx::monitorSurroundDownmix, c.downmix ? 1.0f : 0.0f);
        setQuietly (*run.processor, Idx::monitorInOut, c.processed ? 1.0f : 0.0f);
        run.prepare();
        // The latency reported right after prepare() must already match the mode.
        EXPECT_EQ (run.processor->getLatencySamples(), c.latency) << label;

        const long click = 1000;
        run.render (click + c.latency + 2048, frontClick (click));
        // The click at 1000 must peak exactly one reported latency later.
        EXPECT_EQ (loudestLeft (run), click + c.latency) << label;
    }
}

TEST (DownmixProcessor, TheTimerTellsAModeChangeAndTheAudioKeepsToTheLatencyTold)
{
    DownmixRun run (8);
    setQuietly (*run.processor, Idx::bassFoldOn, 1.0f);
    // This is set to 0 for the test and back to 1 at the end, so later tests find it on.
    setQuietly (*run.processor, Idx::algorithmChangeSafety, 0.0f);
    run.prepare();
    run.render (4096, frontClick (-1));

    // Host automation on the audio thread switches to the 8192 mode: the audio thread tells nobody,
    // and meanwhile the chain's latency stays at the one told.
    run.processor->setParameter (Idx::algorithm, TsSelector::toValue (2));
    run.render (8192, frontClick (-1));
    // The switch made on the audio thread leaves the reported latency unchanged until the timer
    // runs.
    EXPECT_EQ (run.processor->getLatencySamples(), 3072);
    run.processor->pollProductTimer();
    // pollProductTimer reports the new mode's latency.
    EXPECT_EQ (run.processor->getLatencySamples(), 3072 + 5120);
    const long click = run.position + 100;
    run.render (100 + 8192 + 2048, frontClick (click));
    EXPECT_EQ (loudestLeft (run, click), click + 3072 + 5120);

    // Back to the time domain: the output waits for the shorter latency until it is told.
    run.processor->setParameter (Idx::algorithm, TsSelector::toValue (0));
    const long early = run.position + 100;
    run.render (100 + 8192 + 2048, frontClick (early));
    // Without a poll, the shorter mode still delays by the longer latency that was last reported.
    EXPECT_EQ (loudestLeft (run, early), early + 3072 + 5120);
    run.processor->pollProductTimer();
    EXPECT_EQ (run.processor->getLatencySamples(), 3072);
    const long late = run.position + 100;
    run.render (100 + 3072 + 2048, frontClick (late));
    // Once polled, the output moves to the shorter latency and the report matches it.
    EXPECT_EQ (loudestLeft (run, late), late + 3072);

    // A restored state tells its latency at once: an LV2 host reads it before the new instance's first block.
    setSelector (*run.processor, Idx::algorithm, 2);
    juce::MemoryBlock state;
    run.processor->getStateInformation (state);
    auto restored = makeProcessor();
    restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    // setStateInformation sets the latency itself, before any block is processed.
    EXPECT_EQ (restored->getLatencySamples(), 3072 + 5120);
    setQuietly (*run.processor, Idx::algorithmChangeSafety, 1.0f);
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
    // lsLine is the Ls line delay: 3072 minus 25 ms in samples. At 48 kHz that is 3072 - 1200, and
    // at 44.1 kHz 3072 - 1102. At 384 kHz, 25 ms is 9600 samples, more than 3072, and the line is
    // expected at 0.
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
        // 0.25 stands for 25 ms on the delay scale, where 10 ms is 0.1.
        setQuietly (*processor, Idx::delayLs, 0.25f);
        // A rate of 0 is expected to keep 44.1 kHz, and a block larger than the announced size
        // must still process.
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
        // seekDelay is switched off again so later tests start without it.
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
    // The consumer lives to the end of the test. Without one, the meters and haze stay silent.
    const auto consumer = processor->attachAnalysisConsumer();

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
    // A 0.5-amplitude sine is about -6 dB.
    EXPECT_NEAR (meters.inputMeter (0).getLevelDb(), -6.0f, 0.5f);
    EXPECT_LT (meters.inputMeter (1).getLevelDb(), -100.0f); // metered after the mute
    EXPECT_GT (meters.nodeMeter (0).getLevelDb(), -20.0f);
    EXPECT_GT (meters.outputMeter (0).getLevelDb(), -20.0f);

    auto& haze = processor->getHazeAnalysis().getObserver();
    // The observer's length is expected to be 256.
    EXPECT_EQ (haze.getLength(), 256);
    double energy = 0.0;
    for (int bin = 0; bin < haze.getNumBins(); ++bin)
        energy += std::abs (haze.getBin (4, bin).re) + std::abs (haze.getBin (4, bin).im);
    EXPECT_GT (energy, 0.0);

    // Monitoring the input: the output meters fall towards silence instead of showing it.
    setQuietly (*processor, Idx::monitorInOut, 0.0f);
    const float before = meters.outputMeter (0).getLevelDb();
    runBlocks (2);
    // Two blocks and a 120 ms wait must let the output meter fall by more than 1 dB.
    juce::Thread::sleep (120);
    EXPECT_LT (meters.outputMeter (0).getLevelDb(), before - 1.0f);
}

namespace
{
// Blocks of the same noise for every run that asks for block b.
void fillBlock (juce::AudioBuffer<float>& block, int b)
{
    // Seeding with b + 1 gives every run that asks for block b the same noise, which makes two
    // processors' outputs comparable.
    juce::Random random (b + 1);
    for (int channel = 0; channel < block.getNumChannels(); ++channel)
        for (int i = 0; i < block.getNumSamples(); ++i)
            block.setSample (channel, i, random.nextFloat() - 0.5f);
}

double hazeEnergy (SpatialHazeObserver& haze)
{
    double energy = 0.0;
    // This sums |re| + |im| over all bins of all channels. The total is zero only if every bin is
    // zero.
    for (int channel = 0; channel < SpatialHazeObserver::kChannels; ++channel)
        for (int bin = 0; bin < haze.getNumBins(); ++bin)
            energy += std::abs (haze.getBin (channel, bin).re) + std::abs (haze.getBin (channel, bin).im);
    return energy;
}
} // namespace

TEST (DownmixProcessor, AnalysisRunsForAttachedConsumersOnlyAndStartsFromSilence)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 512);
    auto& meters = processor->getMeters();
    auto& haze = processor->getHazeAnalysis().getObserver();
    juce::AudioBuffer<float> block (8, 512);
    juce::MidiBuffer midi;
    const auto runBlocks = [&] (int count)
    {
        for (int b = 0; b < count; ++b)
        {
            fillBlock (block, b);
            processor->processBlock (block, midi);
        }
    };
    const auto showsSilence = [&]
    {
        // Below -900 dB counts as the meters' silent floor, and the haze must hold exactly zero.
        return meters.inputMeter (0).getLevelDb() < -900.0f && meters.nodeMeter (0).getLevelDb() < -900.0f
               && meters.outputMeter (0).getLevelDb() < -900.0f && hazeEnergy (haze) == 0.0;
    };

    runBlocks (12);
    EXPECT_TRUE (showsSilence()) << "nothing is analysed without a consumer";
    auto consumer = processor->attachAnalysisConsumer();

    runBlocks (12);
    EXPECT_GT (meters.inputMeter (0).getLevelDb(), -20.0f);
    EXPECT_GT (meters.outputMeter (0).getLevelDb(), -40.0f);
    EXPECT_GT (hazeEnergy (haze), 0.0);

    consumer.detach();
    runBlocks (2);
    auto second = processor->attachAnalysisConsumer();
    auto third = processor->attachAnalysisConsumer();
    // A new attachment after a detach shows reset meters and haze before any further block runs.
    EXPECT_TRUE (showsSilence()) << "a new attachment starts from silence";
    runBlocks (12);
    second.detach();
    // The third attachment is still live, so one remaining consumer keeps the meters updating.
    EXPECT_GT (meters.nodeMeter (0).getLevelDb(), -40.0f) << "one consumer left keeps the analysis running";
    runBlocks (2);
    EXPECT_GT (meters.nodeMeter (0).getLevelDb(), -40.0f);
}

// Run under ThreadSanitizer too. Filters changed on another thread are designed on the audio
// thread: a design written while the audio thread ran the filter, paused halfway, left it on a
// mixture of two designs, which can be unstable.
TEST (DownmixProcessor, FilterChangesWhileAudioRunsStayBounded)
{
    DownmixRun run (8);
    for (const int on : { Idx::highPassOn, Idx::shelfLRsOn, Idx::shelfLRsrOn })
        setQuietly (*run.processor, on, 1.0f);
    run.prepare();
    std::atomic<bool> done { false };
    // The changer retunes the cutoffs and the Ls shelf gain between two values as fast as it can.
    // The stop flag needs only relaxed ordering.
    std::thread changer ([&] {
        for (int i = 0; ! done.load (std::memory_order_relaxed); ++i)
            for (const int index : { Idx::highPassCutoff, Idx::shelfLRsCutoff, Idx::shelfLRsrCutoff, Idx::shelfLRsGain })
                setQuietly (*run.processor, index, i % 2 != 0 ? 0.02f : 0.08f);
    });
    // The input is a ±0.5 square wave with a 96-sample period, full of edges for the filters to
    // react to.
    run.render (48000, [] (int, long sample) { return sample % 96 < 48 ? 0.5f : -0.5f; });
    done = true;
    changer.join();

    float peak = 0.0f;
    for (int side = 0; side < 2; ++side)
        for (long i = 0; i < run.position; ++i)
        {
            ASSERT_TRUE (std::isfinite (run.out (side, i))) << "side " << side << ", sample " << i;
            peak = std::max (peak, std::abs (run.out (side, i)));
        }
    // The peak must stay below 4, eight times the input, as a bound that unstable filters would
    // exceed.
    EXPECT_LT (peak, 4.0f);
}

// Run under ThreadSanitizer: the message thread attaches, reads and detaches while blocks run.
TEST (DownmixProcessor, AnalysisConsumersComeAndGoWhileAudioRuns)
{
    constexpr int numBlocks = 300;
    // This renders 300 seeded blocks and gathers both outputs, block after block, into one vector.
    const auto render = [] (ZephraDownmixProcessor& processor)
    {
        std::vector<float> output;
        juce::AudioBuffer<float> block (8, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < numBlocks; ++b)
        {
            fillBlock (block, b);
            processor.processBlock (block, midi);
            for (int side = 0; side < 2; ++side)
                output.insert (output.end(), block.getReadPointer (side), block.getReadPointer (side) + 512);
        }
        return output;
    };

    auto unobserved = makeProcessor(), observed = makeProcessor();
    for (auto* processor : { unobserved.get(), observed.get() })
        processor->prepareToPlay (48000.0, 512);
    // The reference comes from an identical processor that is never observed.
    const auto reference = render (*unobserved);

    std::atomic<bool> rendering { true };
    std::vector<float> output;
    std::thread audioThread ([&]
    {
        output = render (*observed);
        rendering = false;
    });
    int attachments = 0;
    while (rendering)
    {
        // Each outer pass makes a new attachment that ends with the scope, so consumers come and
        // go throughout the render.
        auto consumer = observed->attachAnalysisConsumer();
        ++attachments;
        for (int read = 0; read < 20 && rendering; ++read)
        {
            observed->getMeters().outputMeter (read % 2).getLevelDb();
            auto& haze = observed->getHazeAnalysis().getObserver();
            // tryOnce takes the shared lock only if it is free at once, and the read is skipped
            // when it is not.
            const TsSharedLock::SharedGuard hold (haze.getLock(), TsSharedLock::Wait::tryOnce);
            if (hold.isGranted())
                hazeEnergy (haze);
        }
    }
    audioThread.join();

    // More than one attachment shows that consumers really did change during the render.
    EXPECT_GT (attachments, 1);
    ASSERT_EQ (output.size(), reference.size());
    // The output must match the reference bit for bit.
    EXPECT_EQ (std::memcmp (output.data(), reference.data(), output.size() * sizeof (float)), 0)
        << "the output does not depend on who watches";
}
