#include "SourceFileInfo.h"
#include "WavChunks.h"

#include <FLAC/metadata.h>

namespace
{
// A chunk larger than this is not broadcast metadata worth carrying (and not worth the memory).
constexpr std::uint64_t largestCarriedChunk = 16 * 1024 * 1024;

void readWav (juce::FileInputStream& stream, SourceFileInfo& info)
{
    for (const auto& chunk : WavChunks::list (stream))
    {
        if (chunk.id == "fmt ")
            info.channelMask = WavChunks::channelMaskOf (stream, chunk);
        else if ((chunk.id == "bext" || chunk.id == "iXML") && chunk.size <= largestCarriedChunk)
        {
            auto& body = chunk.id == "bext" ? info.bext : info.ixml;
            stream.setPosition (chunk.offset);
            body.setSize (static_cast<size_t> (chunk.size));
            if (stream.read (body.getData(), static_cast<int> (chunk.size)) != static_cast<int> (chunk.size))
                body.reset();
        }
    }
}

std::optional<std::uint32_t> flacChannelMask (const juce::File& file)
{
    FLAC__StreamMetadata* tags = nullptr;
    if (! FLAC__metadata_get_tags (file.getFullPathName().toRawUTF8(), &tags) || tags == nullptr)
        return std::nullopt;

    std::optional<std::uint32_t> mask;
    const auto& comments = tags->data.vorbis_comment;
    for (FLAC__uint32 i = 0; i < comments.num_comments; ++i)
    {
        const auto& entry = comments.comments[i];
        const juce::String comment (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (entry.entry)), static_cast<size_t> (entry.length));
        if (comment.upToFirstOccurrenceOf ("=", false, false).equalsIgnoreCase ("WAVEFORMATEXTENSIBLE_CHANNEL_MASK"))
        {
            const auto value = comment.fromFirstOccurrenceOf ("=", false, false).trim();
            const auto digits = value.startsWithIgnoreCase ("0x") ? value.substring (2) : value;
            if (digits.isNotEmpty() && digits.containsOnly ("0123456789abcdefABCDEF"))
                mask = static_cast<std::uint32_t> (digits.getHexValue64());
        }
    }
    FLAC__metadata_object_delete (tags);
    return mask;
}
} // namespace

SourceFileInfo SourceFileInfo::read (const juce::File& file)
{
    SourceFileInfo info;
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return info;

    char magic[4] {};
    stream.read (magic, 4);
    if (juce::String (magic, 4) == "fLaC")
        info.channelMask = flacChannelMask (file);
    else
    {
        stream.setPosition (0);
        readWav (stream, info);
    }
    return info;
}
