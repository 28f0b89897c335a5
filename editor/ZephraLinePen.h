#pragma once

#include "framework/editor/TsJuceLines.h"

// Adds connector lines given in pixels of the area the lines component covers.
class ZephraLinePen
{
public:
    ZephraLinePen (TsJuceLines& lines, juce::Rectangle<int> linesArea) noexcept : m_lines (lines), m_area (linesArea.toFloat()) {}

    // A horizontal line along the pixel row just below the area.
    void underline (juce::Rectangle<int> area, juce::uint32 argb);
    // A bracket open towards the two areas, joining their bottom centres `depth` pixels below the lower one.
    void bracketBelow (juce::Rectangle<int> first, juce::Rectangle<int> last, float depth, juce::uint32 argb);

private:
    void point (float x, float y, juce::uint32 argb, bool startsRun);

    TsJuceLines& m_lines;
    juce::Rectangle<float> m_area;
};
