/*
 * Runs checks on a plug-in loaded through a format wrapper and appends one line per failed
 * expectation to a shared failures list, without stopping at the first failure. The checks reach
 * parameters through ownParameters, which drops the wrapper's bypass and "Program" parameters so
 * positions match the plug-in's own list. The processing and state checks set a surround-in,
 * stereo-out layout with prepareForSurround, run blocks and then release the instance. The state
 * check saves one instance's state and reloads it into two instances from makeInstance, one of
 * them while a second thread runs audio through it.
 */
#include "HostedPluginChecks.h"

#include <atomic>
#include <thread>

namespace
{
// The count after ownParameters has removed wrapper-added parameters; any other count is reported
// as a failure.
constexpr int expectedParameters = 104;
constexpr double sampleRate = HostedPluginChecks::sampleRate;
constexpr int blockSize = HostedPluginChecks::blockSize;
// Routing, timecode and map version (0..2) follow the bus layout and the host's transport.
constexpr int firstPlainParameter = 3;

void expect (bool condition, const juce::String& what, juce::StringArray& failures)
{
    if (! condition)
        failures.add (what);
}

// Normalised values 0..1 in ownParameters order, so position i here is the same parameter that
// checkState writes at position i.
juce::Array<float> valuesOf (juce::AudioPluginInstance& plugin)
{
    juce::Array<float> values;
    for (auto* parameter : ownParameters (plugin))
        values.add (parameter->getValue());
    return values;
}

// Positions below firstPlainParameter are skipped because their values follow the layout and
// transport, not the saved state. Values within 1e-6 count as equal. Only the first differing
// parameter is named, together with the count of all differing ones, so a faulty restore gives one
// line per load rather than one per parameter.
void expectSameValues (juce::AudioPluginInstance& plugin, const juce::Array<float>& expected, const juce::String& when,
                       juce::StringArray& failures)
{
    const auto actual = valuesOf (plugin);
    expect (actual.size() == expected.size(), when + ": parameter count differs", failures);
    juce::StringArray differing;
    for (int index = firstPlainParameter; index < std::min (actual.size(), expected.size()); ++index)
        if (std::abs (actual[index] - expected[index]) > 1.0e-6f)
            differing.add (juce::String (index) + " is " + juce::String (actual[index], 7) + ", saved " + juce::String (expected[index], 7));
    if (! differing.isEmpty())
        failures.add (when + ": " + juce::String (differing.size()) + " parameters differ, first " + differing[0]);
}

// The result of setBusesLayout is not checked here; checkProcessing instead compares the input
// count the plug-in runs with the count it asked for.
void prepareForSurround (juce::AudioPluginInstance& plugin, const juce::AudioChannelSet& input = juce::AudioChannelSet::create7point1())
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    plugin.setBusesLayout (layout);
    plugin.prepareToPlay (sampleRate, blockSize);
}

// LV2 exchanges parameter values with the host through its atom ports, that is only while blocks run.
void processSomeBlocks (juce::AudioPluginInstance& plugin)
{
    // One buffer carries both input and output, so it takes the larger channel count: 8 for 7.1 in
    // and stereo out.
    juce::AudioBuffer<float> buffer (std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < 4; ++block)
    {
        buffer.clear();
        plugin.processBlock (buffer, midi);
    }
}
} // namespace

void HostedPluginChecks::checkIdentityAndParameters (juce::AudioPluginInstance& plugin, bool formatShowsTexts,
                                                     juce::StringArray& failures)
{
    expect (plugin.getName() == "Tessaly Zephra Downmix", "name is '" + plugin.getName() + "'", failures);
    const auto parameters = ownParameters (plugin);
    expect (parameters.size() == expectedParameters, "parameter count " + juce::String (parameters.size()), failures);

    // A null text means only the name is checked, as for routing at index 0, whose value follows
    // the layout.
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
        // When there are too few parameters, the count failure is already recorded; entries past
        // the end are skipped rather than indexed.
        if (expected.index >= parameters.size())
            continue;

        auto* parameter = parameters[expected.index];
        const auto name = parameter->getName (64);
        expect (name == expected.name, "parameter " + juce::String (expected.index) + " is named '" + name + "'", failures);

        // Value texts are compared only when the caller says the format shows them; Main passes
        // false for LV2.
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
        // The message names the wrong outcome: a case expected to be accepted that failed reads
        // "... refused".
        expect (plugin.checkBusesLayoutSupported (layout) == c.accepted,
                juce::String (c.label) + (c.accepted ? " refused" : " accepted"), failures);
    }
}

void HostedPluginChecks::checkVst2Channels (int announcedInputs, int announcedOutputs,
                                            const std::function<bool (int, int)>& askForArrangement, juce::StringArray& failures)
{
    expect (announcedInputs == 8 && announcedOutputs == 2,
            "announces " + juce::String (announcedInputs) + " inputs and " + juce::String (announcedOutputs) + " outputs, not 8 and 2", failures);
    // Arguments are input and output channel counts: 6 and 8 are 5.1 and 7.1, and 2 is stereo.
    expect (askForArrangement (6, 2), "5.1 -> stereo refused", failures);
    expect (askForArrangement (8, 2), "7.1 -> stereo refused", failures);
    expect (! askForArrangement (8, 8), "7.1 -> 7.1 accepted", failures);
    expect (! askForArrangement (6, 6), "5.1 -> 5.1 accepted", failures);
}

