#pragma once

#include "framework/editor/TsJuceButton.h"

// The darkened editor and the menu panel drawn over it.
class TsJuceModalBackground
{
public:
    static constexpr int panelWidth = 420, panelMaxHeight = 550;

    TsJuceModalBackground();

    // The panel: 420 wide, centred; the whole height up to 550 pixels, centred beyond.
    static juce::Rectangle<int> panelFor (juce::Rectangle<int> editorBounds) noexcept;

    void layOut (juce::Rectangle<int> editorBounds);
    juce::Rectangle<int> getPanel() const { return m_panel.getBounds(); }

    TsJuceButton& getShade() noexcept { return m_shade; }
    TsJuceButton& getPanelButton() noexcept { return m_panel; }

private:
    TsJuceButton m_shade { "Modal Background 1" }, m_panel { "Modal Background 2" };
};
