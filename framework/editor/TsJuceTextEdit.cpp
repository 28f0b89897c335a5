#include "framework/editor/TsJuceTextEdit.h"

TsJuceTextEdit::TsJuceTextEdit (const juce::String& componentName) : TsJuceControlWithHelpers (componentName) {}

void TsJuceTextEdit::setText (const juce::String& text)
{
    waitUntilNotInRender();
    const juce::SpinLock::ScopedLockType replacing (getTextLock());
    m_text = text;
}

void TsJuceTextEdit::modalTextEntered (const juce::String& text)
{
    if (text == m_text)
        return;
    setText (text);
    notifyValueChanged();
}

void TsJuceTextEdit::mouseDown (const juce::MouseEvent& e)
{
    if (interceptMouseDown (e) || isDisabled())
        return;
    openModalTextEditor (*this, m_text, { juce::Colours::white, juce::Colour (editorColour), static_cast<float> (getFontSize()) });
}

void TsJuceTextEdit::render (double)
{
    fillBounds (fillColour);
    drawTextInColour (getLocalBounds().reduced (4, 0), m_text, 0xffffffff, TsOglJustification::left);
}
