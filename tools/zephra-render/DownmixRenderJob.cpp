/*
 * Prepares and runs offline renders of a 5.1 or 7.1 file through the Zephra Downmix processor.
 * configure checks the channel count, takes the routing from the file's channel mask, a --routing
 * name or a Routing= assignment, reads an optional preset, collects the remaining assignments and
 * checks the surround delays. Each pass builds a fresh processor with makeProcessor from defaults,
 * preset, routing, monitor switches and settings in that order, and channelsFor maps file
 * positions to processor channels. render chooses one plain pass, one measured pass, or two passes
 * for loudness matching; seekDelays can add found delays to the settings beforehand.
 */
#include "DownmixRenderJob.h"
#include "../common/WavChannelMask.h"
#include "dsp/downmix/DownmixScales.h"
#include "dsp/downmix/SurroundDelays.h"
#include "dsp/downmix/DownmixVocabulary.h"
#include "framework/processor/TsJuceChannelUser.h"
#include "framework/processor/TsSelector.h"

#include <iostream>
#include <thread>
#include <unistd.h>

namespace
{
constexpr int routingIndex = 0;
constexpr int monitorInOutIndex = 32;
constexpr int monitorSrdDwnIndex = 33;
constexpr int firstDelayIndex = 35; // Ls, Rs, Lsr, Rsr
constexpr int seekDelayIndex = 9110;

// Files without a channel mask: L, R, C, LFE, Ls, Rs (+ Lsr, Rsr).
constexpr int standardSixChannelOrder = 1;  // "ITU"
constexpr int standardEightChannelOrder = 4; // "DTS2"
// What this tool writes and what a 7.1 WAV's mask (0x63F) names: the rears before the sides.
constexpr int wavEightChannelOrder = 9; // "NM"

// The seek analyses one window at a time on its own thread and drops windows that arrive while it is
// busy; offline we hand them over at a pace it can follow. 64 windows cover its final decision (50).
constexpr int seekWindowLength = 3072;
constexpr int seekWindows = 64;
constexpr auto seekWindowPause = std::chrono::milliseconds (25);
constexpr auto seekSettleTime = std::chrono::milliseconds (250);

void writeQuietly (ZephraDownmixProcessor& processor, int index, float value)
{
    // Every parameter write in this job goes through this one call, so all writes use the same
    // flags.
    processor.setParameterInternal (index, value, false, false, false, false);
}
} // namespace

