/*
 * These tests check the downmix matrix from input to stereo output. Each case builds a fresh
 * DownmixRun, sets its parameters quietly before prepare(), and renders past
 * ZephraDownmixProcessor::baseLatency. The expected output is then written as a sum of inputs
 * weighted by linear gains taken from dB. Steady levels, tones and noise cover the matrix
 * arithmetic, the exact zero-dB paths and the timing. Sine tones measure the shelves and the
 * high-pass against an unfiltered run, a 64-sample block size shows the monitor cross-fade across
 * block edges, and silent input checks that the output stays exactly silent.
 */
#include "DownmixTestSupport.h"

#include <cmath>
#include <random>

using namespace zephra::test;

namespace
{
// Steady input levels per internal channel: L, R, C, LFE, Ls, Rs, Lsr, Rsr.
constexpr float in[] = { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f };
// Short aliases let each expected value read like the matrix. Their order is the internal channel
// order that the render callback receives as its channel argument.
constexpr float L = in[0], R = in[1], C = in[2], LFE = in[3], Ls = in[4], Rs = in[5], Lsr = in[6], Rsr = in[7];
// 10^(-3/20) ≈ 0.708, 10^(-6/20) ≈ 0.501 and 10^(-70/20) ≈ 0.000316. These linear gains are the
// ones the expected sums below use.
const float g3 = std::pow (10.0f, -3.0f / 20.0f);
const float g6 = std::pow (10.0f, -6.0f / 20.0f);
const float g70 = std::pow (10.0f, -70.0f / 20.0f);
// Equal to 1/√2 in float. With both pans at 0, a pair sums as mono * (a + b); for L and R that is
// 0.7071 * 0.3 ≈ 0.212 on each side.
constexpr float mono = 0.70710677f;

// One parameter index and the normalised value that setQuietly writes to it before prepare().
struct Setting
{
    int index;
    float value;
};

// Holds the label printed on failure, the layout's channel count, the settings to apply, and the
// steady left and right outputs expected.
struct MatrixCase
{
    const char* label;
    int channels;
    std::vector<Setting> settings;
    float left, right;
};
} // namespace

