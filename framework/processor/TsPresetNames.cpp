/*
 * Converts preset and folder names between the form users see and a form usable as a file name,
 * and judges whether a name can become a file or folder at all.
 */
#include "TsPresetNames.h"

namespace
{
constexpr const char* keptCharacters = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ _-.&+%";

struct Replacement
{
    const char* character;
    const char* code; // hex, after "&" or "%"
};
// Order matters for escaping.
constexpr Replacement replacements[] = { { "/", "2F" }, { "\\", "5C" }, { "(", "28" }, { ")", "29" }, { "|", "7C" } };
} // namespace

juce::String TsPresetNames::escape (const juce::String& name)
{
    auto escaped = name;
    for (const auto& replacement : replacements)
        escaped = escaped.replace (replacement.character, juce::String ("&") + replacement.code);
    // Characters outside the kept set are dropped, not coded: "A/B" becomes "A&2FB", but "Née"
    // becomes "Ne".
    return escaped.retainCharacters (keptCharacters);
}

juce::String TsPresetNames::unescape (const juce::String& onDiskName)
{
    auto name = onDiskName;
    for (const char* marker : { "%", "&" })
        for (const auto& replacement : replacements)
            name = name.replace (marker + juce::String (replacement.code), replacement.character);
    return name;
}

bool TsPresetNames::isUsable (const juce::String& name)
{
    const auto escaped = escape (name);
    return escaped.isNotEmpty() && ! escaped.startsWithChar ('.');
}
