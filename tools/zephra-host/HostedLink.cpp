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
constexpr float amplitude = 0.25f;

// Each input channel carries its own tone, a whole number of cycles per block, so that one block's
// spectrum tells cleanly which tones an output holds.
int binOf (int channel) { return 4 + 3 * channel; }

float toneSample (int channel, int sample)
{
    return amplitude * std::sin (juce::MathConstants<float>::twoPi * static_cast<float> (binOf (channel) * sample) / blockSize);
}

// The level of one input channel's tone in one block of a channel.
float toneLevel (const float* samples, int channel)
{
    double re = 0.0, im = 0.0;
    for (int i = 0; i < blockSize; ++i)
    {
        const double phase = juce::MathConstants<double>::twoPi * binOf (channel) * i / blockSize;
        re += samples[i] * std::cos (phase);
        im -= samples[i] * std::sin (phase);
    }
    return static_cast<float> (2.0 * std::sqrt (re * re + im * im) / blockSize);
}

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
            for (int channel = 0; channel < numChannels; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    downmixed.setSample (channel, i, toneSample (channel, i));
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

    // Output p of the receiver's bus must carry the tone of input p of the downmixer's bus, alone.
    for (int position = 0; position < numChannels; ++position)
    {
        juce::StringArray heard;
        bool own = false;
        for (int channel = 0; channel < numChannels; ++channel)
        {
            const float level = toneLevel (graph.received.getReadPointer (position), channel);
            if (level > amplitude * 1.0e-3f)
                heard.add ("input " + juce::String (channel) + " at " + juce::String (level, 4));
            own = own || (channel == position && std::abs (level - amplitude) < amplitude * 1.0e-3f);
        }
        if (! own || heard.size() != 1)
            failures.add ("receiver output " + juce::String (position) + " holds "
                          + (heard.isEmpty() ? juce::String ("none of the inputs") : heard.joinIntoString (", "))
                          + ", not input " + juce::String (position) + " at " + juce::String (amplitude));
    }

    onMessageThread ([&] {
        receiver.reset();
        downmixer.reset();
    });
    return failures;
}

int usage()
{
    std::cerr << "usage: zephra-host link DOWNMIX_FOLDER... -- RECEIVE_FOLDER...\n";
    return 2;
}

std::unique_ptr<PluginInFolder> findOrSay (const juce::String& name)
{
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (name);
    juce::String error;
    auto found = PluginInFolder::find (folder, error);
    if (found == nullptr)
        std::cout << "FAIL " << folder.getFullPathName() << ": " << error << "\n";
    return found;
}
} // namespace

namespace HostedLink
{
int run (const juce::StringArray& arguments)
{
    const int separator = arguments.indexOf ("--");
    if (separator < 1 || separator == arguments.size() - 1)
        return usage();

    // Every folder is found before any plug-in runs (LV2 hosting is set up with HOME changed).
    std::vector<std::unique_ptr<PluginInFolder>> downmixers, receivers;
    for (int i = 0; i < arguments.size(); ++i)
        if (i != separator)
        {
            auto found = findOrSay (arguments[i]);
            if (found == nullptr)
                return 1;
            (i < separator ? downmixers : receivers).push_back (std::move (found));
        }

    int passed = 0, failed = 0;
    std::thread session ([&] {
        for (auto& downmixer : downmixers)
            for (auto& receiver : receivers)
            {
                const auto pair = downmixer->getDescription().pluginFormatName + " -> " + receiver->getDescription().pluginFormatName;
                const auto failures = check (*downmixer, *receiver);
                for (const auto& failure : failures)
                    std::cout << "FAIL " << pair << " link: " << failure << "\n";
                if (failures.isEmpty())
                    std::cout << "ok   " << pair << " link: every receiver output carries the downmixer input of its bus position\n";
                (failures.isEmpty() ? passed : failed) += 1;
            }
        juce::MessageManager::getInstance()->stopDispatchLoop();
    });
    juce::MessageManager::getInstance()->runDispatchLoop();
    session.join();

    std::cout << passed << " passed, " << failed << " failed\n";
    return failed == 0 ? 0 : 1;
}
} // namespace HostedLink
