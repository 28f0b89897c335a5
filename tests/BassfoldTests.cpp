/*
 * Exercises the bass fold of the downmix processor by feeding tones or seeded noise through it and
 * checking the captured outputs by peak, RMS level or exact sample comparison. FoldRig applies its
 * settings quietly before prepareToPlay, feeds the prepared fold fixed-size stereo blocks, and
 * appends each side's output. The rig's running sample position is shared by its signal calls and
 * by peak and levelDb, so successive render calls continue the waveform and measurements count
 * back from the end. Later tests drive the whole processor: mode switches through
 * configureProduct, a playing host against the mode-change safety, parameter edges that push one
 * another, and automation racing an audio thread.
 */
#include "DownmixTestSupport.h"

#include <cmath>
#include <limits>
#include <random>
#include <thread>

using namespace zephra::test;

namespace
{
constexpr double testRate = 48000.0;
// Default FoldRig block size; the auto-phase and auto-trim tests count their updates in multiples
// of it.
constexpr int hop2048 = 512;
constexpr float twoPi = 6.2831853f;

namespace Slot
{
constexpr int listenMode = 97, bassSource = 98, autoTrim = 94, minWidth = 95, maxWidth = 96, autoPhase = 100, analysisView = 102;
}

using Setting = std::pair<int, float>;
using StereoSignal = std::function<float (int side, long n)>;

// Normalised parameter value for a frequency in hertz, in the form the frequency parameters store;
// DownmixScales::frequencyToHz reads it back.
float position (double hz) { return static_cast<float> (DownmixScales::hzToFrequency (hz)); }

// Side 0 sounds only on the left, 1 only on the right, and 2 on both; other channels get zero. The
// phase is in radians. Because n is the absolute sample index, the sine stays continuous across
// blocks and render calls.
StereoSignal tone (double hz, int side, float phase = 0.0f)
{
    return [=] (int channel, long n)
    {
        return channel == side || side == 2 ? std::sin (twoPi * static_cast<float> (hz / testRate) * static_cast<float> (n) + phase) : 0.0f;
    };
}

// The bass-fold of a prepared processor, fed stereo blocks directly (no engine delay in front).
struct FoldRig
{
    // The fold reference is bound from processor in the initialiser list, which works because
    // processor is declared before fold. Settings go in before prepareToPlay, so the fold is
    // prepared with them already in place.
    explicit FoldRig (const std::vector<Setting>& settings, int blockSizeToUse = hop2048)
        : processor (makeProcessor()), fold (processor->getBassFold()), blockSize (blockSizeToUse)
    {
        for (const auto& [index, value] : settings)
            setQuietly (*processor, index, value);
        processor->prepareToPlay (testRate, blockSize);
    }

    // Whole blocks are always rendered, so the amount is rounded up to a multiple of blockSize.
    // For example, 24576 samples at 512 is 48 blocks, and 16000 at 1000 is 16 blocks.
    void render (long numSamples, const StereoSignal& signal)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        for (long done = 0; done < numSamples; done += blockSize)
        {
            for (int side = 0; side < 2; ++side)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (side, i, signal (side, position + i));
            // Processes the block in place; the copied samples below are the fold's output.
            fold.process (block);
            for (int side = 0; side < 2; ++side)
                output[static_cast<size_t> (side)].insert (output[static_cast<size_t> (side)].end(), block.getReadPointer (side),
                                                           block.getReadPointer (side) + blockSize);
            // position ends equal to the length of each output vector, which is why it marks the
            // end for peak and levelDb.
            position += blockSize;
        }
    }

    // The largest magnitude of one output over [from, to), or over its last `count` samples.
    float peak (int side, long from, long to) const
    {
        const auto& samples = output[static_cast<size_t> (side)];
        float largest = 0.0f;
        // from and to index the captured output directly and must lie within [0, position).
        for (auto i = static_cast<size_t> (from); i < static_cast<size_t> (to); ++i)
            largest = std::max (largest, std::abs (samples[i]));
        return largest;
    }
    float peak (int side, long count) const { return peak (side, position - count, position); }

