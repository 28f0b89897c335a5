#include "framework/editor/TsJuceButton.h"

#include "framework/processor/TsSelector.h"

TsJuceButton::TsJuceButton (const juce::String& componentName) : TsJuceControlWithHelpers (componentName) {}

template <typename Set>
void TsJuceButton::forStates (int state, Set set)
{
    for (int s = 0; s < numStates; ++s)
        if (state == allStates || state == s)
            set (static_cast<size_t> (s));
}

void TsJuceButton::setBackgroundColour (juce::uint32 argb, int state)
{
    forStates (state, [&] (size_t s) { m_background[s] = argb; });
    m_bBackgroundSet = true;
    markForRepaint();
}

void TsJuceButton::setTextColour (juce::uint32 argb, int state)
{
    forStates (state, [&] (size_t s) { m_textColour[s] = argb; });
    markForRepaint();
}

void TsJuceButton::setText (const juce::String& text, int state)
{
    waitUntilNotInRender();
    const juce::SpinLock::ScopedLockType replacing (getTextLock());
    forStates (state, [&] (size_t s) { m_text[s] = text; });
    markForRepaint();
}

juce::String TsJuceButton::getText (int state) const
{
    return m_text[static_cast<size_t> (juce::jlimit (0, numStates - 1, state))];
}

void TsJuceButton::setBlinking (bool on, int periodMs, float duty) noexcept
{
    m_nBlinkPeriodMs = std::max (1, periodMs);
    m_blinkDuty = juce::jlimit (0.0f, 1.0f, duty);
    m_bBlinking = on;
}

void TsJuceButton::setHovered (bool hovered) noexcept
{
    TsJuceControlWithHelpers::setHovered (hovered);
    for (auto* linked : m_linkedButtons)
        linked->TsJuceControlWithHelpers::setHovered (hovered);
}

bool TsJuceButton::isOn() const noexcept
{
    const int n = m_nSelection.load();
    // A selection beyond 1000 writes 1.0, which then reads back as 1000.
    return n == plainButton ? getValue() != 0.0f : TsSelector::fromValue (getValue()) == std::min (n, 1000);
}

int TsJuceButton::getDrawnState (juce::uint32 nowMs) const noexcept
{
    const int state = isOn() ? 1 : 0;
    if (! m_bBlinking.load())
        return state;
    const auto period = static_cast<juce::uint32> (m_nBlinkPeriodMs.load());
    const bool secondSet = static_cast<float> (nowMs % period) >= (1.0f - m_blinkDuty.load()) * static_cast<float> (period);
    return secondSet ? state + 2 : state;
}

void TsJuceButton::mouseDown (const juce::MouseEvent& e)
{
    if (interceptMouseDown (e) || isDisabled())
        return;

    beginGesture();
    const int n = m_nSelection.load();
    if (n == plainButton)
        setValue (getValue() == 0.0f ? 1.0f : 0.0f, true);
    else
        setValue (m_bDeselectable && isOn() ? 0.0f : TsSelector::toValue (n), true);
}

void TsJuceButton::mouseUp (const juce::MouseEvent& e)
{
    if (interceptMouseUp (e) || isDisabled())
        return;

    if (m_bMomentary)
        setValue (0.0f, true);
    endGesture();
    if (m_linkText.isNotEmpty() && ! e.mouseWasDraggedSinceMouseDown())
        openLink (m_linkText);
}

void TsJuceButton::openLink (const juce::String& url)
{
    juce::URL (url).launchInDefaultBrowser();
}

void TsJuceButton::render (double)
{
    advanceHoverLevel();
    const int state = getDrawnState (juce::Time::getMillisecondCounter());
    if (m_bBackgroundSet.load() || ! drawStateImage (state))
        fillBounds (getBackgroundColour (state));
    const auto overlay = m_hoverOverlay.load (std::memory_order_relaxed);
    if (const auto alpha = static_cast<float> (overlay >> 24) * getHoverLevel(); alpha >= 1.0f)
        fillBounds ((overlay & 0x00ffffffu) | (static_cast<juce::uint32> (alpha + 0.5f) << 24));
    drawStateText (state);
}

void TsJuceButton::drawStateText (int state)
{
    const int bits = m_nAlignment.load();
    const auto justification = (bits & left) != 0 ? TsOglJustification::left
                             : (bits & right) != 0 ? TsOglJustification::right
                                                   : TsOglJustification::centred;
    auto box = getLocalBounds();
    const int lineBox = getFontSize() + 2;
    if ((bits & top) != 0)
        box = box.removeFromTop (lineBox);
    else if ((bits & bottom) != 0)
        box = box.removeFromBottom (lineBox);

    // Hovered text brightens to its full colour; resting text stays well readable.
    const auto colour = juce::Colour (m_textColour[static_cast<size_t> (state)].load());
    const float scale = restingTextLevel + (1.0f - restingTextLevel) * getHoverLevel();
    const auto shown = juce::Colour::fromFloatRGBA (colour.getFloatRed() * scale, colour.getFloatGreen() * scale,
                                                    colour.getFloatBlue() * scale, colour.getFloatAlpha());
    drawTextInColour (box, m_text[static_cast<size_t> (state)], shown.getARGB(), justification);
}
