#pragma once

#include "framework/editor/TsJuceControlWithHelpers.h"

#include <array>

// A toggle, selection (radio), momentary or link button. States 0 (off) and 1 (on); blinking
// shows states 2 and 3 in the second part of each period.
class TsJuceButton : public TsJuceControlWithHelpers
{
public:
    static constexpr int numStates = 4;
    static constexpr int allStates = 4;
    static constexpr int plainButton = -1;
    // Brightness of text not pointed at, as a fraction of its colour.
    static constexpr float restingTextLevel = 0.8f;

    // Alignment bits of the text.
    enum Alignment
    {
        centred = 0,
        left = 1,
        right = 2,
        top = 4,
        bottom = 8
    };

    explicit TsJuceButton (const juce::String& componentName);

    const char* getTypeName() const override { return "TsJuceButton"; }

    // state allStates sets every state. Until a background colour is set, a state with an image
    // draws its image.
    void setBackgroundColour (juce::uint32 argb, int state);
    void setTextColour (juce::uint32 argb, int state);
    void setText (const juce::String& text, int state);
    juce::String getText (int state) const;
    void setAlignment (int bits) noexcept { m_nAlignment = bits; }
    // Laid over the background as the pointer comes over the button; transparent draws nothing.
    void setHoverOverlay (juce::uint32 argb) noexcept { m_hoverOverlay = argb; }

    // n >= 0: the button is on while its value reads back as choice n, and a click selects n.
    void setSelectionValue (int n) noexcept { m_nSelection = n; }
    void setDeselectable (bool on) noexcept { m_bDeselectable = on; }
    void setMomentary (bool on) noexcept { m_bMomentary = on; }
    // Opened in the web browser by a click that did not drag.
    void setLinkText (const juce::String& url) { m_linkText = url; }
    void setBlinking (bool on, int periodMs, float duty = 0.5f) noexcept;

    // Buttons that light up with this one when the pointer is over it.
    void addLinkedButton (TsJuceButton& other) { m_linkedButtons.addIfNotAlreadyThere (&other); }
    void setHovered (bool hovered) noexcept override;

    bool isOn() const noexcept;
    // [any thread] The state drawn at the given time.
    int getDrawnState (juce::uint32 nowMs) const noexcept;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    void render (double elapsedMs) override;

protected:
    juce::uint32 getBackgroundColour (int state) const noexcept { return m_background[static_cast<size_t> (state)]; }
    // [render thread] The text and its colour for a state, in the alignment's box.
    void drawStateText (int state);

private:
    template <typename Set>
    void forStates (int state, Set set);
    // Opens the link; tests replace it.
    virtual void openLink (const juce::String& url);

    std::array<std::atomic<juce::uint32>, numStates> m_background { { { 0xff323232 }, { 0xff505050 }, { 0xff323232 }, { 0xff505050 } } };
    std::array<std::atomic<juce::uint32>, numStates> m_textColour { { { 0xffffffff }, { 0xffffffff }, { 0xffffffff }, { 0xffffffff } } };
    std::array<juce::String, numStates> m_text;
    std::atomic<juce::uint32> m_hoverOverlay { 0 };
    std::atomic<bool> m_bBackgroundSet { false };
    std::atomic<int> m_nAlignment { centred };
    std::atomic<int> m_nSelection { plainButton };
    bool m_bDeselectable = false;
    bool m_bMomentary = false;
    juce::String m_linkText;
    juce::Array<TsJuceButton*> m_linkedButtons;
    std::atomic<bool> m_bBlinking { false };
    std::atomic<int> m_nBlinkPeriodMs { 1000 };
    std::atomic<float> m_blinkDuty { 0.5f };
};
