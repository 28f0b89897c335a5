#include "editor/ZephraWarningDialog.h"

#include "framework/editor/TsOglComponent.h"

namespace
{
constexpr int boxPadding = 16, buttonHeight = 22, buttonWidth = 70;
}

ZephraWarningDialog::ZephraWarningDialog() : TsJuceControlWithHelpers ("m_warningDialog")
{
    setHoverHighlight (false);
    setFontSize (12);
    for (auto* button : { &m_btnCancel, &m_btnOk })
    {
        button->setText (button == &m_btnCancel ? "Cancel" : "OK", TsJuceButton::allStates);
        button->setBackgroundColour (0xffa0a0a0, TsJuceButton::allStates);
        button->setTextColour (0xff000000, TsJuceButton::allStates);
        button->setHoverOverlay (0x32ffffff);
        button->setMomentary (true);
        addAndMakeVisible (*button);
    }
    m_btnDismiss.setText ("Do not show again", TsJuceButton::allStates);
    m_btnDismiss.setAlignment (TsJuceButton::left);
    m_btnDismiss.setBackgroundColour (0x00000000, TsJuceButton::allStates);
    m_btnDismiss.setTextColour (0xffc8c8c8, 0);
    m_btnDismiss.setTextColour (0xffffffff, 1);
    m_btnDismiss.setText ("[x] Do not show again", 1);
    m_btnDismiss.setText ("[  ] Do not show again", 0);
    addAndMakeVisible (m_btnDismiss);

    // Measured once, so that the layout and the drawing agree on the box.
    const juce::Font font (static_cast<float> (getFontSize()));
    for (const auto& line : m_lines)
        m_widestLine = std::max (m_widestLine, juce::roundToInt (font.getStringWidthFloat (line)));
}

void ZephraWarningDialog::bindButtons (TsJuceControlEditor& editor)
{
    m_btnCancel.bind (cancelParameter, editor);
    m_btnOk.bind (okParameter, editor);
    m_btnDismiss.bind (dismissParameter, editor);
}

juce::Rectangle<int> ZephraWarningDialog::getBox() const
{
    const int width = std::max (m_widestLine, 2 * buttonWidth + 10) + 2 * boxPadding;
    const int height = boxPadding + lineHeight * m_lines.size() + 12 + buttonHeight + 8 + 18 + boxPadding;
    return getLocalBounds().withSizeKeepingCentre (width, height);
}

void ZephraWarningDialog::resized()
{
    auto box = getBox().reduced (boxPadding);
    box.removeFromTop (lineHeight * m_lines.size() + 12);
    auto buttons = box.removeFromTop (buttonHeight);
    m_btnOk.setBounds (buttons.removeFromRight (buttonWidth));
    buttons.removeFromRight (10);
    m_btnCancel.setBounds (buttons.removeFromRight (buttonWidth));
    box.removeFromTop (8);
    m_btnDismiss.setBounds (box.removeFromTop (18));
}

void ZephraWarningDialog::render (double)
{
    auto* surface = getSurface();
    fillBounds (0x80000000);
    const auto box = getBox();
    surface->setColour (withOpacity (0xff2b2d31));
    surface->fillRect (box.toFloat());
    surface->setColour (withOpacity (0xff4a4d53));
    surface->drawRectOutline (box);
    auto lines = box.reduced (boxPadding);
    for (const auto& line : m_lines)
        drawTextInColour (lines.removeFromTop (lineHeight), line, 0xffffffff, TsOglJustification::centred);
}
