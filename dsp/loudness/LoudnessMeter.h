#pragma once

#include "TruePeakMeter.h"

#include <ebur128.h>

#include <array>
#include <memory>
#include <vector>

// BS.1770 / EBU R 128 loudness of one signal, measured by libebur128, and the true peak of each
// channel, measured by TruePeakMeter (libebur128's own took three times as long as all its loudness
// figures together). Channels are named by their type code (0 L, 1 R, 2 C, 3 LFE, 4 Ls, 5 Rs,
// 6 Lsr, 7 Rsr): L, R and C count at weight 1, every surround at +1.5 dB, the LFE not at all.
// Not thread-safe: one thread feeds and reads it.
class LoudnessMeter
{
public:
    enum class Scope
    {
        live,      // momentary and short-term only
        programme  // also integrated, range and true peak; gating on a histogram keeps memory flat
    };

    // Throws std::invalid_argument where libebur128 cannot measure the channel count or rate.
    LoudnessMeter (const std::vector<int>& channelTypes, double sampleRate, Scope scope);
    ~LoudnessMeter();
    LoudnessMeter (const LoudnessMeter&) = delete;
    LoudnessMeter& operator= (const LoudnessMeter&) = delete;

    // Planar samples, one pointer per channel type given at construction. The momentary and
    // short-term loudness are taken at every 100 ms mark of the signal.
    void add (const float* const* channels, int numSamples);
    void reset();

    int getNumChannels() const noexcept { return static_cast<int> (channelTypes.size()); }

    // LUFS (LU for the range); minus infinity where nothing is above the gate or nothing was fed.
    // The sliding windows as of the latest 100 ms mark.
    double momentary() const noexcept { return latestMomentary; }
    double shortTerm() const noexcept { return latestShortTerm; }
    double integrated() const;
    double range() const;
    // Programme scope only.
    double maxMomentary() const noexcept { return highestMomentary; }
    double maxShortTerm() const noexcept { return highestShortTerm; }
    // dBTP of one channel; minus infinity for silence.
    double truePeak (int channel) const;

private:
    struct Release
    {
        void operator() (ebur128_state* state) const noexcept;
    };

    using State = std::unique_ptr<ebur128_state, Release>;
    State openState() const;
    void takeWindows();

    // The last 3 s in 100 ms steps, as mean-square energies: the sliding windows sum these instead
    // of asking libebur128 to sum 3 s of samples at every step.
    static constexpr int shortTermSteps = 30, momentarySteps = 4;

    const std::vector<int> channelTypes;
    const double sampleRate;
    const Scope scope;
    const int hopLength;
    State state;
    std::vector<float> interleaved;
    TruePeakMeter truePeaks;
    int filledInHop = 0;
    std::array<double, shortTermSteps> stepEnergies {};
    int newestStep = 0;
    double latestMomentary, latestShortTerm, highestMomentary, highestShortTerm;
};
