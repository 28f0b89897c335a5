#include "framework/editor/TsJuceScalableDynamicDisplayLevelMeter.h"

#include "framework/editor/TsOglComponent.h"

#include <cmath>

namespace
{
std::atomic<bool> warningBlinkOn { false };
std::atomic<std::int64_t> warningBlinkFlippedMs { 0 };
} // namespace

void TsJuceScalableDynamicDisplayLevelMeter::setFloor (float db, float size) noexcept
{
    m_floor = db;
    m_floorSize = size;
    markDirty();
}

void TsJuceScalableDynamicDisplayLevelMeter::setWarningFlags (bool first, bool second) noexcept
{
    m_bWarning1 = first;
    m_bWarning2 = second;
}

void TsJuceScalableDynamicDisplayLevelMeter::setShowScale (bool on, float stepDb) noexcept
{
    m_bShowScale = on;
    m_scaleStep = stepDb;
    markDirty();
}

bool TsJuceScalableDynamicDisplayLevelMeter::advanceWarningBlink (std::int64_t nowMs) noexcept
{
    auto flipped = warningBlinkFlippedMs.load (std::memory_order_relaxed);
    if (nowMs - flipped >= warningBlinkMs && warningBlinkFlippedMs.compare_exchange_strong (flipped, nowMs, std::memory_order_relaxed))
        warningBlinkOn.store (! warningBlinkOn.load (std::memory_order_relaxed), std::memory_order_relaxed);
    return warningBlinkOn.load (std::memory_order_relaxed);
}

void TsJuceScalableDynamicDisplayLevelMeter::recomputeGeometry()
{
    if (! m_bGeometryDirty.exchange (false))
        return;
    m_numScaleMarks = 0;
    const float step = m_scaleStep, top = getTop(), bottom = getBottom();
    if (! (step > 0.0f) || ! (top > bottom))
        return;
    for (float mark = top; mark >= bottom && m_numScaleMarks < maxScaleMarks; mark -= step)
    {
        m_scaleTexts[static_cast<size_t> (m_numScaleMarks)] = juce::String (juce::roundToInt (mark));
        m_scaleMarks[static_cast<size_t> (m_numScaleMarks++)] = mark;
    }
}

void TsJuceScalableDynamicDisplayLevelMeter::render (double elapsedMs)
{
    if (getSurface() == nullptr)
        return;
    recomputeGeometry();
    drawFloor();
    TsJuceDynamicDisplayLevelMeter::render (elapsedMs);
    if (isWarning() && advanceWarningBlink (now()))
    {
        const float floor = m_floor, size = getSegmentSize();
        for (float lower = std::max (floor, getBottom()); lower < floor + 1.0f && lower < getTop(); lower += size)
            fillSegment (std::min (getTop(), lower + size), lower, withOpacity (m_warningColour));
    }
    if (m_bShowScale)
        drawScale();
}

void TsJuceScalableDynamicDisplayLevelMeter::drawFloor()
{
    const float floor = m_floor, size = m_floorSize;
    if (! (size > 0.0f) || floor < getBottom())
        return;
    const bool warn = isWarning() && advanceWarningBlink (now());
    const auto colour = warn ? m_warningColour.load() : colourOfLevel (floor);
    fillSegment (floor, floor - size, withOpacity (warn ? colour : (colour & 0x00ffffffu) | 0xa0000000u));
}

void TsJuceScalableDynamicDisplayLevelMeter::drawScale()
{
    auto* surface = getSurface();
    const bool isVertical = getOrientation() == vertical;
    for (int i = 0; i < m_numScaleMarks; ++i)
    {
        const auto at = segmentBounds (m_scaleMarks[static_cast<size_t> (i)], m_scaleMarks[static_cast<size_t> (i)]);
        surface->setColour (withOpacity (m_scaleColour));
        const auto mark = isVertical ? juce::Rectangle<float> (0.0f, at.getY(), static_cast<float> (getWidth()), 1.0f)
                                     : juce::Rectangle<float> (at.getX(), 0.0f, 1.0f, static_cast<float> (getHeight()));
        surface->fillRect (mark);
        if (! m_bShowNumbers)
            continue;
        // Vertical meters carry their numbers right-aligned across the bar, horizontal ones centred on the mark.
        const auto numberBox = isVertical ? juce::Rectangle<int> (0, static_cast<int> (at.getY()) - 6, getWidth(), 12)
                                          : juce::Rectangle<int> (static_cast<int> (at.getX()) - 12, 0, 24, getHeight());
        surface->drawText (10, numberBox, m_scaleTexts[static_cast<size_t> (i)],
                           isVertical ? TsOglJustification::right : TsOglJustification::centred);
    }
}
