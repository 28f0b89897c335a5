#include "TsUntrustedXml.h"

#include <array>
#include <cstring>

namespace
{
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

// JUCE's parser loops forever on a processing instruction followed by text inside an element. Ours
// carry none but the XML declaration at the start.
bool hasInstructionBeyondDeclaration (const juce::String& text)
{
    const auto body = text.trimStart();
    const int declarationEnd = body.startsWith ("<?xml") ? body.indexOf ("?>") : -1;
    return body.indexOf (declarationEnd < 0 ? 0 : declarationEnd + 2, "<?") >= 0;
}

// JUCE's parser steps past the end of the text after a hexadecimal character reference the text
// ends in, and parses an unknown entity's name as markup when it starts with '<'. Ours write only
// the five named references and closed decimal ones.
bool hasReferenceBeyondOurs (const juce::String& text)
{
    static constexpr std::array<const char*, 5> named { "amp;", "lt;", "gt;", "quot;", "apos;" };
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (*p != '&')
            continue;
        const auto after = p + 1;
        const auto isNamed = [after] (const char* name) {
            return after.compareUpTo (juce::CharPointer_ASCII (name), static_cast<int> (std::strlen (name))) == 0;
        };
        if (std::any_of (named.begin(), named.end(), isNamed))
            continue;
        if (*after != '#')
            return true;
        const bool hex = after[1] == 'x' || after[1] == 'X';
        auto digit = after + (hex ? 2 : 1);
        const auto start = digit;
        while (hex ? juce::CharacterFunctions::getHexDigitValue (*digit) >= 0 : juce::CharacterFunctions::isDigit (*digit))
            ++digit;
        if (digit == start || *digit != ';')
            return true;
    }
    return false;
}
} // namespace

std::unique_ptr<juce::XmlElement> TsUntrustedXml::parse (const char* text, size_t size)
{
    if (text == nullptr)
        return {};

    const size_t usedSize = static_cast<size_t> (std::find (text, text + size, '\0') - text);
    if (usedSize > static_cast<size_t> (std::numeric_limits<int>::max())
        || ! juce::CharPointer_UTF8::isValidString (text, static_cast<int> (usedSize)))
        return {};

    const auto document = juce::String::fromUTF8 (text, static_cast<int> (usedSize));
    if (document.contains ("<!") || hasInstructionBeyondDeclaration (document) || hasReferenceBeyondOurs (document)
        || nestsTooDeeply (document))
        return {};

    return juce::parseXML (document);
}
