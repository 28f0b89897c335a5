#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>

// Opening sound files for the command-line tools: WAV (RIFF, RF64), AIFF and FLAC in, recognised by
// their content; written through a temporary file that replaces the target only once the whole file is
// complete. "-" names standard input or output.
namespace AudioFileIO
{
bool isStandardStream (const juce::String& name);

// nullptr with a one-line reason when the file is missing, not a readable sound file, or holds fewer
// frames than its header declares.
std::unique_ptr<juce::AudioFormatReader> openReader (juce::AudioFormatManager& formats, const juce::File& file, juce::String& error);

// True when both names lead to the same file (also through links), or to the same path when neither exists yet.
bool isSameFile (const juce::File& a, const juce::File& b);

// Standard input copied to a temporary file, so a WAV from a pipe can be read like any file (and
// twice where a render needs two passes). The file goes with the object.
class SpooledInput
{
public:
    // False with a reason when standard input cannot be copied or is a WAV stream too long to read.
    bool spool (juce::String& error);
    juce::File getFile() const { return temporary.getFile(); }

private:
    juce::TemporaryFile temporary { ".spool" };
};

struct OutputSpec
{
    double sampleRate = 48000.0;
    int numChannels = 2;
    bool floatingPoint = false; // 32-bit float; otherwise 24-bit integer
    juce::MemoryBlock bext, ixml; // WAV only: carried as they are (a WAV also names its speakers)
};

// False with a one-line reason when `folder` does not exist or cannot take a new file.
bool checkWritableFolder (const juce::File& folder, juce::String& error);

// A writer into a temporary file beside `target` (or in the temporary folder for standard output);
// commit() moves it over the target or copies it out.
class AtomicWriter
{
public:
    // False with a one-line reason when the type (by extension) or the folder cannot take the file.
    bool open (const juce::File& target, bool toStandardOutput, const OutputSpec& spec, juce::String& error);
    bool open (const juce::File& target, const OutputSpec& spec, juce::String& error) { return open (target, false, spec, error); }
    juce::AudioFormatWriter& writer() { return *formatWriter; }
    bool commit (juce::String& error);

private:
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::AudioFormatWriter> formatWriter;
    bool toStandardOutput = false;
};
} // namespace AudioFileIO
