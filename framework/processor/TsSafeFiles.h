#pragma once

#include <juce_core/juce_core.h>

// File writes that never leave a half-written file in place of a good one, and moves that never
// replace what is already there. Temporary files are hidden and live beside their target.
namespace TsSafeFiles
{
// Writes `bytes` beside `target`, then renames over it.
bool replaceWith (const juce::File& target, const juce::MemoryBlock& bytes);
// Like replaceWith, but fails when `target` exists.
bool createWith (const juce::File& target, const juce::MemoryBlock& bytes);
// Renames a file or folder; fails when `to` exists. Across volumes the copy is complete before the
// source goes.
bool move (const juce::File& from, const juce::File& to);
} // namespace TsSafeFiles
