/*
 * Checks the recursive filters against expected behaviour. Sine probes measure each biquad
 * design's gain at chosen frequencies. Sample-by-sample comparisons with a freshly set-up
 * reference filter show that rejected setups, clearIfNotFinite and a redesign race leave exactly
 * the expected design in place. Denormal noise is checked on its own and as the input that keeps a
 * silent filter's tail out of the denormal range. The helpers run a filter over a signal one
 * sample at a time through process.
 */
#include "dsp/downmix/DenormalNoise.h"
#include "dsp/downmix/RecursiveFilter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <set>
#include <thread>
#include <vector>

namespace
{
// All filters are designed and probed at 48 kHz except in the above-Nyquist test.
constexpr float kRate = 48000.0f;
constexpr double kTwoPi = 6.283185307179586;

// Sample i of a unit-amplitude sine at hz, computed in double and rounded to float.
float sineSample(double hz, int i)
{
    return static_cast<float>(std::sin(kTwoPi * hz * i / kRate));
}

// Gain in dB for a steady sine: two seconds through the filter, measured on
// the second (whole-cycle) second against the input over the same samples.
double sineGainDb(CRecursiveFilter<float>& filter, double hz)
{
    // 96000 samples: the first 48000 let the filter's transient die out, and only the second half
    // is measured. For an integer hz, one second at 48 kHz holds whole cycles, so the energy ratio
    // is not skewed by a partial cycle.
    const int n = 2 * static_cast<int>(kRate);
    double inputEnergy = 0.0;
    double outputEnergy = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const float x = sineSample(hz, i);
        const double y = filter.process(x);
        if (i >= n / 2)
        {
            inputEnergy += double(x) * x;
            outputEnergy += y * y;
        }
    }
    // Converts the energy ratio to dB: an output at half the input amplitude gives 10·log10(0.25)
    // ≈ −6.02. A zero output gives −infinity, which is why stop-band cases use -kNone as their
    // lower bound.
    return 10.0 * std::log10(outputEnergy / inputEnergy);
}

std::vector<float> run(CRecursiveFilter<float>& filter, const std::vector<float>& input)
{
    std::vector<float> output;
    output.reserve(input.size());
    for (float x : input)
        output.push_back(filter.process(x));
    return output;
}

// 4800 samples (100 ms) mixing 37 Hz, 1500 Hz and 9000 Hz at 0.5, 0.3 and 0.2. The peak cannot
// exceed 1, and content lies well below, near and well above the 1 kHz designs.
std::vector<float> testSignal(int n = 4800)
{
    std::vector<float> signal(n);
    for (int i = 0; i < n; ++i)
        signal[i] = 0.5f * sineSample(37.0, i) + 0.3f * sineSample(1500.0, i) + 0.2f * sineSample(9000.0, i);
    return signal;
}

// 10^(−0.3) ≈ 0.501, the amplitude A of a −6 dB shelf; bands that square A expect about −12.04 dB.
const float kMinus6dB = std::pow(10.0f, -6.0f / 20.0f);
// Used as -kNone to leave a range with no lower limit.
constexpr double kNone = std::numeric_limits<double>::infinity();
} // namespace

