#pragma once

#include <juce_core/juce_core.h>

// What LV2 bundles declare, read by a lilv world of their own: none of the machine's other LV2
// folders takes part.
namespace Lv2Bundles
{
struct Plugin
{
    juce::String uri;
    juce::File binary; // the library the bundle names for it
};

juce::Array<Plugin> declaredBy (const juce::Array<juce::File>& bundles);
} // namespace Lv2Bundles