    // dB of the RMS of one output over its last `count` samples, against a full-scale sine.
    double levelDb (int side, long count) const
    {
        const auto& samples = output[static_cast<size_t> (side)];
        double sum = 0.0;
        for (auto i = static_cast<size_t> (position - count); i < static_cast<size_t> (position); ++i)
            sum += double (samples[i]) * samples[i];
        // The sum is doubled so that a full-scale sine, whose mean square is 0.5, reads 0 dB. A
        // half-amplitude sine reads 10·log10(0.25), about −6.02 dB.
        return 10.0 * std::log10 (2.0 * sum / double (count));
    }

    std::unique_ptr<ZephraDownmixProcessor> processor;
    BassfoldAlgo& fold;
    int blockSize;
    long position = 0;
    // One entry per rendered sample on each side, indexed by absolute sample position.
    std::array<std::vector<float>, 2> output;
};

// Reports playback with no other position data. The processor then treats the host as playing,
// which is the condition the mode-change safety reacts to.
struct PlayingHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        return info;
    }
};
} // namespace

TEST (BassFold, TonesFoldBelowTheTransitionAndStayAbove)
{
    struct Case
    {
        const char* name;
        std::vector<Setting> settings;
        double hz;
        int side;
        float left, right, tolerance;
    };
    // Selector values for algorithm modes 1 and 2. The case names call these modes 2048 points and
    // 8192 points.
    const float mode1 = TsSelector::toValue (1), mode2 = TsSelector::toValue (2);
    // In each case a fresh rig renders a tone on the given side; left and right are the expected
    // peaks. For example, a 50 Hz left tone in either spectral mode folds to 0.5 on both sides,
    // while 1 kHz stays at 1.0 left and 0 right.
    const Case cases[] = {
        { "equal widths pass", { { Slot::minWidth, 0.5f }, { Slot::maxWidth, 0.5f } }, 40.0, 0, 1.0f, 0.0f, 0.01f },
        { "high-pass at 100 Hz", { { Idx::hpfFreq, position (100.0) } }, 40.0, 0, 0.1f, 0.1f, 0.1f },
        { "source left, left input", { { Slot::bassSource, 0.0f } }, 40.0, 0, 1.0f, 1.0f, 0.15f },
        { "source left, right input", { { Slot::bassSource, 0.0f } }, 40.0, 1, 0.0f, 0.0f, 0.05f },
        { "mono part only", { { Slot::listenMode, 0.0f } }, 5000.0, 0, 0.0f, 0.0f, 0.001f },
        { "stereo part only", { { Slot::listenMode, 0.001f } }, 40.0, 0, 0.0f, 0.0f, 0.05f },
        { "2048 points, 50 Hz", { { Idx::algorithm, mode1 } }, 50.0, 0, 0.5f, 0.5f, 0.02f },
        { "2048 points, 1 kHz", { { Idx::algorithm, mode1 } }, 1000.0, 0, 1.0f, 0.0f, 0.01f },
        { "8192 points, high-pass at 100 Hz", { { Idx::algorithm, mode2 }, { Idx::hpfFreq, position (100.0) } }, 40.0, 0, 0.0f, 0.02f, 0.02f },
        { "8192 points, 50 Hz", { { Idx::algorithm, mode2 } }, 50.0, 0, 0.5f, 0.5f, 0.02f },
        { "8192 points, 1 kHz", { { Idx::algorithm, mode2 } }, 1000.0, 0, 1.0f, 0.0f, 0.01f },
    };

    for (const auto& c : cases)
    {
        FoldRig rig (c.settings);
        // 24576 samples leave 20480 before the measured last 4096, well past the 5120-sample
        // latency checked below for mode 2. The window therefore holds settled output.
        rig.render (24576, tone (c.hz, c.side));
        EXPECT_NEAR (rig.peak (0, 4096), c.left, c.tolerance) << c.name;
        EXPECT_NEAR (rig.peak (1, 4096), c.right, c.tolerance) << c.name;
    }
}

