#pragma once

#include "framework/editor/TsJuceControl.h"
#include "framework/editor/TsJuceOglFontUser.h"

// A control that draws text and a hover highlight.
class TsJuceControlWithHelpers : public TsJuceControl, public TsJuceOglFontUser
{
public:
    using TsJuceControl::TsJuceControl;

    // The colour of characters marked with '#' when markup is on.
    void setAlternateTextColour (juce::uint32 argb) noexcept { m_alternateColour.store (argb, std::memory_order_relaxed); }
    void setHoverHighlight (bool on) noexcept { m_bHoverHighlight = on; }
    // [any thread] 0..1, moving towards the hover state by 0.1 a drawn frame.
    float getHoverLevel() const noexcept { return m_hoverLevel.load (std::memory_order_relaxed); }

protected:
    bool wantsHoverHighlight() const override { return m_bHoverHighlight; }
    // [render thread] Once per drawn frame.
    void advanceHoverLevel() noexcept;
    // [render thread]
    void fillBounds (juce::uint32 argb);
    void drawTextInColour (juce::Rectangle<int> box, const juce::String& text, juce::uint32 argb,
                           TsOglJustification justification);

private:
    std::atomic<bool> m_bHoverHighlight { true };
    std::atomic<float> m_hoverLevel { 0.0f };
    std::atomic<juce::uint32> m_alternateColour { 0xffffffff };
};