// The order of steps matters: a usable mask sets a provisional routing, the preset is read, then
// --routing and any Routing= assignment replace it through takeRouting. Mask refusals and notes
// count only when no option gave the routing. Example: an 8-channel file with an unreadable mask
// renders when --routing is given and fails with the mask's refusal otherwise.
bool DownmixRenderJob::configure (int channels, double rate, std::optional<std::uint32_t> channelMask, juce::String& error)
{
    fileChannels = channels;
    sampleRate = rate;
    if (fileChannels != 6 && fileChannels != 8)
    {
        error = "input has " + juce::String (fileChannels) + " channels; 6 (5.1) or 8 (7.1) are needed";
        return false;
    }

    routingOrder = fileChannels == 6 ? standardSixChannelOrder : standardEightChannelOrder;
    routingSource = "default";
    juce::String maskRefusal, maskNote;
    // A zero mask is treated like no mask.
    if (channelMask.has_value() && *channelMask != 0)
        routingFromMask (*channelMask, maskRefusal, maskNote);

    // Automatic routing keeps the order already chosen. A code that fits neither order family is
    // reported as unknown when it is out of range and as the wrong width otherwise; a code that
    // differs from the mask's order adds a warning.
    const auto takeRouting = [&] (int code, const juce::String& label)
    {
        if (code == DownmixVocabulary::autoRouting)
            return true; // the file's own order
        const bool fits = fileChannels == 6 ? TsJuceChannelUser::isSixChannelOrder (code) : TsJuceChannelUser::isEightChannelOrder (code);
        if (! fits)
        {
            error = code < 0 || code >= TsJuceChannelUser::numOrders ? "unknown routing '" + label + "'"
                                                                     : "routing " + label + " is not an order for " + juce::String (fileChannels) + " channels";
            return false;
        }
        if (channelMask.has_value() && *channelMask != 0 && maskOrder != code)
            warnings.add ("routing " + label + " overrides the file's channel mask " + WavChannelMask::hex (*channelMask) + " ("
                          + WavChannelMask::describe (*channelMask) + ")");
        routingOrder = code;
        return true;
    };

    // Read here to fail early and for checkDelays; makeProcessor applies it before the routing and
    // settings, which therefore win over it.
    if (request.preset != juce::File() && ! readPreset (error))
        return false;

    if (request.routingName.isNotEmpty())
    {
        DownmixParameterParser::Setting routing;
        // The name is parsed as a Routing= assignment, so --routing accepts the same names as
        // Key=value.
        if (! DownmixParameterParser::parseAssignment ("Routing=" + request.routingName, false, routing, error)
            || ! takeRouting (TsSelector::fromValue (routing.value), request.routingName))
            return false;
        routingSource = "option";
    }

    for (const auto& assignment : request.assignments)
    {
        DownmixParameterParser::Setting setting;
        if (! DownmixParameterParser::parseAssignment (assignment, request.normalised, setting, error))
            return false;

        // The routing names the file's order, so it is taken by name, not as a raw value.
        if (setting.index == routingIndex)
        {
            if (! takeRouting (TsSelector::fromValue (setting.value), assignment.fromFirstOccurrenceOf ("=", false, false)))
                return false;
            routingSource = "option";
            continue;
        }
        // The other settings are kept in command-line order; makeProcessor applies them in that
        // order, so a repeated key ends with its last value.
        settings.add (setting);
    }

    // An unusable mask fails the render only when no option took the routing.
    if (routingSource != "option")
    {
        if (maskRefusal.isNotEmpty())
        {
            error = maskRefusal;
            return false;
        }
        if (maskNote.isNotEmpty())
            warnings.add (maskNote);
    }
    return checkDelays (error);
}

bool DownmixRenderJob::checkDelays (juce::String& error) const
{
    // The processor would write a longer delay back as the longest: a render does not do silently
    // what was not asked.
    const float limit = SurroundDelays::maximumPosition (sampleRate);
    // For each surround delay the effective value is the last assignment, else the preset's value,
    // else -1 when there is no preset, which always passes.
    for (int index = firstDelayIndex; index < firstDelayIndex + DelaySeekOutcome::numSurrounds; ++index)
    {
        // The last Key=value for a delay overrides the preset's.
        float value = preset != nullptr ? preset->getPresentValue (index) : -1.0f;
        juce::String from = " (from the preset)";
        for (const auto& setting : settings)
        {
            if (setting.index == index)
            {
                value = setting.value;
                from.clear();
            }
        }
        // The limit's own float position passes (a delay the plug-in wrote back as the longest).
        if (value > limit + 1.0e-6f)
        {
            error = juce::String (DownmixParameters::find (index)->key) + " " + juce::String (DownmixScales::delayToMs (value), 2) + " ms" + from
                    + " is beyond the longest surround delay at " + juce::String (sampleRate / 1000.0, 1) + " kHz, "
                    + juce::String (SurroundDelays::maximumDelayMs (sampleRate), 2) + " ms";
            return false;
        }
    }
    return true;
}

