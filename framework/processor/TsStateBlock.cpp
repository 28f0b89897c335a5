/*
 * Wraps an XML document in the state block's header, and splits a received block into that
 * document and the product data that follows it.
 */
#include "TsStateBlock.h"
#include "TsUntrustedXml.h"

namespace
{
constexpr size_t headerSize = 8;
} // namespace

void TsStateBlock::write (const juce::XmlElement& document, juce::MemoryBlock& destination)
{
    juce::MemoryOutputStream out;
    out.writeInt (static_cast<int> (magic));
    // Placeholder for the length, patched once the document's size is known.
    out.writeInt (0);
    document.writeTo (out, juce::XmlElement::TextFormat().singleLine().withoutHeader());
    out.writeByte (0);

    juce::MemoryBlock wrapped (out.getData(), out.getDataSize());
    // The length counts only the XML text, not the header or the zero byte: a 20-byte document
    // gives a 29-byte wrapper and length 20.
    const auto length = static_cast<juce::uint32> (wrapped.getSize() - headerSize - 1);
    static_cast<juce::uint32*> (wrapped.getData())[1] = juce::ByteOrder::swapIfBigEndian (length);
    destination.append (wrapped.getData(), wrapped.getSize());
}

TsStateBlock::Contents TsStateBlock::read (const void* data, size_t size)
{
    Contents contents;
    const auto* bytes = static_cast<const juce::uint8*> (data);
    if (bytes == nullptr || size < 4 || juce::ByteOrder::littleEndianInt (bytes) != magic)
    {
        contents.productData = bytes;
        contents.productDataSize = bytes != nullptr ? size : 0;
        return contents;
    }

    contents.hasMagic = true;
    const size_t length = size >= headerSize ? juce::ByteOrder::littleEndianInt (bytes + 4) : 0;
    // With size 40 and length 20, wrapperEnd is 29, leaving 11 bytes of product data and 20 bytes
    // of text to parse.
    const size_t wrapperEnd = std::min (size, length + headerSize + 1);
    contents.productData = bytes + wrapperEnd;
    contents.productDataSize = size - wrapperEnd;

    if (size <= headerSize || length == 0)
        return contents;

    const auto* text = reinterpret_cast<const char*> (bytes + headerSize);
    contents.document = TsUntrustedXml::parse (text, std::min (length, size - headerSize));
    return contents;
}
