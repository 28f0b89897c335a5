#pragma once

#include "dsp/downmix/RecursiveFilter.h"

#include <array>

// One channel split by a fourth-order Linkwitz-Riley crossover: the low band (two Butterworth
// low-passes) and the whole signal through the second-order all-pass that the low and high bands
// add up to. whole - low is therefore the high band, in phase with the low band at every frequency,
// and any mix of the two bands that adds up to one is that all-pass.
// Coefficients are atomics (any thread may set up); histories belong to the audio thread.
class LinkwitzRileySplit
{
public:
    struct Bands
    {
        float low;
        float whole;
    };

    LinkwitzRileySplit() noexcept { passThrough(); }

    // [any thread] False, and nothing changed, when the design fails (rate not above 0).
    bool setup(float crossoverHz, float sampleRate) noexcept
    {
        if (!m_allPass.setup(crossoverHz, butterworthQ, sampleRate, 1.0f, BiquadType::Keep))
            return false;
        for (auto& lowPass : m_lowPasses)
            lowPass.setup(crossoverHz, butterworthQ, sampleRate, 1.0f, BiquadType::Keep);
        return true;
    }

    // [any thread] Both outputs become the input.
    void passThrough() noexcept
    {
        for (auto* section : sections())
            section->setCoefficients(1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    }

    // [audio thread]
    Bands process(float x) noexcept { return {m_lowPasses[1].process(m_lowPasses[0].process(x)), m_allPass.process(x)}; }

    // [audio thread]
    void clearIfNotFinite() noexcept
    {
        for (auto* section : sections())
            section->clearIfNotFinite();
    }
    // [audio thread, or any thread while not processed]
    void clear() noexcept
    {
        for (auto* section : sections())
            section->clear();
    }

private:
    static constexpr float butterworthQ = 0.70710677f;

    std::array<CRecursiveFilter<float>*, 3> sections() noexcept { return {&m_lowPasses[0], &m_lowPasses[1], &m_allPass}; }

    std::array<CRecursiveFilterBiquadLowPass<float>, 2> m_lowPasses;
    CRecursiveFilterBiquadAllPass<float> m_allPass;
};
