#include "DownmixRenderJob.h"
#include "../common/AudioFileIO.h"

#include <iostream>

namespace
{
int refuse (const juce::String& reason)
{
    std::cerr << "zephra-render: " << reason << "\n";
    return 1;
}

int run (const RenderRequest& request)
{
    if (AudioFileIO::isSameFile (request.input, request.output))
        return refuse ("output is the input file: " + request.output.getFullPathName());
    // A mistyped name must not turn an audio file into a preset.
    if (request.savedPreset != juce::File() && ! request.savedPreset.hasFileExtension (TsPresetFile::extension))
        return refuse ("a preset file name ends in .nap: " + request.savedPreset.getFullPathName());

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    juce::String error;
    const auto reader = AudioFileIO::openReader (formats, request.input, error);
    if (reader == nullptr)
        return refuse (error);

    DownmixRenderJob job (request);
    if (! job.configure (static_cast<int> (reader->numChannels), reader->sampleRate, error))
        return refuse (error);

    AudioFileIO::AtomicWriter writer;
    if (! writer.open (request.output, { reader->sampleRate, job.getOutputChannels(), request.floatOutput }, error))
        return refuse (error);

    std::cout << job.describeRouting() << "\n";
    if (request.seekDelay)
        std::cout << job.seekDelays (*reader) << std::endl;
    if (request.savedPreset != juce::File())
    {
        if (! job.savePreset (request.savedPreset, error))
            return refuse (error);
        std::cout << "saved preset " << request.savedPreset.getFullPathName() << "\n";
    }

    if (! job.render (*reader, writer.writer(), error) || ! writer.commit (error))
        return refuse (error);

    std::cout << job.describePeaks() << "\nwrote " << request.output.getFullPathName() << "\n";
    return 0;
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
    return run (request);
}
