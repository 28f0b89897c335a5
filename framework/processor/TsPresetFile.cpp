/*
 * Reads and writes one preset as XML. The root element carries the registry path and version, a
 * Parameters element holds one attribute per host parameter key, and an optional SpecificData
 * element wraps one product element. Reading checks the size and root tag, then resolves each
 * schema key to an attribute. It fills the value set with the file's value or the schema default,
 * and records which keys were present and which were unreadable. Writing builds the same document
 * from the current values and hands the text to TsSafeFiles.
 */
#include "TsPresetFile.h"
#include "TsSafeFiles.h"
#include "TsUntrustedXml.h"
#include "TsValueText.h"

#include <limits>

namespace
{
const juce::Identifier rootTag { "TessalyAudioPreset" };
const juce::Identifier registryPathAttribute { "RegistryPath" };
const juce::Identifier versionAttribute { "Version" };
const juce::Identifier parametersTag { "Parameters" };
const juce::Identifier specificDataTag { "SpecificData" };

// JUCE's single-line form writes a null line break for an element nested after text: no line breaks
// and no wrapping instead (nesting may then add spaces between elements).
juce::XmlElement::TextFormat oneLine()
{
    auto format = juce::XmlElement::TextFormat().withoutHeader();
    format.newLineChars = "";
    format.lineWrapLength = std::numeric_limits<int>::max();
    return format;
}
} // namespace

TsPresetFile::TsPresetFile (const juce::String& folder, const juce::String& display)
    : folderName (folder), displayName (display)
{
    // The value set carries the display name from the start, so it is named even when no file is
    // read.
    values.name = display;
}

float TsPresetFile::getPresentValue (int index) const noexcept
{
    // -1 also answers for any index past the parsed count, which covers every index before a
    // successful read.
    return index >= 0 && static_cast<size_t> (index) < present.size() ? present[static_cast<size_t> (index)] : -1.0f;
}

bool TsPresetFile::read (const juce::File& file, const Schema& schema)
{
    loaded = false;
    // The size check comes before loading, so an oversized file is never read into memory. loaded
    // stays false on every failing path.
    if (! file.existsAsFile() || file.getSize() > largestFileSize)
        return false;

    juce::MemoryBlock bytes;
    return file.loadFileAsData (bytes) && read (bytes.getData(), bytes.getSize(), schema);
}

bool TsPresetFile::read (const void* data, size_t size, const Schema& schema)
{
    loaded = false;
    if (size > static_cast<size_t> (largestFileSize))
        return false;
    const auto document = TsUntrustedXml::parse (static_cast<const char*> (data), size);
    if (document == nullptr || ! document->hasTagName (rootTag.toString()))
        return false;

    // A missing Parameters element still goes through readParameters, with an empty element, so
    // every value becomes its default and none counts as present.
    if (const auto* parameters = document->getChildByName (parametersTag))
        readParameters (*parameters, schema);
    else
        readParameters (juce::XmlElement (parametersTag), schema);

    registryPath = document->getStringAttribute (registryPathAttribute);
    productData.clear();
    // Only the first child element of SpecificData is kept; further children and any text are
    // dropped.
    if (const auto* specificData = document->getChildByName (specificDataTag))
        if (const auto* data = specificData->getFirstChildElement())
            productData = data->toString (oneLine());

    loaded = true;
    return true;
}

void TsPresetFile::readParameters (const juce::XmlElement& parameters, const Schema& schema)
{
    // count is the smallest of the key count, the default count and the value-set capacity, so
    // every index below it has a key, a default and a slot.
    const int count = juce::jmin (schema.keys.size(), static_cast<int> (schema.defaults.size()), TsParameterValueSet::capacity);
    present.assign (static_cast<size_t> (count), -1.0f);
    unreadable.clear();

    juce::HashMap<juce::String, int> indexByKey;
    // Filling from the highest index down lets the lowest index win when the schema repeats a key:
    // keys a, b, a map "a" to 0.
    for (int index = count; --index >= 0;)
        indexByKey.set (schema.keys[index], index);

    // One pass over the attributes, so a file with thousands of them costs no more than its length.
    std::vector<bool> named (static_cast<size_t> (count), false);
    for (int attribute = 0; attribute < parameters.getNumAttributes(); ++attribute)
    {
        const auto key = parameters.getAttributeName (attribute);
        if (! indexByKey.contains (key))
            continue;
        const auto index = static_cast<size_t> (indexByKey[key]);
        if (named[index])
            continue; // the first of repeated attributes counts, as for a lookup by name
        named[index] = true;
        if (const auto value = TsValueText::parse (parameters.getAttributeValue (attribute)))
            present[index] = *value;
        else
            unreadable.add (key + "=\"" + parameters.getAttributeValue (attribute) + "\"");
    }

    for (int index = 0; index < count; ++index)
    {
        const float value = present[static_cast<size_t> (index)];
        // A negative entry, such as the -1 marker, selects the schema default.
        values.set (index, value >= 0.0f ? value : schema.defaults[static_cast<size_t> (index)]);
    }
}

std::unique_ptr<juce::XmlElement> TsPresetFile::createDocument (const Schema& schema, const juce::String& data) const
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);
    root->setAttribute (registryPathAttribute, schema.registryPath);
    root->setAttribute (versionAttribute, schema.version);

    auto* parameters = root->createNewChildElement (parametersTag);
    // Writes one attribute per key, up to capacity. The version is written here, but read never
    // checks it.
    for (int index = 0; index < juce::jmin (schema.keys.size(), TsParameterValueSet::capacity); ++index)
        parameters->setAttribute (schema.keys[index], TsValueText::format (values.get (index)));

    auto* specificData = root->createNewChildElement (specificDataTag);
    // Product data that does not parse as XML leaves SpecificData empty rather than failing the
    // write.
    if (auto element = juce::parseXML (data))
        specificData->addChildElement (element.release());
    return root;
}

bool TsPresetFile::write (const juce::File& file, const Schema& schema, const juce::String& data) const
{
    juce::MemoryOutputStream text;
    createDocument (schema, data)->writeTo (text);
    return TsSafeFiles::replaceWith (file, text.getMemoryBlock());
}
