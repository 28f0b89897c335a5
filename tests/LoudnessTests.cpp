#include "dsp/loudness/LoudnessMeter.h"
#include "dsp/loudness/StereoCorrelation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;
const std::vector<int> stereo { 0, 1 };

// A 1 kHz sine, equal on every channel unless levels are given per channel, in segments of
// (seconds, dBFS peak level).
struct Segment
{
    double seconds, dBFS;
};

class Signal
{
public:
    explicit Signal (int numChannels) : channels (static_cast<size_t> (numChannels)) {}

    Signal& sine (double seconds, const std::vector<double>& levels, double frequency = 1000.0, double phaseDegrees = 0.0)
    {
        const auto length = static_cast<size_t> (std::lround (seconds * rate));
        for (size_t channel = 0; channel < channels.size(); ++channel)
        {
            const double amplitude = std::pow (10.0, levels[std::min (channel, levels.size() - 1)] / 20.0);
            auto& samples = channels[channel];
            const size_t start = samples.size();
            for (size_t i = 0; i < length; ++i)
                samples.push_back (static_cast<float> (
                    amplitude * std::sin (2.0 * pi * frequency * static_cast<double> (start + i) / rate + phaseDegrees * pi / 180.0)));
        }
        return *this;
    }

    // A raised-cosine rise over the first `seconds`.
    Signal& fadeIn (double seconds)
    {
        const auto length = static_cast<size_t> (std::lround (seconds * rate));
        for (auto& samples : channels)
            for (size_t i = 0; i < std::min (length, samples.size()); ++i)
                samples[i] *= static_cast<float> (0.5 - 0.5 * std::cos (pi * static_cast<double> (i) / static_cast<double> (length)));
        return *this;
    }

    Signal& segments (const std::vector<Segment>& list)
    {
        for (const auto& segment : list)
            sine (segment.seconds, { segment.dBFS });
        return *this;
    }

    // Feeds the meter in blocks of `block` samples.
    void feed (LoudnessMeter& meter, int block = 1000) const
    {
        const int length = static_cast<int> (channels[0].size());
        std::vector<const float*> pointers (channels.size());
        for (int start = 0; start < length; start += block)
        {
            for (size_t channel = 0; channel < channels.size(); ++channel)
                pointers[channel] = channels[channel].data() + start;
            meter.add (pointers.data(), std::min (block, length - start));
        }
    }

private:
    std::vector<std::vector<float>> channels;
};

double integratedOf (const Signal& signal, const std::vector<int>& types)
{
    LoudnessMeter meter (types, rate, LoudnessMeter::Scope::programme);
    signal.feed (meter);
    return meter.integrated();
}
} // namespace

// EBU Tech 3341 cases 1 to 5: stereo 1 kHz sines (a stereo sine at X dBFS reads X LUFS).
TEST (Loudness, Tech3341IntegratedLoudnessOfStereoSines)
{
    const struct
    {
        const char* name;
        std::vector<Segment> segments;
        double expected;
    } cases[] = {
        { "case 1", { { 20, -23 } }, -23.0 },
        { "case 2", { { 20, -33 } }, -33.0 },
        { "case 3", { { 10, -36 }, { 60, -23 }, { 10, -36 } }, -23.0 },
        { "case 4", { { 10, -72 }, { 10, -36 }, { 60, -23 }, { 10, -36 }, { 10, -72 } }, -23.0 },
        { "case 5", { { 20, -26 }, { 20.1, -20 }, { 20, -26 } }, -23.0 },
    };
    for (const auto& test : cases)
    {
        Signal signal (2);
        signal.segments (test.segments);
        EXPECT_NEAR (integratedOf (signal, stereo), test.expected, 0.1) << test.name;
    }
}

// Case 6 in the layouts we measure: L, R at -28 dBFS, C at -24, the surrounds at -30, counted at
// +1.5 dB, read -23 LUFS. The LFE carries a loud tone that must not count, and a 7.1 file's rear
// pair counts like the side pair.
TEST (Loudness, Tech3341SurroundWeightingLeavesOutTheLfe)
{
    const struct
    {
        const char* layout;
        std::vector<int> types;
        std::vector<double> levels;
    } layouts[] = {
        { "5.0 (the test's own)", { 0, 1, 2, 4, 5 }, { -28, -28, -24, -30, -30 } },
        { "5.1 with a loud LFE", { 0, 1, 2, 3, 4, 5 }, { -28, -28, -24, -6, -30, -30 } },
        { "7.1, the surround on the rear pair", { 0, 1, 2, 3, 4, 5, 6, 7 }, { -28, -28, -24, -6, -200, -200, -30, -30 } },
    };
    for (const auto& test : layouts)
    {
        Signal signal (static_cast<int> (test.types.size()));
        signal.sine (20.0, test.levels);
        LoudnessMeter meter (test.types, rate, LoudnessMeter::Scope::programme);
        signal.feed (meter);
        EXPECT_NEAR (meter.integrated(), -23.0, 0.1) << test.layout;
        // The true peak of every channel, the LFE's too.
        for (size_t channel = 0; channel < test.types.size(); ++channel)
            EXPECT_NEAR (meter.truePeak (static_cast<int> (channel)), test.levels[channel], 0.1) << test.layout << " channel " << channel;
    }
}

