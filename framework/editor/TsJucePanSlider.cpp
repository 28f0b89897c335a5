/*
 * Implements a two-point pan track: the parent slider takes each press, picks the point on the
 * pressed half, and forwards the down, drag and up events, re-based to that point, so each point
 * runs its own gesture and value. The points take no clicks of their own and only see forwarded
 * events. Each point draws itself as a grey bar whose brightness follows its highlight, and the
 * parent draws the track and the span between the two values. The touched flag and release time
 * are atomics because getHighlight may be called from any thread.
 */
#include "framework/editor/TsJucePanSlider.h"

#include "framework/editor/TsOglComponent.h"

TsJucePanSlider::PanSliderPoint::PanSliderPoint (const juce::String& componentName) : TsJuceControl (componentName)
{
    // Both points cover the whole track and overlap, so neither may catch a click; the parent
    // routes each press to one of them.
    setInterceptsMouseClicks (false, false);
}

void TsJucePanSlider::PanSliderPoint::mouseDown (const juce::MouseEvent& e)
{
    if (interceptMouseDown (e) || isDisabled())
        return;
    beginGesture();
    m_bTouched = true;
    // The last value stays at least 1 even when the track is no wider than a point (width 8 gives
    // 1, not 0).
    m_press = { false, e.position.x, static_cast<float> (pointWidth), static_cast<float> (std::max (1, getWidth() - pointWidth)) };
    // The press itself sets the value, so a click without a drag still moves the point.
    jumpTo (e);
}

void TsJucePanSlider::PanSliderPoint::mouseDrag (const juce::MouseEvent& e)
{
    // A drag with no gesture begun by mouseDown, such as after an intercepted or disabled press,
    // is dropped.
    if (interceptMouseDrag (e) || isDisabled() || ! isGestureActive())
        return;
    jumpTo (e);
}

void TsJucePanSlider::PanSliderPoint::jumpTo (const juce::MouseEvent& e)
{
    if (! resetIfModifier (e))
        setValue (m_press.fractionAt (e.position, getFineFactor (e)), true);
}

void TsJucePanSlider::PanSliderPoint::mouseUp (const juce::MouseEvent& e)
{
    if (interceptMouseUp (e) || ! isGestureActive())
        return;
    // The release time starts the highlight fade that getHighlight computes.
    m_releasedAtMs = juce::Time::getMillisecondCounterHiRes();
    m_bTouched = false;
    endGesture();
}

float TsJucePanSlider::PanSliderPoint::getHighlight (double nowMs) const noexcept
{
    if (m_bTouched.load())
        return 1.0f;
    // Released 50 ms ago gives 1 - 50/200 = 0.75; at 200 ms or more it is 0. The initial release
    // time of -200 makes an untouched point start at 0.
    return static_cast<float> (juce::jlimit (0.0, 1.0, 1.0 - (nowMs - m_releasedAtMs.load()) / highlightFadeMs));
}

void TsJucePanSlider::PanSliderPoint::render (double)
{
    auto* surface = getSurface();
    // A value of 0 to 1 moves the point's left edge from 0 to width minus pointWidth, so the bar
    // never leaves the track.
    const float x = getValue() * static_cast<float> (getWidth() - pointWidth);
    // Grey runs from 0xa0 (160) idle to 0xff (255) at full highlight; a highlight of 0.75 gives
    // about 231.
    const auto level = static_cast<juce::uint8> (0xa0 + 0x5f * getHighlight (juce::Time::getMillisecondCounterHiRes()));
    surface->setColour (withOpacity (juce::Colour (level, level, level).getARGB()));
    surface->fillRect ({ x, 0.0f, static_cast<float> (pointWidth), static_cast<float> (getHeight()) });
}

TsJucePanSlider::TsJucePanSlider (const juce::String& componentName)
    : TsJuceControlWithHelpers (componentName), m_left (componentName + " left"), m_right (componentName + " right")
{
    addAndMakeVisible (m_left);
    addAndMakeVisible (m_right);
}

void TsJucePanSlider::setOwner (TsOglEditor* editor)
{
    TsJuceControlWithHelpers::setOwner (editor);
    m_left.setOwner (editor);
    m_right.setOwner (editor);
}

void TsJucePanSlider::resized()
{
    // Both points take the whole slider, so forwarded events and their drawing share the parent's
    // coordinates.
    m_left.setBounds (getLocalBounds());
    m_right.setBounds (getLocalBounds());
}

void TsJucePanSlider::mouseDown (const juce::MouseEvent& e)
{
    if (interceptMouseDown (e) || isDisabled())
        return;
    // The pressed half decides, not the nearest point: a press left of centre picks the left point
    // wherever either point sits.
    m_pPicked = e.position.x < static_cast<float> (getWidth()) / 2.0f ? &m_left : &m_right;
    if (auto* editor = getControlEditor())
        editor->showReadoutOfParameter (m_pPicked->getParameterIndex());
    m_pPicked->mouseDown (e.getEventRelativeTo (m_pPicked));
}

void TsJucePanSlider::mouseDrag (const juce::MouseEvent& e)
{
    // After a press that was intercepted or disabled nothing is picked and the drag goes nowhere.
    if (m_pPicked != nullptr)
        m_pPicked->mouseDrag (e.getEventRelativeTo (m_pPicked));
}

void TsJucePanSlider::mouseUp (const juce::MouseEvent& e)
{
    // The pick is cleared before forwarding, so a later drag without a new press is ignored.
    if (auto* picked = std::exchange (m_pPicked, nullptr))
        picked->mouseUp (e.getEventRelativeTo (picked));
}

void TsJucePanSlider::render (double)
{
    auto* surface = getSurface();
    const float half = pointWidth / 2.0f, travel = static_cast<float> (getWidth() - pointWidth);
    surface->setColour (withOpacity (0xff323232));
    // The track is a 2 px line as wide as the travel, centred in the slider.
    surface->fillRect (getLocalBounds().toFloat().withSizeKeepingCentre (travel, 2.0f));
    // The span between the two points.
    const float from = half + travel * std::min (m_left.getValue(), m_right.getValue());
    // min and max keep the span right whichever point is further right; half moves the ends to the
    // point centres: width 108 gives travel 100, and values 0.2 and 0.7 give 24 to 74.
    const float to = half + travel * std::max (m_left.getValue(), m_right.getValue());
    surface->setColour (withOpacity (0xff808080));
    surface->fillRect ({ from, static_cast<float> (getHeight()) / 2.0f - 2.0f, to - from, 4.0f });
}
