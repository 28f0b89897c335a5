#pragma once

#include "framework/editor/TsJuceControlWithHelpers.h"

// The list of a selector's items, one row each. A click on a row holds the row as its value
// (row / 1000) and reports it as one gesture, so that choosing the current row again is seen.
class TsJuceSelectorPopUp : public TsJuceControlWithHelpers
{
public:
    static constexpr juce::uint32 evenRowColour = 0xff323232;
    static constexpr juce::uint32 oddRowColour = 0xff141414;

    explicit TsJuceSelectorPopUp (const juce::String& componentName);

    const char* getTypeName() const override { return "TsJuceSelectorPopUp"; }

    // [message thread] Waits for the render thread to leave the list.
    void setRows (const juce::StringArray& texts, int rowHeight);
    int getRowHeight() const noexcept { return m_nRowHeight; }
    int getChosenRow() const noexcept;

    void mouseDown (const juce::MouseEvent& e) override;
    void render (double elapsedMs) override;

private:
    juce::StringArray m_rows;
    std::atomic<int> m_nRowHeight { 14 };
};
