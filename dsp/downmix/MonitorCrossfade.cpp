/*
 * Runs a linear fade, carried across blocks, that blends one monitor feed into another when a
 * switch changes. beginBlock takes up an armed switch, and apply ramps the blend over `length`
 * samples before finish resets the state.
 */
#include "MonitorCrossfade.h"

void MonitorCrossfade::beginBlock() noexcept
{
    // The exchange takes each arm once; a new arm restarts the fade from gain 1.
    const int which = armed.exchange (none, std::memory_order_relaxed);
    if (which == none)
        return;

    pending = which;
    remaining = 0;
    started = false;
    gain = 1.0f;
}

void MonitorCrossfade::apply (float* const* target, const float* const* other, int numChannels, int numSamples) noexcept
{
    if (! started)
    {
        remaining = length;
        started = true;
    }

    const int fadeSamples = juce::jmin (remaining, numSamples);
    remaining -= fadeSamples;
    const float startGain = gain;
    // With length 100 and 64-sample blocks, gain falls from 1 to 0.36 in the first block and to 0
    // in the next 36 samples; samples past the fade keep `target`.
    const float endGain = juce::jmax (0.0f, static_cast<float> (remaining) / static_cast<float> (length));
    const float step = fadeSamples > 0 ? (endGain - startGain) / static_cast<float> (fadeSamples) : 0.0f;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        float* in = target[channel];
        const float* out = other[channel];
        for (int i = 0; i < fadeSamples; ++i)
        {
            const float g = startGain + step * static_cast<float> (i);
            in[i] = in[i] * (1.0f - g) + out[i] * g;
        }
    }

    gain = endGain;
    if (remaining == 0)
        finish();
}

void MonitorCrossfade::reset() noexcept
{
    armed.store (none, std::memory_order_relaxed);
    finish();
}

void MonitorCrossfade::finish() noexcept
{
    pending = none;
    remaining = 0;
    started = false;
    gain = 1.0f;
}
