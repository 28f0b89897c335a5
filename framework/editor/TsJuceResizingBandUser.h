#pragma once

#include "TsJuceResizingBand.h"

// The corner handle that resizes a target component: a drag shows the new size as a rubber band, the
// release applies it. Sizes stay within 100 x 100 and 9999 x 9999 pixels.
class TsJuceResizingBandUser : public juce::Component
{
public:
    static constexpr int minimumSize = 100;
    static constexpr int maximumSize = 9999;

    TsJuceResizingBandUser (const juce::String& name, juce::Component& target);

    // Pointer positions in this handle's coordinates; a drag or release without a grab does nothing.
    void grab (juce::Point<int> pointer);
    void dragTo (juce::Point<int> pointer);
    void release();
    juce::Rectangle<int> getDraggedBounds() const noexcept { return dragged; }
    const TsJuceResizingBand& getBand() const noexcept { return band; }

    void setHovered (bool isHovered);
    // One frame of the highlight: it rises while hovered and fades otherwise.
    void advanceHover() noexcept;
    float getHoverLevel() const noexcept { return hoverLevel; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;

private:
    juce::Component& target;
    TsJuceResizingBand band;
    juce::Point<int> grabbedAt;
    juce::Rectangle<int> dragged;
    bool dragging = false;
    bool hovered = false;
    float hoverLevel = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (TsJuceResizingBandUser)
};
