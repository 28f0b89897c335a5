#pragma once

#include <cstddef>
#include <vector>

// The true peak of each channel: the highest magnitude of the signal between its samples as well
// as at them. The signal is interpolated 4x below 96 kHz, 2x below 192 kHz and not at all above,
// where programme material has enough samples per cycle.
//
// The interpolator is a Kaiser-windowed sinc (beta 4) over 16 input samples per phase. A sinc cut
// at half the rate passes the samples themselves through untouched, so only the in-between phases
// cost anything (48 multiply-adds a sample at 4x) and the reading never falls below the sample
// peak. Steady sines up to 20 kHz at 48 kHz read within -0.26 / +0.12 dB of their amplitude; most
// of the low side is the 4x grid missing the crest, the same for any filter.
//
// Planar blocks of any length, no allocation after construction. The points between the last
// eight samples fed wait for the samples that follow. Not thread-safe.
class TruePeakMeter
{
public:
    TruePeakMeter (int numChannels, double sampleRate);

    void add (const float* const* channels, int numFrames) noexcept;
    void reset() noexcept;

    int getNumChannels() const noexcept { return static_cast<int> (peaks.size()); }
    int getOversampling() const noexcept { return oversampling; }
    // Linear, 1 for full scale; 0 for silence.
    float peak (int channel) const noexcept { return peaks[static_cast<size_t> (channel)]; }

private:
    static constexpr int tapsPerPhase = 16;
    // Outputs worked out together: enough to fill the vector registers, few enough to stay in them.
    static constexpr int tile = 32;
    static constexpr int chunk = 16 * tile;
    static constexpr int historyLength = tapsPerPhase - 1;
    static constexpr int windowLength = historyLength + chunk;

    void measure (const float* window, int count, float& channelPeak) const noexcept;

    const int oversampling;
    const std::vector<float> coefficients; // tapsPerPhase for each in-between phase
    const int numPhases;
    // No phase's output exceeds this times the largest magnitude under its taps.
    const float gainBound;
    std::vector<float> windows; // a channel's history followed by the chunk being measured
    std::vector<float> peaks;
};
