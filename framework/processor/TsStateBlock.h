#pragma once

#include <juce_core/juce_core.h>

// The binary wrapper of the host's state block: magic "VC2!", a little-endian length word, the XML
// document as one line of UTF-8 without header, a zero byte, then the product's own data.
namespace TsStateBlock
{
constexpr juce::uint32 magic = 0x21324356;

// Appends the wrapped document to `destination`.
void write (const juce::XmlElement& document, juce::MemoryBlock& destination);

struct Contents
{
    bool hasMagic = false;
    std::unique_ptr<juce::XmlElement> document; // null when absent or unusable
    const juce::uint8* productData = nullptr;
    size_t productDataSize = 0;
};

// Never trusts the block: a length word beyond the data is clipped, and text that is not valid UTF-8,
// nests deeper than our documents ever do or declares a DTD yields no document.
Contents read (const void* data, size_t size);
} // namespace TsStateBlock
