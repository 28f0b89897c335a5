#pragma once

#include <juce_graphics/juce_graphics.h>

// Where a pointer puts a thumb on a track: the thumb's centre follows the pointer, and the fine
// factor scales the movement since the press.
struct TsJuceTrackPosition
{
    bool vertical = false;
    float pressedAt = 0.0f; // along the track's axis
    float thumbLength = 0.0f;
    float trackLength = 1.0f;

    // 0 at the track's start (bottom when vertical), 1 at its end, not clamped.
    float fractionAt (juce::Point<float> pointer, float fine) const noexcept
    {
        const float along = vertical ? pointer.y : pointer.x;
        const float t = ((along - pressedAt) * fine + pressedAt - thumbLength / 2.0f) / trackLength;
        return vertical ? 1.0f - t : t;
    }
};
