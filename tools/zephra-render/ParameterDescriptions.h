#pragma once

#include <juce_core/juce_core.h>

namespace ParameterDescriptions
{
// What the parameter of this key does, in a few words ("" for an unknown key).
juce::String of (const juce::String& key);
} // namespace ParameterDescriptions
