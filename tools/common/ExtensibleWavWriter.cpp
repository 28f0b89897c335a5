/*
 * Writes a WAVE_FORMAT_EXTENSIBLE file in two passes over the same stream. The constructor writes
 * a header for zero frames, write() appends interleaved little-endian samples after it, and the
 * destructor pads the data and rewrites the header with the final sizes. A JUNK chunk the size of
 * ds64 is always present, so a file that grows past 32-bit sizes becomes RF64 in place without
 * moving its data. A failed write is latched, and every later write then returns false.
 */
#include "ExtensibleWavWriter.h"

#include <cstring>

namespace
{
// Also the size value written into the 32-bit fields of an RF64 file, where ds64 holds the real
// sizes.
constexpr std::uint32_t riffSizeLimit = 0xFFFFFFFFu;
// Three 64-bit sizes (RIFF, data, frame count) and a 32-bit table length: 3 × 8 + 4 = 28.
constexpr int ds64BodySize = 28;

void writeId (juce::OutputStream& stream, const char* id)
{
    stream.write (id, 4);
}

// An empty body writes no chunk at all; the size field holds the unpadded length, and an odd body
// gets one pad byte after it.
void writeChunk (juce::OutputStream& stream, const char* id, const juce::MemoryBlock& body)
{
    if (body.isEmpty())
        return;
    writeId (stream, id);
    stream.writeInt (static_cast<int> (body.getSize()));
    stream.write (body.getData(), body.getSize());
    if (body.getSize() & 1)
        stream.writeByte (0);
}

// KSDATAFORMAT_SUBTYPE_PCM and _IEEE_FLOAT differ in their first two bytes only.
void writeSubFormat (juce::OutputStream& stream, bool floatingPoint)
{
    const std::uint8_t guid[16] = { static_cast<std::uint8_t> (floatingPoint ? 3 : 1), 0, 0, 0, 0, 0, 0x10, 0,
                                    0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71 };
    stream.write (guid, sizeof (guid));
}
} // namespace

// The container is 32-bit for float and 24-bit for integer samples, and bytesPerFrame follows from
// that and the channel count.
ExtensibleWavWriter::ExtensibleWavWriter (juce::OutputStream* stream, const Layout& layout)
    : juce::AudioFormatWriter (stream, "WAV file", layout.sampleRate, static_cast<unsigned int> (layout.numChannels),
                               layout.floatingPoint ? 32u : 24u),
      bext (layout.bext),
      ixml (layout.ixml),
      channelMask (layout.channelMask)
{
    usesFloatingPointData = layout.floatingPoint;
    writeHeader();
}

ExtensibleWavWriter::~ExtensibleWavWriter()
{
    const auto dataBytes = framesWritten * static_cast<std::uint64_t> (bytesPerFrame());
    // Mono 24-bit data with an odd frame count ends on an odd byte, e.g. 1 frame is 3 bytes, so a
    // pad byte follows it.
    if (dataBytes & 1)
        output->writeByte (0);
    output->flush();
    // The second header pass rewinds to the start and overwrites the placeholder sizes.
    writeHeader();
    output->flush();
}