TEST (BassFold, TimeDomainCrossoverAtTheDefaults)
{
    // Cutoff 90 Hz: the crossover sits at 123.7 Hz. Levels in dB against the input tone.
    constexpr double none = -1000.0;
    struct Case
    {
        const char* name;
        double hz;
        int side; // 0 left alone, 2 both (a centred signal)
        double leftLow, leftHigh, rightReLeftLow, rightReLeftHigh;
    };
    const Case cases[] = {
        { "left, 40 Hz: folds to half on both", 40.0, 0, -7.0, -5.0, -0.5, 0.5 },
        { "left, 300 Hz: stays left", 300.0, 0, -0.5, 0.5, none, -30.0 },
        { "left, 1 kHz: stays left", 1000.0, 0, -0.5, 0.5, none, -40.0 },
        { "left, 5 kHz: stays left", 5000.0, 0, -0.5, 0.5, none, -40.0 },
        { "centred, 20 Hz", 20.0, 2, -0.5, 0.5, -0.01, 0.01 },
        { "centred, 60 Hz", 60.0, 2, -0.5, 0.5, -0.01, 0.01 },
        { "centred, 124 Hz", 124.0, 2, -0.5, 0.5, -0.01, 0.01 },
        { "centred, 250 Hz", 250.0, 2, -0.5, 0.5, -0.01, 0.01 },
        { "centred, 1 kHz", 1000.0, 2, -0.5, 0.5, -0.01, 0.01 },
        { "centred, 20 kHz", 20000.0, 2, -0.5, 0.5, -0.01, 0.01 },
    };

    for (const auto& c : cases)
    {
        FoldRig rig ({});
        // Renders two seconds and measures only the second one, so the crossover has settled by
        // then.
        rig.render (2 * 48000, tone (c.hz, c.side));
        const double left = rig.levelDb (0, 48000);
        // The right's level relative to the left, in dB. It shows where a left-only tone leaked or
        // folded, and that a centred tone keeps both sides equal.
        const double rightReLeft = rig.levelDb (1, 48000) - left;
        EXPECT_GE (left, c.leftLow) << c.name;
        EXPECT_LE (left, c.leftHigh) << c.name;
        EXPECT_GE (rightReLeft, c.rightReLeftLow) << c.name;
        EXPECT_LE (rightReLeft, c.rightReLeftHigh) << c.name;
    }
}

TEST (BassFold, TimeDomainEqualWidthsLeaveTheSignalUntouched)
{
    // A fixed seed keeps the noise identical between runs. Samples are interleaved per side (index
    // 2n + side), so the two sides carry independent noise.
    std::mt19937 random (11);
    std::vector<float> noise (2 * 8192);
    for (auto& sample : noise)
        sample = std::uniform_real_distribution<float> (-1.0f, 1.0f) (random);
    const auto noiseAt = [&] (int side, long n) { return noise[static_cast<size_t> (2 * n + side)]; };

    for (const float width : { 0.0f, 0.3f, 1.0f })
    {
        FoldRig rig ({ { Slot::minWidth, width }, { Slot::maxWidth, width } });
        // 8192 samples is exactly 16 blocks of 512, so noiseAt never reads past the 16384 entries.
        rig.render (8192, noiseAt);
        double signal = 0.0, residual = 0.0;
        for (long n = 0; n < rig.position; ++n)
            for (int side = 0; side < 2; ++side)
            {
                signal += double (noiseAt (side, n)) * noiseAt (side, n);
                // Output n is compared with input n, so equal widths must also add no delay, not
                // just no colouring.
                const double difference = double (rig.output[static_cast<size_t> (side)][static_cast<size_t> (n)]) - noiseAt (side, n);
                residual += difference * difference;
            }
        // Residual energy more than 100 dB below the signal energy leaves only rounding
        // differences.
        EXPECT_LT (10.0 * std::log10 (residual / signal), -100.0) << width;
    }
}

