#include "framework/editor/TsJuceDragControl.h"

#include "framework/editor/TsOglComponent.h"

TsJuceDragControl::TsJuceDragControl (const juce::String& componentName) : TsJuceControlWithHelpers (componentName) {}

void TsJuceDragControl::setSteps (int steps) noexcept
{
    m_nSteps = std::max (1, steps);
    m_bContinuous = steps <= 1;
}

void TsJuceDragControl::setImageFrames (const juce::Image& strip, int frames)
{
    waitUntilNotInRender();
    const bool usable = strip.isValid() && frames > 1 && strip.getHeight() >= frames;
    m_nFrames = 0;
    m_frameStrip.setImage (usable ? strip : juce::Image());
    m_nFrames = usable ? frames : 0;
}

int TsJuceDragControl::getFrameForValue() const noexcept
{
    const int frames = m_nFrames.load();
    if (frames == 0)
        return 0;
    // A stepped control holds step n as n / 1000; a continuous one spreads its range over the frames.
    const float position = m_bContinuous.load() ? getValue() * static_cast<float> (frames) : getValue() * 1000.0f;
    return juce::jlimit (0, frames - 1, juce::roundToInt (position));
}

void TsJuceDragControl::setOwner (TsOglEditor* editor)
{
    TsJuceControlWithHelpers::setOwner (editor);
    m_frameStrip.setOwner (editor);
}

void TsJuceDragControl::setLimits (float low, float high, bool on) noexcept
{
    m_limitLow = low;
    m_limitHigh = high;
    m_bLimitsOn = on;
}

float TsJuceDragControl::getMaximumValue() const noexcept
{
    return m_bContinuous ? 1.0f : std::min (1.0f, static_cast<float> (m_nSteps.load() - 1) / 1000.0f);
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

void TsJuceDragControl::setText (const juce::String& text)
{
    waitUntilNotInRender();
    const juce::SpinLock::ScopedLockType replacing (getTextLock());
    m_text = text;
}

juce::String TsJuceDragControl::getText() const
{
    return m_text;
}

void TsJuceDragControl::setColours (juce::uint32 background, juce::uint32 text) noexcept
{
    m_backgroundColour = background;
    m_textColour = text;
}

void TsJuceDragControl::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (interceptMouseDown (e) || isDisabled() || ! m_bTextEntryAllowed)
        return;
    if (! hasStringToParam())
    {
        juce::Logger::writeToLog ("TsJuceDragControl::mouseDoubleClick warning: ignored as m_fnpConvertStringToParam not set for "
                                  + getName());
        return;
    }
    const float fontHeight = getSurface() != nullptr ? static_cast<float> (getFontSize() + 2) : 11.0f;
    openModalTextEditor (*this, getText(), { juce::Colour (getTextColour()), juce::Colour (m_backgroundColour.load()), fontHeight });
}

void TsJuceDragControl::modalTextEntered (const juce::String& text)
{
    if (text.isEmpty() || ! hasStringToParam())
        return;
    beginGesture();
    setValue (convertStringToParam (text), true);
    endGesture();
}

void TsJuceDragControl::render (double)
{
    advanceHoverLevel();
    fillBounds (m_backgroundColour.load());
    if (const auto outline = m_outlineColour.load(); (outline >> 24) != 0)
    {
        getSurface()->setColour (withOpacity (outline));
        getSurface()->drawRectOutline (getLocalBounds());
    }
    if (m_bTextBoxMode.load())
    {
        drawTextBox();
        return;
    }
    auto* surface = getSurface();
    if (const int frames = m_nFrames.load(); frames > 0 && m_frameStrip.bind())
    {
        const float frameHeight = m_frameStrip.getExtentY() / static_cast<float> (frames);
        const float top = frameHeight * static_cast<float> (getFrameForValue());
        surface->setColour (withOpacity (0xffffffff));
        surface->drawBoundTexture (getLocalBounds().toFloat(), 0.0f, top, m_frameStrip.getExtentX(), top + frameHeight);
        return;
    }
    // Without a frame strip, the value shows as a bar along the bottom edge.
    const float fraction = getMaximumValue() > 0.0f ? getValue() / getMaximumValue() : 0.0f;
    surface->setColour (withOpacity (getTextColour()));
    surface->fillRect ({ 0.0f, static_cast<float> (getHeight() - 2), fraction * static_cast<float> (getWidth()), 2.0f });
}

void TsJuceDragControl::drawTextBox()
{
    drawTextInColour (getLocalBounds().reduced (4, 0), m_text, getTextColour(), TsOglJustification::centred);
}
