#pragma once

#include "../common/StreamingRender.h"
#include "dsp/loudness/LoudnessMeter.h"
#include "dsp/loudness/StereoCorrelation.h"

#include <memory>
#include <optional>
#include <vector>

// One side of a render (its input or its output) measured over the whole file: LUFS, LU and dBTP,
// minus infinity where a figure has nothing to measure.
struct LoudnessFigures
{
    double integrated = 0.0, range = 0.0, maxMomentary = 0.0, maxShortTerm = 0.0;
    juce::StringArray channelNames;
    juce::Array<double> truePeaks;

    double highestTruePeak() const;
};

// The output gain of a loudness-matched render.
struct LoudnessGain
{
    double wanted = 0.0, applied = 0.0; // dB
    bool cappedByTruePeak = false;

    // The lower of `wanted` and the gain that brings `truePeak` (dBTP before the gain) to `limit`.
    static LoudnessGain choose (double wanted, double truePeak, double limit);
};

// What a render measured, as console lines and as the report's "loudness" object.
struct RenderLoudness
{
    LoudnessFigures input, output;
    std::optional<double> outputCorrelation; // stereo outputs only
    std::optional<LoudnessGain> gain;
    double truePeakLimit = 0.0;

    double delta() const { return output.integrated - input.integrated; }
    juce::StringArray describe() const;
    // One line when the true-peak limit kept the gain from reaching the loudness asked for; else empty.
    juce::String describeMissedTarget() const;
    juce::var toJson() const;
};

// Measures one streaming pass through its hooks: the file as read and the output as written.
class LoudnessPass
{
public:
    struct Side
    {
        std::vector<int> channelTypes; // 0 L, 1 R, 2 C, 3 LFE, 4 Ls, 5 Rs, 6 Lsr, 7 Rsr
        juce::StringArray channelNames;
    };

    // Throws std::invalid_argument where libebur128 cannot measure the layout or the rate.
    LoudnessPass (const Side& input, const Side& output, double sampleRate);

    // The input is measured only where `withInput` asks for it.
    void attach (StreamingRender::Hooks& hooks, bool withInput);

    LoudnessFigures inputFigures() const { return figuresOf (*inputMeter, inputNames); }
    LoudnessFigures outputFigures() const { return figuresOf (*outputMeter, outputNames); }
    std::optional<double> outputCorrelation() const;

private:
    static LoudnessFigures figuresOf (const LoudnessMeter& meter, const juce::StringArray& names);

    std::unique_ptr<LoudnessMeter> inputMeter, outputMeter;
    juce::StringArray inputNames, outputNames;
    StereoCorrelation correlation;
};

// "-23.0", or "-inf".
juce::String loudnessText (double value, bool signedValue = false);