TEST (BassFold, SpectralModesDelayByTheirLatencyFoldedAndBypassed)
{
    struct Case
    {
        int mode, latency;
    };
    // Mode and the latency the fold must report for it. Mode 0 reports none and skips the sample
    // check below through the loop condition.
    for (const auto c : { Case { 0, 0 }, Case { 1, 1280 }, Case { 2, 5120 } })
    {
        // A left tone below the transition reaches both sides at half level, `latency` later.
        FoldRig folded ({ { Idx::algorithm, TsSelector::toValue (c.mode) } });
        const auto signal = tone (50.0, 0);
        folded.render (16384, signal);
        EXPECT_EQ (folded.fold.getLatency(), c.latency);
        // Starting at 12288 gives even mode 2's 5120-sample delay time to settle. Each output must
        // then equal half the input from latency samples earlier, on both sides.
        for (long n = 12288; n < 16384 && c.mode != 0; ++n)
            for (int side = 0; side < 2; ++side)
                ASSERT_NEAR (folded.output[static_cast<size_t> (side)][static_cast<size_t> (n)], 0.5f * signal (0, n - c.latency), 0.02f)
                    << c.mode << " " << n;

        // Bypassed, the input comes out untouched, delayed by exactly the same amount.
        std::mt19937 random (7);
        std::vector<float> noise (16384 * 2);
        for (auto& sample : noise)
            sample = std::uniform_real_distribution<float> (-1.0f, 1.0f) (random);
        // Negative indices read as zero, so the first latency outputs of the bypassed run must be
        // exactly zero.
        const auto noiseAt = [&] (int side, long n) { return n < 0 ? 0.0f : noise[static_cast<size_t> (2 * n + side)]; };
        // Blocks of 1000, not a multiple of 512, check that the bypass delay does not depend on
        // block alignment.
        FoldRig bypassed ({ { Idx::algorithm, TsSelector::toValue (c.mode) }, { Idx::bypass, 1.0f } }, 1000);
        bypassed.render (16000, noiseAt);
        for (long n = 0; n < 16000; ++n)
            for (int side = 0; side < 2; ++side)
                ASSERT_EQ (bypassed.output[static_cast<size_t> (side)][static_cast<size_t> (n)], noiseAt (side, n - c.latency)) << c.mode << " " << n;
    }
}

TEST (BassFold, ModeChangeStartsFromSilenceAndIsRefusedDuringPlaybackWithSafetyOn)
{
    const auto switchTo = [] (FoldRig& rig, int mode)
    {
        setQuietly (*rig.processor, Idx::algorithm, TsSelector::toValue (mode));
        // Applying the selected algorithm needs this call; setting the parameter alone is not
        // enough. Each switch must report success.
        EXPECT_TRUE (rig.processor->configureProduct()); // the timer's turn
    };
    FoldRig rig ({ { Idx::algorithm, TsSelector::toValue (2) } });
    rig.render (8192, tone (50.0, 0));
    EXPECT_EQ (rig.fold.getLatency(), 5120);
    switchTo (rig, 0);
    rig.render (4096, tone (50.0, 0));
    EXPECT_EQ (rig.fold.getLatency(), 0);

    // Back in the 8192 mode, nothing of the tone it held before comes out.
    switchTo (rig, 2);
    rig.render (8192, [] (int, long) { return 0.0f; });
    EXPECT_EQ (rig.fold.getLatency(), 5120);
    // The input is silent here, so an exactly zero peak proves nothing from the earlier 50 Hz tone
    // survived the switch back.
    EXPECT_EQ (rig.peak (0, 8192), 0.0f);
    EXPECT_EQ (rig.peak (1, 8192), 0.0f);
    // The processor's reported latency stays at baseLatency even though the fold itself reports
    // 5120.
    EXPECT_EQ (rig.processor->getLatencySamples(), ZephraDownmixProcessor::baseLatency);

    // The host plays: with the safety on, the change goes back to the previous mode.
    PlayingHead head;
    rig.processor->setPlayHead (&head);
    juce::AudioBuffer<float> block (8, 64);
    block.clear();
    juce::MidiBuffer midi;
    // One silent block lets the processor read the play head, so it now sees the host as playing.
    rig.processor->processBlock (block, midi);
    setQuietly (*rig.processor, Idx::algorithmChangeSafety, 1.0f);

    setQuietly (*rig.processor, Idx::algorithm, TsSelector::toValue (1));
    // With the safety on and the host playing, the selector reverts to mode 2 and the fold records
    // the refusal.
    EXPECT_EQ (getSelector (*rig.processor, Idx::algorithm), 2);
    EXPECT_TRUE (rig.fold.wasModeChangeRefused());

    setQuietly (*rig.processor, Idx::algorithmChangeSafety, 0.0f);
    setQuietly (*rig.processor, Idx::algorithm, TsSelector::toValue (1));
    EXPECT_EQ (getSelector (*rig.processor, Idx::algorithm), 1);
    // With the safety off, the same change is accepted and the refusal flag clears.
    EXPECT_FALSE (rig.fold.wasModeChangeRefused());
    rig.processor->setPlayHead (nullptr);
    setQuietly (*rig.processor, Idx::algorithmChangeSafety, 1.0f);
}

