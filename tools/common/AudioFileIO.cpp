#include "AudioFileIO.h"
#include "FramesInFile.h"

#include <filesystem>

namespace AudioFileIO
{
std::unique_ptr<juce::AudioFormatReader> openReader (juce::AudioFormatManager& formats, const juce::File& file, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "no such file: " + file.getFullPathName();
        return nullptr;
    }

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
    {
        error = "not a readable WAV, AIFF or FLAC file: " + file.getFullPathName();
        return nullptr;
    }

    const auto held = FramesInFile::count (formats, file, *reader);
    if (held != reader->lengthInSamples)
    {
        error = "truncated file: its header declares " + juce::String (reader->lengthInSamples) + " frames, it holds "
              + juce::String (held) + ": " + file.getFullPathName();
        return nullptr;
    }
    return reader;
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    std::error_code failure;
    const std::filesystem::path pathA (a.getFullPathName().toStdString()), pathB (b.getFullPathName().toStdString());
    if (std::filesystem::equivalent (pathA, pathB, failure))
        return true;
    return std::filesystem::weakly_canonical (pathA, failure) == std::filesystem::weakly_canonical (pathB, failure);
}

namespace
{
std::unique_ptr<juce::AudioFormat> formatForExtension (const juce::File& file)
{
    if (file.hasFileExtension ("wav"))
        return std::make_unique<juce::WavAudioFormat>();
    if (file.hasFileExtension ("aif;aiff"))
        return std::make_unique<juce::AiffAudioFormat>();
    if (file.hasFileExtension ("flac"))
        return std::make_unique<juce::FlacAudioFormat>();
    return nullptr;
}
} // namespace

bool AtomicWriter::open (const juce::File& target, const OutputSpec& spec, juce::String& error)
{
    const auto format = formatForExtension (target);
    if (format == nullptr)
    {
        error = "output must end in .wav, .aif, .aiff or .flac: " + target.getFullPathName();
        return false;
    }
    if (spec.floatingPoint && dynamic_cast<juce::FlacAudioFormat*> (format.get()) != nullptr)
    {
        error = "FLAC has no 32-bit float samples; write a .wav or .aiff";
        return false;
    }

    temporary = std::make_unique<juce::TemporaryFile> (target);
    auto stream = temporary->getFile().createOutputStream();
    if (stream == nullptr)
    {
        error = "cannot write into " + target.getParentDirectory().getFullPathName();
        return false;
    }

    const int bits = spec.floatingPoint ? 32 : 24;
    formatWriter.reset (format->createWriterFor (stream.get(), spec.sampleRate, static_cast<unsigned int> (spec.numChannels),
                                                 bits, {}, 0));
    if (formatWriter == nullptr)
    {
        error = "cannot write " + juce::String (spec.numChannels) + " channels at " + juce::String (spec.sampleRate)
              + " Hz as " + format->getFormatName();
        return false;
    }
    stream.release(); // the writer owns it now
    return true;
}

bool AtomicWriter::commit (juce::String& error)
{
    formatWriter.reset(); // finishes the header
    if (temporary->overwriteTargetFileWithTemporary())
        return true;
    error = "cannot replace " + temporary->getTargetFile().getFullPathName();
    return false;
}
} // namespace AudioFileIO