// Each case designs one biquad at 48 kHz and checks that its measured gain at one probe frequency
// lies in [minDb, maxDb]. gainA acts as amplitude A, so A = 2 peaks at 20·log10(4) ≈ 12.04 dB.
// Band-pass with Q 2 gives 20·log10(2) ≈ 6.02 dB at centre.
TEST(Biquad, ResponseAtProbeFrequencies)
{
    struct Case
    {
        const char* what;
        int type;
        float hz, q, gainA, probeHz;
        double minDb, maxDb;
    };
    const Case cases[] = {
        {"high shelf -6 dB: twice the gain far above", BiquadType::HighShelf, 1000, 1, kMinus6dB, 10000, -12.5, -11.5},
        {"high shelf -6 dB: flat far below", BiquadType::HighShelf, 1000, 1, kMinus6dB, 50, -0.1, 0.1},
        {"high-pass Q 1: unity at cutoff", BiquadType::HighPass, 30, 1, 1, 30, -0.1, 0.1},
        {"high-pass Q 1: resonant rise above cutoff", BiquadType::HighPass, 30, 1, 1, 42, 0.8, 1.6},
        {"high-pass: stop band", BiquadType::HighPass, 30, 1, 1, 5, -kNone, -25},
        {"peaking A 2: A squared at centre", BiquadType::Peaking, 1000, 1, 2, 1000, 11.9, 12.2},
        {"peaking: flat far away", BiquadType::Peaking, 1000, 1, 2, 50, -0.1, 0.1},
        {"low shelf A 0.5: A at cutoff", BiquadType::LowShelf, 1000, 1, 0.5f, 1000, -6.1, -5.9},
        {"low shelf A 0.5: A squared far below", BiquadType::LowShelf, 1000, 1, 0.5f, 50, -12.5, -11.5},
        {"low shelf: flat far above", BiquadType::LowShelf, 1000, 1, 0.5f, 10000, -0.1, 0.1},
        {"low-pass Butterworth: -3 dB at cutoff", BiquadType::LowPass, 1000, 0.7071f, 1, 1000, -3.1, -2.9},
        {"low-pass: stop band", BiquadType::LowPass, 1000, 0.7071f, 1, 10000, -kNone, -40},
        {"band-pass: gain Q at centre", BiquadType::BandPass, 1000, 2, 1, 1000, 5.9, 6.1},
        {"band-pass: stop band", BiquadType::BandPass, 1000, 2, 1, 100, -kNone, -15},
        {"notch: null at centre", BiquadType::Notch, 1000, 1, 1, 1000, -kNone, -40},
        {"notch: flat far away", BiquadType::Notch, 1000, 1, 1, 100, -0.1, 0.1},
        {"all-pass: unity at centre", BiquadType::AllPass, 1000, 0.7071f, 1, 1000, -0.01, 0.01},
        {"all-pass: unity far below", BiquadType::AllPass, 1000, 0.7071f, 1, 50, -0.01, 0.01},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The type is fixed at construction, and setup with Keep designs that same type.
        CRecursiveFilterBiquad<float> filter(c.type);
        ASSERT_TRUE(filter.setup(c.hz, c.q, kRate, c.gainA, BiquadType::Keep));
        const double db = sineGainDb(filter, c.probeHz);
        EXPECT_GE(db, c.minDb);
        EXPECT_LE(db, c.maxDb);
    }
}

// For both shelf types, a shelf with A = 1 must pass the test signal unchanged to within 1e-5 on
// every sample.
TEST(Biquad, ShelfWithUnityGainIsIdentity)
{
    const std::vector<float> input = testSignal();
    for (int type : {BiquadType::LowShelf, BiquadType::HighShelf})
    {
        SCOPED_TRACE(type);
        CRecursiveFilterBiquad<float> shelf(type);
        ASSERT_TRUE(shelf.setup(1000, 1, kRate, 1, BiquadType::Keep));
        const std::vector<float> output = run(shelf, input);
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_NEAR(output[i], input[i], 1e-5f) << "sample " << i;
    }
}

// With A = 0, a low shelf must produce exactly the output of a high-pass at the same frequency and
// Q, and a high shelf exactly that of a low-pass. Each must still report its shelf type.
TEST(Biquad, ShelfWithZeroGainKeepsTheOtherPassBand)
{
    const std::vector<float> input = testSignal();
    const struct
    {
        int shelf, equivalent;
    } cases[] = {{BiquadType::LowShelf, BiquadType::HighPass}, {BiquadType::HighShelf, BiquadType::LowPass}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shelf);
        CRecursiveFilterBiquad<float> shelf(c.shelf);
        CRecursiveFilterBiquad<float> reference(c.equivalent);
        ASSERT_TRUE(shelf.setup(1000, 1, kRate, 0, BiquadType::Keep));
        ASSERT_TRUE(reference.setup(1000, 1, kRate, 0, BiquadType::Keep));
        EXPECT_EQ(run(shelf, input), run(reference, input));
        EXPECT_EQ(shelf.type(), c.shelf);
    }
}

// Each bad argument set must make setup return false and leave the filter as configured before.
// Its type must still be HighPass, and its output must match a reference set up only with the good
// design. Type 8 is passed as a value outside the known types.
TEST(Biquad, RejectedSetupKeepsTypeAndCoefficients)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* what;
        float hz, q, rate;
        int type;
    } cases[] = {
        {"zero sample rate", 5000, 1, 0, BiquadType::LowPass},
        {"negative sample rate", 5000, 1, -kRate, BiquadType::LowPass},
        {"NaN sample rate", 5000, 1, nan, BiquadType::LowPass},
        {"unknown type", 5000, 1, kRate, 8},
        {"zero Q", 5000, 0, kRate, BiquadType::LowPass},
        {"NaN frequency", nan, 1, kRate, BiquadType::LowPass},
    };
    const std::vector<float> input = testSignal();
    CRecursiveFilterBiquadHighPass<float> reference;
    ASSERT_TRUE(reference.setup(1000, 1, kRate, 1, BiquadType::Keep));
    const std::vector<float> expected = run(reference, input);

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CRecursiveFilterBiquadHighPass<float> filter;
        ASSERT_TRUE(filter.setup(1000, 1, kRate, 1, BiquadType::Keep));
        EXPECT_FALSE(filter.setup(c.hz, c.q, c.rate, 1, c.type));
        EXPECT_EQ(filter.type(), BiquadType::HighPass);
        EXPECT_EQ(run(filter, input), expected);
    }
}

