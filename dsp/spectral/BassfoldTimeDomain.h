#pragma once

#include "dsp/downmix/RecursiveFilter.h"
#include "dsp/spectral/LinkwitzRileySplit.h"

#include <array>
#include <atomic>

// How the mono and stereo parts of the bass-fold are mixed into the two outputs.
struct BassfoldMixGains
{
    float monoLeft = 0.5f;
    float monoRight = 0.5f;
    float stereoLeft = 1.0f;
    float stereoRight = 1.0f;
};

// The bass-fold's time-domain mode: per channel a Linkwitz-Riley crossover at the centre of the
// transition; the mono part is the folded fraction of the narrower band (through an all-pass phase
// trim), the stereo part the rest of the crossover's all-passed signal, and a high-pass follows the
// mix. The two parts add up to an all-pass, so a centred signal stays flat.
// Coefficients and fractions are atomics, so configuring from another thread is no data race; but a
// configuration written while the audio thread processes can leave the filters in an unstable mixture
// of two designs while its writer is paused: configure on the audio thread, or while not processing.
class BassfoldTimeDomain
{
public:
    // Normalised parameter positions and the phase trim in radians.
    struct Settings
    {
        float minFreq = 0.0f;
        float maxFreq = 0.0f;
        float minWidth = 0.0f;
        float maxWidth = 1.0f;
        float highPass = 0.0f; // 0: no high-pass
        float phase = 0.0f;
    };

    BassfoldTimeDomain();

    // [audio thread, or while not processing] False (nothing changed) when the sample rate is not above 0.
    bool configure(const Settings& settings, float sampleRate) noexcept;

    // [audio thread] Channels in place; bypassed, every section still runs but the samples stay.
    void process(float* left, float* right, int numSamples, const BassfoldMixGains& gains, bool bypassed) noexcept;

    // [audio thread] A non-finite sample would otherwise circulate in the recursions forever.
    void clearIfNotFinite() noexcept;
    // [setup thread]
    void clear() noexcept;

private:
    // Of each band, the fraction that folds to mono; at most one of them is above 0.
    struct MonoFractions
    {
        float low = 0.0f;
        float high = 0.0f;
    };
    struct Parts
    {
        float stereo;
        float mono;
    };

    void configureSplit(const Settings& settings, float sampleRate) noexcept;
    void configurePhaseTrim(float phase, float sampleRate) noexcept;
    static Parts partsOf(LinkwitzRileySplit& crossover, float x, const MonoFractions& fractions) noexcept;
    template <typename Function>
    void forEachTrimAndHighPass(Function&& function) noexcept;

    std::array<LinkwitzRileySplit, 2> m_crossovers; // left, right
    std::atomic<float> m_monoOfLow{0.0f};
    std::atomic<float> m_monoOfHigh{0.0f};
    std::array<CRecursiveAllPassWikipedia<float>, 2> m_allPasses;
    std::array<CRecursiveFilterBiquadHighPass<float>, 2> m_highPasses;
};
