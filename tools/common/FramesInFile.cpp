/*
 * Counts the frames a sound file really holds, choosing the method by the reader's format name.
 * FLAC goes through a libFLAC decoder that first tries a seek to the last declared sample and
 * decodes the whole stream only if that fails. WAV is counted by WavChunks::framesHeld; any other
 * registered format by where its memory-mapped sample data ends. A result of 0 comes from both an
 * empty file and an unreadable one.
 */
#include "FramesInFile.h"
#include "WavChunks.h"

#include <FLAC/stream_decoder.h>

namespace
{
class FlacFrameCounter
{
public:
    explicit FlacFrameCounter (const juce::File& file) : decoder (FLAC__stream_decoder_new())
    {
        // The decoder reports to countFrame and ignoreError with this object as their data; ok is
        // false when allocation or initialisation fails.
        ok = decoder != nullptr
             && FLAC__stream_decoder_init_file (decoder, file.getFullPathName().toRawUTF8(), countFrame, nullptr, ignoreError, this)
                    == FLAC__STREAM_DECODER_INIT_STATUS_OK;
    }

    ~FlacFrameCounter()
    {
        if (decoder != nullptr)
            FLAC__stream_decoder_delete (decoder);
    }

    // Not copyable: it owns the decoder, and the decoder holds a pointer to this object.
    FlacFrameCounter (const FlacFrameCounter&) = delete;
    FlacFrameCounter& operator= (const FlacFrameCounter&) = delete;

    juce::int64 count (juce::int64 declared)
    {
        // A decoder that did not start counts nothing, so any file with a declared length is seen
        // as short.
        if (! ok)
            return 0;
        // A complete stream has the frame with the last sample; finding it spares decoding the whole file.
        if (declared > 0 && FLAC__stream_decoder_seek_absolute (decoder, static_cast<FLAC__uint64> (declared - 1)))
            return declared;

        // After the failed seek the decoder is reset to the stream start and the count restarts at
        // zero, so only frames of this full pass are added.
        FLAC__stream_decoder_reset (decoder);
        decoded = 0;
        FLAC__stream_decoder_process_until_end_of_stream (decoder);
        return decoded;
    }

private:
    static FLAC__StreamDecoderWriteStatus countFrame (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                      const FLAC__int32* const*, void* counter)
    {
        // A frame's blocksize is its samples per channel, i.e. its frames.
        static_cast<FlacFrameCounter*> (counter)->decoded += frame->header.blocksize;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    // A frame cut off by the end of the file is reported here and not counted.
    static void ignoreError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

    FLAC__StreamDecoder* decoder;
    bool ok = false;
    juce::int64 decoded = 0;
};

juce::int64 framesOfMappedData (juce::AudioFormat& format, const juce::File& file)
{
    const std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format.createMemoryMappedReader (file));
    // No mapped reader or a failed mapping gives 0; otherwise the end of the mapped section is the
    // sample count the file covers.
    return mapped != nullptr && mapped->mapEntireFile() ? mapped->getMappedSection().getEnd() : 0;
}
} // namespace

namespace FramesInFile
{
juce::int64 count (juce::AudioFormatManager& formats, const juce::File& file, const juce::AudioFormatReader& reader)
{
    if (reader.getFormatName() == juce::FlacAudioFormat().getFormatName())
        return FlacFrameCounter (file).count (reader.lengthInSamples);
    if (reader.getFormatName() == juce::WavAudioFormat().getFormatName())
    {
        juce::FileInputStream stream (file);
        return WavChunks::framesHeld (stream);
    }

    // Any other format is found among the registered ones by the same name.
    for (auto* format : formats)
        if (format->getFormatName() == reader.getFormatName())
            return framesOfMappedData (*format, file);
    return 0;
}
} // namespace FramesInFile
