#include "dsp/loudness/TruePeakMeter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

struct Tone
{
    double frequency, amplitude, phaseDegrees;
};

// Tones that start at once, or after a raised-cosine fade-in.
std::vector<float> tones (const std::vector<Tone>& list, double rate, int length, int fadeIn)
{
    std::vector<float> samples (static_cast<size_t> (length));
    for (int i = 0; i < length; ++i)
    {
        double value = 0.0;
        for (const auto& tone : list)
            value += tone.amplitude * std::sin (2.0 * pi * tone.frequency * i / rate + tone.phaseDegrees * pi / 180.0);
        const double fade = i < fadeIn ? 0.5 - 0.5 * std::cos (pi * i / fadeIn) : 1.0;
        samples[static_cast<size_t> (i)] = static_cast<float> (fade * value);
    }
    return samples;
}

// The band-limited signal read 16 times a sample by a Blackman-windowed sinc over 1024 samples,
// in double, over the first `length` samples of `signal` (the samples before it are silence;
// those after it let the last points be interpolated).
double referencePeak (const std::vector<float>& signal, int length)
{
    constexpr int reach = 512, pointsPerSample = 16;
    // weights[point][k]: sample n - reach + 1 + k's share of the point `point` / 16 after sample n.
    std::vector<std::vector<double>> weights (pointsPerSample, std::vector<double> (2 * reach));
    for (int point = 0; point < pointsPerSample; ++point)
        for (int k = 0; k < 2 * reach; ++k)
        {
            const double u = reach - 1 - k + static_cast<double> (point) / pointsPerSample;
            const double sinc = u == 0.0 ? 1.0 : std::sin (pi * u) / (pi * u);
            weights[static_cast<size_t> (point)][static_cast<size_t> (k)] =
                sinc * (0.42 + 0.5 * std::cos (pi * u / reach) + 0.08 * std::cos (2.0 * pi * u / reach));
        }

    double highest = 0.0;
    for (int n = 0; n < length; ++n)
        for (const auto& pointWeights : weights)
        {
            double value = 0.0;
            for (int k = std::max (0, reach - 1 - n); k < 2 * reach; ++k)
                value += signal[static_cast<size_t> (n - reach + 1 + k)] * pointWeights[static_cast<size_t> (k)];
            highest = std::max (highest, std::abs (value));
        }
    return highest;
}

double dB (double linear)
{
    return 20.0 * std::log10 (linear);
}

float samplePeak (const std::vector<float>& samples)
{
    float highest = 0.0f;
    for (const float sample : samples)
        highest = std::max (highest, std::abs (sample));
    return highest;
}
} // namespace

// A quarter-rate sine at 45 degrees has every sample 3 dB below its crests; two tones have their
// crests anywhere between samples. Interpolated 4x below 96 kHz, 2x below 192 kHz, not above. A
// sine that starts at once overshoots its crests after the start, as a converter plays it.
TEST (TruePeakMeter, ReadsTheCrestsBetweenSamplesAtEveryRate)
{
    const std::vector<Tone> twoTones { { 6700.0, 0.4, 10.0 }, { 10900.0, 0.4, 70.0 } };
    const struct
    {
        double rate;
        std::vector<Tone> tones;
        int fadeIn, oversampling;
        double liftOverSamplesDb;
    } cases[] = {
        { 44100.0, { { 44100.0 / 4, 0.5, 45.0 } }, 256, 4, 2.9 },
        { 48000.0, { { 48000.0 / 4, 0.5, 45.0 } }, 256, 4, 2.9 },
        { 96000.0, { { 96000.0 / 4, 0.5, 45.0 } }, 256, 2, 2.9 },
        { 48000.0, { { 48000.0 / 6, 0.5, 60.0 } }, 0, 4, 1.2 },
        { 44100.0, twoTones, 256, 4, 0.0 },
        { 48000.0, twoTones, 256, 4, 0.0 },
        { 96000.0, twoTones, 256, 2, 0.0 },
        { 192000.0, twoTones, 256, 1, 0.0 },
    };
    constexpr int length = 1024;
    for (const auto& test : cases)
    {
        const auto extended = tones (test.tones, test.rate, length + 512, test.fadeIn);
        const std::vector<float> fed (extended.begin(), extended.begin() + length);
        TruePeakMeter meter (1, test.rate);
        const float* channel = fed.data();
        meter.add (&channel, length);

        const double reading = dB (meter.peak (0)), reference = dB (referencePeak (extended, length));
        EXPECT_EQ (meter.getOversampling(), test.oversampling) << test.rate;
        EXPECT_LE (reading, reference + 0.12) << test.rate << " Hz, " << test.tones.size() << " tones";
        EXPECT_GE (reading, reference - 0.25) << test.rate << " Hz, " << test.tones.size() << " tones";
        EXPECT_GE (reading, dB (samplePeak (fed)) + test.liftOverSamplesDb) << test.rate;
    }
}

// Noise that swells and falls, so that quiet stretches are passed over and loud ones measured.
TEST (TruePeakMeter, SameReadingWhateverTheBlockSizes)
{
    constexpr int numChannels = 3, length = 20000;
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<std::vector<float>> signal (numChannels, std::vector<float> (length));
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < length; ++i)
            signal[static_cast<size_t> (channel)][static_cast<size_t> (i)] =
                noise (random) * static_cast<float> (0.5 + 0.45 * std::sin (2.0 * pi * (channel + 1) * i / length));

    const auto read = [&] (TruePeakMeter& meter, int block)
    {
        for (int start = 0; start < length; start += block)
        {
            const float* pointers[numChannels];
            for (int channel = 0; channel < numChannels; ++channel)
                pointers[channel] = signal[static_cast<size_t> (channel)].data() + start;
            meter.add (pointers, std::min (block, length - start));
        }
        std::vector<float> peaks;
        for (int channel = 0; channel < numChannels; ++channel)
            peaks.push_back (meter.peak (channel));
        return peaks;
    };

    TruePeakMeter meter (numChannels, 48000.0);
    const auto whole = read (meter, length);
    for (int channel = 0; channel < numChannels; ++channel)
        EXPECT_GE (whole[static_cast<size_t> (channel)], samplePeak (signal[static_cast<size_t> (channel)])) << channel;
    for (const int block : { 1, 7, 4096 })
    {
        meter.reset();
        EXPECT_EQ (meter.peak (0), 0.0f);
        EXPECT_EQ (read (meter, block), whole) << "blocks of " << block;
    }
}