// At 11025 Hz the Nyquist frequency is 5512.5 Hz, so every probe frequency is at or above it. Each
// type's design must still keep the output for the peak-1 test signal below 100 in magnitude.
TEST(Biquad, DesignsAboveNyquistStayStable)
{
    // A bass-fold crossover follows its band up to 22 kHz, whatever the sample rate.
    const std::vector<float> input = testSignal();
    for (const int type : {BiquadType::LowPass, BiquadType::HighPass, BiquadType::AllPass, BiquadType::BandPass,
                           BiquadType::Notch, BiquadType::Peaking, BiquadType::LowShelf, BiquadType::HighShelf})
        for (const float hz : {5512.5f, 8000.0f, 20145.0f})
        {
            CRecursiveFilterBiquadHighPass<float> filter;
            ASSERT_TRUE(filter.setup(hz, 0.70710677f, 11025.0f, 2.0f, type)) << type << " " << hz;
            for (const float y : run(filter, input))
                ASSERT_LT(std::abs(y), 100.0f) << type << " " << hz;
        }
}

// Keep retains whichever type each subclass sets at construction, while an explicit type replaces
// it; here HighPass becomes Notch.
TEST(Biquad, KeepTypeRetainsTheTypeFixedAtConstruction)
{
    CRecursiveFilterBiquadLowShelf<float> lowShelf;
    CRecursiveFilterBiquadHighShelf<float> highShelf;
    CRecursiveFilterBiquadHighPass<float> highPass;
    for (CRecursiveFilterBiquad<float>* filter :
         std::initializer_list<CRecursiveFilterBiquad<float>*>{&lowShelf, &highShelf, &highPass})
        EXPECT_TRUE(filter->setup(100, 1, kRate, 1, BiquadType::Keep));
    EXPECT_EQ(lowShelf.type(), BiquadType::LowShelf);
    EXPECT_EQ(highShelf.type(), BiquadType::HighShelf);
    EXPECT_EQ(highPass.type(), BiquadType::HighPass);

    EXPECT_TRUE(highPass.setup(100, 1, kRate, 1, BiquadType::Notch));
    EXPECT_EQ(highPass.type(), BiquadType::Notch);
}

// A filter fed exact zeros from rest must output exact zeros. A second filter gets a 100 Hz tone
// plus noise for one second, then noise alone for three seconds. Across the last second every
// output must be a normal float below 1e-18 in magnitude, neither zero nor denormal.
TEST(RecursiveFilter, SilenceCarriesOnlyTheNoiseAddedToIt)
{
    CRecursiveFilterBiquadHighPass<float> quiet;
    ASSERT_TRUE(quiet.setup(30, 1, kRate, 1, BiquadType::Keep));
    for (int i = 0; i < 4800; ++i)
        ASSERT_EQ(quiet.process(0.0f), 0.0f);

    // A decaying tail would end in denormals; the noise holds it at ~1e-20.
    CRecursiveFilterBiquadHighPass<float> filter;
    ASSERT_TRUE(filter.setup(30, 1, kRate, 1, BiquadType::Keep));
    DenormalNoiseState state{1304};
    const int second = static_cast<int>(kRate);
    for (int i = 0; i < second; ++i)
        filter.process(sineSample(100.0, i) + nextDenormalNoise(state));
    for (int i = 0; i < 3 * second; ++i)
    {
        const float y = filter.process(0.0f + nextDenormalNoise(state));
        if (i >= 2 * second)
        {
            ASSERT_TRUE(std::isnormal(y)) << "sample " << i << ": " << y;
            ASSERT_LT(std::fabs(y), 1e-18f) << "sample " << i;
        }
    }
}

// Ten NaN or infinite samples at positions 100..109 poison the state, and clearIfNotFinite must
// report it. Afterwards the filter must reproduce a fresh filter's output exactly, so the clear
// restores the as-new state.
TEST(RecursiveFilter, RecoversFromNonFiniteInput)
{
    const std::vector<float> input = testSignal();
    CRecursiveFilterBiquadHighShelf<float> reference;
    ASSERT_TRUE(reference.setup(1000, 1, kRate, kMinus6dB, BiquadType::Keep));
    const std::vector<float> expected = run(reference, input);

    for (float poison : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        SCOPED_TRACE(poison);
        CRecursiveFilterBiquadHighShelf<float> filter;
        ASSERT_TRUE(filter.setup(1000, 1, kRate, kMinus6dB, BiquadType::Keep));

        std::vector<float> burst = input;
        for (size_t i = 100; i < 110; ++i)
            burst[i] = poison;
        run(filter, burst);
        EXPECT_TRUE(filter.clearIfNotFinite());
        EXPECT_EQ(run(filter, input), expected);
    }
}

