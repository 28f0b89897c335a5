#pragma once

#include "TsJuceParamRecord.h"

#include <juce_core/juce_core.h>
#include <vector>

// One ".nap" preset file, made for one operation: the values it holds for the host parameters and
// which of them the file actually named.
class TsPresetFile
{
public:
    static constexpr const char* extension = ".nap";
    // Far above any real preset; anything larger is not read.
    static constexpr juce::int64 largestFileSize = 4 * 1024 * 1024;

    // What a processor's presets hold: its identity and its host parameters' keys and defaults.
    struct Schema
    {
        juce::String registryPath, version;
        juce::StringArray keys;
        std::vector<float> defaults;
    };

    // `folderName` in its on-disk form, `displayName` as the user sees it.
    TsPresetFile (const juce::String& folderName, const juce::String& displayName);

    // A file that is missing, too large, not XML or of another root loads nothing. Values that are
    // not numbers count as missing; the others are clamped to 0..1.
    bool read (const juce::File& file, const Schema& schema);
    bool read (const void* data, size_t size, const Schema& schema);
    // Writes atomically, replacing any file of that name; `productData` is one XML element or empty.
    bool write (const juce::File& file, const Schema& schema, const juce::String& productData) const;
    std::unique_ptr<juce::XmlElement> createDocument (const Schema& schema, const juce::String& productData) const;

    const juce::String& getFolderName() const noexcept { return folderName; }
    const juce::String& getDisplayName() const noexcept { return displayName; }
    bool isLoaded() const noexcept { return loaded; }
    // The product the file says it belongs to; loading does not depend on it.
    const juce::String& getRegistryPath() const noexcept { return registryPath; }

    TsParameterValueSet& getValues() noexcept { return values; }
    const TsParameterValueSet& getValues() const noexcept { return values; }
    // The value the file gave parameter `index`, or -1 when it did not name it.
    float getPresentValue (int index) const noexcept;
    // Key="text" of every value the file names but that could not be read (its default stands in).
    const juce::StringArray& getUnreadableValues() const noexcept { return unreadable; }
    // The first element of "SpecificData" as UTF-8 text, empty when there is none.
    const juce::String& getProductData() const noexcept { return productData; }

private:
    void readParameters (const juce::XmlElement& parameters, const Schema& schema);

    juce::String folderName, displayName, registryPath;
    bool loaded = false;
    TsParameterValueSet values;
    std::vector<float> present;
    juce::String productData;
    juce::StringArray unreadable;
};
