/*
 * Runs the bass-fold's time-domain mode. configure designs the crossovers, the mono fractions, the
 * high-passes and the phase-trim all-passes from normalised settings. process then sends each
 * sample through its channel's crossover, splits it into stereo and mono parts and sums both mono
 * parts into each output before the high-pass. The fractions are atomics that process reads once
 * per block.
 */
#include "dsp/spectral/BassfoldTimeDomain.h"

#include "dsp/downmix/DenormalNoise.h"
#include "dsp/spectral/BassfoldScales.h"

#include <algorithm>
#include <cmath>

namespace
{
// Changes of slope at or below this do not split. The slope is a quarter of the width difference
// per unit of frequency span, so with a span of 0.5 the widths must differ by more than 0.02.
constexpr float kSlopeDeadZone = 0.01f;
constexpr float kPhaseDeadZone = 0.001f;
constexpr float kAllPassPoleRadius = 0.8f;

template <typename T>
void passThrough(CRecursiveFilter<T>& filter) noexcept
{
    // With only the first coefficient set, the section's output equals its input.
    filter.setCoefficients(T(1), T(0), T(0), T(0), T(0));
}

// Second order, poles at radius r and the given frequency: unit gain, phase turning through 2 pi.
void setAllPass(CRecursiveFilter<float>& filter, float hz, float sampleRate) noexcept
{
    // The fixed pole radius spreads the phase turn over a broad band around the frequency.
    // Example: 1 kHz at 48 kHz gives 2 × 0.8 × cos(2π/48) ≈ 1.586.
    const float r = kAllPassPoleRadius;
    const float twoRCos = 2.0f * r * std::cos(2.0f * BassfoldScales::pi * hz / sampleRate);
    filter.setCoefficients(r * r, -twoRCos, 1.0f, twoRCos, -r * r);
}
} // namespace

BassfoldTimeDomain::BassfoldTimeDomain()
{
    // Both the trims and the high-passes start as pass-throughs, so they leave the signal
    // unchanged until configure runs.
    forEachTrimAndHighPass([](CRecursiveFilter<float>& section) { passThrough(section); });
}

template <typename Function>
void BassfoldTimeDomain::forEachTrimAndHighPass(Function&& function) noexcept
{
    for (auto& allPass : m_allPasses)
        function(allPass);
    for (auto& highPass : m_highPasses)
        function(highPass);
}

bool BassfoldTimeDomain::configure(const Settings& settings, float sampleRate) noexcept
{
    // Written as a negation so that a NaN rate is refused as well.
    if (!(sampleRate > 0.0f))
        return false;

    configureSplit(settings, sampleRate);

    const float highPassHz = BassfoldScales::hz(settings.highPass);
    for (auto& highPass : m_highPasses)
        if (settings.highPass <= 0.0f || !highPass.setup(highPassHz, 1.0f, sampleRate, 1.0f, BiquadType::Keep))
            passThrough(highPass);

    configurePhaseTrim(settings.phase, sampleRate);
    return true;
}

void BassfoldTimeDomain::configureSplit(const Settings& settings, float sampleRate) noexcept
{
    // Widths that (nearly) agree leave nothing to split: the signal passes untouched.
    const float span = settings.maxFreq - settings.minFreq;
    const float slope = span != 0.0f ? (settings.maxWidth - settings.minWidth) * 0.25f / span : 0.0f;
    const float centreHz = BassfoldScales::hz((settings.minFreq + settings.maxFreq) * 0.5f);
    bool split = std::abs(slope) > kSlopeDeadZone;
    for (auto& crossover : m_crossovers)
        split = split && crossover.setup(centreHz, sampleRate);

    // The narrower band keeps the stereo fraction narrow width / wide width; the rest of it folds.
    const float lowWidth = BassfoldScales::timeDomainWidth(settings.minWidth);
    const float highWidth = BassfoldScales::timeDomainWidth(settings.maxWidth);
    MonoFractions fractions;
    if (split)
    {
        // Only the narrower band folds. Example: positions 0.25 and 0.75 give widths 0.0316 and
        // 3.16, so the low fraction is 0.99 and the high fraction is 0.
        fractions.low = 1.0f - std::min(1.0f, lowWidth / highWidth);
        fractions.high = 1.0f - std::min(1.0f, highWidth / lowWidth);
    }
    else
    {
        for (auto& crossover : m_crossovers)
            crossover.passThrough();
    }
    m_monoOfLow.store(fractions.low, std::memory_order_relaxed);
    m_monoOfHigh.store(fractions.high, std::memory_order_relaxed);
}

void BassfoldTimeDomain::configurePhaseTrim(float phase, float sampleRate) noexcept
{
    // The lagging side gets the all-pass; the further the trim, the lower its frequency.
    passThrough(m_allPasses[0]);
    passThrough(m_allPasses[1]);
    // A trim of π reaches 20 Hz and one near 0 reaches 22 kHz; π/2 gives about 663 Hz.
    if (phase > kPhaseDeadZone)
        setAllPass(m_allPasses[0], BassfoldScales::hz(1.0f - phase / BassfoldScales::pi), sampleRate);
    else if (phase < -kPhaseDeadZone)
        setAllPass(m_allPasses[1], BassfoldScales::hz(1.0f + phase / BassfoldScales::pi), sampleRate);
}

BassfoldTimeDomain::Parts BassfoldTimeDomain::partsOf(LinkwitzRileySplit& crossover, float x, const MonoFractions& fractions) noexcept
{
    const auto bands = crossover.process(x);
    // The stereo part is the whole minus the mono part, so the two always add back to the
    // crossover's whole signal.
    const float mono = fractions.low * bands.low + fractions.high * (bands.whole - bands.low);
    return {bands.whole - mono, mono};
}

void BassfoldTimeDomain::process(float* left, float* right, int numSamples, const BassfoldMixGains& gains, bool bypassed) noexcept
{
    const MonoFractions fractions{m_monoOfLow.load(std::memory_order_relaxed), m_monoOfHigh.load(std::memory_order_relaxed)};
    for (int i = 0; i < numSamples; ++i)
    {
        const auto l = partsOf(m_crossovers[0], left[i] + nextDenormalNoise(BassFoldNoise::left), fractions);
        const auto r = partsOf(m_crossovers[1], right[i] + nextDenormalNoise(BassFoldNoise::right), fractions);
        // Both channels' mono parts are summed, and that same sum goes into each output.
        const float mono = gains.monoLeft * m_allPasses[0].process(l.mono) + gains.monoRight * m_allPasses[1].process(r.mono);
        const float outLeft = m_highPasses[0].process(gains.stereoLeft * l.stereo + mono);
        const float outRight = m_highPasses[1].process(gains.stereoRight * r.stereo + mono);
        // When bypassed, every section still runs, so its state keeps following the input.
        if (!bypassed)
        {
            left[i] = outLeft;
            right[i] = outRight;
        }
    }
}

void BassfoldTimeDomain::clearIfNotFinite() noexcept
{
    for (auto& crossover : m_crossovers)
        crossover.clearIfNotFinite();
    forEachTrimAndHighPass([](CRecursiveFilter<float>& section) { section.clearIfNotFinite(); });
}

void BassfoldTimeDomain::clear() noexcept
{
    for (auto& crossover : m_crossovers)
        crossover.clear();
    forEachTrimAndHighPass([](CRecursiveFilter<float>& section) { section.clear(); });
}
