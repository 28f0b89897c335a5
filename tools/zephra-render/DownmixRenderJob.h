#pragma once

#include "RenderCommandLine.h"
#include "RenderLoudness.h"
#include "../common/IntegerSamples.h"
#include "../common/StreamingRender.h"
#include "dsp/downmix/DownmixParameterParser.h"
#include "dsp/downmix/ZephraDownmixProcessor.h"

// One zephra-render run: the processor configured from the command line for one input file, the
// optional delay seek over that file, and the render itself.
class DownmixRenderJob
{
public:
    static constexpr int blockSize = 1024;

    explicit DownmixRenderJob (const RenderRequest& request) : request (request) {}

    // Checks the file's width against the routing (from --routing, else the file's channel mask, else
    // the standard order), reads the preset and every Key=value; false with a reason.
    bool configure (int fileChannels, double sampleRate, std::optional<std::uint32_t> channelMask, juce::String& error);

    // Writes the settings render() will use as a preset file.
    bool savePreset (const juce::File& file, juce::String& error) const;

    // Runs the seek over the file on its own processor and keeps the delays it found for render().
    // Returns the line to print: every surround channel with its delay or how far the seek looked.
    juce::String seekDelays (juce::AudioFormatReader& reader);

    // With loudness wanted, measures as it renders; a loudness change first measures the whole
    // render, then renders it again with the gain. `say` takes the line that tells the gain.
    bool render (juce::AudioFormatReader& reader, juce::AudioFormatWriter& writer, const std::function<void (const juce::String&)>& say,
                 juce::String& error);

    int getOutputChannels() const { return writesSurround() ? fileChannels : 2; }
    juce::String describeRouting() const;
    // Where the routing came from: "mask", "option" (--routing or Routing=) or "default".
    const juce::String& getRoutingSource() const { return routingSource; }
    int getRoutingOrder() const { return routingOrder; }
    // What the user should know although the render goes on (one line each).
    const juce::StringArray& getWarnings() const { return warnings; }
    juce::String describePeaks() const;
    // Key and readout of every host parameter the render runs away from its default (routing and
    // monitor included).
    juce::StringPairArray nonDefaultSettings() const;

    // Filled by seekDelays() and render().
    const juce::Array<DelaySeekOutcome>& getSeekOutcomes() const { return seekOutcomes; }
    const std::optional<RenderLoudness>& getLoudness() const { return loudness; }
    const StreamingRender& getStreaming() const { return streaming; }
    // What the written pass rounded and clipped (integer outputs only).
    const IntegerSamples& getIntegerSamples() const { return integerOutput; }
    juce::String fileChannelName (int position) const;
    juce::String outputChannelName (int channel) const;

private:
    bool writesSurround() const { return ! request.monitorsDownmix(); }
    bool readPreset (juce::String& error);
    // The routing the mask names; a refusal where it names no layout to fold, a note where it is read
    // by convention.
    void routingFromMask (std::uint32_t mask, juce::String& refusal, juce::String& note);
    int outputOrder() const;
    // False with a reason when a delay set by the preset or a Key=value lies beyond the longest one at the file's rate.
    bool checkDelays (juce::String& error) const;
    std::unique_ptr<ZephraDownmixProcessor> makeProcessor() const;
    StreamingRender::Channels channelsFor (ZephraDownmixProcessor& processor) const;
    bool renderPass (juce::AudioFormatReader& reader, juce::AudioFormatWriter* writer, LoudnessPass* measure, bool measureInput,
                     float gain, const juce::String& activity, juce::String& error);
    bool renderMatched (juce::AudioFormatReader& reader, juce::AudioFormatWriter& writer, const std::function<void (const juce::String&)>& say,
                        juce::String& error);
    LoudnessPass::Side inputSide() const;
    LoudnessPass::Side outputSide() const;

    const RenderRequest& request;
    int fileChannels = 0;
    double sampleRate = 0.0;
    int routingOrder = 0;
    juce::String routingSource, maskText;
    std::optional<int> maskOrder;
    juce::StringArray warnings;
    juce::Array<DownmixParameterParser::Setting> settings;
    std::unique_ptr<TsPresetFile> preset;
    StreamingRender streaming;
    IntegerSamples integerOutput;
    juce::Array<DelaySeekOutcome> seekOutcomes;
    std::optional<RenderLoudness> loudness;
};
