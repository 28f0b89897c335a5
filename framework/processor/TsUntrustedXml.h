#pragma once

#include <juce_core/juce_core.h>

// XML from outside the process (host state blocks, preset files).
namespace TsUntrustedXml
{
// Reads up to the first zero byte. Text that is not valid UTF-8, nests deeper than our documents
// ever do, declares a DTD, holds a processing instruction after the XML declaration or a hexadecimal
// character reference without its semicolon yields no document.
std::unique_ptr<juce::XmlElement> parse (const char* text, size_t size);
} // namespace TsUntrustedXml
