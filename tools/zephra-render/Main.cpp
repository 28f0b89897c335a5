#include "BatchRender.h"
#include "DownmixRenderJob.h"
#include "RenderReport.h"
#include "../common/AudioFileIO.h"

#include <iostream>

namespace
{
int refuse (const juce::String& reason)
{
    std::cerr << "zephra-render: " << reason << "\n";
    return 1;
}

// One file, start to end. Returns the reason it failed, or nothing.
juce::String renderFile (const RenderRequest& request, const RenderOutput& say)
{
    if (AudioFileIO::isSameFile (request.input, request.output))
        return "output is the input file: " + request.output.getFullPathName();
    // A mistyped name must not turn an audio file into a preset.
    if (request.savedPreset != juce::File() && ! request.savedPreset.hasFileExtension (TsPresetFile::extension))
        return "a preset file name ends in .nap: " + request.savedPreset.getFullPathName();

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    juce::String error;
    const auto reader = AudioFileIO::openReader (formats, request.input, error);
    if (reader == nullptr)
        return error;

    DownmixRenderJob job (request);
    if (! job.configure (static_cast<int> (reader->numChannels), reader->sampleRate, error))
        return error;

    AudioFileIO::AtomicWriter writer;
    if (! writer.open (request.output, { reader->sampleRate, job.getOutputChannels(), request.floatOutput }, error))
        return error;

    say.detail (job.describeRouting());
    if (request.seekDelay)
        say.note (job.seekDelays (*reader));
    if (request.savedPreset != juce::File())
    {
        if (! job.savePreset (request.savedPreset, error))
            return error;
        say.detail ("saved preset " + request.savedPreset.getFullPathName());
    }

    try
    {
        if (! job.render (*reader, writer.writer(), say.note, error) || ! writer.commit (error))
            return error;
    }
    catch (const std::exception& failure)
    {
        return failure.what();
    }

    say.detail (job.describePeaks());
    if (const auto& loudness = job.getLoudness(); loudness.has_value())
    {
        if (request.loudnessWanted)
            for (const auto& line : loudness->describe())
                say.detail (line);
        say.summary ("output " + loudnessText (loudness->output.integrated) + " LUFS, delta " + loudnessText (loudness->delta(), true) + " LU");
    }
    if (request.report != juce::File())
    {
        if (! RenderReport::write (request.report, RenderReport::build (request, job), error))
            return error;
        say.detail ("wrote report " + request.report.getFullPathName());
    }
    say.detail ("wrote " + request.output.getFullPathName());
    return {};
}

int renderOne (const RenderRequest& request)
{
    const auto print = [] (const juce::String& line) { std::cout << line << std::endl; };
    const auto error = renderFile (request, { print, print, [] (const juce::String&) {} });
    return error.isEmpty() ? 0 : refuse (error);
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    RenderRequest request;
    juce::String error;
    if (! RenderCommandLine::parse (arguments, request, error))
        return refuse (error);
    if (request.helpWanted || request.parameterListWanted)
    {
        std::cout << (request.helpWanted ? RenderCommandLine::usage() : RenderCommandLine::parameterList());
        return 0;
    }

    // The processor runs timers and posts messages; it needs a message manager even without a loop.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    if (request.isBatch())
        return BatchRender::run (request, renderFile);
    return renderOne (request);
}
