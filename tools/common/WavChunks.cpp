#include "WavChunks.h"

namespace WavChunks
{
namespace
{
constexpr std::uint32_t unknownSize = 0xFFFFFFFFu;
constexpr std::uint16_t extensibleFormat = 0xFFFE;
constexpr int extensibleFormatSize = 40, channelMaskOffset = 20;

juce::String readId (juce::InputStream& stream)
{
    char id[4] {};
    return stream.read (id, 4) == 4 ? juce::String (id, 4) : juce::String();
}

std::uint32_t readSize (juce::InputStream& stream)
{
    return static_cast<std::uint32_t> (stream.readInt());
}

bool isWave (juce::InputStream& stream, juce::String& riffId)
{
    stream.setPosition (0);
    riffId = readId (stream);
    readSize (stream);
    return (riffId == "RIFF" || riffId == "RF64" || riffId == "BW64") && readId (stream) == "WAVE";
}
} // namespace

std::vector<Chunk> list (juce::InputStream& stream)
{
    std::vector<Chunk> chunks;
    juce::String riffId;
    if (! isWave (stream, riffId))
        return chunks;

    const auto fileEnd = stream.getTotalLength();
    std::optional<std::uint64_t> ds64DataSize;
    for (auto position = stream.getPosition(); position + 8 <= fileEnd;)
    {
        stream.setPosition (position);
        Chunk chunk;
        chunk.headerOffset = position;
        chunk.id = readId (stream);
        chunk.declaredSize = readSize (stream);
        chunk.offset = position + 8;

        std::uint64_t size = chunk.declaredSize;
        if (chunk.id == "data" && chunk.declaredSize == unknownSize && ds64DataSize.has_value())
            size = *ds64DataSize;
        chunk.size = std::min<std::uint64_t> (size, static_cast<std::uint64_t> (fileEnd - chunk.offset));

        if (chunk.id == "ds64" && chunk.size >= 16)
        {
            stream.readInt64(); // RIFF size
            ds64DataSize = static_cast<std::uint64_t> (stream.readInt64());
        }
        chunks.push_back (chunk);
        position = chunk.offset + static_cast<std::int64_t> (chunk.size + (chunk.size & 1));
    }
    return chunks;
}

std::optional<std::uint32_t> channelMaskOf (juce::InputStream& stream, const Chunk& formatChunk)
{
    if (formatChunk.size < static_cast<std::uint64_t> (extensibleFormatSize))
        return std::nullopt;
    stream.setPosition (formatChunk.offset);
    if (static_cast<std::uint16_t> (stream.readShort()) != extensibleFormat)
        return std::nullopt;
    stream.setPosition (formatChunk.offset + channelMaskOffset);
    return static_cast<std::uint32_t> (stream.readInt());
}

std::int64_t framesHeld (juce::InputStream& stream)
{
    const auto chunks = list (stream);
    const auto format = std::find_if (chunks.begin(), chunks.end(), [] (const Chunk& chunk) { return chunk.id == "fmt "; });
    const auto data = std::find_if (chunks.begin(), chunks.end(), [] (const Chunk& chunk) { return chunk.id == "data"; });
    if (format == chunks.end() || data == chunks.end() || format->size < 16)
        return 0;
    stream.setPosition (format->offset + 12);
    const auto blockAlign = static_cast<std::uint16_t> (stream.readShort());
    return blockAlign == 0 ? 0 : static_cast<std::int64_t> (data->size / blockAlign);
}

int Bw64AsRf64::read (void* destination, int maxBytes)
{
    const auto start = stream.getPosition();
    const int count = stream.read (destination, maxBytes);
    // The two headers differ in their first four bytes only.
    for (juce::int64 i = start; i < 4 && i < start + count; ++i)
        static_cast<char*> (destination)[i - start] = "RF64"[i];
    return count;
}

bool isBw64 (const juce::File& file)
{
    juce::FileInputStream stream (file);
    return stream.openedOk() && readId (stream) == "BW64";
}

bool repairStreamedSizes (const juce::File& file, juce::String& error)
{
    std::vector<Chunk> chunks;
    juce::String riffId;
    {
        juce::FileInputStream stream (file);
        if (! stream.openedOk() || ! isWave (stream, riffId))
            return true; // not a WAV: its own reader judges it
        chunks = list (stream);
    }
    const auto data = std::find_if (chunks.begin(), chunks.end(), [] (const Chunk& chunk) { return chunk.id == "data"; });
    if (riffId != "RIFF" || data == chunks.end() || (data->declaredSize != 0 && data->declaredSize != unknownSize))
        return true;

    const auto fileSize = file.getSize();
    if (fileSize - 8 > static_cast<std::int64_t> (unknownSize - 1))
    {
        error = "a WAV stream longer than 4 GB cannot be read from a pipe; write it to a file first";
        return false;
    }
    juce::FileOutputStream stream (file);
    if (! stream.openedOk() || ! stream.setPosition (4) || ! stream.writeInt (static_cast<int> (fileSize - 8))
        || ! stream.setPosition (data->headerOffset + 4) || ! stream.writeInt (static_cast<int> (fileSize - data->offset)))
    {
        error = "cannot write the spooled input " + file.getFullPathName();
        return false;
    }
    return true;
}
} // namespace WavChunks
