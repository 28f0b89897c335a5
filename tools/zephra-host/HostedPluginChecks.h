#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Checks a plug-in instance loaded through a real format wrapper; every failure is appended to
// `failures` as one line.
struct HostedPluginChecks
{
    // What the checks run at; instances for them are made with the same.
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    static void checkIdentityAndParameters (juce::AudioPluginInstance& plugin, bool formatShowsTexts, juce::StringArray& failures);
    static void checkLayouts (juce::AudioPluginInstance& plugin, juce::StringArray& failures);
    // Runs a signal through the plug-in on the given input bus with a stereo output.
    static void checkProcessing (juce::AudioPluginInstance& plugin, juce::StringArray& failures,
                                 const juce::AudioChannelSet& input = juce::AudioChannelSet::create7point1());
    // A VST2 announces 8 inputs and 2 outputs (a host makes a track of that size) and refuses surround
    // outputs when a host asks for them.
    static void checkVst2Channels (int announcedInputs, int announcedOutputs, const std::function<bool (int, int)>& askForArrangement,
                                   juce::StringArray& failures);
    // Saves a state and loads it into fresh instances made by `makeInstance`: once, twice in a row, and
    // while another thread runs audio through the loading instance.
    static void checkState (juce::AudioPluginInstance& plugin,
                            const std::function<std::unique_ptr<juce::AudioPluginInstance>()>& makeInstance,
                            juce::StringArray& failures);
};

// The plug-in's own parameters in index order: wrappers add a host bypass parameter (LV2 lists it
// first) and, for hosts that change programs through a parameter, a program parameter of their own.
juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& plugin);
