#pragma once

#include <juce_core/juce_core.h>

// Preset and folder names on disk. Characters a file system may refuse are written as "&" + hex
// code; older files used "%" + hex, which is still read but never written.
namespace TsPresetNames
{
// Escaping an escaped name changes nothing.
juce::String escape (const juce::String& name);
juce::String unescape (const juce::String& onDiskName);

// Whether `name` can become a file or folder of its own: its escaped form is not empty and does not
// start with "." (hidden, or the folder itself and its parent).
bool isUsable (const juce::String& name);
} // namespace TsPresetNames
