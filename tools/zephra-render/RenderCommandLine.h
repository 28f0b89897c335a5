#pragma once

#include <juce_core/juce_core.h>

// What the zephra-render command line asks for.
struct RenderRequest
{
    enum class Monitor { inputDownmix, inputSurround, outputSurround, outputDownmix };

    juce::File input, output;
    juce::File preset;              // loaded before the Key=value settings
    juce::File savedPreset;         // receives the settings the render uses
    juce::String routingName;       // empty: the file's standard order
    juce::StringArray assignments;  // Key=value, in the order given
    Monitor monitor = Monitor::outputDownmix;
    bool seekDelay = false;
    bool floatOutput = false;
    bool normalised = false;
    bool helpWanted = false;
    bool parameterListWanted = false;

    bool monitorsOutput() const { return monitor == Monitor::outputSurround || monitor == Monitor::outputDownmix; }
    bool monitorsDownmix() const { return monitor == Monitor::inputDownmix || monitor == Monitor::outputDownmix; }
};

namespace RenderCommandLine
{
// False with a one-line reason for an unknown option, a missing operand or a missing option value.
bool parse (const juce::StringArray& arguments, RenderRequest& request, juce::String& error);

juce::String usage();

// Every Key with its default and the values it takes.
juce::String parameterList();
} // namespace RenderCommandLine
