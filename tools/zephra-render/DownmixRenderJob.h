#pragma once

#include "RenderCommandLine.h"
#include "RenderLoudness.h"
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

    // Checks the file's width against the routing, reads the preset and every Key=value; false with
    // a reason.
    bool configure (int fileChannels, double sampleRate, juce::String& error);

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
    juce::String describePeaks() const;

    // Filled by seekDelays() and render().
    const juce::Array<DelaySeekOutcome>& getSeekOutcomes() const { return seekOutcomes; }
    const std::optional<RenderLoudness>& getLoudness() const { return loudness; }
    const StreamingRender& getStreaming() const { return streaming; }
    juce::String fileChannelName (int position) const;

private:
    bool writesSurround() const { return ! request.monitorsDownmix(); }
    bool readPreset (juce::String& error);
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
    juce::Array<DownmixParameterParser::Setting> settings;
    std::unique_ptr<TsPresetFile> preset;
    StreamingRender streaming;
    juce::Array<DelaySeekOutcome> seekOutcomes;
    std::optional<RenderLoudness> loudness;
};
