#include "TsStateBlock.h"

namespace
{
constexpr size_t headerSize = 8;
constexpr int deepestAcceptedNesting = 16;

// JUCE's parser recurses per element; refuse deep nesting before it can exhaust the stack. Counts
// conservatively: text it cannot follow only ever raises the estimate.
bool nestsTooDeeply (const juce::String& text)
{
    int depth = 0;
    bool inTag = false, closing = false;
    juce::juce_wchar quote = 0, previous = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (! inTag)
        {
            if (c == '<')
            {
                inTag = true;
                closing = p[1] == '/';
                quote = 0;
            }
        }
        else if (quote != 0)
        {
            if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '>')
        {
            inTag = false;
            if (closing)
                depth = std::max (0, depth - 1);
            else if (previous != '/' && previous != '?')
                if (++depth > deepestAcceptedNesting)
                    return true;
        }
        previous = c;
    }
    return false;
}
} // namespace

void TsStateBlock::write (const juce::XmlElement& document, juce::MemoryBlock& destination)
{
    juce::MemoryOutputStream out;
    out.writeInt (static_cast<int> (magic));
    out.writeInt (0);
    document.writeTo (out, juce::XmlElement::TextFormat().singleLine().withoutHeader());
    out.writeByte (0);

    juce::MemoryBlock wrapped (out.getData(), out.getDataSize());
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
    const size_t wrapperEnd = std::min (size, length + headerSize + 1);
    contents.productData = bytes + wrapperEnd;
    contents.productDataSize = size - wrapperEnd;

    if (size <= headerSize || length == 0)
        return contents;

    const auto* text = reinterpret_cast<const char*> (bytes + headerSize);
    const size_t textSize = std::min (length, size - headerSize);
    const size_t usedSize = static_cast<size_t> (std::find (text, text + textSize, '\0') - text);
    if (! juce::CharPointer_UTF8::isValidString (text, static_cast<int> (usedSize)))
        return contents;

    const auto document = juce::String::fromUTF8 (text, static_cast<int> (usedSize));
    if (document.contains ("<!") || nestsTooDeeply (document))
        return contents;

    contents.document = juce::parseXML (document);
    return contents;
}
