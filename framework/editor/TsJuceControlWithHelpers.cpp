#include "framework/editor/TsJuceControlWithHelpers.h"

#include "framework/editor/TsOglComponent.h"

void TsJuceControlWithHelpers::advanceHoverLevel() noexcept
{
    const float target = isHovered() ? 1.0f : 0.0f;
    const float level = getHoverLevel();
    m_hoverLevel.store (level < target ? std::min (target, level + 0.1f) : std::max (target, level - 0.1f),
                        std::memory_order_relaxed);
}

void TsJuceControlWithHelpers::fillBounds (juce::uint32 argb)
{
    if (auto* surface = getSurface())
    {
        surface->setColour (withOpacity (argb));
        surface->fillRect (getLocalBounds().toFloat());
    }
}

void TsJuceControlWithHelpers::drawTextInColour (juce::Rectangle<int> box, const juce::String& text, juce::uint32 argb,
                                                 TsOglJustification justification)
{
    setTextColours (withOpacity (argb), withOpacity (m_alternateColour.load (std::memory_order_relaxed)));
    drawText (box, text, justification);
}
