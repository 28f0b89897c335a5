#include "framework/editor/TsJuceDragControl.h"

TsJuceDragControl::TsJuceDragControl (const juce::String& componentName) : TsJuceControlWithHelpers (componentName) {}

void TsJuceDragControl::setSteps (int steps) noexcept
{
    m_nSteps = std::max (1, steps);
    m_bContinuous = m_nSteps <= 1;
}

void TsJuceDragControl::setLimits (float low, float high, bool on) noexcept
{
    m_limitLow = low;
    m_limitHigh = high;
    m_bLimitsOn = on;
}

float TsJuceDragControl::getMaximumValue() const noexcept
{
    return m_bContinuous ? 1.0f : std::min (1.0f, static_cast<float> (m_nSteps - 1) / 1000.0f);
}

void TsJuceDragControl::setValue (float value, bool notify)
{
    if (m_bLimitsOn && notify)
        value = juce::jlimit (m_limitLow, m_limitHigh, value);

    const float maximum = getMaximumValue();
    if (value > maximum)
        value = m_bWrap ? 0.0f : maximum;
    else if (value < 0.0f && m_bWrap)
        value = maximum;
    TsJuceControlWithHelpers::setValue (value, notify);
}

float TsJuceDragControl::valueForMovement (float pixels, float fine) const noexcept
{
    return fine * pixels * m_sensitivity * (m_bContinuous ? 1.0f : 0.004f);
}

void TsJuceDragControl::mouseDown (const juce::MouseEvent& e)
{
    if (interceptMouseDown (e) || isDisabled())
        return;

    beginGesture();
    resetIfModifier (e);
    m_dragOrigin = getValue();
    m_lastPosition = e.position;
    if (m_bDragEnabled)
    {
        setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
        m_bCursorChanged = true;
    }
}

void TsJuceDragControl::mouseDrag (const juce::MouseEvent& e)
{
    if (interceptMouseDrag (e) || ! canDrag (e))
        return;

    const auto delta = e.position - m_lastPosition;
    const float step = std::abs (delta.x) >= std::abs (delta.y) ? delta.x : -delta.y;
    setValue (m_dragOrigin + valueForMovement (step, getFineFactor (e)), true);
    // From the clamped value on, so that movement back out of a limit takes effect at once.
    m_dragOrigin = getValue();
    m_lastPosition = e.position;
}

void TsJuceDragControl::mouseUp (const juce::MouseEvent& e)
{
    if (interceptMouseUp (e))
        return;
    if (m_bCursorChanged)
    {
        setMouseCursor (juce::MouseCursor::NormalCursor);
        m_bCursorChanged = false;
    }
    if (isGestureActive())
        endGesture();
}

void TsJuceDragControl::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! canDrag (e))
        return;

    beginGesture();
    setValue (getValue() + 30.0f * valueForMovement (wheel.deltaX + wheel.deltaY, getFineFactor (e)), true);
    endGesture();
}
