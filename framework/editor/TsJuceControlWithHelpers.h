#pragma once

#include "framework/editor/TsJuceControl.h"
#include "framework/editor/TsJuceOglFontUser.h"
#include "framework/editor/TsOglComponentTexture.h"

#include <array>

// A control that draws text and a hover highlight.
class TsJuceControlWithHelpers : public TsJuceControl, public TsJuceOglFontUser
{
public:
    static constexpr int numStateImages = 4;

    explicit TsJuceControlWithHelpers (const juce::String& componentName);

    // [message thread] An invalid image clears the state's image.
    void setStateImage (const juce::Image& image, int state);
    bool hasStateImage (int state) const noexcept;
    void setOwner (TsOglEditor* editor) override;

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
    // [render thread] The state's image over the bounds; false when it has none.
    bool drawStateImage (int state);
    void drawTextInColour (juce::Rectangle<int> box, const juce::String& text, juce::uint32 argb,
                           TsOglJustification justification);

private:
    std::atomic<bool> m_bHoverHighlight { true };
    std::atomic<float> m_hoverLevel { 0.0f };
    std::atomic<juce::uint32> m_alternateColour { 0xffffffff };
    std::array<TsOglComponentTexture, numStateImages> m_stateImages { { TsOglComponentTexture ("<state 0>"), TsOglComponentTexture ("<state 1>"),
                                                                       TsOglComponentTexture ("<state 2>"), TsOglComponentTexture ("<state 3>") } };
    std::array<std::atomic<bool>, numStateImages> m_hasStateImage {};
};
