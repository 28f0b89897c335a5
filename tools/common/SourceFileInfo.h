#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

// What a source file says beyond its samples: its channel mask, and the broadcast chunks a WAV
// output carries over. Read from WAV (RIFF, RF64, BW64) and FLAC files; empty for the others.
struct SourceFileInfo
{
    std::optional<std::uint32_t> channelMask;
    juce::MemoryBlock bext, ixml; // the chunks' bodies, as found

    static SourceFileInfo read (const juce::File& file);
};
