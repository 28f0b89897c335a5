#include "framework/editor/TsJuceModalBackground.h"

TsJuceModalBackground::TsJuceModalBackground()
{
    m_shade.setBackgroundColour (0x80000000, TsJuceButton::allStates);
    m_panel.setBackgroundColour (0xf0404040, TsJuceButton::allStates);
    for (auto* button : { &m_shade, &m_panel })
    {
        // Clicks on the shade or panel go nowhere, and the controls below stay out of reach.
        button->setDimWhenDisabled (false);
        button->setDisabled (true);
        button->setHoverHighlight (false);
        button->setReadoutOnHover (false);
    }
}

juce::Rectangle<int> TsJuceModalBackground::panelFor (juce::Rectangle<int> editor) noexcept
{
    const int x = editor.getX() + editor.getWidth() / 2 - panelWidth / 2;
    if (editor.getHeight() <= panelMaxHeight)
        return { x, editor.getY(), panelWidth, editor.getHeight() };
    return { x, (editor.getHeight() - panelMaxHeight) / 2, panelWidth, panelMaxHeight };
}

void TsJuceModalBackground::layOut (juce::Rectangle<int> editorBounds)
{
    m_shade.setBounds (editorBounds);
    m_panel.setBounds (panelFor (editorBounds));
}
