#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The product's identity strings, used to build names and paths.
struct TsProductIdentity
{
    juce::String registryKeyName; // sub-key below the maker's key, e.g. "ZephraDownmix_1"
    juce::String shortName;       // folders and messages
    juce::String displayName;     // the manual's file name
    juce::String version;
};

// What the framework learns about the machine and the host it runs in. Read once per processor.
class TsJuceEnvironment
{
public:
    static constexpr const char* makerName = "Tessaly Audio";

    TsJuceEnvironment (const TsProductIdentity& product, juce::AudioProcessor::WrapperType wrapper);

    const TsProductIdentity& getProduct() const noexcept { return product; }
    const juce::String& getPluginFormatName() const noexcept { return formatName; }
    bool isVenueVersion() const noexcept { return venueVersion; }
    bool isProTools() const noexcept { return proTools; }
    bool isProToolsHostType() const noexcept { return hostType.isProTools(); }
    const juce::String& getHostName() const noexcept { return hostName; }
    const juce::String& getComputerName() const noexcept { return computerName; }

    // Empty when the installer left no "Install Folder".
    juce::String getInstallFolder() const;
    juce::File getInstallFolderPath (const juce::String& name) const;
    juce::File getManualPath() const;

    static juce::String formatNameFor (juce::AudioProcessor::WrapperType wrapper);
    // Case-sensitive on the application's file name, as the original installers name it.
    static bool isProToolsApplication (const juce::String& applicationFileName);

    // Per-user settings and presets; below HOME (XDG_CONFIG_HOME), which tests point elsewhere.
    static juce::File getUserApplicationDataFolder();

private:
    TsProductIdentity product;
    juce::String formatName;
    juce::PluginHostType hostType;
    juce::String hostName;
    juce::String computerName;
    bool venueVersion = false;
    bool proTools = false;
};