TEST (BassFold, FrequencyEdgesKeepTheirOrder)
{
    auto processor = makeProcessor();
    const auto value = [&] (int index) { return processor->getParameterValue (index); };

    // Edges are kept in the order hpf ≤ min ≤ max, with pushed edges placed 0.025 apart in
    // normalised value. An hpf of 0.3 pushes min to 0.325 and max to 0.35.
    setQuietly (*processor, Idx::hpfFreq, 0.3f); // above the low edge: both edges move up
    EXPECT_FLOAT_EQ (value (Idx::minFreq), 0.325f);
    EXPECT_FLOAT_EQ (value (Idx::maxFreq), 0.35f);

    // Lowering max to 0.2 pushes min to 0.175 and hpf to 0.15, each 0.025 below the edge above it.
    setQuietly (*processor, Idx::maxFreq, 0.2f); // below both: they move down
    EXPECT_FLOAT_EQ (value (Idx::minFreq), 0.175f);
    EXPECT_FLOAT_EQ (value (Idx::hpfFreq), 0.15f);

    // Raising min to 0.6 pushes only max, to 0.625; hpf is already below and stays at 0.15.
    setQuietly (*processor, Idx::minFreq, 0.6f);
    EXPECT_FLOAT_EQ (value (Idx::maxFreq), 0.625f);
    EXPECT_FLOAT_EQ (value (Idx::hpfFreq), 0.15f);

    // The editor's cutoff keeps the high edge at 170/90 of it.
    processor->setParameterInternal (Idx::bassFoldCutoff, position (60.0), true, false, false, true);
    EXPECT_NEAR (DownmixScales::frequencyToHz (value (Idx::minFreq)), 60.0, 0.01);
    // 60 Hz × 170 / 90 is about 113.3 Hz for the high edge.
    EXPECT_NEAR (DownmixScales::frequencyToHz (value (Idx::maxFreq)), 60.0 * 170.0 / 90.0, 0.05);
}

TEST (BassFold, AutoPhaseJumpsToTheMeasuredLeadThenFollowsInSmallSteps)
{
    // 187.5 Hz sits on bin 8 of 2048 points and completes two cycles per 512-sample frame.
    FoldRig rig ({ { Idx::algorithm, TsSelector::toValue (1) }, { Idx::maxFreq, position (560.0) },
                   { Idx::minFreq, position (300.0) }, { Slot::autoPhase, 1.0f } });
    // 187.5 / 48000 × 2048 = 8 exactly, and 512 samples hold 187.5 × 512 / 48000 = 2 whole cycles,
    // so each frame sees the tone on one bin. The left starts at 0.1 rad, so it leads the right by
    // 0.1 − rightPhase.
    const auto leading = [] (float rightPhase)
    {
        return [=] (int side, long n) { return tone (187.5, side, side == 0 ? 0.1f : rightPhase) (side, n); };
    };

    rig.render (hop2048, leading (0.0f));
    // One frame is enough for the rotation to jump straight to the measured 0.1 rad lead.
    EXPECT_NEAR (rig.fold.getPhaseRotation(), 0.1f, 1e-3f);
    const float settled = rig.fold.getPhaseRotation();
    rig.render (8 * hop2048, leading (0.0f));
    // Eight more frames at an unchanged lead must leave the rotation bit-identical.
    EXPECT_EQ (rig.fold.getPhaseRotation(), settled);

    rig.render (3 * hop2048, leading (-0.1f)); // the lead grows by 0.1 rad: three steps of 0.02
    EXPECT_NEAR (rig.fold.getPhaseRotation(), settled + 0.06f, 1e-4f);
    rig.render (6 * hop2048, leading (-0.1f));
    // After nine frames in total at the larger lead, the rotation reaches about settled + 0.1 and
    // stops there instead of stepping past it.
    EXPECT_NEAR (rig.fold.getPhaseRotation(), settled + 0.1f, 0.02f);
}

