#include "DemoScene.h"

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;
constexpr double chordSeconds = 2.0;

// Vowel formants (Hz) of an adult speaker.
constexpr double vowels[][3] = { { 730, 1090, 2440 }, { 270, 2290, 3010 }, { 300, 870, 2240 },
                                 { 530, 1840, 2480 }, { 570, 840, 2410 } };

// Root notes (Hz) of the four chords; each chord is a major triad with its fifth doubled above.
constexpr double chordRoots[] = { 110.0, 146.83, 98.0, 130.81 };
constexpr double chordRatios[] = { 1.0, 1.25, 1.5, 2.0, 3.0 };

int samplesFor (double rate, double seconds) { return std::max (1, static_cast<int> (rate * seconds)); }
} // namespace

DemoScene::DemoScene (double rate, int channels)
    : sampleRate (rate),
      numChannels (channels),
      lateCopies { CDelayFilter<float> (samplesFor (rate, surroundLateMs / 1000.0), true),
                   CDelayFilter<float> (samplesFor (rate, surroundLateMs / 1000.0), true),
                   CDelayFilter<float> (samplesFor (rate, rearLateMs / 1000.0), true),
                   CDelayFilter<float> (samplesFor (rate, rearLateMs / 1000.0), true) }
{
    ambienceShape[0].setCoefficients (juce::IIRCoefficients::makeLowPass (sampleRate, 3500.0));
    ambienceShape[1].setCoefficients (juce::IIRCoefficients::makeLowPass (sampleRate, 3000.0));
    startSyllable();
}

void DemoScene::startSyllable()
{
    // Words of two to four syllables separated by pauses (unvoiced, silent syllables).
    if (syllablesLeftInWord <= 0)
    {
        syllablesLeftInWord = random.nextInt ({ 2, 5 });
        syllableVoiced = false;
        syllableLength = samplesFor (sampleRate, 0.15 + 0.25 * random.nextDouble());
        pitch = 135.0 + 15.0 * random.nextDouble();
    }
    else
    {
        --syllablesLeftInWord;
        syllableVoiced = true;
        syllableLength = samplesFor (sampleRate, 0.14 + 0.12 * random.nextDouble());
        const auto& vowel = vowels[random.nextInt (static_cast<int> (std::size (vowels)))];
        for (size_t i = 0; i < formants.size(); ++i)
            formants[i].setCoefficients (juce::IIRCoefficients::makeBandPass (sampleRate, vowel[i], 8.0));
    }
    syllableSample = 0;
}

float DemoScene::nextDialogue()
{
    if (++syllableSample >= syllableLength)
        startSyllable();
    if (! syllableVoiced)
        return 0.0f;

    // Raised-cosine syllable envelope; the pitch falls a little through each word.
    const double progress = static_cast<double> (syllableSample) / syllableLength;
    const double envelope = 0.5 - 0.5 * std::cos (twoPi * progress);
    pitch *= 1.0 - 0.3 / sampleRate;

    glottalPhase += pitch / sampleRate;
    float excitation = 0.02f * (random.nextFloat() - 0.5f);
    if (glottalPhase >= 1.0)
    {
        glottalPhase -= 1.0;
        excitation += 1.0f;
    }

    float voice = 0.0f;
    const float formantGains[] = { 1.0f, 0.6f, 0.3f };
    for (size_t i = 0; i < formants.size(); ++i)
        voice += formantGains[i] * formants[i].processSingleSampleRaw (excitation);
    return static_cast<float> (7.0 * envelope) * voice;
}

float DemoScene::nextMusic (int side)
{
    const double time = static_cast<double> (position) / sampleRate;
    const int chord = static_cast<int> (time / chordSeconds) % static_cast<int> (std::size (chordRoots));
    const double inChord = std::fmod (time, chordSeconds);
    const double envelope = std::min (1.0, inChord / 0.05) * std::exp (-1.2 * inChord);

    // Left plays the lower voicing, right the same chord an octave up, so the two sides differ.
    musicPhase[static_cast<size_t> (side)] += chordRoots[chord] * (side == 0 ? 1.0 : 2.0) / sampleRate;
    const double phase = musicPhase[static_cast<size_t> (side)];
    double sum = 0.0;
    for (const double ratio : chordRatios)
        for (int harmonic = 1; harmonic <= 4; ++harmonic)
            sum += std::sin (twoPi * phase * ratio * harmonic) / (harmonic * 2.0);
    return static_cast<float> (0.06 * envelope * sum);
}

float DemoScene::nextAmbience (int side)
{
    // Slowly swaying level, like wind or a room full of people.
    auto& sway = ambienceSway[static_cast<size_t> (side)];
    sway += 0.0005f * (random.nextFloat() - 0.5f);
    sway = juce::jlimit (-0.3f, 0.3f, sway);
    const float noise = random.nextFloat() * 2.0f - 1.0f;
    return (0.35f + sway) * ambienceShape[static_cast<size_t> (side)].processSingleSampleRaw (noise);
}

float DemoScene::nextLfe()
{
    const double inBeat = std::fmod (static_cast<double> (position) / sampleRate, chordSeconds);
    return static_cast<float> (0.5 * std::exp (-6.0 * inBeat) * std::sin (twoPi * 48.0 * inBeat));
}

void DemoScene::render (juce::AudioBuffer<float>& block)
{
    block.clear();
    const int channels = std::min (numChannels, block.getNumChannels());
    for (int i = 0; i < block.getNumSamples(); ++i, ++position)
    {
        const float ambience[] = { nextAmbience (0), nextAmbience (1) };
        float frame[8] = {};
        frame[0] = nextMusic (0) + ambience[0];
        frame[1] = nextMusic (1) + ambience[1];
        frame[2] = nextDialogue();
        frame[3] = nextLfe();
        frame[4] = 0.8f * lateCopies[0].process (ambience[0]);
        frame[5] = 0.8f * lateCopies[1].process (ambience[1]);
        frame[6] = 0.5f * lateCopies[2].process (ambience[0]);
        frame[7] = 0.5f * lateCopies[3].process (ambience[1]);

        for (int channel = 0; channel < channels; ++channel)
            block.setSample (channel, i, frame[channel]);
    }
}
