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
               ? EBUR128_MODE_S
               : EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_HISTOGRAM;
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
            takeMaxima();
            filledInHop = 0;
        }
    }
}

void LoudnessMeter::takeMaxima()
{
    highestMomentary = std::max (highestMomentary, momentary());
    highestShortTerm = std::max (highestShortTerm, shortTerm());
}

void LoudnessMeter::reset()
{
    state = openState();
    filledInHop = 0;
    highestMomentary = highestShortTerm = minusInfinity;
}

double LoudnessMeter::momentary() const { return figure (ebur128_loudness_momentary, state.get()); }
double LoudnessMeter::shortTerm() const { return figure (ebur128_loudness_shortterm, state.get()); }
double LoudnessMeter::integrated() const { return figure (ebur128_loudness_global, state.get()); }
double LoudnessMeter::range() const { return figure (ebur128_loudness_range, state.get()); }

double LoudnessMeter::truePeak (int channel) const
{
    double linear = 0.0;
    if (ebur128_true_peak (state.get(), static_cast<unsigned int> (channel), &linear) != EBUR128_SUCCESS || linear <= 0.0)
        return minusInfinity;
    return 20.0 * std::log10 (linear);
}
