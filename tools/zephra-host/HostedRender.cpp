/*
 * Implements two commands. render streams a 5.1 or 7.1 file through the plug-in found in a folder
 * and writes a stereo file; compare reports the largest sample difference between two files.
 * render validates its arguments and files first, then maps the file's channels to bus positions
 * from the WAV channel mask and sets a surround-to-stereo layout. It then applies Key=value
 * settings with a few silent blocks, prepares the plug-in again and lets StreamingRender pass the
 * reader's blocks through processBlock into an AtomicWriter, which is committed only on success.
 * Every failure prints one line to stderr, prefixed "zephra-host:", and returns 1.
 */
#include "HostedRender.h"
#include "HostedPluginChecks.h"
#include "PluginInFolder.h"
#include "../common/AudioFileIO.h"
#include "../common/SourceFileInfo.h"
#include "../common/StreamingRender.h"
#include "../common/WavChannelMask.h"

#include <iostream>

namespace
{
// Both commands read in blocks of this many samples, and render also prepares the plug-in with it.
constexpr int blockSize = 1024;

int fail (const juce::String& reason)
{
    std::cerr << "zephra-host: " << reason << "\n";
    return 1;
}

// Relative names resolve against the working directory; getChildFile passes absolute paths through
// unchanged.
juce::File argumentFile (const juce::String& name)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (name);
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& key)
{
    const auto parameters = ownParameters (plugin);
    // A key made only of digits is a position in ownParameters; juce::Array gives nullptr past the
    // end, which applySettings reports as unknown. Otherwise the first parameter whose name
    // matches, ignoring case, or whose hosted ID matches exactly, is chosen.
    if (key.containsOnly ("0123456789"))
        return parameters[key.getIntValue()];

    for (auto* parameter : parameters)
    {
        const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
        if (parameter->getName (256).equalsIgnoreCase (key) || (hosted != nullptr && hosted->getParameterID() == key))
            return parameter;
    }
    return nullptr;
}

bool applySettings (juce::AudioPluginInstance& plugin, const juce::StringArray& assignments, juce::String& error)
{
    for (const auto& assignment : assignments)
    {
        // "Trim C=0.5" splits into the key "Trim C" and the text "0.5"; without an "=" the key is
        // the whole assignment and the text is empty.
        const auto key = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto text = assignment.fromFirstOccurrenceOf ("=", false, false).trim();
        auto* parameter = findParameter (plugin, key);
        const double value = text.getDoubleValue();
        // An assignment without "=" is refused even when its key names a parameter.
        if (parameter == nullptr || ! assignment.containsChar ('='))
        {
            error = "unknown parameter '" + key + "'";
            return false;
        }
        // The character filter rejects text such as "0.5dB", which getDoubleValue would read as
        // 0.5. The range check then keeps only normalised values: "1" passes, while "2" and "-0.1"
        // fail.
        if (! text.containsOnly ("0123456789.eE-+") || value < 0.0 || value > 1.0)
        {
            error = "bad value '" + text + "' for " + key + ": expected a normalised value 0..1";
            return false;
        }
        parameter->setValue (static_cast<float> (value));
    }
    return true;
}

// Settings reach a plug-in with its audio (the LV2 host also makes a new instance from the old one's
// state at every preparation), and one whose latency they change tells it a little later, from its
// own message thread: the settings go to the prepared plug-in and a few silent blocks spread over that
// time carry them. Prepared again afterwards, it starts from silence and reports its latency at once.
bool applySettingsWithAudio (juce::AudioPluginInstance& plugin, double sampleRate, const juce::StringArray& assignments,
                             juce::String& error)
{
    plugin.prepareToPlay (sampleRate, blockSize);
    if (! applySettings (plugin, assignments, error))
        return false;
    juce::AudioBuffer<float> silence (std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    // 8 blocks with 25 ms pauses give the plug-in about 200 ms to report a changed latency.
    for (int block = 0; block < 8; ++block)
    {
        silence.clear();
        plugin.processBlock (silence, midi);
        juce::Thread::sleep (25);
    }
    plugin.releaseResources();
    return true;
}
} // namespace

