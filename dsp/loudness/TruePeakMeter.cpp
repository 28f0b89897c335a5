#include "TruePeakMeter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double kaiserBeta = 4.0;

int oversamplingFor (double sampleRate) noexcept
{
    return sampleRate < 96000.0 ? 4 : (sampleRate < 192000.0 ? 2 : 1);
}

double besselI0 (double x) noexcept
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 40; ++k)
    {
        const double factor = x / (2.0 * k);
        term *= factor * factor;
        sum += term;
    }
    return sum;
}

// Phase p of `factor` gives the point p / factor of a sample after the centre of its taps.
// Each phase is scaled to unit sum, so that steady levels read exactly.
std::vector<float> interpolatorPhases (int factor, int taps)
{
    const int half = taps / 2;
    std::vector<float> phases;
    for (int phase = 1; phase < factor; ++phase)
    {
        std::vector<double> taken;
        double sum = 0.0;
        for (int tap = 0; tap < taps; ++tap)
        {
            const double offset = factor * (half - 1 - tap) + phase; // in output samples
            const double x = pi * offset / factor;
            const double edge = offset / (half * factor);
            taken.push_back (std::sin (x) / x * besselI0 (kaiserBeta * std::sqrt (1.0 - edge * edge)) / besselI0 (kaiserBeta));
            sum += taken.back();
        }
        for (const double value : taken)
            phases.push_back (static_cast<float> (value / sum));
    }
    return phases;
}

float gainBoundOf (const std::vector<float>& phases, int taps) noexcept
{
    double highest = 1.0; // the samples themselves
    for (size_t start = 0; start < phases.size(); start += static_cast<size_t> (taps))
    {
        double sum = 0.0;
        for (int tap = 0; tap < taps; ++tap)
            sum += std::abs (phases[start + static_cast<size_t> (tap)]);
        highest = std::max (highest, sum);
    }
    // Room for the rounding of a float sum over the taps.
    return static_cast<float> (highest * 1.001);
}
} // namespace

TruePeakMeter::TruePeakMeter (int numChannels, double sampleRate)
    : oversampling (oversamplingFor (sampleRate)),
      coefficients (interpolatorPhases (oversampling, tapsPerPhase)),
      numPhases (oversampling - 1),
      gainBound (gainBoundOf (coefficients, tapsPerPhase)),
      windows (static_cast<size_t> (std::max (0, numChannels) * windowLength)),
      peaks (static_cast<size_t> (std::max (0, numChannels)))
{
}

void TruePeakMeter::reset() noexcept
{
    std::fill (windows.begin(), windows.end(), 0.0f);
    std::fill (peaks.begin(), peaks.end(), 0.0f);
}

void TruePeakMeter::add (const float* const* channels, int numFrames) noexcept
{
    for (int done = 0; done < numFrames;)
    {
        const int count = std::min (chunk, numFrames - done);
        for (size_t channel = 0; channel < peaks.size(); ++channel)
        {
            float* window = windows.data() + channel * windowLength;
            std::copy (channels[channel] + done, channels[channel] + done + count, window + historyLength);
            measure (window, count, peaks[channel]);
            std::copy (window + count, window + count + historyLength, window);
        }
        done += count;
    }
}

// Window j ends on the j-th new sample: it brings that sample and the points between the two
// samples at its middle.
void TruePeakMeter::measure (const float* window, int count, float& channelPeak) const noexcept
{
    for (int start = 0; start < count; start += tile)
    {
        const float* taps = window + start;
        const int valid = std::min (tile, count - start);

        // A tile too quiet to pass the peak however its phases fall is not worked out. Fixed
        // widths vectorise: past `valid` the tile reads stale samples, all within the window.
        const float quietEnough = channelPeak / gainBound;
        int louder = 0;
        for (int i = 0; i < tile + historyLength; ++i)
            louder += std::abs (taps[i]) > quietEnough ? 1 : 0;
        if (louder == 0)
            continue;

        float highest[tile];
        for (int j = 0; j < tile; ++j)
            highest[j] = std::abs (taps[j + historyLength]);
        for (int phase = 0; phase < numPhases; ++phase)
        {
            const float* kernel = coefficients.data() + phase * tapsPerPhase;
            float sum[tile] = {};
            for (int tap = 0; tap < tapsPerPhase; ++tap)
                for (int j = 0; j < tile; ++j)
                    sum[j] += kernel[tap] * taps[j + tap];
            for (int j = 0; j < tile; ++j)
                highest[j] = std::max (highest[j], std::abs (sum[j]));
        }
        for (int j = 0; j < valid; ++j)
            channelPeak = std::max (channelPeak, highest[j]);
    }
}