TEST (BassFold, AutoTrimSettlesInTheDeadBand)
{
    FoldRig rig ({ { Idx::algorithm, TsSelector::toValue (1) }, { Slot::autoTrim, 1.0f } });
    // A centred 50 Hz tone for 40 frames lets the automatic mono trim converge.
    rig.render (40 * hop2048, tone (50.0, 2));
    const float settled = rig.fold.getMonoTrim();
    EXPECT_GE (settled, 0.673f);
    EXPECT_LE (settled, 0.743f);
    rig.render (20 * hop2048, tone (50.0, 2));
    // Twenty more frames must leave the trim exactly where it stopped, because it does not move
    // inside the dead band. The stereo trim is not touched at all.
    EXPECT_EQ (rig.fold.getMonoTrim(), settled);
    EXPECT_FLOAT_EQ (rig.fold.getStereoTrim(), 1.0f);

    setQuietly (*rig.processor, Slot::autoTrim, 0.0f); // the manual trim is back
    // Switching auto trim off restores the manual trim of 1.0 at once, without rendering anything.
    EXPECT_FLOAT_EQ (rig.fold.getMonoTrim(), 1.0f);
}

TEST (BassFold, AnalysersSeeTheInputOrTheResult)
{
    for (const bool pre : { true, false })
    {
        FoldRig rig ({ { Idx::algorithm, TsSelector::toValue (1) }, { Slot::analysisView, pre ? 1.0f : 0.0f } });
        rig.render (4096, tone (50.0, 0));
        // 1025 bins is 2048 / 2 + 1, the spectrum size of the 2048-point mode.
        std::vector<double> right (1025);
        // takeLatest must find a spectrum after 4096 samples. Bin 2 is nearest 50 Hz, since 50 ×
        // 2048 / 48000 ≈ 2.13.
        ASSERT_TRUE (rig.fold.getSpectrumObserver (0, 1).takeLatest (right.data()));
        // The right input is silent; the folded result carries half the left tone.
        EXPECT_EQ (right[2] > 1000.0, ! pre) << right[2];
    }
}

TEST (BassFold, ChainFoldsOnlyWhenSwitchedOn)
{
    for (const bool on : { false, true })
    {
        DownmixRun run (8);
        // The switch is set before prepare, so the chain is prepared with the fold on or off.
        setQuietly (*run.processor, Idx::bassFoldOn, on ? 1.0f : 0.0f);
        run.prepare();
        run.render (16384, [] (int channel, long n) { return channel == 0 ? tone (40.0, 0) (0, n) : 0.0f; });
        float right = 0.0f;
        for (long n = 12288; n < 16384; ++n)
            right = std::max (right, std::abs (run.out (1, n)));
        // The left 40 Hz tone reaches the right at about half level only when the fold is on. The
        // last 4096 of 16384 samples are measured.
        EXPECT_NEAR (right, on ? 0.5f : 0.0f, 0.08f);
    }
}

