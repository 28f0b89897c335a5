#pragma once

#include <juce_graphics/juce_graphics.h>

// Where a component of its own size goes inside a cell. Codes 1..9 keep the component's size at the
// nine anchor points (top row first, left to right), 10 fills the cell, 11..13 stretch the width at the
// top, middle and bottom, 14..16 stretch the height at the left, centre and right; 0 and any other
// code give an empty rectangle at the origin.
namespace TsJuceGridAlignment
{
constexpr int none = 0;
constexpr int centre = 5;
constexpr int fill = 10;
constexpr int last = 16;

inline bool isKnown (int code) noexcept { return code >= none && code <= last; }

juce::Rectangle<int> place (int code, juce::Rectangle<int> cell, int componentWidth, int componentHeight);
} // namespace TsJuceGridAlignment