// maskOrder is set only for a mask that is understood: the wide 7.1 mask on 8 channels is read in
// the standard 8-channel order with a note, and any other mask only when its speaker types equal,
// position by position, those of the standard 6-channel order or the WAV 8-channel order.
// Otherwise refusal is set and the routing stays as it was.
void DownmixRenderJob::routingFromMask (std::uint32_t mask, juce::String& refusal, juce::String& note)
{
    const auto speakers = WavChannelMask::hex (mask) + " (" + WavChannelMask::describe (mask) + ")";
    if (fileChannels == 8 && mask == WavChannelMask::sevenPointOneWide)
    {
        // Front-of-centre speakers cannot be folded as such; JUCE-based tools, earlier versions of this
        // one among them, put this mask on L,R,C,LFE,Ls,Rs,Lsr,Rsr.
        note = "channel mask " + speakers + " read as L,R,C,LFE,Ls,Rs,Lsr,Rsr, the order JUCE-based tools write under it; "
               "give --routing if it is not";
        maskOrder = standardEightChannelOrder;
    }
    else if (const auto types = WavChannelMask::surroundTypes (mask, fileChannels); types.has_value())
    {
        // A mask lists its speakers in the order the file stores them.
        const int order = fileChannels == 6 ? standardSixChannelOrder : wavEightChannelOrder;
        bool matches = true;
        for (int position = 0; position < fileChannels; ++position)
            matches = matches && TsJuceChannelUser::getChannelType (order, position) == (*types)[position];
        if (matches)
            maskOrder = order;
    }

    if (! maskOrder.has_value())
    {
        refusal = "channel mask " + speakers + " is not a 5.1 or 7.1 layout that can be folded (" + juce::String (fileChannels)
                + " channels); give --routing to read the file in another order";
        return;
    }
    routingOrder = *maskOrder;
    routingSource = "mask";
    maskText = WavChannelMask::hex (mask);
}

// A preset is accepted only when it exists, parses against the product's schema and names this
// product's registry key; unreadable values give a warning, not an error.
bool DownmixRenderJob::readPreset (juce::String& error)
{
    const auto& file = request.preset;
    if (! file.existsAsFile())
    {
        error = "no such preset file: " + file.getFullPathName();
        return false;
    }

    // A throwaway processor supplies the schema and the expected registry key.
    ZephraDownmixProcessor product;
    preset = std::make_unique<TsPresetFile> (juce::String(), file.getFileNameWithoutExtension());
    if (! preset->read (file, product.getPresetSchema()))
    {
        error = "not a readable Zephra Downmix preset (.nap): " + file.getFullPathName();
        return false;
    }
    if (preset->getRegistryPath() != product.getRegistryKeyName())
    {
        error = "preset of another product ('" + preset->getRegistryPath() + "'): " + file.getFullPathName();
        return false;
    }
    if (const auto& unreadable = preset->getUnreadableValues(); ! unreadable.isEmpty())
        warnings.add ("preset " + file.getFileName() + ": unreadable values left at their defaults: " + unreadable.joinIntoString (", "));
    return true;
}

// Built with the same processor set-up as a render, so the saved preset holds the values this
// command line would render with.
bool DownmixRenderJob::savePreset (const juce::File& file, juce::String& error) const
{
    const auto processor = makeProcessor();
    TsPresetFile saved ({}, file.getFileNameWithoutExtension());
    processor->copyParameterValues (saved.getValues());
    if (processor->writePreset (saved, file))
        return true;
    error = "cannot write the preset file " + file.getFullPathName();
    return false;
}