namespace HostedRender
{
int run (const juce::StringArray& arguments)
{
    // Three positional arguments are required; anything after OUTPUT is a setting.
    if (arguments.size() < 3)
        return fail ("usage: zephra-host render PLUGIN_FOLDER INPUT OUTPUT [Key=normalised-value ...]");

    const auto input = argumentFile (arguments[1]), output = argumentFile (arguments[2]);
    // Refused before anything is opened, so the file being read is never the one being written.
    if (AudioFileIO::isSameFile (input, output))
        return fail ("output is the input file: " + output.getFullPathName());

    juce::String error;
    const auto found = PluginInFolder::find (argumentFile (arguments[0]), error);
    if (found == nullptr)
        return fail (error);

    juce::AudioFormatManager fileFormats;
    fileFormats.registerBasicFormats();

    const auto reader = AudioFileIO::openReader (fileFormats, input, error);
    if (reader == nullptr)
        return fail (error);
    const int fileChannels = static_cast<int> (reader->numChannels);
    // Only 6 or 8 channels fit a surround bus; the count also chooses 5.1 or 7.1 for the layout
    // below.
    if (fileChannels != 6 && fileChannels != 8)
        return fail ("input has " + juce::String (fileChannels) + " channels; 6 (5.1) or 8 (7.1) are needed");

    // The plug-in's bus runs L, R, C, LFE, Ls, Rs (, Lsr, Rsr): each stored channel goes to the bus
    // channel its mask names. Files without a mask, or with the 7.1 mask JUCE writes, are in bus order.
    const auto mask = SourceFileInfo::read (input).channelMask.value_or (0);
    // Gives the bus position of each stored channel, or no value when the mask is not a 5.1 or 7.1
    // layout; that case is turned into a failure further down.
    auto busChannels = WavChannelMask::surroundTypes (mask, fileChannels);
    // With no mask or the wide 7.1 mask the mapping becomes the identity, for example 0..5 for a
    // 6-channel file, replacing whatever surroundTypes returned.
    if (mask == 0 || mask == WavChannelMask::sevenPointOneWide)
    {
        busChannels = juce::Array<int>();
        for (int channel = 0; channel < fileChannels; ++channel)
            busChannels->add (channel);
    }
    if (! busChannels.has_value())
        return fail ("channel mask " + WavChannelMask::hex (mask) + " (" + WavChannelMask::describe (mask) + ") is not a 5.1 or 7.1 layout");

    auto plugin = found->createInstance (reader->sampleRate, blockSize, error);
    if (plugin == nullptr)
        return fail (error);

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (fileChannels == 6 ? juce::AudioChannelSet::create5point1() : juce::AudioChannelSet::create7point1());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    // The layout must be in place before the settings pass, because that pass already processes
    // blocks.
    if (! plugin->setBusesLayout (layout))
        return fail (plugin->getPluginDescription().pluginFormatName + " plug-in refuses " + juce::String (fileChannels)
                     + " channels in, stereo out");

    // Drops PLUGIN_FOLDER, INPUT and OUTPUT, leaving only the Key=value settings.
    auto remaining = arguments;
    remaining.removeRange (0, 3);
    if (! applySettingsWithAudio (*plugin, reader->sampleRate, remaining, error))
        return fail (error);

    AudioFileIO::AtomicWriter writer;
    if (! writer.open (output, { reader->sampleRate, 2, true }, error))
        return fail (error);

    // Prepared again because applySettingsWithAudio released it, so the render starts from the
    // plug-in's first block after preparation.
    plugin->prepareToPlay (reader->sampleRate, blockSize);
    juce::MidiBuffer midi;
    StreamingRender::Hooks hooks;
    hooks.process = [&] (juce::AudioBuffer<float>& block) { plugin->processBlock (block, midi); };
    hooks.latency = [&] { return plugin->getLatencySamples(); }; // LV2 reports it only after a block

    StreamingRender::Channels channels;
    // The buffer has room for the larger side. File channel i goes to bus channel inputSlots[i],
    // and plug-in outputs 0 and 1 become the stereo file.
    channels.processorChannels = std::max (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
    channels.inputSlots = *busChannels;
    channels.outputSlots.addArray ({ 0, 1 });

    StreamingRender streaming;
    const bool rendered = streaming.run (*reader, &writer.writer(), channels, blockSize, hooks, error);
    plugin->releaseResources();
    // The writer is committed only after a successful render; otherwise the error of whichever
    // step failed is printed.
    if (! rendered || ! writer.commit (error))
        return fail (error);

    std::cout << plugin->getPluginDescription().pluginFormatName << " render: latency " << plugin->getLatencySamples()
              << ", output peak L " << peakText (streaming.outputPeaks[0]) << ", R " << peakText (streaming.outputPeaks[1])
              << "\nwrote " << output.getFullPathName() << "\n";
    return 0;
}
} // namespace HostedRender

namespace AudioFileComparison
{
int run (const juce::StringArray& givenArguments)
{
    // B may lag A by a latency that its host did not compensate: B's first samples and A's last ones
    // then have no partner.
    auto arguments = givenArguments;
    juce::int64 lag = 0;
    // The flag and its value are removed before the positional arguments are read, so the flag may
    // appear anywhere. A missing or non-numeric value reads as 0.
    if (const int at = arguments.indexOf ("--latency"); at >= 0)
    {
        lag = arguments[at + 1].getLargeIntValue();
        arguments.removeRange (at, 2);
    }
    if (arguments.size() < 2 || lag < 0)
        return fail ("usage: zephra-host compare A B [TOLERANCE] [--latency SAMPLES]");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    juce::String error;
    const auto a = AudioFileIO::openReader (formats, argumentFile (arguments[0]), error);
    // B is opened only when A opened, so error holds the message from the first file that failed.
    const auto b = a != nullptr ? AudioFileIO::openReader (formats, argumentFile (arguments[1]), error) : nullptr;
    if (b == nullptr)
        return fail (error);

    // The shapes must match exactly even with a lag; the lagged loop then leaves out A's last lag
    // samples and B's first lag samples.
    if (a->numChannels != b->numChannels || a->lengthInSamples != b->lengthInSamples || a->sampleRate != b->sampleRate)
        return fail ("files differ in shape: " + juce::String (a->numChannels) + " ch x " + juce::String (a->lengthInSamples)
                     + " at " + juce::String (a->sampleRate) + " Hz vs " + juce::String (b->numChannels) + " ch x "
                     + juce::String (b->lengthInSamples) + " at " + juce::String (b->sampleRate) + " Hz");

    // The third positional argument, counted after --latency has been removed.
    const double tolerance = arguments.size() > 2 ? arguments[2].getDoubleValue() : 1.0e-6;
    const int channels = static_cast<int> (a->numChannels);
    juce::AudioBuffer<float> blockA (channels, blockSize), blockB (channels, blockSize);
    double largest = 0.0;
    juce::int64 where = 0;
    int whichChannel = 0;
    // With 10000 samples and a lag of 64, A's samples 0..9935 are compared with B's samples
    // 64..9999.
    for (juce::int64 start = 0; start < a->lengthInSamples - lag; start += blockSize)
    {
        const int count = static_cast<int> (std::min<juce::int64> (blockSize, a->lengthInSamples - lag - start));
        a->read (&blockA, 0, count, start, true, true);
        b->read (&blockB, 0, count, start + lag, true, true);
        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < count; ++i)
            {
                const double difference = std::abs (static_cast<double> (blockA.getSample (channel, i)) - blockB.getSample (channel, i));
                // On a tie the first position found is kept. A NaN fails the comparison and is
                // recorded as infinity, so it exceeds any finite tolerance.
                if (! (difference <= largest)) // NaN counts as a difference
                {
                    largest = std::isnan (difference) ? std::numeric_limits<double>::infinity() : difference;
                    where = start + i;
                    whichChannel = channel;
                }
            }
    }

    std::cout << "largest difference " << largest << " (channel " << whichChannel << ", sample " << where << "), tolerance "
              << tolerance << "\n";
    // Exit 0 only when the largest difference is within the tolerance.
    return largest <= tolerance ? 0 : 1;
}
} // namespace AudioFileComparison