// Case 9: 1.34 s at -20 dBFS and 1.66 s at -30 dBFS, five times: short-term reads -23 throughout;
// case 12: 0.18 s at -20 and 0.22 s at -30, 25 times: momentary reads -23.
TEST (Loudness, Tech3341ShortTermAndMomentary)
{
    Signal shortTermSignal (2), momentarySignal (2);
    for (int i = 0; i < 5; ++i)
        shortTermSignal.segments ({ { 1.34, -20 }, { 1.66, -30 } });
    for (int i = 0; i < 25; ++i)
        momentarySignal.segments ({ { 0.18, -20 }, { 0.22, -30 } });

    LoudnessMeter shortTermMeter (stereo, rate, LoudnessMeter::Scope::live);
    shortTermSignal.feed (shortTermMeter);
    EXPECT_NEAR (shortTermMeter.shortTerm(), -23.0, 0.1);

    LoudnessMeter momentaryMeter (stereo, rate, LoudnessMeter::Scope::live);
    momentarySignal.feed (momentaryMeter);
    EXPECT_NEAR (momentaryMeter.momentary(), -23.0, 0.1);

    // A steady tone: the maxima equal the level; after a reset the meter starts from nothing.
    Signal steady (2);
    steady.sine (5.0, { -23.0 });
    LoudnessMeter meter (stereo, rate, LoudnessMeter::Scope::programme);
    steady.feed (meter, 777);
    EXPECT_NEAR (meter.maxMomentary(), -23.0, 0.1);
    EXPECT_NEAR (meter.maxShortTerm(), -23.0, 0.1);
    meter.reset();
    EXPECT_EQ (meter.integrated(), -HUGE_VAL);
    EXPECT_EQ (meter.maxShortTerm(), -HUGE_VAL);
}

// Cases 15 to 19: sines at fractions of the rate whose peaks fall between samples, within the
// standard's +0.2 / -0.4 dB. They rise over 10 ms: a sine that starts at once overshoots its crests
// after the start (cases 17 and 18 by 0.4 and 0.7 dB), as a converter plays it, and the meter
// reads that overshoot (TruePeakMeter's tests hold it against a reference).
TEST (Loudness, Tech3341TruePeak)
{
    const struct
    {
        const char* name;
        double frequency, phase, amplitudeDb, expected;
    } cases[] = {
        { "case 15", rate / 4, 0.0, -6.0206, -6.0 },  { "case 16", rate / 4, 45.0, -6.0206, -6.0 },
        { "case 17", rate / 6, 60.0, -6.0206, -6.0 }, { "case 18", rate / 8, 67.5, -6.0206, -6.0 },
        { "case 19", rate / 4, 45.0, 2.9844, 3.0 },
    };
    for (const auto& test : cases)
    {
        Signal signal (2);
        signal.sine (1.0, { test.amplitudeDb }, test.frequency, test.phase).fadeIn (0.01);
        LoudnessMeter meter (stereo, rate, LoudnessMeter::Scope::programme);
        signal.feed (meter);
        for (const int channel : { 0, 1 })
        {
            EXPECT_LE (meter.truePeak (channel), test.expected + 0.2) << test.name;
            EXPECT_GE (meter.truePeak (channel), test.expected - 0.4) << test.name;
        }
    }
}

// EBU Tech 3342 cases 1 to 4: stereo 1 kHz sines in 20 s steps, within 1 LU.
TEST (Loudness, Tech3342LoudnessRange)
{
    const struct
    {
        std::vector<Segment> segments;
        double expected;
    } cases[] = {
        { { { 20, -20 }, { 20, -30 } }, 10.0 },
        { { { 20, -20 }, { 20, -15 } }, 5.0 },
        { { { 20, -40 }, { 20, -20 } }, 20.0 },
        { { { 20, -50 }, { 20, -35 }, { 20, -20 }, { 20, -35 }, { 20, -50 } }, 15.0 },
    };
    for (const auto& test : cases)
    {
        Signal signal (2);
        signal.segments (test.segments);
        LoudnessMeter meter (stereo, rate, LoudnessMeter::Scope::programme);
        signal.feed (meter);
        EXPECT_NEAR (meter.range(), test.expected, 1.0) << test.expected << " LU";
    }
}

TEST (Loudness, SilenceAndUnmeasurableLayouts)
{
    LoudnessMeter meter (stereo, rate, LoudnessMeter::Scope::programme);
    Signal silence (2);
    silence.sine (5.0, { -HUGE_VAL });
    silence.feed (meter);
    EXPECT_EQ (meter.integrated(), -HUGE_VAL);
    EXPECT_EQ (meter.truePeak (0), -HUGE_VAL);
    EXPECT_THROW (LoudnessMeter ({}, rate, LoudnessMeter::Scope::live), std::invalid_argument);
}

TEST (StereoCorrelation, InPhaseOppositeAndUnrelatedSides)
{
    constexpr int length = 48000;
    std::vector<float> left (length), same (length), opposite (length), quadrature (length);
    for (int i = 0; i < length; ++i)
    {
        const double phase = 2.0 * pi * 1000.0 * i / rate;
        left[static_cast<size_t> (i)] = same[static_cast<size_t> (i)] = static_cast<float> (0.5 * std::sin (phase));
        opposite[static_cast<size_t> (i)] = -left[static_cast<size_t> (i)];
        quadrature[static_cast<size_t> (i)] = static_cast<float> (0.5 * std::cos (phase));
    }
    const struct
    {
        const std::vector<float>& right;
        double expected;
    } cases[] = { { same, 1.0 }, { opposite, -1.0 }, { quadrature, 0.0 } };
    for (const auto& test : cases)
        for (const double window : { 0.0, 0.4 })
        {
            StereoCorrelation correlation (rate, window);
            correlation.add (left.data(), test.right.data(), length);
            EXPECT_NEAR (correlation.value(), test.expected, 0.01) << "window " << window;
        }

    StereoCorrelation silent;
    EXPECT_EQ (silent.value(), 0.0);
}