std::unique_ptr<ZephraDownmixProcessor> DownmixRenderJob::makeProcessor() const
{
    // The processor is new for each call, so no state from an earlier pass carries over.
    auto processor = std::make_unique<ZephraDownmixProcessor>();

    // Renders depend on the command line only, not on the default preset of whoever runs them.
    for (int index = 0; index < processor->getNumHostParameters(); ++index)
        writeQuietly (*processor, index, processor->getParamRecord (index).defaultValue);
    // As in a new plug-in, the bass-fold's edges follow its cutoff (the table's are rounded).
    processor->applyAllParametersToEngine();
    if (preset != nullptr)
        processor->loadPreset (*preset, false);

    // Routing, monitor switches and settings are written after the preset, so the command line
    // wins over it.
    writeQuietly (*processor, routingIndex, TsSelector::toValue (routingOrder));
    writeQuietly (*processor, monitorInOutIndex, request.monitorsOutput() ? 1.0f : 0.0f);
    writeQuietly (*processor, monitorSrdDwnIndex, request.monitorsDownmix() ? 1.0f : 0.0f);
    for (const auto& setting : settings)
        writeQuietly (*processor, setting.index, setting.value);

    // The input bus is always the file's surround set; the output is that set only when surround
    // is written.
    const auto surround = fileChannels == 6 ? juce::AudioChannelSet::create5point1() : juce::AudioChannelSet::create7point1();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (surround);
    // Surround monitoring on a stereo bus is silent by design: the surround feed needs surround outputs.
    layout.outputBuses.add (writesSurround() ? surround : juce::AudioChannelSet::stereo());
    processor->setBusesLayout (layout);
    // Prepared with the job's sample rate and block size, ready for processBlock.
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

StreamingRender::Channels DownmixRenderJob::channelsFor (ZephraDownmixProcessor& processor) const
{
    // The processor re-seats channels from its host's native order into the routing's meaning, so file
    // channel p goes where that native order keeps position p; results come out in the internal order.
    const int hostOrder = processor.getHostDefaultChannelOrder();
    StreamingRender::Channels channels;
    // Blocks hold as many channels as the wider bus, since the processor works in place. Example:
    // 6 inputs and a stereo output give 6.
    channels.processorChannels = std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    for (int position = 0; position < fileChannels; ++position)
        channels.inputSlots.add (TsJuceChannelUser::getChannelType (hostOrder, position));

    if (writesSurround())
        for (int position = 0; position < fileChannels; ++position)
            channels.outputSlots.add (TsJuceChannelUser::getChannelType (outputOrder(), position));
    else
        channels.outputSlots.addArray ({ 0, 1 });
    return channels;
}

// Runs the processor's delay seek on a processor of its own, then reads the outcomes; the found
// delays are appended to settings so later passes render with them, and the returned text
// describes each surround's outcome.
juce::String DownmixRenderJob::seekDelays (juce::AudioFormatReader& reader)
{
    auto processor = makeProcessor();
    const auto channels = channelsFor (*processor);
    // Windows spread over the whole file, so a silent opening does not decide the result.
    const juce::int64 fileWindows = std::max<juce::int64> (1, reader.lengthInSamples / seekWindowLength);
    // Example: 3,072,000 samples make 1000 windows and a stride of 15, so windows start at window
    // indices 0, 15, 30 up to 945. A 10-window file gives stride 1, and the modulo wraps the 64
    // reads over its 10 windows again and again.
    const juce::int64 stride = std::max<juce::int64> (1, fileWindows / seekWindows);

    juce::AudioBuffer<float> fileBlock (fileChannels, seekWindowLength), block (channels.processorChannels, seekWindowLength);
    juce::MidiBuffer midi;
    writeQuietly (*processor, seekDelayIndex, 1.0f);
    for (int window = 0; window < seekWindows; ++window)
    {
        const juce::int64 start = (window * stride) % fileWindows * seekWindowLength;
        fileBlock.clear();
        block.clear();
        // Read in file order, then copied into the processor slot that file position maps to.
        reader.read (&fileBlock, 0, seekWindowLength, start, true, true);
        for (int channel = 0; channel < fileChannels; ++channel)
            block.copyFrom (channels.inputSlots[channel], 0, fileBlock, channel, 0, seekWindowLength);
        processor->processBlock (block, midi);
        std::this_thread::sleep_for (seekWindowPause);
    }
    // The final wait gives the seek thread time to finish before seek is switched off and the
    // outcomes are read.
    std::this_thread::sleep_for (seekSettleTime);
    writeQuietly (*processor, seekDelayIndex, 0.0f);

    seekOutcomes = processor->getSeekOutcomes();
    juce::StringArray listed;
    for (int surround = 0; surround < seekOutcomes.size(); ++surround)
    {
        if (seekOutcomes[surround].found)
            settings.add ({ firstDelayIndex + surround, processor->getParameterValue (firstDelayIndex + surround) });
        listed.add (seekOutcomes[surround].describe());
    }
    return "delay seek: " + listed.joinIntoString (", ");
}

bool DownmixRenderJob::render (juce::AudioFormatReader& reader, juce::AudioFormatWriter& writer,
                               const std::function<void (const juce::String&)>& say, juce::String& error)
{
    // Cleared first, so a failed or unmeasured render leaves no figures behind.
    loudness.reset();
    if (request.changesLoudness())
        return renderMatched (reader, writer, say, error);
    if (! request.measuresLoudness())
        return renderPass (reader, &writer, nullptr, false, 1.0f, "rendering", error);

    // Measurement without matching: a single pass writes the file and measures input and output at
    // once.
    LoudnessPass pass (inputSide(), outputSide(), sampleRate);
    if (! renderPass (reader, &writer, &pass, true, 1.0f, "rendering", error))
        return false;
    loudness = RenderLoudness { pass.inputFigures(), pass.outputFigures(), pass.outputCorrelation(), std::nullopt, request.truePeakLimit };
    return true;
}

bool DownmixRenderJob::renderMatched (juce::AudioFormatReader& reader, juce::AudioFormatWriter& writer,
                                      const std::function<void (const juce::String&)>& say, juce::String& error)
{
    // Two passes over the file: what the render gives, then the render with the gain.
    LoudnessPass measured (inputSide(), outputSide(), sampleRate);
    if (! renderPass (reader, nullptr, &measured, true, 1.0f, "measuring", error))
        return false;

    const auto input = measured.inputFigures();
    const auto output = measured.outputFigures();
    // Without a target, the input's own integrated loudness is the target, so the output ends up
    // as loud as the source.
    const double target = request.targetLoudness.value_or (input.integrated);
    // A non-finite integrated loudness means the whole signal fell below the gate.
    if (! std::isfinite (target))
    {
        error = "the input is silent (below the loudness gate): there is no loudness to match";
        return false;
    }
    if (! std::isfinite (output.integrated))
    {
        error = "the output is silent (below the loudness gate): no gain reaches " + loudnessText (target) + " LUFS";
        return false;
    }

    // The wanted gain is the target minus the measured output, e.g. -23 and -26 LUFS give +3 dB;
    // the applied gain can be lower when the true-peak limit caps it, as the message then reports.
    const auto gain = LoudnessGain::choose (target - output.integrated, output.highestTruePeak(), request.truePeakLimit);
    if (gain.cappedByTruePeak)
        say ("true-peak limit " + loudnessText (request.truePeakLimit) + " dBTP: gain " + loudnessText (gain.applied, true) + " dB applied instead of "
             + loudnessText (gain.wanted, true) + " dB");
    else
        say ("gain " + loudnessText (gain.applied, true) + " dB to reach " + loudnessText (target) + " LUFS");

    LoudnessPass written (inputSide(), outputSide(), sampleRate);
    // The second pass measures only the output, since the input figures come from the first pass.
    if (! renderPass (reader, &writer, &written, false, juce::Decibels::decibelsToGain (static_cast<float> (gain.applied), -1000.0f),
                      "rendering", error))
        return false;
    // Output figures come from the written pass, so they describe the gained file actually
    // written.
    loudness = RenderLoudness { input, written.outputFigures(), written.outputCorrelation(), gain, request.truePeakLimit };
    return true;
}

// A null writer measures without writing. When integer output is written, integerOutput is reset
// and handed to the stream for this pass.
bool DownmixRenderJob::renderPass (juce::AudioFormatReader& reader, juce::AudioFormatWriter* writer, LoudnessPass* measure,
                                   bool measureInput, float gain, const juce::String& activity, juce::String& error)
{
    auto processor = makeProcessor();
    juce::MidiBuffer midi;

    StreamingRender::Hooks hooks;
    hooks.process = [&] (juce::AudioBuffer<float>& block)
    {
        processor->processBlock (block, midi);
        // The gain is applied after the processor, so it affects what is both written and
        // measured.
        if (gain != 1.0f)
            block.applyGain (gain);
    };
    hooks.latency = [&] { return processor->getLatencySamples(); };
    if (writer != nullptr && ! request.floatOutput)
    {
        integerOutput = IntegerSamples();
        hooks.integerOutput = &integerOutput;
    }
    if (measure != nullptr)
        measure->attach (hooks, measureInput);

    // Progress only where someone watches it: on a terminal, for files longer than a few seconds.
    const bool showProgress = ! request.isBatch() && isatty (fileno (stderr)) != 0
                              && reader.lengthInSamples > static_cast<juce::int64> (10.0 * sampleRate);
    int shownPercent = -1;
    if (showProgress)
        hooks.progress = [&] (juce::int64 done, juce::int64 total)
        {
            // Example: 5 of 10 million samples done gives 50; an unchanged percentage is not
            // reprinted, and 100 ends the line.
            const int percent = static_cast<int> (100 * done / total);
            if (percent == shownPercent)
                return;
            shownPercent = percent;
            std::cerr << "\r" << activity << " " << percent << "%" << (percent == 100 ? "\n" : "") << std::flush;
        };

    // The channel map is taken from this pass's own processor.
    return streaming.run (reader, writer, channelsFor (*processor), blockSize, hooks, error);
}

// Types and names follow the routing order, that is, what each file position holds.
LoudnessPass::Side DownmixRenderJob::inputSide() const
{
    LoudnessPass::Side side;
    for (int position = 0; position < fileChannels; ++position)
    {
        side.channelTypes.push_back (TsJuceChannelUser::getChannelType (routingOrder, position));
        side.channelNames.add (fileChannelName (position));
    }
    return side;
}

LoudnessPass::Side DownmixRenderJob::outputSide() const
{
    LoudnessPass::Side side;
    for (int channel = 0; channel < getOutputChannels(); ++channel)
    {
        // For stereo output the channel index itself serves as the channel type.
        side.channelTypes.push_back (writesSurround() ? TsJuceChannelUser::getChannelType (outputOrder(), channel) : channel);
        side.channelNames.add (outputChannelName (channel));
    }
    return side;
}

// Surround output uses the standard 6-channel order, or the WAV 8-channel order with the rears
// before the sides.
int DownmixRenderJob::outputOrder() const
{
    return fileChannels == 6 ? standardSixChannelOrder : wavEightChannelOrder;
}

juce::String DownmixRenderJob::outputChannelName (int channel) const
{
    if (! writesSurround())
        return channel == 0 ? "L" : "R";
    return TsJuceChannelUser::getChannelName (outputOrder(), channel);
}

juce::String DownmixRenderJob::fileChannelName (int position) const
{
    return TsJuceChannelUser::getChannelName (routingOrder, position);
}

juce::String DownmixRenderJob::describeRouting() const
{
    // The text follows how configure settled the routing: mask, option or default.
    const auto source = routingSource == "mask"     ? "from the file's channel mask " + maskText
                        : routingSource == "option" ? juce::String ("as asked")
                                                    : juce::String ("the standard order of a file without a channel mask");
    return "routing: " + DownmixVocabulary::routingDescription (routingOrder) + " (" + source + ")";
}

// Values are read from a fully configured processor, so routing, monitor switches, preset values
// and settings all show when they differ from the table default; only indices the processor hosts
// are checked.
juce::StringPairArray DownmixRenderJob::nonDefaultSettings() const
{
    const auto processor = makeProcessor();
    juce::StringPairArray changed;
    for (const auto& definition : DownmixParameters::all())
        if (definition.index < processor->getNumHostParameters() && processor->getParameterValue (definition.index) != definition.defaultValue)
            changed.set (definition.key, processor->getParameterText (definition.index));
    return changed;
}

juce::String DownmixRenderJob::describePeaks() const
{
    // Pairs each channel's name with its peak, in channel order.
    const auto list = [] (const juce::Array<float>& peaks, auto nameOf)
    {
        juce::StringArray parts;
        for (int channel = 0; channel < peaks.size(); ++channel)
            parts.add (juce::String (nameOf (channel)) + " " + peakText (peaks[channel]));
        return parts.joinIntoString (", ");
    };
    const auto fileChannel = [this] (int position) { return fileChannelName (position); };
    const auto outputChannel = [this] (int channel) { return outputChannelName (channel); };
    // The peaks come from the streaming renderer's last run, input channels named by the routing,
    // output channels by the output order.
    return "input peak:  " + list (streaming.inputPeaks, fileChannel) + "\noutput peak: " + list (streaming.outputPeaks, outputChannel);
}
