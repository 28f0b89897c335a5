#pragma once

#include <cstdint>
#include <vector>

// One row or one column of a grid.
struct TsJuceGridTrack
{
    bool fixed = false;       // size in pixels; otherwise a weight shared out with the other proportional tracks
    int32_t size = 100;       // 0 gives the track no space and no gap before it
    int32_t computed = -1;    // pixels given by the last layout
    int32_t minimum = -1;     // proportional tracks; -1: none
    int32_t maximum = -1;     // proportional tracks; -1: none
    int32_t alignment = 0;    // default alignment of the track's cells; 0: none
    bool collapsed = false;   // no pixels and no gap before it

    bool isProportional() const noexcept { return ! fixed && size != 0 && ! collapsed; }
    bool takesGapBefore() const noexcept { return size > 0 && ! collapsed; }

    // Everything the user asked for, that is all but the computed size.
    bool requestsSameAs (const TsJuceGridTrack& other) const noexcept;
};

// The rows or the columns of a grid: their tracks, the gap between neighbours and the distribution mode,
// which decides where space the tracks leave goes: modes 0 and 2 push the tracks to the far edge, 5 centres
// them, 1, 3 and 4 start them at the near edge; mode 4 also deals the last pixels out one by one so the
// proportional tracks fill the length exactly.
struct TsJuceGridAxis
{
    static constexpr int fillExactly = 4;
    static constexpr int lastMode = 5;

    std::vector<TsJuceGridTrack> tracks;
    int gap = 0;
    int mode = fillExactly;

    // Sizes every track for `length` pixels and answers where each track starts.
    std::vector<int> layOut (int length);

    // Pixels from the start of track `first` to the end of the last of `span` tracks, clipped to the axis.
    int spanLength (const std::vector<int>& starts, int first, int span) const;
};
