#include "editor/ZephraLinePen.h"

void ZephraLinePen::underline (juce::Rectangle<int> area, juce::uint32 argb)
{
    const auto y = static_cast<float> (area.getBottom());
    point (static_cast<float> (area.getX()), y, argb, true);
    point (static_cast<float> (area.getRight()), y, argb, false);
}

void ZephraLinePen::bracketBelow (juce::Rectangle<int> first, juce::Rectangle<int> last, float depth, juce::uint32 argb)
{
    const auto top = static_cast<float> (std::max (first.getBottom(), last.getBottom())) + 1.0f;
    const auto left = std::floor (first.toFloat().getCentreX()), right = std::floor (last.toFloat().getCentreX());
    point (left, top, argb, true);
    point (left, top + depth, argb, false);
    point (right, top + depth, argb, false);
    point (right, top, argb, false);
}

void ZephraLinePen::point (float x, float y, juce::uint32 argb, bool startsRun)
{
    m_lines.addPoint ({ (x - m_area.getX()) / m_area.getWidth(), (y - m_area.getY()) / m_area.getHeight(), argb, startsRun });
}