TEST (DownmixMatrix, SteadyLevelsThroughTheWholeChain)
{
    // TsSelector::toValue turns a selector code into a parameter value. Code 1 is solo and code 0
    // is mute for the node and meter functions, and code 3 picks the -70 dB coefficient.
    const float selector3 = TsSelector::toValue (3), solo = TsSelector::toValue (1), mute = TsSelector::toValue (0);
    // As a worked case, the 5.1 defaults give left = 0.1 + 0.708 * (0.3 + 0.5) ≈ 0.666 and right =
    // 0.2 + 0.708 * (0.3 + 0.6) ≈ 0.837. The side trim works on mid/side: left = (L + R) / 2 + g70
    // * (L - R) / 2, so at -70 dB both sides nearly equal the mid.
    const MatrixCase cases[] = {
        { "defaults on 5.1", 6, {}, L + g3 * C + g3 * Ls, R + g3 * C + g3 * Rs },
        { "defaults on 7.1 fold the rears at -6 dB", 8, {},
          L + g3 * C + g3 * Ls + g6 * Lsr, R + g3 * C + g3 * Rs + g6 * Rsr },
        { "pans at 0 make every pair mono", 6, { { Idx::panLeft, 0.0f }, { Idx::panRight, 0.0f } },
          mono * (L + R) + g3 * C + g3 * mono * (Ls + Rs), mono * (L + R) + g3 * C + g3 * mono * (Ls + Rs) },
        { "side at -70 dB collapses L and R", 6, { { Idx::trimLRSide, 0.0f } },
          (L + R) / 2 + g70 * (L - R) / 2 + g3 * C + g3 * Ls, (L + R) / 2 - g70 * (L - R) / 2 + g3 * C + g3 * Rs },
        { "node solo on C", 6, { { Idx::nodeFunction, solo }, { Idx::soloMuteC, 1.0f } }, g3 * C, g3 * C },
        { "node mute on C", 6, { { Idx::nodeFunction, mute }, { Idx::soloMuteC, 1.0f } }, L + g3 * Ls, R + g3 * Rs },
        { "LFE switched on at its 0 dB trim", 6, { { Idx::lfeEnable, 1.0f } },
          L + g3 * C + g3 * Ls + LFE, R + g3 * C + g3 * Rs + LFE },
        { "input downmix: LFE at -70 dB", 6, { { Idx::monitorInOut, 0.0f } },
          L + g3 * C + g3 * Ls + g70 * LFE, R + g3 * C + g3 * Rs + g70 * LFE },
        { "input downmix: selectors 0, 2, 3", 8,
          { { Idx::monitorInOut, 0.0f }, { Idx::coefficientC, TsSelector::toValue (0) }, { Idx::coefficientLRs, TsSelector::toValue (2) },
            { Idx::coefficientLRsr, selector3 }, { Idx::coefficientLfe, TsSelector::toValue (0) } },
          L + C + g6 * Ls + g70 * Lsr + LFE, R + C + g6 * Rs + g70 * Rsr + LFE },
        { "output trim L -6 dB", 6, { { Idx::trimOutputL, levelPosition (-6.0f) } },
          g6 * (L + g3 * C + g3 * Ls), R + g3 * C + g3 * Rs },
        { "input solo on the third input (C)", 6, { { Idx::meterFunction, solo }, { Idx::soloMuteInput1 + 2, 1.0f } }, g3 * C, g3 * C },
        { "input mute on the third input (C)", 6, { { Idx::soloMuteInput1 + 2, 1.0f } }, L + g3 * Ls, R + g3 * Rs },
        { "polarity of input 1", 6, { { Idx::phaseInvertInput1, 1.0f } }, -L + g3 * C + g3 * Ls, R + g3 * C + g3 * Rs },
        { "output mute on L", 6, { { Idx::soloMuteOutput1, 1.0f } }, 0.0f, R + g3 * C + g3 * Rs },
        { "surround monitoring on a stereo bus is silent", 6, { { Idx::monitorSurroundDownmix, 0.0f } }, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        // A new run for each case keeps one case's settings out of the next.
        DownmixRun run (c.channels);
        for (const auto& setting : c.settings)
            setQuietly (*run.processor, setting.index, setting.value);
        run.prepare();
        // The render lasts 1024 samples past the latency, so the last sample reflects only the
        // steady input and not the silence before it.
        run.render (ZephraDownmixProcessor::baseLatency + 1024, [] (int channel, long) { return in[channel]; });

        // This is the index of the last rendered sample, which the steady-state checks read.
        const long last = run.position - 1;
        EXPECT_NEAR (run.out (0, last), c.left, 1e-5f) << c.label;
        EXPECT_NEAR (run.out (1, last), c.right, 1e-5f) << c.label;
        // Nothing leaves before the latency.
        EXPECT_EQ (run.out (0, ZephraDownmixProcessor::baseLatency - 1), 0.0f) << c.label;
    }
}

TEST (DownmixMatrix, DefaultRenderOfTonesNullsAgainstTheReferenceDownmix)
{
    // A tone of its own on every channel (the LFE's is switched off by default).
    constexpr double hz[] = { 220.0, 347.0, 441.0, 55.0, 563.0, 709.0 };
    constexpr long latency = ZephraDownmixProcessor::baseLatency;
    // A negative n gives 0, so the reference for the first latency samples is silence, as the
    // delayed output is.
    const auto input = [&] (int channel, long n)
    {
        // Each channel gets a 0.3-amplitude sine at its own frequency, computed in double at a 48
        // kHz rate. Different frequencies mean a wrong routing cannot cancel out.
        return n < 0 ? 0.0f : 0.3f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * hz[channel] * double (n) / 48000.0));
    };
    DownmixRun run (6);
    run.prepare();
    run.render (latency + 8192, input);

    const double minus3Db = std::pow (10.0, -3.0 / 20.0);
    double worst = 0.0;
    for (long n = 0; n < run.position; ++n)
        for (int side = 0; side < 2; ++side)
        {
            const long m = n - latency;
            // The reference is the input shifted by the latency: the front on this side plus -3 dB
            // of C and of the surround on the same side. chLs + side picks Rs for side 1.
            const double reference = double (input (side, m)) + minus3Db * (double (input (DownmixerAlgo::chC, m)) + double (input (DownmixerAlgo::chLs + side, m)));
            worst = std::max (worst, std::abs (double (run.out (side, n)) - reference));
        }
    // The 2e-7 tolerance is close to float rounding for signals this size, so any extra gain or
    // misrouting shows up.
    EXPECT_LT (worst, 2e-7);
}

