#include "framework/editor/TsJuceSlider.h"

#include "framework/editor/TsOglComponent.h"

TsJuceSlider::TsJuceSlider (const juce::String& componentName) : TsJuceControlWithHelpers (componentName) {}

void TsJuceSlider::setThumbSize (int width, int height) noexcept
{
    m_thumbWidth = width;
    m_thumbHeight = height;
}

float TsJuceSlider::getTrackLength() const noexcept
{
    const int length = isVertical() ? getHeight() - m_thumbHeight.load() : getWidth() - m_thumbWidth.load();
    return static_cast<float> (std::max (1, length));
}

void TsJuceSlider::mouseDown (const juce::MouseEvent& e)
{
    if (interceptMouseDown (e) || isDisabled())
        return;

    beginGesture();
    const bool vertical = isVertical();
    m_press = { vertical, vertical ? e.position.y : e.position.x,
                static_cast<float> (vertical ? m_thumbHeight.load() : m_thumbWidth.load()), getTrackLength() };
    jumpTo (e);
}

void TsJuceSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (interceptMouseDrag (e) || isDisabled() || ! isGestureActive())
        return;
    jumpTo (e);
}

void TsJuceSlider::jumpTo (const juce::MouseEvent& e)
{
    // With the reset modifier held the value stays at the default, without a detour to the pointer.
    if (! resetIfModifier (e))
        setValue (valueAtFraction (m_press.fractionAt (e.position, getFineFactor (e))), true);
}

void TsJuceSlider::mouseUp (const juce::MouseEvent& e)
{
    if (interceptMouseUp (e) || ! isGestureActive())
        return;
    endGesture();
}

void TsJuceSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (isDisabled())
        return;
    beginGesture();
    const float moved = wheelPixels * getFineFactor (e) * (wheel.deltaX + wheel.deltaY) / getTrackLength();
    setValue (valueAtFraction (fractionOfValue (getValue()) + moved), true);
    endGesture();
}

void TsJuceSlider::render (double)
{
    advanceHoverLevel();
    auto* surface = getSurface();
    const auto bounds = getLocalBounds().toFloat();
    const float thumbW = static_cast<float> (m_thumbWidth.load()), thumbH = static_cast<float> (m_thumbHeight.load());
    const float t = juce::jlimit (0.0f, 1.0f, fractionOfValue (getValue())) * getTrackLength();

    surface->setColour (withOpacity (0xff323232));
    if (isVertical())
    {
        surface->fillRect (bounds.withSizeKeepingCentre (2.0f, bounds.getHeight() - thumbH));
        surface->setColour (withOpacity (0xffc0c0c0));
        surface->fillRect ({ (bounds.getWidth() - thumbW) / 2.0f, bounds.getHeight() - thumbH - t, thumbW, thumbH });
    }
    else
    {
        surface->fillRect (bounds.withSizeKeepingCentre (bounds.getWidth() - thumbW, 2.0f));
        surface->setColour (withOpacity (0xffc0c0c0));
        surface->fillRect ({ t, (bounds.getHeight() - thumbH) / 2.0f, thumbW, thumbH });
    }
}

TsJuceScaledSlider::TsJuceScaledSlider (const juce::String& componentName, float low, float high)
    : TsJuceSlider (componentName), m_low (low), m_high (high)
{
}

float TsJuceScaledSlider::fractionOfValue (float v) const noexcept
{
    return m_high != m_low ? (v - m_low) / (m_high - m_low) : 0.0f;
}
