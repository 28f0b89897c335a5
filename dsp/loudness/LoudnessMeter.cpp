#include "LoudnessMeter.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace
{
constexpr double minusInfinity = -std::numeric_limits<double>::infinity();

int libraryChannel (int channelType) noexcept
{
    // The rear surrounds count like the side surrounds (+1.5 dB); the LFE is left out.
    static constexpr int byType[] = { EBUR128_LEFT,          EBUR128_RIGHT,          EBUR128_CENTER,
                                      EBUR128_UNUSED,        EBUR128_LEFT_SURROUND,  EBUR128_RIGHT_SURROUND,
                                      EBUR128_LEFT_SURROUND, EBUR128_RIGHT_SURROUND };
    return channelType >= 0 && channelType < static_cast<int> (std::size (byType)) ? byType[channelType] : EBUR128_UNUSED;
}

int modeFor (LoudnessMeter::Scope scope) noexcept
{
    return scope == LoudnessMeter::Scope::live
               ? EBUR128_MODE_M
               : EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_HISTOGRAM;
}

// libebur128's conversion between a K-weighted mean square and LUFS.
double energyOf (double loudness) noexcept
{
    return std::isfinite (loudness) ? std::pow (10.0, (loudness + 0.691) / 10.0) : 0.0;
}

double loudnessOf (double energy) noexcept
{
    return energy > 0.0 ? 10.0 * std::log10 (energy) - 0.691 : minusInfinity;
}

double figure (int (*query) (ebur128_state*, double*), ebur128_state* state)
{
    double value = minusInfinity;
    return query (state, &value) == EBUR128_SUCCESS && std::isfinite (value) ? value : minusInfinity;
}
} // namespace

void LoudnessMeter::Release::operator() (ebur128_state* state) const noexcept
{
    ebur128_destroy (&state);
}

LoudnessMeter::LoudnessMeter (const std::vector<int>& types, double rate, Scope scopeWanted)
    : channelTypes (types),
      sampleRate (rate),
      scope (scopeWanted),
      hopLength (std::max (1, static_cast<int> (std::lround (rate / 10.0)))),
      state (openState()),
      interleaved (static_cast<size_t> (hopLength) * types.size()),
      truePeaks (scopeWanted == Scope::programme ? static_cast<int> (types.size()) : 0, rate),
      latestMomentary (minusInfinity),
      latestShortTerm (minusInfinity),
      highestMomentary (minusInfinity),
      highestShortTerm (minusInfinity)
{
}

LoudnessMeter::State LoudnessMeter::openState() const
{
    State opened (ebur128_init (static_cast<unsigned int> (channelTypes.size()), static_cast<unsigned long> (std::lround (sampleRate)),
                                modeFor (scope)));
    if (opened == nullptr)
        throw std::invalid_argument ("libebur128 cannot measure " + std::to_string (channelTypes.size()) + " channels at "
                                     + std::to_string (sampleRate) + " Hz");
    for (unsigned int channel = 0; channel < channelTypes.size(); ++channel)
        ebur128_set_channel (opened.get(), channel, libraryChannel (channelTypes[channel]));
    return opened;
}

LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::add (const float* const* channels, int numSamples)
{
    truePeaks.add (channels, numSamples);
    const int numChannels = getNumChannels();
    for (int done = 0; done < numSamples;)
    {
        const int count = std::min (numSamples - done, hopLength - filledInHop);
        for (int channel = 0; channel < numChannels; ++channel)
        {
            const float* source = channels[channel] + done;
            float* target = interleaved.data() + channel;
            for (int i = 0; i < count; ++i)
                target[i * numChannels] = source[i];
        }
        ebur128_add_frames_float (state.get(), interleaved.data(), static_cast<size_t> (count));

        done += count;
        filledInHop += count;
        if (filledInHop == hopLength)
        {
            takeWindows();
            filledInHop = 0;
        }
    }
}

void LoudnessMeter::takeWindows()
{
    double step = minusInfinity;
    ebur128_loudness_window (state.get(), 100, &step);
    newestStep = (newestStep + 1) % shortTermSteps;
    stepEnergies[static_cast<size_t> (newestStep)] = energyOf (step);

    double momentaryEnergy = 0.0, shortTermEnergy = 0.0;
    for (int age = 0; age < shortTermSteps; ++age)
    {
        const double energy = stepEnergies[static_cast<size_t> ((newestStep - age + shortTermSteps) % shortTermSteps)];
        shortTermEnergy += energy;
        if (age < momentarySteps)
            momentaryEnergy += energy;
    }
    latestMomentary = loudnessOf (momentaryEnergy / momentarySteps);
    latestShortTerm = loudnessOf (shortTermEnergy / shortTermSteps);
    highestMomentary = std::max (highestMomentary, latestMomentary);
    highestShortTerm = std::max (highestShortTerm, latestShortTerm);
}

void LoudnessMeter::reset()
{
    state = openState();
    truePeaks.reset();
    filledInHop = 0;
    stepEnergies.fill (0.0);
    latestMomentary = latestShortTerm = highestMomentary = highestShortTerm = minusInfinity;
}

double LoudnessMeter::integrated() const { return figure (ebur128_loudness_global, state.get()); }
double LoudnessMeter::range() const { return figure (ebur128_loudness_range, state.get()); }

double LoudnessMeter::truePeak (int channel) const
{
    if (channel < 0 || channel >= truePeaks.getNumChannels() || truePeaks.peak (channel) <= 0.0f)
        return minusInfinity;
    return 20.0 * std::log10 (truePeaks.peak (channel));
}
