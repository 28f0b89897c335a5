#include "HostedLink.h"
#include "PluginInFolder.h"
#include "../common/OnMessageThread.h"

#include <iostream>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numChannels = 8;

float levelOf (int channel) { return 0.1f * static_cast<float> (channel + 1); }

void setParameter (juce::AudioPluginInstance& plugin, const juce::String& nameOrId, float value)
{
    for (auto* parameter : plugin.getParameters())
    {
        const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
        if (parameter->getName (256) == nameOrId || (hosted != nullptr && hosted->getParameterID() == nameOrId))
            parameter->setValue (value);
    }
}

// Runs blocks through the downmixer, then the receiver, as a host's graph would; answers the last
// blocks of both.
struct Graph
{
    juce::AudioPluginInstance& downmixer;
    juce::AudioPluginInstance& receiver;
    juce::AudioBuffer<float> downmixed { numChannels, blockSize }, received { numChannels, blockSize };

    void run (int blocks)
    {
        juce::MidiBuffer midi;
        for (int block = 0; block < blocks; ++block)
        {
            downmixed.clear();
            for (int channel = 0; channel < numChannels; ++channel)
                juce::FloatVectorOperations::fill (downmixed.getWritePointer (channel), levelOf (channel), blockSize);
            downmixer.processBlock (downmixed, midi);
            received.clear();
            receiver.processBlock (received, midi);
        }
    }
};

juce::StringArray check (PluginInFolder& downmixerSource, PluginInFolder& receiverSource)
{
    juce::StringArray failures;
    std::unique_ptr<juce::AudioPluginInstance> downmixer, receiver;
    juce::String error;
    onMessageThread ([&] {
        downmixer = downmixerSource.createInstance (sampleRate, blockSize, error);
        if (downmixer != nullptr)
            receiver = receiverSource.createInstance (sampleRate, blockSize, error);
        if (receiver != nullptr)
        {
            // The unprocessed surround feed: the input itself, late by the latency.
            for (const auto* name : { "MonitorSrdDwn", "Monitor Srd/Dwn", "MonitorInOut", "Monitor In/Out" })
                setParameter (*downmixer, name, 0.0f);
            downmixer->prepareToPlay (sampleRate, blockSize);
            receiver->prepareToPlay (sampleRate, blockSize);
        }
    });
    if (downmixer == nullptr || receiver == nullptr)
        return { error };

    Graph graph { *downmixer, *receiver };
    graph.run (2);
    // The downmixer links on its timer, once audio has run since the receiver arrived.
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    graph.run (3072 / blockSize + 4);

    if (graph.downmixed.getMagnitude (0, 0, blockSize) != 0.0f || graph.downmixed.getMagnitude (1, 0, blockSize) != 0.0f)
        failures.add ("the downmixer is not silent while it hands its surround feed over");

    juce::Array<int> heard;
    for (int position = 0; position < numChannels; ++position)
    {
        const float value = graph.received.getSample (position, blockSize - 1);
        int channel = 0;
        while (channel < numChannels && std::abs (value - levelOf (channel)) > 1e-5f)
            ++channel;
        if (channel == numChannels || heard.contains (channel)
            || graph.received.findMinMax (position, 0, blockSize) != juce::Range<float> (value, value))
            failures.add ("receiver output " + juce::String (position) + " holds " + juce::String (value)
                          + " (" + juce::String (graph.received.getSample (position, 0)) + " first), not one input channel's steady level");
        heard.add (channel);
    }

    onMessageThread ([&] {
        receiver.reset();
        downmixer.reset();
    });
    return failures;
}

int usage()
{
    std::cerr << "usage: zephra-host link DOWNMIX_FOLDER RECEIVE_FOLDER\n";
    return 2;
}
} // namespace

namespace HostedLink
{
int run (const juce::StringArray& arguments)
{
    if (arguments.size() != 2)
        return usage();

    juce::String error;
    std::unique_ptr<PluginInFolder> sources[2];
    for (int i = 0; i < 2; ++i)
    {
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[i]);
        sources[i] = PluginInFolder::find (folder, error);
        if (sources[i] == nullptr)
        {
            std::cout << "FAIL " << folder.getFullPathName() << ": " << error << "\n";
            return 1;
        }
    }

    juce::StringArray failures;
    std::thread session ([&] {
        failures = check (*sources[0], *sources[1]);
        juce::MessageManager::getInstance()->stopDispatchLoop();
    });
    juce::MessageManager::getInstance()->runDispatchLoop();
    session.join();

    const auto format = sources[0]->getDescription().pluginFormatName;
    for (const auto& failure : failures)
        std::cout << "FAIL " << format << " link: " << failure << "\n";
    if (failures.isEmpty())
        std::cout << "ok   " << format << " link: the receiver plays the downmixer's surround feed\n";
    return failures.isEmpty() ? 0 : 1;
}
} // namespace HostedLink
