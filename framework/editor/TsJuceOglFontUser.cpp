#include "framework/editor/TsJuceOglFontUser.h"

#include "framework/editor/TsOglComponent.h"

void TsJuceOglFontUser::setTextColours (juce::uint32 normal, juce::uint32 alternate) noexcept
{
    m_normalColour = normal;
    m_alternateColour = alternate;
}

void TsJuceOglFontUser::drawText (juce::Rectangle<int> box, const juce::String& text, TsOglJustification justification)
{
    auto* surface = getSurface();
    if (surface == nullptr)
        return;

    const TsOglTextColours colours { m_normalColour.load(), m_alternateColour.load() };
    const juce::SpinLock::ScopedLockType drawing (m_textLock);
    surface->setColour (colours.normal);
    surface->drawText (m_fontSize.load(), box, text, justification, m_bMarkup ? &colours : nullptr);
}