void ExtensibleWavWriter::writeHeader()
{
    const auto dataBytes = framesWritten * static_cast<std::uint64_t> (bytesPerFrame());
    // 8 header bytes plus the body rounded up to even; a 5-byte body takes 14, an empty one 0.
    const auto paddedChunk = [] (const juce::MemoryBlock& body) { return body.isEmpty() ? 0 : 8 + ((body.getSize() + 1) & ~static_cast<size_t> (1)); };
    // "WAVE", the 36-byte JUNK or ds64 chunk, the 48-byte fmt chunk, the optional chunks, the data
    // header and padded data; stereo 24-bit at 48000 frames gives 4 + 36 + 48 + 8 + 288000 =
    // 288096.
    const std::uint64_t riffSize = 4 + (8 + ds64BodySize) + (8 + 40) + paddedChunk (bext) + paddedChunk (ixml) + 8 + dataBytes + (dataBytes & 1);
    const bool rf64 = riffSize > riffSizeLimit;

    output->setPosition (0);
    writeId (*output, rf64 ? "RF64" : "RIFF");
    output->writeInt (static_cast<int> (rf64 ? riffSizeLimit : riffSize));
    writeId (*output, "WAVE");

    // Reserved for the 64-bit sizes, so a file that outgrows RIFF keeps its layout.
    writeId (*output, rf64 ? "ds64" : "JUNK");
    output->writeInt (ds64BodySize);
    // In a plain RIFF file these bytes stay zero as JUNK filler.
    output->writeInt64 (rf64 ? static_cast<juce::int64> (riffSize) : 0);
    output->writeInt64 (rf64 ? static_cast<juce::int64> (dataBytes) : 0);
    output->writeInt64 (rf64 ? static_cast<juce::int64> (framesWritten) : 0);
    output->writeInt (0); // no table

    writeId (*output, "fmt ");
    // 16 bytes of basic format, the 2-byte extension size and the 22-byte extension.
    output->writeInt (40);
    output->writeShort (static_cast<short> (0xFFFE));
    output->writeShort (static_cast<short> (numChannels));
    output->writeInt (static_cast<int> (sampleRate));
    // Bytes per second, then block align as the bytes in one frame.
    output->writeInt (static_cast<int> (sampleRate) * bytesPerFrame());
    output->writeShort (static_cast<short> (bytesPerFrame()));
    output->writeShort (static_cast<short> (bitsPerSample));
    output->writeShort (22);
    // Valid bits per sample equal the container size.
    output->writeShort (static_cast<short> (bitsPerSample));
    output->writeInt (static_cast<int> (channelMask));
    writeSubFormat (*output, usesFloatingPointData);

    writeChunk (*output, "bext", bext);
    writeChunk (*output, "iXML", ixml);
    writeId (*output, "data");
    // For RIFF the data size fits 32 bits, since it is smaller than riffSize, which is within the
    // limit.
    output->writeInt (static_cast<int> (rf64 ? riffSizeLimit : dataBytes));
    headerEnd = output->getPosition();
    // The stream is left past the data already written, so write() appends and the first pass
    // leaves it at the data start.
    output->setPosition (headerEnd + static_cast<juce::int64> (dataBytes));
}

bool ExtensibleWavWriter::write (const int** samples, int numSamples)
{
    // After a failure every call reports false; an empty call succeeds without touching the
    // stream.
    if (writeFailed || numSamples <= 0)
        return ! writeFailed;
    // The buffer only grows, so it is reused across blocks.
    frameBytes.ensureSize (static_cast<size_t> (numSamples * bytesPerFrame()));
    auto* bytes = static_cast<std::uint8_t*> (frameBytes.getData());

    const int channels = static_cast<int> (numChannels);
    for (int frame = 0; frame < numSamples; ++frame)
        for (int channel = 0; channel < channels; ++channel)
        {
            // A channel JUCE passes as null is silent.
            const int* source = samples[channel];
            if (usesFloatingPointData)
            {
                const float value = source != nullptr ? reinterpret_cast<const float*> (source)[frame] : 0.0f;
                std::memcpy (bytes, &value, 4);
                bytes += 4;
            }
            else
            {
                // The top 24 bits as three little-endian bytes: 0x7FFFFF00 becomes 0x7FFFFF,
                // written FF FF 7F.
                const int value = source != nullptr ? source[frame] >> 8 : 0;
                bytes[0] = static_cast<std::uint8_t> (value);
                bytes[1] = static_cast<std::uint8_t> (value >> 8);
                bytes[2] = static_cast<std::uint8_t> (value >> 16);
                bytes += 3;
            }
        }

    if (! output->write (frameBytes.getData(), static_cast<size_t> (numSamples * bytesPerFrame())))
    {
        writeFailed = true;
        return false;
    }
    // Only frames written successfully enter the sizes the destructor writes.
    framesWritten += static_cast<std::uint64_t> (numSamples);
    return true;
}