TEST (DownmixMatrix, LeftAloneComesOutBitForBitThroughZeroDbPaths)
{
    struct Case
    {
        const char* label;
        int channels;
        std::vector<Setting> settings;
    };
    const Case cases[] = {
        { "5.1", 6, {} },
        { "7.1", 8, {} },
        { "input downmix", 6, { { Idx::monitorInOut, 0.0f } } },
    };
    constexpr long latency = ZephraDownmixProcessor::baseLatency;
    // A fixed seed makes the noise the same on every run, so any failure can be reproduced.
    std::mt19937 random (5);
    std::vector<float> noise (8192);
    for (auto& sample : noise)
        sample = std::uniform_real_distribution<float> (-1.0f, 1.0f) (random);
    // Before the noise starts the value is 0, which makes the first latency samples of output
    // exactly zero.
    const auto leftAt = [&] (long n) { return n < 0 ? 0.0f : noise[static_cast<size_t> (n)]; };

    for (const auto& c : cases)
    {
        DownmixRun run (c.channels);
        for (const auto& setting : c.settings)
            setQuietly (*run.processor, setting.index, setting.value);
        run.prepare();
        run.render (latency + 4096, [&] (int channel, long n) { return channel == 0 ? leftAt (n) : 0.0f; });
        for (long n = 0; n < run.position; ++n)
        {
            // The exact equality requires that unity gains leave every bit alone. ASSERT stops at
            // the first mismatch instead of reporting thousands of them.
            ASSERT_EQ (run.out (0, n), leftAt (n - latency)) << c.label << ", sample " << n;
            ASSERT_EQ (run.out (1, n), 0.0f) << c.label << ", sample " << n;
        }
    }
}

TEST (DownmixMatrix, CoefficientSelectors)
{
    // The codes 0 to 3 map to 0, -3, -6 and -70 dB, and any larger code such as 1000 also gives
    // -70 dB. The comparison is exact.
    for (const auto& [code, db] : { std::pair { 0, 0.0f }, { 1, -3.0f }, { 2, -6.0f }, { 3, -70.0f }, { 1000, -70.0f } })
        EXPECT_EQ (DownmixerAlgo::coefficientDb (code), db) << code;
}

TEST (DownmixMatrix, MonitorSwitchCrossFadesLinearlyAcrossSmallBlocks)
{
    // Output trim L at -6 dB: the processed downmix carries about 0.5 on L, the input downmix 1.0.
    DownmixRun run (6, 64);
    setQuietly (*run.processor, Idx::trimOutputL, levelPosition (-6.0f));
    run.prepare();
    const auto onlyL = [] (int channel, long) { return channel == 0 ? 1.0f : 0.0f; };
    run.render (ZephraDownmixProcessor::baseLatency + 256, onlyL);

    // This is the first output sample rendered after the switch.
    const long start = run.position;
    setQuietly (*run.processor, Idx::monitorInOut, 0.0f);
    run.render (256, onlyL);

    for (long i = 0; i < 130; ++i)
    {
        // The fade weight g falls from 1 at i = 0 to 0 at i = 100. At i = 50 the expected output
        // is 0.5 * 0.501 + 0.5 ≈ 0.751, and samples 100 to 129 must hold at 1.0.
        const float g = std::max (0.0f, 1.0f - static_cast<float> (i) / 100.0f);
        EXPECT_NEAR (run.out (0, start + i), g6 * g + (1.0f - g), 1e-5f) << "sample " << i;
    }
}

