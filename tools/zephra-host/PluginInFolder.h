#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The one plug-in a build or install folder holds (a folder of .vst3 or .lv2 bundles, or one bundle;
// or a folder holding one VST2 library, or the library), taken by its identity: the VST3 bundle's path
// and class, the URI the LV2 bundle declares, or the VST2 library's path.
// Other plug-ins on the machine, and other copies of this one, are never loaded instead.
class PluginInFolder
{
public:
    // nullptr with a one-line reason when the folder holds no plug-in or more than one. Finds every
    // folder before any plug-in runs: LV2 hosting is set up with the process's HOME changed.
    static std::unique_ptr<PluginInFolder> find (const juce::File& folder, juce::String& error);
    ~PluginInFolder();

    const juce::PluginDescription& getDescription() const noexcept { return description; }

    // A new instance of that plug-in; nullptr with a reason when it cannot be made or when another
    // copy's library was loaded for it.
    std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate, int blockSize, juce::String& error);

private:
    class ShadowHome;

    PluginInFolder() = default;
    bool findVst3 (const juce::Array<juce::File>& bundles, juce::String& error);
    bool findLv2 (const juce::Array<juce::File>& bundles, juce::String& error);
    bool findVst2 (const juce::Array<juce::File>& libraries, juce::String& error);

    std::unique_ptr<ShadowHome> shadowHome; // LV2: the folder JUCE's hosting searches first
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
    juce::File binary; // LV2: the library the bundle names
    juce::File vst2Library;
};
