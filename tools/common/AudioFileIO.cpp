/*
 * File handling for the command-line tools. Reading checks that the file exists, passes BW64 files
 * through WavChunks::Bw64AsRf64, lets the format manager pick a reader by content, and rejects a
 * file whose header length differs from the frames FramesInFile finds. SpooledInput copies
 * standard input to a temporary file so it can be opened like any file. AtomicWriter is used in
 * the order open, writer(), commit: samples go to a temporary file, and only commit copies it to
 * standard output or moves it over the target.
 */
#include "AudioFileIO.h"
#include "ExtensibleWavWriter.h"
#include "FramesInFile.h"
#include "WavChannelMask.h"
#include "WavChunks.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace AudioFileIO
{
bool isStandardStream (const juce::String& name)
{
    return name == "-";
}

std::unique_ptr<juce::AudioFormatReader> openReader (juce::AudioFormatManager& formats, const juce::File& file, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "no such file: " + file.getFullPathName();
        return nullptr;
    }

    // By content: a WAV is a WAV whatever its name ends in.
    std::unique_ptr<juce::InputStream> stream;
    // The choice is made by the file's content, before any reader is created.
    if (WavChunks::isBw64 (file))
        stream = std::make_unique<WavChunks::Bw64AsRf64> (file);
    else
        stream = std::make_unique<juce::FileInputStream> (file);
    // The stream's ownership passes to the format manager, which tries its registered formats on
    // it.
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));
    if (reader == nullptr)
    {
        error = "not a readable WAV, AIFF or FLAC file: " + file.getFullPathName();
        return nullptr;
    }

    const auto held = FramesInFile::count (formats, file, *reader);
    // Any mismatch fails, not only a shortfall: a header declaring 48000 frames over a file
    // holding 47000 gives "declares 48000 frames, it holds 47000".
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
    // equivalent only succeeds when both paths exist; its error is kept in failure instead of
    // thrown, and the comparison falls back to the normalised paths.
    if (std::filesystem::equivalent (pathA, pathB, failure))
        return true;
    return std::filesystem::weakly_canonical (pathA, failure) == std::filesystem::weakly_canonical (pathB, failure);
}

bool SpooledInput::spool (juce::String& error)
{
    auto stream = temporary.getFile().createOutputStream();
    if (stream == nullptr)
    {
        error = "cannot spool standard input into " + temporary.getFile().getFullPathName();
        return false;
    }
    // Raw read on the descriptor, 64 KiB at a time; a return of 0 is the end of input.
    char buffer[65536];
    for (;;)
    {
        const auto count = ::read (STDIN_FILENO, buffer, sizeof (buffer));
        if (count == 0)
            break;
        if (count < 0 || ! stream->write (buffer, static_cast<size_t> (count)))
        {
            // A negative count is a read failure; otherwise the write to the temporary file
            // failed.
            error = count < 0 ? "cannot read standard input" : "cannot spool standard input (disk full?)";
            return false;
        }
    }
    // The output stream is closed first so the size repair sees every spooled byte on disk.
    stream.reset();
    return WavChunks::repairStreamedSizes (temporary.getFile(), error);
}

bool checkWritableFolder (const juce::File& folder, juce::String& error)
{
    // The result comes from error alone, so a caller must pass an empty string to get true.
    if (! folder.isDirectory())
        error = "no such folder: " + folder.getFullPathName();
    else if (::access (folder.getFullPathName().toRawUTF8(), W_OK | X_OK) != 0)
        error = "cannot write into " + folder.getFullPathName();
    return error.isEmpty();
}

namespace
{
// WAV is decided by the caller; any other extension gives nullptr, which open reports as an
// unsupported type.
std::unique_ptr<juce::AudioFormat> formatForExtension (const juce::File& file)
{
    if (file.hasFileExtension ("aif;aiff"))
        return std::make_unique<juce::AiffAudioFormat>();
    if (file.hasFileExtension ("flac"))
        return std::make_unique<juce::FlacAudioFormat>();
    return nullptr;
}
} // namespace

bool AtomicWriter::open (const juce::File& target, bool toStdout, const OutputSpec& spec, juce::String& error)
{
    toStandardOutput = toStdout;
    // Standard output is always WAV, whatever the target is called.
    const bool wav = toStandardOutput || target.hasFileExtension ("wav");
    const auto format = wav ? nullptr : formatForExtension (target);
    if (! wav && format == nullptr)
    {
        error = "output must end in .wav, .aif, .aiff or .flac: " + target.getFullPathName();
        return false;
    }
    // The cast is null for WAV, where format is null, so only FLAC is refused float samples.
    if (spec.floatingPoint && dynamic_cast<juce::FlacAudioFormat*> (format.get()) != nullptr)
    {
        error = "FLAC has no 32-bit float samples; write a .wav or .aiff";
        return false;
    }
    // There is no folder to check when writing to standard output.
    if (! toStandardOutput && ! checkWritableFolder (target.getParentDirectory(), error))
        return false;

    // Standard output goes through a temporary .wav; a file target gets its temporary file from
    // TemporaryFile built on the target, the file commit later moves over it.
    temporary = toStandardOutput ? std::make_unique<juce::TemporaryFile> (".wav") : std::make_unique<juce::TemporaryFile> (target);
    auto stream = temporary->getFile().createOutputStream();
    if (stream == nullptr)
    {
        error = "cannot write into " + temporary->getFile().getParentDirectory().getFullPathName();
        return false;
    }

    if (wav)
    {
        ExtensibleWavWriter::Layout layout { spec.sampleRate, spec.numChannels, spec.floatingPoint,
                                             WavChannelMask::forChannels (spec.numChannels),
                                             spec.bext, spec.ixml };
        // The WAV writer takes the stream over at once, and its constructor already writes a
        // header.
        formatWriter = std::make_unique<ExtensibleWavWriter> (stream.release(), layout);
        return true;
    }

    const int bits = spec.floatingPoint ? 32 : 24;
    // The unique_ptr keeps the stream until the writer exists, so a failed creation still frees it
    // here.
    formatWriter.reset (format->createWriterFor (stream.get(), spec.sampleRate, static_cast<unsigned int> (spec.numChannels), bits, {}, 0));
    if (formatWriter == nullptr)
    {
        error = "cannot write " + juce::String (spec.numChannels) + " channels at " + juce::String (spec.sampleRate) + " Hz as "
              + format->getFormatName();
        return false;
    }
    stream.release(); // the writer owns it now
    return true;
}

bool AtomicWriter::commit (juce::String& error)
{
    // Destroying the writer must come first: it writes the final header, and only then is the file
    // complete for copying or moving.
    formatWriter.reset(); // finishes the header
    if (toStandardOutput)
    {
        juce::FileInputStream written (temporary->getFile());
        char buffer[65536];
        for (;;)
        {
            const int count = written.read (buffer, sizeof (buffer));
            if (count <= 0)
                break;
            if (std::fwrite (buffer, 1, static_cast<size_t> (count), stdout) != static_cast<size_t> (count))
            {
                error = "cannot write to standard output";
                return false;
            }
        }
        // Buffered output can fail only at the flush, so that is checked as well.
        if (std::fflush (stdout) != 0)
        {
            error = "cannot write to standard output";
            return false;
        }
        return true;
    }
    // The target is replaced only now, so a failure at any earlier point leaves an existing target
    // untouched.
    if (temporary->overwriteTargetFileWithTemporary())
        return true;
    error = "cannot replace " + temporary->getTargetFile().getFullPathName();
    return false;
}
} // namespace AudioFileIO