void HostedPluginChecks::checkProcessing (juce::AudioPluginInstance& plugin, juce::StringArray& failures, const juce::AudioChannelSet& input)
{
    prepareForSurround (plugin, input);
    const int numChannels = std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;

    float peak = 0.0f;
    bool finite = true;
    // 16 blocks of 512 samples at 48 kHz is about 171 ms of signal.
    for (int block = 0; block < 16; ++block)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, channel < 2 ? 0.5f * std::sin (0.05f * static_cast<float> (block * blockSize + i)) : 0.0f);

        plugin.processBlock (buffer, midi);

        // Only the stereo outputs are measured; the channels above 1 are input-only in the shared
        // buffer.
        for (int channel = 0; channel < std::min (2, numChannels); ++channel)
            for (int i = 0; i < blockSize; ++i)
            {
                finite = finite && std::isfinite (buffer.getSample (channel, i));
                peak = std::max (peak, std::abs (buffer.getSample (channel, i)));
            }
    }
    plugin.releaseResources();

    const auto layout = input.getDescription() + " -> stereo: ";
    // Checked against the requested layout, so an input layout the plug-in declined in
    // prepareForSurround shows up as a different input count.
    expect (plugin.getTotalNumInputChannels() == input.size(), layout + "the plug-in runs " + juce::String (plugin.getTotalNumInputChannels()) + " inputs", failures);
    expect (finite, layout + "processed output is not finite", failures);
    // A peak above 0.1 from 0.5 on L and R shows that signal passed through the plug-in, not
    // merely that the output stayed finite.
    expect (peak > 0.1f, layout + "processed output is silent (peak " + juce::String (peak) + ")", failures);
}

void HostedPluginChecks::checkState (juce::AudioPluginInstance& plugin,
                                     const std::function<std::unique_ptr<juce::AudioPluginInstance>()>& makeInstance,
                                     juce::StringArray& failures)
{
    // Surround delays (35..38) reach 25 ms (0.25): the plug-in writes a longer one back as that, and
    // what a host hears of it is the wrapper's business, not the state's.
    const auto parameters = ownParameters (plugin);
    // Each plain parameter gets a spread value. Index 3 gets (111 % 101) / 100 = 0.10, and delay
    // index 35 gets 83 / 400 = 0.2075. Dividing the delays by 400 keeps them within 0.25.
    for (int index = firstPlainParameter; index < parameters.size(); ++index)
        parameters[index]->setValueNotifyingHost (static_cast<float> ((index * 37) % 101) / (index >= 35 && index <= 38 ? 400.0f : 100.0f));

    // LV2 hands host writes to the plug-in with the next block.
    prepareForSurround (plugin);
    processSomeBlocks (plugin);
    plugin.releaseResources();

    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    // Read after the blocks have run, so the reference is what the plug-in holds, not what was
    // written.
    const auto saved = valuesOf (plugin);
    expect (state.getSize() > 9, "state block is empty", failures);

    auto fresh = makeInstance();
    auto other = makeInstance();
    // Without both instances the reload checks cannot run, so the check ends with a single
    // failure.
    if (fresh == nullptr || other == nullptr)
    {
        failures.add ("cannot create fresh instances for the state check");
        return;
    }

    prepareForSurround (*fresh);
    // A second load over values that are already restored must still end at the saved values.
    for (const auto* when : { "state loaded once", "state loaded twice" })
    {
        fresh->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        processSomeBlocks (*fresh);
        expectSameValues (*fresh, saved, when, failures);
    }
    fresh->releaseResources();

    prepareForSurround (*other);
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> buffer (std::max (other->getTotalNumInputChannels(), other->getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        // Runs until the loads are done and at least 8 blocks have been processed, so audio still
        // runs even when all four loads finish first.
        while (running || blocks < 8)
        {
            buffer.clear();
            other->processBlock (buffer, midi);
            ++blocks;
        }
    });
    for (int load = 0; load < 4; ++load)
        other->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    // The thread must be joined before other is used again on this thread.
    running = false;
    audioThread.join();
    // Blocks after the join let LV2 deliver the last loaded values before they are compared.
    processSomeBlocks (*other);
    other->releaseResources();
    expectSameValues (*other, saved, "state loaded while audio runs", failures);
}

juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& plugin)
{
    juce::Array<juce::AudioProcessorParameter*> own;
    // A parameter is dropped when it is the wrapper's bypass parameter or is named "Program"; the
    // order of everything else is kept.
    for (auto* parameter : plugin.getParameters())
        if (parameter != plugin.getBypassParameter() && parameter->getName (64) != "Program")
            own.add (parameter);
    return own;
}
