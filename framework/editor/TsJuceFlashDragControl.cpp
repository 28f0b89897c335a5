#include "framework/editor/TsJuceFlashDragControl.h"

void TsJuceDragControlWithKey::setKeyText (const juce::String& text)
{
    waitUntilNotInRender();
    const juce::SpinLock::ScopedLockType replacing (getTextLock());
    m_keyText = text;
}

void TsJuceDragControlWithKey::drawTextBox()
{
    const auto box = getLocalBounds().reduced (4, 0);
    drawTextInColour (box, m_keyText, getTextColour(), TsOglJustification::left);
    drawTextInColour (box, getTextWhileDrawing(), getTextColour(), TsOglJustification::right);
}

void TsJuceFlashDragControl::startFlash (juce::uint32 rgb, double durationMs) noexcept
{
    m_flashColour = rgb & 0x00ffffffu;
    m_flashDurationMs = durationMs;
    m_flashStartMs = juce::Time::getMillisecondCounterHiRes();
}

float TsJuceFlashDragControl::getFlashAlpha (double nowMs) const noexcept
{
    const double duration = m_flashDurationMs.load();
    if (duration <= 0.0)
        return 0.0f;
    return static_cast<float> (juce::jlimit (0.0, 1.0, 1.0 - (nowMs - m_flashStartMs.load()) / duration));
}

void TsJuceFlashDragControl::render (double elapsedMs)
{
    TsJuceDragControlWithKey::render (elapsedMs);
    const float alpha = getFlashAlpha (juce::Time::getMillisecondCounterHiRes());
    if (alpha > 0.0f)
        fillBounds (m_flashColour.load() | (static_cast<juce::uint32> (alpha * 255.0f + 0.5f) << 24));
}
