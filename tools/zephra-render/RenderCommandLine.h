#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// What the zephra-render command line asks for.
struct RenderRequest
{
    enum class Monitor { inputDownmix, inputSurround, outputSurround, outputDownmix };

    juce::File input, output;
    bool inputFromPipe = false, outputToPipe = false; // "-": standard input or output
    juce::Array<juce::File> batchInputs; // with outputFolder: every input, each written into that folder
    juce::File outputFolder;
    juce::File report;              // JSON; a folder of one report per input in a batch
    int jobs = 0;                   // parallel batch jobs; 0: one per core
    juce::File preset;              // loaded before the Key=value settings
    juce::File savedPreset;         // receives the settings the render uses
    juce::String routingName;       // empty: the file's standard order
    juce::StringArray assignments;  // Key=value, in the order given
    Monitor monitor = Monitor::outputDownmix;
    bool seekDelay = false;
    bool floatOutput = false;
    bool allowClipping = false;     // an integer output that clips is written (with a warning) instead of refused
    bool versionWanted = false;
    bool normalised = false;
    bool helpWanted = false;
    bool parameterListWanted = false;
    bool loudnessWanted = false;
    bool matchLoudness = false;
    std::optional<double> targetLoudness; // LUFS
    double truePeakLimit = -1.0;          // dBTP, with matchLoudness or targetLoudness

    bool monitorsOutput() const { return monitor == Monitor::outputSurround || monitor == Monitor::outputDownmix; }
    bool monitorsDownmix() const { return monitor == Monitor::inputDownmix || monitor == Monitor::outputDownmix; }
    bool isBatch() const { return outputFolder != juce::File(); }
    bool changesLoudness() const { return matchLoudness || targetLoudness.has_value(); }
    bool measuresLoudness() const { return loudnessWanted || report != juce::File() || changesLoudness(); }
};

namespace RenderCommandLine
{
// Loudness targets the tool takes, LUFS, and true-peak limits, dBTP.
constexpr double lowestTarget = -60.0, highestTarget = 0.0, lowestTruePeakLimit = -20.0, highestTruePeakLimit = 0.0;

// False with a one-line reason for an unknown option, a missing operand, a missing or malformed
// option value, or options that do not go together.
bool parse (const juce::StringArray& arguments, RenderRequest& request, juce::String& error);

juce::String usage();
juce::String version();

// "output-downmix" and the like, as --monitor takes them.
juce::String monitorName (RenderRequest::Monitor monitor);

// Every Key with its default and the values it takes.
juce::String parameterList();
} // namespace RenderCommandLine