// On a healthy filter, calling clearIfNotFinite every 64 samples must return false and leave the
// output bit-identical to an unchecked twin.
TEST(RecursiveFilter, ClearIfNotFiniteDoesNotDisturbAHealthyFilter)
{
    const std::vector<float> input = testSignal();
    CRecursiveFilterBiquadHighPass<float> reference;
    CRecursiveFilterBiquadHighPass<float> checked;
    ASSERT_TRUE(reference.setup(30, 1, kRate, 1, BiquadType::Keep));
    ASSERT_TRUE(checked.setup(30, 1, kRate, 1, BiquadType::Keep));
    for (size_t i = 0; i < input.size(); ++i)
    {
        if (i % 64 == 0)
        {
            ASSERT_FALSE(checked.clearIfNotFinite()) << "sample " << i;
        }
        ASSERT_EQ(checked.process(input[i]), reference.process(input[i])) << "sample " << i;
    }
}

TEST(CRecursiveAllPassWikipedia, DirectlyWrittenAllPassHasUnitGain)
{
    // Pole radius 0.8 at 1 kHz, written the way the bass-fold writes it.
    const float k = 1.6f * std::cos(static_cast<float>(kTwoPi) * 1000.0f / kRate);
    for (double probeHz : {100.0, 1000.0, 10000.0})
    {
        SCOPED_TRACE(probeHz);
        CRecursiveAllPassWikipedia<float> allPass;
        allPass.setCoefficients(0.64f, -k, 1.0f, k, -0.64f);
        EXPECT_NEAR(sineGainDb(allPass, probeHz), 0.0, 0.01);
    }
}

// Meaningful under ThreadSanitizer: redesigns race with processing. While they do, the filter may
// run a mixture of two designs, which need not be stable; once they stop, the last design holds.
TEST(RecursiveFilter, RedesignWhileProcessingIsRaceFreeAndTheLastDesignWins)
{
    // The designer thread alternates 30 and 50 Hz designs until done, then sets 40 Hz, while the
    // main thread processes 200000 samples. After the join, 1000 samples must match a 40 Hz
    // reference exactly, so the last setup fully replaced every earlier one.
    CRecursiveFilterBiquadHighPass<float> filter;
    ASSERT_TRUE(filter.setup(30, 1, kRate, 1, BiquadType::Keep));
    std::atomic<bool> done{false};
    std::thread designer([&] {
        for (int i = 0; !done.load(std::memory_order_relaxed); ++i)
            filter.setup(i % 2 ? 30.0f : 50.0f, 1, kRate, 1, BiquadType::Keep);
        filter.setup(40.0f, 1, kRate, 1, BiquadType::Keep);
    });
    for (int i = 0; i < 200000; ++i)
        filter.process(sineSample(440.0, i));
    done = true;
    designer.join();

    CRecursiveFilterBiquadHighPass<float> reference;
    ASSERT_TRUE(reference.setup(40.0f, 1, kRate, 1, BiquadType::Keep));
    // clear drops the state built up under the mixed designs, so only the coefficients decide the
    // comparison.
    filter.clear();
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(filter.process(sineSample(440.0, i)), reference.process(sineSample(440.0, i))) << "sample " << i;
}

// Over 10000 draws from one seed, each value's magnitude must lie in [2^−67, 2^−66), about 6.8e−21
// to 1.4e−20. Between 4000 and 6000 of the values must be negative, and more than 200 distinct
// values must appear.
TEST(DenormalNoise, TinyValuesOfRandomSign)
{
    DenormalNoiseState state{1008};
    const float smallest = std::ldexp(1.0f, -67);
    const float bound = std::ldexp(1.0f, -66);
    std::set<float> values;
    int negatives = 0;
    const int n = 10000;
    for (int i = 0; i < n; ++i)
    {
        const float noise = nextDenormalNoise(state);
        ASSERT_GE(std::fabs(noise), smallest);
        ASSERT_LT(std::fabs(noise), bound);
        negatives += noise < 0.0f;
        values.insert(noise);
    }
    EXPECT_NEAR(negatives, n / 2, n / 10);
    EXPECT_GT(values.size(), 200u);
}
