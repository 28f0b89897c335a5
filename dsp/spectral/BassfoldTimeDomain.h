#pragma once

#include "dsp/downmix/RecursiveFilter.h"

#include <array>

// How the mono and stereo parts of the bass-fold are mixed into the two outputs.
struct BassfoldMixGains
{
    float monoLeft = 0.5f;
    float monoRight = 0.5f;
    float stereoLeft = 1.0f;
    float stereoRight = 1.0f;
};

// The bass-fold's time-domain mode: per channel two shelving sections split off the stereo part,
// the rest is the mono part (through an all-pass phase trim), and a high-pass follows the mix.
// Coefficients are atomics: any thread may configure while the audio thread processes.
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

    // [any thread] False (nothing changed) when the sample rate is not above 0.
    bool configure(const Settings& settings, float sampleRate) noexcept;

    // [audio thread] Channels in place; bypassed, every section still runs but the samples stay.
    void process(float* left, float* right, int numSamples, const BassfoldMixGains& gains, bool bypassed) noexcept;

    // [audio thread] A non-finite sample would otherwise circulate in the recursions forever.
    void clearIfNotFinite() noexcept;
    // [setup thread]
    void clear() noexcept;

private:
    void configureShelves(const Settings& settings, float sampleRate) noexcept;
    void configurePhaseTrim(float phase, float sampleRate) noexcept;
    template <typename Function>
    void forEachSection(Function&& function) noexcept;

    std::array<CRecursiveFilterBiquadLowShelf<float>, 4> m_shelves; // left stage 1, 2; right stage 1, 2
    std::array<CRecursiveAllPassWikipedia<float>, 2> m_allPasses;
    std::array<CRecursiveFilterBiquadHighPass<float>, 2> m_highPasses;
};
