/*
 * Meters a render's input and output while it streams, and turns the results into console lines
 * and the report's JSON. LoudnessPass owns one LoudnessMeter per side plus a StereoCorrelation and
 * feeds them from StreamingRender hooks installed by attach. When the pass is over, inputFigures
 * and outputFigures read the meters into LoudnessFigures, which RenderLoudness holds together with
 * an optional gain. LoudnessGain::choose caps a wanted gain so that the true peak stays at or
 * under a limit. Non-finite figures print as "-inf" or "+inf" and become null in JSON.
 */
#include "RenderLoudness.h"

#include <cmath>

namespace
{
// Two decimals in the report; null where a figure is minus infinity.
juce::var reported (double value)
{
    // JSON has no infinity, so a non-finite figure becomes null; a finite one is rounded to two
    // decimals, e.g. -23.456 becomes -23.46.
    return std::isfinite (value) ? juce::var (std::round (value * 100.0) / 100.0) : juce::var();
}

juce::String truePeakList (const LoudnessFigures& figures)
{
    juce::StringArray parts;
    for (int channel = 0; channel < figures.truePeaks.size(); ++channel)
        parts.add (figures.channelNames[channel] + " " + loudnessText (figures.truePeaks[channel]));
    return parts.joinIntoString (", ") + " dBTP";
}

juce::String describeSide (const juce::String& label, const LoudnessFigures& figures)
{
    return label + " loudness: " + loudnessText (figures.integrated) + " LUFS integrated, range " + loudnessText (figures.range)
         + " LU, max momentary " + loudnessText (figures.maxMomentary) + " LUFS, max short-term " + loudnessText (figures.maxShortTerm)
         + " LUFS\n" + label + " true peak: " + truePeakList (figures);
}

juce::var sideJson (const LoudnessFigures& figures)
{
    auto truePeaks = std::make_unique<juce::DynamicObject>();
    // Channel names are the JSON keys, so two channels with the same name would share one entry.
    for (int channel = 0; channel < figures.truePeaks.size(); ++channel)
        truePeaks->setProperty (figures.channelNames[channel], reported (figures.truePeaks[channel]));

    auto side = std::make_unique<juce::DynamicObject>();
    side->setProperty ("integrated", reported (figures.integrated));
    side->setProperty ("range", reported (figures.range));
    side->setProperty ("maxMomentary", reported (figures.maxMomentary));
    side->setProperty ("maxShortTerm", reported (figures.maxShortTerm));
    // release() hands the object to a juce::var, which holds it by reference count from then on.
    side->setProperty ("truePeak", truePeaks.release());
    return side.release();
}
} // namespace

juce::String loudnessText (double value, bool signedValue)
{
    // Meters give minus infinity for silence, e.g. -HUGE_VAL prints as "-inf".
    if (! std::isfinite (value))
        return value > 0.0 ? "+inf" : "-inf";
    const auto text = juce::String (value, 1);
    // One decimal place; with signedValue, zero and positive values get a "+", e.g. 2.0 gives
    // "+2.0" and -0.5 stays "-0.5".
    return signedValue && value >= 0.0 ? "+" + text : text;
}

double LoudnessFigures::highestTruePeak() const
{
    // Starts at minus infinity, so a side with no channels reports -inf.
    double highest = -HUGE_VAL;
    for (const auto peak : truePeaks)
        highest = std::max (highest, peak);
    return highest;
}

// The cap is the gain that brings the true peak up to the limit. With truePeak -4 dBTP and limit
// -1, the cap is 3 dB: a wanted 6 gives {6, 3, capped}, and a wanted 2 gives {2, 2, not capped}.
LoudnessGain LoudnessGain::choose (double wanted, double truePeak, double limit)
{
    const double highestAllowed = limit - truePeak;
    if (wanted <= highestAllowed)
        return { wanted, wanted, false };
    return { wanted, highestAllowed, true };
}

