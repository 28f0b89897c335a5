#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

// The top-level chunks of a RIFF, RF64 or BW64 WAVE file, found without trusting its sizes: a chunk
// that claims more than the file holds is cut at the end of the file.
namespace WavChunks
{
struct Chunk
{
    juce::String id;
    std::int64_t headerOffset = 0; // where its 8-byte header starts
    std::int64_t offset = 0;       // where its body starts
    std::uint64_t size = 0;        // of its body, as held by the file
    std::uint32_t declaredSize = 0;
};

// Empty when the stream is not a WAVE file.
std::vector<Chunk> list (juce::InputStream& stream);

// The mask of a WAVE_FORMAT_EXTENSIBLE format chunk; nothing for any other format.
std::optional<std::uint32_t> channelMaskOf (juce::InputStream& stream, const Chunk& formatChunk);

// The frames the data chunk holds (not what it declares); 0 without a format or data chunk.
std::int64_t framesHeld (juce::InputStream& stream);

// A file stream that shows a BW64 file as the RF64 it is laid out like, for readers that know only RF64.
class Bw64AsRf64 : public juce::InputStream
{
public:
    explicit Bw64AsRf64 (const juce::File& file) : stream (file) {}
    juce::int64 getTotalLength() override { return stream.getTotalLength(); }
    bool isExhausted() override { return stream.isExhausted(); }
    int read (void* destination, int maxBytes) override;
    juce::int64 getPosition() override { return stream.getPosition(); }
    bool setPosition (juce::int64 position) override { return stream.setPosition (position); }

private:
    juce::FileInputStream stream;
};

bool isBw64 (const juce::File& file);

// A WAV written to a pipe cannot go back to write its sizes: it declares an unknown (0) or the largest
// length. Sets the RIFF and data sizes of such a file to what it holds. False with a reason when the
// file is not a WAV or too long for a RIFF header.
bool repairStreamedSizes (const juce::File& file, juce::String& error);
} // namespace WavChunks