TEST (DownmixMatrix, ShelvesAndHighPassOnSineTones)
{
    struct Case
    {
        const char* label;
        int inputChannel;
        std::vector<Setting> settings;
        double hz, expectedDb, tolerance;
    };
    // DownmixScales::hzToFrequency turns hertz into the normalised cutoff position the parameter
    // stores.
    const float shelfAt1k = static_cast<float> (DownmixScales::hzToFrequency (1000.0));
    const std::vector<Setting> shelf = { { Idx::shelfLRsCutoff, shelfAt1k }, { Idx::shelfLRsGain, levelPosition (-6.0f) }, { Idx::shelfLRsOn, 1.0f } };
    const std::vector<Setting> rearShelf = { { Idx::shelfLRsrCutoff, shelfAt1k }, { Idx::shelfLRsrGain, levelPosition (-6.0f) }, { Idx::shelfLRsrOn, 1.0f } };
    const std::vector<Setting> highPass = { { Idx::highPassCutoff, static_cast<float> (DownmixScales::hzToFrequency (30.0)) }, { Idx::highPassOn, 1.0f } };
    const Case cases[] = {
        { "Ls shelf, 10 kHz", 4, shelf, 10000.0, -12.0, 0.5 },
        { "Ls shelf, 50 Hz", 4, shelf, 50.0, 0.0, 0.1 },
        { "Lsr shelf, 10 kHz", 6, rearShelf, 10000.0, -12.0, 0.5 },
        { "high-pass, 1 kHz", 0, highPass, 1000.0, 0.0, 0.1 },
        { "high-pass, 5 Hz", 0, highPass, 5.0, -30.0, 2.0 },
        { "high-pass resonance above the cutoff", 0, highPass, 40.0, 1.0, 0.9 },
    };

    for (const auto& c : cases)
    {
        // The same signal is measured with the filters on and off. Their ratio cancels the matrix
        // gains and leaves only the filter response.
        auto rms = [&] (bool filtersOn)
        {
            DownmixRun run (8);
            if (filtersOn)
                for (const auto& setting : c.settings)
                    setQuietly (*run.processor, setting.index, setting.value);
            run.prepare();
            // The run lasts two seconds, and only the last second is measured so that the filter
            // start-up is left out.
            run.render (2 * 48000, [&] (int channel, long n)
                        { return channel == c.inputChannel ? static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * c.hz * n / 48000.0)) : 0.0f; });
            double sum = 0.0;
            for (long n = run.position - 48000; n < run.position; ++n)
                sum += double (run.out (0, n)) * run.out (0, n);
            return std::sqrt (sum / 48000.0);
        };
        // Each case compares the level change in dB with its own tolerance. The 40 Hz case accepts
        // 0.1 to 1.9 dB of gain above the high-pass cutoff.
        EXPECT_NEAR (20.0 * std::log10 (rms (true) / rms (false)), c.expectedDb, c.tolerance) << c.label;
    }
}

TEST (DownmixMatrix, SilenceStaysExactlySilentWithFiltersOff)
{
    for (const bool shelvesOn : { false, true })
    {
        DownmixRun run (8);
        // Only the Ls shelf is switched. With it off every filter stays off, and the output must
        // then be exactly zero.
        setQuietly (*run.processor, Idx::shelfLRsOn, shelvesOn ? 1.0f : 0.0f);
        run.prepare();
        run.render (ZephraDownmixProcessor::baseLatency + 2048, [] (int, long) { return 0.0f; });

        float peak = 0.0f;
        for (long n = 0; n < run.position; ++n)
            peak = std::max ({ peak, std::abs (run.out (0, n)), std::abs (run.out (1, n)) });
        if (shelvesOn)
            EXPECT_LT (peak, 1e-15f); // the anti-denormal noise, and nothing else
        else
            EXPECT_EQ (peak, 0.0f);
    }
}
