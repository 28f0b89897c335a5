#include "framework/editor/TsJuceControlWithHelpers.h"

#include "framework/editor/TsOglComponent.h"

TsJuceControlWithHelpers::TsJuceControlWithHelpers (const juce::String& componentName) : TsJuceControl (componentName) {}

void TsJuceControlWithHelpers::setStateImage (const juce::Image& image, int state)
{
    if (! juce::isPositiveAndBelow (state, numStateImages))
        return;
    const auto s = static_cast<size_t> (state);
    waitUntilNotInRender();
    m_hasStateImage[s] = image.isValid();
    m_stateImages[s].setImage (image);
    markForRepaint();
}

bool TsJuceControlWithHelpers::hasStateImage (int state) const noexcept
{
    return juce::isPositiveAndBelow (state, numStateImages) && m_hasStateImage[static_cast<size_t> (state)].load();
}

void TsJuceControlWithHelpers::setOwner (TsOglEditor* editor)
{
    TsJuceControl::setOwner (editor);
    for (auto& image : m_stateImages)
        image.setOwner (editor);
}

bool TsJuceControlWithHelpers::drawStateImage (int state)
{
    auto* surface = getSurface();
    if (surface == nullptr || ! hasStateImage (state))
        return false;
    surface->setColour (withOpacity (0xffffffff));
    surface->drawTexture (m_stateImages[static_cast<size_t> (state)], getLocalBounds());
    return true;
}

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
