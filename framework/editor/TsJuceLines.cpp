#include "framework/editor/TsJuceLines.h"

#include "framework/editor/TsOglComponent.h"

using namespace juce::gl;

TsJuceLines::TsJuceLines (const juce::String& componentName) : TsJuceControl (componentName)
{
    setInterceptsMouseClicks (false, false);
}

void TsJuceLines::addPoint (Point point)
{
    const juce::SpinLock::ScopedLockType writing (m_pointsLock);
    m_points.add (point);
}

void TsJuceLines::clearPoints()
{
    const juce::SpinLock::ScopedLockType writing (m_pointsLock);
    m_points.clearQuick();
}

void TsJuceLines::render (double)
{
    const juce::SpinLock::ScopedTryLockType reading (m_pointsLock);
    if (! reading.isLocked())
        return;
    for (int i = 1; i < m_points.size(); ++i)
        if (! m_points.getReference (i).startsRun)
            drawSegment (m_points.getReference (i - 1), m_points.getReference (i));
}

void TsJuceLines::drawSegment (const Point& from, const Point& to)
{
    auto* surface = getSurface();
    const auto size = getLocalBounds().toFloat();
    const juce::Point<float> a { from.x * size.getWidth(), from.y * size.getHeight() };
    const juce::Point<float> b { to.x * size.getWidth(), to.y * size.getHeight() };
    const auto ca = withOpacity (from.argb), cb = withOpacity (to.argb);

    // Axis-parallel segments are one-pixel rectangles, exact whatever the line smoothing does.
    if (a.y == b.y)
    {
        const bool leftToRight = a.x <= b.x;
        const auto left = leftToRight ? ca : cb, right = leftToRight ? cb : ca;
        surface->fillGradientQuad ({ std::min (a.x, b.x), a.y, std::abs (b.x - a.x), 1.0f }, { left, right, right, left });
        return;
    }
    if (a.x == b.x)
    {
        const bool downwards = a.y <= b.y;
        const auto upper = downwards ? ca : cb, lower = downwards ? cb : ca;
        surface->fillGradientQuad ({ a.x, std::min (a.y, b.y), 1.0f, std::abs (b.y - a.y) }, { upper, upper, lower, lower });
        return;
    }

    auto& state = surface->getState();
    state.wanted().lineWidth = m_lineWidth.load (std::memory_order_relaxed);
    state.setTexturing (false);
    state.apply();
    glBegin (GL_LINES);
    TsOglStateCache::setGlColour (ca);
    glVertex2f (a.x, a.y);
    TsOglStateCache::setGlColour (cb);
    glVertex2f (b.x, b.y);
    glEnd();
    state.forgetAppliedColour();
}
