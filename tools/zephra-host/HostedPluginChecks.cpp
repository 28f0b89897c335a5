#include "HostedPluginChecks.h"

namespace
{
constexpr int expectedParameters = 104;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

void expect (bool condition, const juce::String& what, juce::StringArray& failures)
{
    if (! condition)
        failures.add (what);
}

// Wrappers add a host bypass parameter and, for hosts that change programs through a parameter,
// a program parameter of their own.
juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& plugin)
{
    juce::Array<juce::AudioProcessorParameter*> own;
    for (auto* parameter : plugin.getParameters())
        if (parameter != plugin.getBypassParameter() && parameter->getName (64) != "Program")
            own.add (parameter);
    return own;
}
} // namespace

std::unique_ptr<juce::AudioPluginInstance> loadPluginFrom (juce::AudioPluginFormatManager& formats, const juce::File& folder,
                                                           juce::String& error)
{
    for (auto* format : formats.getFormats())
    {
        for (const auto& identifier : format->searchPathsForPlugins (juce::FileSearchPath (folder.getFullPathName()), true, false))
        {
            juce::OwnedArray<juce::PluginDescription> types;
            format->findAllTypesForFile (types, identifier);

            for (auto* type : types)
                if (auto instance = formats.createPluginInstance (*type, sampleRate, blockSize, error))
                    return instance;
        }
    }

    if (error.isEmpty())
        error = "no plug-in found in " + folder.getFullPathName();
    return nullptr;
}

void HostedPluginChecks::checkIdentityAndParameters (juce::AudioPluginInstance& plugin, bool formatShowsTexts,
                                                     juce::StringArray& failures)
{
    expect (plugin.getName() == "Tessaly Zephra Downmix", "name is '" + plugin.getName() + "'", failures);
    const auto parameters = ownParameters (plugin);
    expect (parameters.size() == expectedParameters, "parameter count " + juce::String (parameters.size()), failures);

    struct Expected { int index; const char* name; const char* text; };
    const Expected expectations[] = {
        { 0, "Channel Routing", nullptr },
        { 3, "Bypass", "Off" },
        { 22, "LRs Shelf Cutoff", "100.0Hz" },
        { 23, "LRs Shelf Gain", "0.00dB" },
        { 39, "Pan Left", "100%" },
        { 54, "Trim C", "-3.0" },
        { 71, "LFE Coeff", "-inf dB" },
        { 103, "Algorithm", "0" },
    };

    for (const auto& expected : expectations)
    {
        if (expected.index >= parameters.size())
            continue;

        auto* parameter = parameters[expected.index];
        const auto name = parameter->getName (64);
        expect (name == expected.name, "parameter " + juce::String (expected.index) + " is named '" + name + "'", failures);

        if (expected.text != nullptr && formatShowsTexts)
        {
            const auto text = parameter->getCurrentValueAsText();
            expect (text == expected.text, "parameter " + juce::String (expected.index) + " reads '" + text + "'", failures);
        }
    }
}

void HostedPluginChecks::checkLayouts (juce::AudioPluginInstance& plugin, juce::StringArray& failures)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set input, output; bool accepted; const char* label; };
    const Case cases[] = {
        { Set::create7point1(), Set::stereo(), true, "7.1 -> stereo" },
        { Set::create7point1SDDS(), Set::stereo(), true, "7.1 SDDS -> stereo" },
        { Set::create5point1(), Set::stereo(), true, "5.1 -> stereo" },
        { Set::create5point1(), Set::create5point1(), true, "5.1 -> 5.1" },
        { Set::stereo(), Set::stereo(), false, "stereo -> stereo" },
        { Set::create5point1(), Set::create7point1(), false, "5.1 -> 7.1" },
        { Set::create7point1(), Set::create5point1(), false, "7.1 -> 5.1" },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        expect (plugin.checkBusesLayoutSupported (layout) == c.accepted,
                juce::String (c.label) + (c.accepted ? " refused" : " accepted"), failures);
    }
}

void HostedPluginChecks::checkProcessing (juce::AudioPluginInstance& plugin, juce::StringArray& failures)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::create7point1());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    plugin.setBusesLayout (layout);

    plugin.prepareToPlay (sampleRate, blockSize);
    const int numChannels = std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;

    float peak = 0.0f;
    bool finite = true;
    for (int block = 0; block < 16; ++block)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, channel < 2 ? 0.5f * std::sin (0.05f * static_cast<float> (block * blockSize + i)) : 0.0f);

        plugin.processBlock (buffer, midi);

        for (int channel = 0; channel < std::min (2, numChannels); ++channel)
            for (int i = 0; i < blockSize; ++i)
            {
                finite = finite && std::isfinite (buffer.getSample (channel, i));
                peak = std::max (peak, std::abs (buffer.getSample (channel, i)));
            }
    }
    plugin.releaseResources();

    expect (finite, "processed output is not finite", failures);
    expect (peak > 0.1f, "processed output is silent (peak " + juce::String (peak) + ")", failures);
}
