#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Opening sound files for the command-line tools: WAV, AIFF and FLAC in, written through a temporary
// file that replaces the target only once the whole file is complete.
namespace AudioFileIO
{
// nullptr with a one-line reason when the file is missing, not a readable sound file, or holds fewer
// frames than its header declares.
std::unique_ptr<juce::AudioFormatReader> openReader (juce::AudioFormatManager& formats, const juce::File& file, juce::String& error);

// True when both names lead to the same file (also through links), or to the same path when neither exists yet.
bool isSameFile (const juce::File& a, const juce::File& b);

struct OutputSpec
{
    double sampleRate = 48000.0;
    int numChannels = 2;
    bool floatingPoint = false; // 32-bit float; otherwise 24-bit integer
};

// A writer into a temporary file beside `target`; commit() moves it over the target.
class AtomicWriter
{
public:
    // False with a one-line reason when the type (by extension) or the folder cannot take the file.
    bool open (const juce::File& target, const OutputSpec& spec, juce::String& error);
    juce::AudioFormatWriter& writer() { return *formatWriter; }
    bool commit (juce::String& error);

private:
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::AudioFormatWriter> formatWriter;
};
} // namespace AudioFileIO
