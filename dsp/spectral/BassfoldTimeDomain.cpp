#include "dsp/spectral/BassfoldTimeDomain.h"

#include "dsp/downmix/DenormalNoise.h"
#include "dsp/spectral/BassfoldScales.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kSlopeDeadZone = 0.01f;
constexpr float kPhaseDeadZone = 0.001f;
constexpr float kAllPassPoleRadius = 0.8f;

template <typename T>
void passThrough(CRecursiveFilter<T>& filter) noexcept
{
    filter.setCoefficients(T(1), T(0), T(0), T(0), T(0));
}

// Second order, poles at radius r and the given frequency: unit gain, phase turning through 2 pi.
void setAllPass(CRecursiveFilter<float>& filter, float hz, float sampleRate) noexcept
{
    const float r = kAllPassPoleRadius;
    const float twoRCos = 2.0f * r * std::cos(2.0f * BassfoldScales::pi * hz / sampleRate);
    filter.setCoefficients(r * r, -twoRCos, 1.0f, twoRCos, -r * r);
}
} // namespace

BassfoldTimeDomain::BassfoldTimeDomain()
{
    forEachSection([](CRecursiveFilter<float>& section) { passThrough(section); });
}

template <typename Function>
void BassfoldTimeDomain::forEachSection(Function&& function) noexcept
{
    for (auto& shelf : m_shelves)
        function(shelf);
    for (auto& allPass : m_allPasses)
        function(allPass);
    for (auto& highPass : m_highPasses)
        function(highPass);
}

bool BassfoldTimeDomain::configure(const Settings& settings, float sampleRate) noexcept
{
    if (!(sampleRate > 0.0f))
        return false;

    configureShelves(settings, sampleRate);

    const float highPassHz = BassfoldScales::hz(settings.highPass);
    for (auto& highPass : m_highPasses)
        if (settings.highPass <= 0.0f || !highPass.setup(highPassHz, 1.0f, sampleRate, 1.0f, BiquadType::Keep))
            passThrough(highPass);

    configurePhaseTrim(settings.phase, sampleRate);
    return true;
}

void BassfoldTimeDomain::configureShelves(const Settings& settings, float sampleRate) noexcept
{
    const float centreHz = BassfoldScales::hz((settings.minFreq + settings.maxFreq) * 0.5f);
    const float ratio = BassfoldScales::timeDomainWidth(settings.maxWidth) / BassfoldScales::timeDomainWidth(settings.minWidth);
    const float span = settings.maxFreq - settings.minFreq;
    const float slope = span != 0.0f ? std::clamp((settings.maxWidth - settings.minWidth) * 0.25f / span, -1.0f, 1.0f) : 0.0f;
    const float gainA = std::sqrt(1.0f / ratio);

    // Rising width: low shelves take the low end down to wl/wh; falling width: high shelves.
    int type = BiquadType::LowShelf;
    float shelfA = gainA;
    if (slope < -kSlopeDeadZone)
    {
        type = BiquadType::HighShelf;
        shelfA = 1.0f / gainA;
    }
    const bool shaped = std::abs(slope) > kSlopeDeadZone;
    for (auto& shelf : m_shelves)
        if (!shaped || !shelf.setup(centreHz, std::abs(slope), sampleRate, shelfA, type))
            passThrough(shelf);
}

void BassfoldTimeDomain::configurePhaseTrim(float phase, float sampleRate) noexcept
{
    // The lagging side gets the all-pass; the further the trim, the lower its frequency.
    passThrough(m_allPasses[0]);
    passThrough(m_allPasses[1]);
    if (phase > kPhaseDeadZone)
        setAllPass(m_allPasses[0], BassfoldScales::hz(1.0f - phase / BassfoldScales::pi), sampleRate);
    else if (phase < -kPhaseDeadZone)
        setAllPass(m_allPasses[1], BassfoldScales::hz(1.0f + phase / BassfoldScales::pi), sampleRate);
}

void BassfoldTimeDomain::process(float* left, float* right, int numSamples, const BassfoldMixGains& gains, bool bypassed) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float l = left[i] + nextDenormalNoise(BassFoldNoise::left);
        const float r = right[i] + nextDenormalNoise(BassFoldNoise::right);
        const float stereoLeft = m_shelves[1].process(m_shelves[0].process(l));
        const float stereoRight = m_shelves[3].process(m_shelves[2].process(r));
        const float mono = gains.monoLeft * m_allPasses[0].process(l - stereoLeft)
                           + gains.monoRight * m_allPasses[1].process(r - stereoRight);
        const float outLeft = m_highPasses[0].process(gains.stereoLeft * stereoLeft + mono);
        const float outRight = m_highPasses[1].process(gains.stereoRight * stereoRight + mono);
        if (!bypassed)
        {
            left[i] = outLeft;
            right[i] = outRight;
        }
    }
}

void BassfoldTimeDomain::clearIfNotFinite() noexcept
{
    forEachSection([](CRecursiveFilter<float>& section) { section.clearIfNotFinite(); });
}

void BassfoldTimeDomain::clear() noexcept
{
    forEachSection([](CRecursiveFilter<float>& section) { section.clear(); });
}