juce::StringArray RenderLoudness::describe() const
{
    juce::StringArray lines;
    lines.addLines (describeSide ("input", input));
    lines.addLines (describeSide ("output", output));
    // delta() is the output's integrated loudness minus the input's, so a quieter output gives a
    // negative delta.
    lines.add ("loudness delta: " + loudnessText (delta(), true) + " LU (output against input)");
    if (outputCorrelation.has_value())
        lines.add ("output correlation: " + juce::String (*outputCorrelation, 2));
    return lines;
}

juce::var RenderLoudness::toJson() const
{
    auto loudness = std::make_unique<juce::DynamicObject>();
    loudness->setProperty ("input", sideJson (input));
    loudness->setProperty ("output", sideJson (output));
    loudness->setProperty ("delta", reported (delta()));
    // The key is always present and is null for a non-stereo output, so every report has the same
    // keys.
    loudness->setProperty ("outputCorrelation", outputCorrelation.has_value() ? reported (*outputCorrelation) : juce::var());
    if (gain.has_value())
    {
        auto applied = std::make_unique<juce::DynamicObject>();
        applied->setProperty ("wanted", reported (gain->wanted));
        applied->setProperty ("applied", reported (gain->applied));
        applied->setProperty ("cappedByTruePeak", gain->cappedByTruePeak);
        applied->setProperty ("truePeakLimit", reported (truePeakLimit));
        loudness->setProperty ("gain", applied.release());
    }
    else
        loudness->setProperty ("gain", juce::var());
    return loudness.release();
}

LoudnessPass::LoudnessPass (const Side& input, const Side& output, double sampleRate)
    : inputMeter (std::make_unique<LoudnessMeter> (input.channelTypes, sampleRate, LoudnessMeter::Scope::programme)),
      outputMeter (std::make_unique<LoudnessMeter> (output.channelTypes, sampleRate, LoudnessMeter::Scope::programme)),
      inputNames (input.channelNames),
      outputNames (output.channelNames)
{
}

void LoudnessPass::attach (StreamingRender::Hooks& hooks, bool withInput)
{
    // Assigning the hooks replaces any earlier inputRead or outputWritten. The lambdas capture
    // `this`, so the pass must outlive the render that calls them.
    if (withInput)
        hooks.inputRead = [this] (const juce::AudioBuffer<float>& block, int numSamples)
        { inputMeter->add (block.getArrayOfReadPointers(), numSamples); };
    hooks.outputWritten = [this] (const juce::AudioBuffer<float>& block, int numSamples)
    {
        outputMeter->add (block.getArrayOfReadPointers(), numSamples);
        // Correlation is fed only from two-channel blocks, the only case in which
        // outputCorrelation reports it.
        if (block.getNumChannels() == 2)
            correlation.add (block.getReadPointer (0), block.getReadPointer (1), numSamples);
    };
}

std::optional<double> LoudnessPass::outputCorrelation() const
{
    // Decided from the output meter's channel count, which matches the blocks the hook feeds the
    // correlation.
    if (outputMeter->getNumChannels() != 2)
        return std::nullopt;
    return correlation.value();
}

LoudnessFigures LoudnessPass::figuresOf (const LoudnessMeter& meter, const juce::StringArray& names)
{
    // Aggregate order: integrated, range, maxMomentary, maxShortTerm, names, then an empty
    // true-peak list that the loop fills per channel.
    LoudnessFigures figures { meter.integrated(), meter.range(), meter.maxMomentary(), meter.maxShortTerm(), names, {} };
    for (int channel = 0; channel < meter.getNumChannels(); ++channel)
        figures.truePeaks.add (meter.truePeak (channel));
    return figures;
}

juce::String RenderLoudness::describeMissedTarget() const
{
    if (! gain.has_value() || ! gain->cappedByTruePeak)
        return {};
    // The shortfall is what the cap removed. With wanted 6 and applied 3, it is 3 LU; if the
    // output measured -17 LUFS, the loudness asked for is printed as -14 LUFS.
    const double shortfall = gain->wanted - gain->applied;
    return "loudness target missed by " + loudnessText (shortfall) + " LU: the output is " + loudnessText (output.integrated) + " LUFS for "
           + loudnessText (output.integrated + shortfall) + " LUFS asked, as the true-peak limit " + loudnessText (truePeakLimit)
           + " dBTP capped the gain";
}
