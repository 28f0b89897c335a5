#include "framework/editor/TsJuceDynamicDisplayLevelMeter.h"

#include "framework/editor/TsOglComponent.h"

#include <cmath>

using namespace juce::gl;

void TsJuceBallistics::restart (std::int64_t nowMs) noexcept
{
    m_value.store (restartDb, std::memory_order_relaxed);
    m_timeMs.store (nowMs, std::memory_order_relaxed);
    m_bFalling.store (false, std::memory_order_relaxed);
}

void TsJuceBallistics::feed (float level, std::int64_t nowMs) noexcept
{
    const float d = m_direction.load (std::memory_order_relaxed);
    if (d * level > d * m_value.load (std::memory_order_relaxed))
    {
        m_value.store (level, std::memory_order_relaxed);
        m_timeMs.store (nowMs, std::memory_order_relaxed);
        m_bFalling.store (false, std::memory_order_relaxed);
    }
}

float TsJuceBallistics::read (std::int64_t nowMs) noexcept
{
    auto elapsed = static_cast<float> (nowMs - m_timeMs.load (std::memory_order_relaxed));
    float value = m_value.load (std::memory_order_relaxed);
    if (! m_bFalling.load (std::memory_order_relaxed))
    {
        const float holdMs = m_hold.load (std::memory_order_relaxed) * 1000.0f;
        if (m_hold.load (std::memory_order_relaxed) == holdForever || elapsed < holdMs)
            return value;
        m_bFalling.store (true, std::memory_order_relaxed);
        elapsed -= holdMs;
    }
    value -= elapsed * m_direction.load (std::memory_order_relaxed) * m_rate.load (std::memory_order_relaxed) / 1000.0f;
    // Far below any range: stop there rather than run towards minus infinity.
    value = std::max (value, restartDb);
    m_value.store (value, std::memory_order_relaxed);
    m_timeMs.store (nowMs, std::memory_order_relaxed);
    return value;
}

//==============================================================================
TsJuceDynamicDisplayLevelMeter::TsJuceDynamicDisplayLevelMeter (const juce::String& componentName, TsMillisecondClock clock)
    : TsJuceControl (componentName), m_clock (clock)
{
    for (size_t i = 0; i < ladderSize; ++i)
    {
        m_thresholds[i] = unusedThreshold;
        m_colours[i] = defaultColour;
    }
    resetBallistics();
}

void TsJuceDynamicDisplayLevelMeter::resetBallistics()
{
    const auto nowMs = now();
    m_peak.restart (nowMs);
    m_hold.restart (nowMs);
}

void TsJuceDynamicDisplayLevelMeter::update()
{
    auto* source = getSource();
    if (source == nullptr)
        return;
    const float level = source->readLevelDb();
    const auto nowMs = now();
    m_level = level;
    m_peak.feed (level, nowMs);
    m_hold.feed (level, nowMs);
    markForRepaint();
}

float TsJuceDynamicDisplayLevelMeter::readPeakMarker() noexcept
{
    const float marker = m_peak.read (now());
    return m_bMarkerClampMargin.load (std::memory_order_relaxed) ? std::max (marker, m_bottom.load() - markerClampMarginDb) : marker;
}

void TsJuceDynamicDisplayLevelMeter::setLadderEntry (int entry, float thresholdDb, juce::uint32 argb) noexcept
{
    if (! juce::isPositiveAndBelow (entry, ladderSize))
        return;
    m_thresholds[static_cast<size_t> (entry)] = thresholdDb;
    m_colours[static_cast<size_t> (entry)] = argb;
}

juce::uint32 TsJuceDynamicDisplayLevelMeter::colourOfLevel (float db) const noexcept
{
    for (size_t i = 0; i < ladderSize; ++i)
        if (m_thresholds[i].load (std::memory_order_relaxed) >= db)
            return m_colours[i].load (std::memory_order_relaxed);
    return m_colours[ladderSize - 1].load (std::memory_order_relaxed);
}

void TsJuceDynamicDisplayLevelMeter::setAlphas (int lit, int partial, int unlit) noexcept
{
    m_litAlpha = juce::jlimit (0, 255, lit);
    m_partialAlpha = juce::jlimit (0, 255, partial);
    m_unlitAlpha = juce::jlimit (0, 255, unlit);
}

void TsJuceDynamicDisplayLevelMeter::recomputeGeometry() {}

