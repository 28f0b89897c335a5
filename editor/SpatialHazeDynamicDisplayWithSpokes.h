#pragma once

#include "editor/SpatialHazeDynamicDisplay.h"

#include <array>
#include <atomic>

// The haze display of the downmixer: a dark disc with rings at the listener, spokes towards the
// speaker badges, and the haze only around the disc.
class SpatialHazeDynamicDisplayWithSpokes : public SpatialHazeDynamicDisplay
{
public:
    static constexpr float discRadius = 73.5f;
    static constexpr int maxAnchors = 16;

    SpatialHazeDynamicDisplayWithSpokes();

    // [message thread] Spokes run from the centre to the centre of each anchor (not owned).
    void addAnchor (juce::Component* anchor) noexcept;
    void clearAnchors() noexcept { m_numAnchors = 0; }
    void setSpokeColour (juce::Colour colour) noexcept { m_spokeColour = colour.getARGB(); }
    void setRingCount (float count) noexcept { m_ringCount = count; }

    void setOwner (TsOglEditor* editor) override;
    void resized() override;
    const char* getTypeName() const override { return "SpatialHazeDynamicDisplayWithSpokes"; }

    // The mask for a width x height display: opaque black outside the disc, clear inside, with a soft edge.
    static juce::Image makeMask (int width, int height);

protected:
    void drawBackground() override;
    void drawOverlay() override;
    void drawMask() override;

private:
    std::array<std::atomic<juce::Component*>, maxAnchors> m_anchors {};
    std::atomic<int> m_numAnchors { 0 };
    std::atomic<juce::uint32> m_spokeColour { 0xff404040 };
    std::atomic<float> m_ringCount { 4.0f };
    TsOglComponentTexture m_mask { "<haze mask>" };
};
