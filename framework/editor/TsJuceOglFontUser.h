#pragma once

#include "framework/editor/TsJuceOglFont.h"

// The font and text colours of something that draws text. Whoever replaces a text that this
// user draws holds the text lock meanwhile; drawing holds it too.
class TsJuceOglFontUser : public virtual TsOglComponentUser
{
public:
    void setFontSize (int pixelSize) noexcept { m_fontSize = pixelSize; }
    int getFontSize() const noexcept { return m_fontSize.load(); }

    void setTextColours (juce::uint32 normal, juce::uint32 alternate) noexcept;
    void setMarkup (bool on) noexcept { m_bMarkup = on; }

    juce::SpinLock& getTextLock() noexcept { return m_textLock; }

    // [render thread] In the normal colour; with markup, '#' picks the alternate colour.
    void drawText (juce::Rectangle<int> box, const juce::String& text, TsOglJustification justification);

private:
    std::atomic<int> m_fontSize { 12 };
    std::atomic<juce::uint32> m_normalColour { 0xffffffff };
    std::atomic<juce::uint32> m_alternateColour { 0xffffffff };
    std::atomic<bool> m_bMarkup { false };
    juce::SpinLock m_textLock;
};