juce::Rectangle<float> TsJuceDynamicDisplayLevelMeter::segmentBounds (float upper, float lower) const noexcept
{
    const float top = m_top, bottom = m_bottom;
    const bool isVertical = m_orientation.load() == vertical;
    const auto length = static_cast<float> (isVertical ? getHeight() : getWidth());
    const auto thickness = static_cast<float> (isVertical ? getWidth() : getHeight());
    const float perDb = top > bottom ? length / (top - bottom) : 0.0f;
    const float size = std::max (1.0f, (upper - lower) * perDb - static_cast<float> (m_gap.load()));
    if (isVertical)
        return { 0.0f, perDb * top - perDb * upper, thickness, size };
    return { perDb * lower + length - perDb * top, 0.0f, size, thickness };
}

juce::uint32 TsJuceDynamicDisplayLevelMeter::withAlpha (juce::uint32 argb, int alpha) const noexcept
{
    const auto scaled = static_cast<juce::uint32> (static_cast<float> (alpha) * getOpacity() + 0.5f);
    return (argb & 0x00ffffffu) | (std::min (255u, scaled) << 24);
}

void TsJuceDynamicDisplayLevelMeter::fillSegment (float upper, float lower, juce::uint32 argb)
{
    auto* surface = getSurface();
    surface->setColour (argb);
    surface->fillRect (segmentBounds (upper, lower));
}

juce::uint32 TsJuceDynamicDisplayLevelMeter::markerColour (float marker, std::int64_t nowMs) const noexcept
{
    if (marker > m_top.load() && m_bBlinkOverTop.load() && nowMs % (2 * markerBlinkHalfPeriodMs) < markerBlinkHalfPeriodMs)
        return markerBlinkColour;
    const auto frame = m_frameColour.load();
    return (frame >> 24) != 0 ? frame : colourOfLevel (std::min (marker, m_top.load()));
}

void TsJuceDynamicDisplayLevelMeter::render (double)
{
    auto* surface = getSurface();
    if (surface == nullptr)
        return;
    recomputeGeometry();
    if (const auto background = m_backgroundColour.load(); (background >> 24) != 0)
    {
        surface->setColour (withOpacity (background));
        surface->fillRect (getLocalBounds().toFloat());
    }
    if (getSource() == nullptr)
    {
        drawPlaceholder();
        return;
    }
    drawSegments (m_level, readPeakMarker(), readHoldSegment());
}

void TsJuceDynamicDisplayLevelMeter::drawPlaceholder()
{
    auto* surface = getSurface();
    surface->setColour (withAlpha (defaultColour, m_unlitAlpha));
    surface->fillRect (getLocalBounds().toFloat());
}

void TsJuceDynamicDisplayLevelMeter::drawSegments (float level, float marker, float hold)
{
    const float top = m_top, bottom = m_bottom, size = m_segmentSize;
    if (! (top > bottom) || ! (size > 0.0f))
        return;
    const float clamped = juce::jlimit (bottom, top, level);
    const bool fromTop = m_bDrawnFromTop;
    const int partialAlpha = m_partialAlpha;
    const auto contains = [] (float lower, float upper, float x) { return x > lower && x <= upper; };
    const auto nowMs = now();

    // One batch of quads, coloured per vertex.
    auto& state = getSurface()->getState();
    state.setTexturing (false);
    state.apply();
    glBegin (GL_QUADS);
    const int count = static_cast<int> (std::ceil ((top - bottom) / size - 1.0e-4f));
    for (int i = 0; i < count; ++i)
    {
        // Gain-reduction meters light from the top down.
        const float lower = fromTop ? std::max (bottom, top - size * static_cast<float> (i + 1)) : bottom + size * static_cast<float> (i);
        const float upper = fromTop ? top - size * static_cast<float> (i) : std::min (top, lower + size);
        const float mid = (lower + upper) / 2.0f;
        const bool holdsLevel = contains (lower, upper, clamped) || (clamped <= bottom && i == 0 && ! fromTop);
        const bool lit = fromTop ? mid > clamped : mid < clamped;

        int alpha = lit ? m_litAlpha.load() : m_unlitAlpha.load();
        if (holdsLevel && partialAlpha > 0 && ! lit)
            alpha = partialAlpha;
        auto colour = holdsLevel ? colourOfLevel (clamped) : colourOfLevel (upper);

        const bool marked = m_bShowPeakMarker && (contains (lower, upper, marker) || (marker > top && upper >= top));
        if (marked)
        {
            colour = markerColour (marker, nowMs);
            alpha = 255;
        }
        else if (m_bShowHoldSegment && contains (lower, upper, hold))
            alpha = 255;

        TsOglStateCache::setGlColour (withAlpha (colour, alpha));
        const auto r = segmentBounds (upper, lower);
        glVertex2f (r.getX(), r.getY());
        glVertex2f (r.getRight(), r.getY());
        glVertex2f (r.getRight(), r.getBottom());
        glVertex2f (r.getX(), r.getBottom());
    }
    glEnd();
    state.forgetAppliedColour();
}