TEST (BassFold, SurvivesModeSwitchesRateChangesOddBlocksAndNonFiniteInput)
{
    auto processor = makeProcessor();
    for (const int index : { static_cast<int> (Idx::bassFoldOn), Slot::autoPhase, Slot::autoTrim })
        setQuietly (*processor, index, 1.0f);
    setQuietly (*processor, Idx::algorithmChangeSafety, 0.0f);
    PlayingHead head;
    processor->setPlayHead (&head);

    struct Step
    {
        double rate;
        int block, mode, samples;
        bool poison;
    };
    const Step steps[] = {
        { 48000.0, 512, 1, 8192, false }, { 48000.0, 1, 2, 3000, false }, { 44100.0, 8192, 0, 16384, false },
        { 96000.0, 8192, 2, 32768, true }, { 96000.0, 8192, 2, 32768, false }, { 96000.0, 1, 1, 2000, false },
        { 48000.0, 700, 0, 32768, true }, { 48000.0, 700, 1, 14000, false },
    };
    juce::MidiBuffer midi;
    double rate = 0.0;
    for (const auto& step : steps)
    {
        // The processor is re-prepared only when the rate changes, using that step's block size.
        // Later steps at the same rate then run blocks of other sizes, such as 1 after 512,
        // without a new prepare.
        if (step.rate != rate)
            processor->prepareToPlay (rate = step.rate, step.block);
        setSelector (*processor, Idx::algorithm, step.mode);
        juce::AudioBuffer<float> block (8, step.block);
        for (int done = 0; done < step.samples; done += step.block)
        {
            for (int channel = 0; channel < 8; ++channel)
                for (int i = 0; i < step.block; ++i)
                    block.setSample (channel, i, step.poison && done < 4096 ? std::numeric_limits<float>::quiet_NaN()
                                                                            : std::sin (0.01f * static_cast<float> (done + i)));
            processor->processBlock (block, midi);
            // Poison leaves within the engine's and the fold's latency plus a frame and its tail.
            const bool clean = ! step.poison || done >= 4096 + ZephraDownmixProcessor::baseLatency + 8192 + 6144;
            for (int i = 0; i < step.block && clean; ++i)
                ASSERT_TRUE (std::isfinite (block.getSample (0, i)) && std::isfinite (block.getSample (1, i)))
                        << step.rate << " " << step.block << " " << step.mode << " " << done;
        }
        EXPECT_EQ (getSelector (*processor, Idx::algorithm), step.mode);
    }
    // NaN input must not stick in the adaptive phase rotation or mono trim.
    EXPECT_TRUE (std::isfinite (processor->getBassFold().getPhaseRotation()));
    EXPECT_TRUE (std::isfinite (processor->getBassFold().getMonoTrim()));
    processor->setPlayHead (nullptr);
    setQuietly (*processor, Idx::algorithmChangeSafety, 1.0f);
}

TEST (BassFold, AutomationAndTimerConfigurationWhileAudioRuns)
{
    auto processor = makeProcessor();
    setQuietly (*processor, Idx::bassFoldOn, 1.0f);
    setQuietly (*processor, Idx::algorithmChangeSafety, 0.0f);
    processor->prepareToPlay (testRate, 512);

    std::atomic<bool> audioDone { false };
    // Written only by the audio thread and read only after join, so it needs no atomic.
    bool finite = true;
    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> block (8, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < 200; ++b)
        {
            for (int channel = 0; channel < 8; ++channel)
                for (int i = 0; i < 512; ++i)
                    block.setSample (channel, i, std::sin (0.02f * static_cast<float> (b * 512 + i + channel)));
            processor->processBlock (block, midi);
            for (int i = 0; i < 512; ++i)
                finite = finite && std::isfinite (block.getSample (0, i)) && std::isfinite (block.getSample (1, i));
        }
        audioDone = true;
    });

    // The host automates every bass-fold parameter; the timer configures in between.
    std::mt19937 random (3);
    // The extra index just below hpfFreq is mapped to bypass. Bypass is therefore automated
    // alongside every index from hpfFreq through algorithm.
    std::uniform_int_distribution<int> pick (Idx::hpfFreq - 1, Idx::algorithm);
    std::uniform_real_distribution<float> value (0.0f, 1.0f);
    while (! audioDone)
    {
        const int index = pick (random);
        processor->setParameter (index < Idx::hpfFreq ? static_cast<int> (Idx::bypass) : index,
                                 index == Idx::algorithm ? TsSelector::toValue (static_cast<int> (value (random) * 3.0f)) : value (random));
        // Runs the timer's configuration step between parameter changes while the audio thread
        // keeps processing.
        processor->configureProduct();
    }
    audioThread.join();
    EXPECT_TRUE (finite);
    setQuietly (*processor, Idx::algorithmChangeSafety, 1.0f);
}
