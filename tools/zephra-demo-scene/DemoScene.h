#pragma once

#include "framework/processor/CDelayFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// A synthetic film-like scene, generated block by block so that any length costs the same memory.
// Channels in the standard WAV order L, R, C, LFE, Ls, Rs (+ Lsr, Rsr):
//   C       dialogue-like: a pulse train through moving vowel formants, in syllables and words;
//   L, R    music (harmonic chords) over a wide ambience of filtered noise;
//   Ls, Rs  that ambience 10 ms late; Lsr, Rsr the same 20 ms late and softer;
//   LFE     low thumps every two seconds.
class DemoScene
{
public:
    static constexpr double surroundLateMs = 10.0;
    static constexpr double rearLateMs = 20.0;

    DemoScene (double sampleRate, int numChannels);

    // Fills every channel of `block` with the next samples of the scene.
    void render (juce::AudioBuffer<float>& block);

private:
    float nextDialogue();
    float nextMusic (int side);
    float nextAmbience (int side);
    float nextLfe();
    void startSyllable();

    double sampleRate;
    int numChannels;
    juce::int64 position = 0;
    juce::Random random { 20240611 };

    // Dialogue
    std::array<juce::IIRFilter, 3> formants;
    double glottalPhase = 0.0, pitch = 120.0;
    int syllableLength = 1, syllableSample = 0, syllablesLeftInWord = 0;
    bool syllableVoiced = true;

    // Music: a chord per two seconds, partials summed per side
    std::array<double, 2> musicPhase {};

    // Ambience: noise shaped per side; late copies for the surrounds
    std::array<juce::IIRFilter, 2> ambienceShape;
    std::array<CDelayFilter<float>, 4> lateCopies;
    std::array<float, 2> ambienceSway {};
};
