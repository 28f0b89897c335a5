#pragma once

#include "framework/editor/TsJuceOglFontUser.h"
#include "framework/editor/TsOglChildComponent.h"

#include <array>
#include <atomic>

// Stands where the spatial haze will be drawn: the dark disc with its rings and spokes, and a
// badge per speaker of the bus at the end of its spoke.
class ZephraHazePlaceholder : public TsOglChildComponent, public TsJuceOglFontUser
{
public:
    ZephraHazePlaceholder();

    const char* getTypeName() const override { return "ZephraHazePlaceholder"; }

    // Six or eight speakers.
    void setNumSpeakers (int count) noexcept { m_numSpeakers = count; }
    void setBadgeColour (int speaker, juce::uint32 argb) noexcept;

    void render (double elapsedMs) override;

private:
    void fillDisc (juce::Point<float> centre, float radius, juce::uint32 argb, float innerRadius = 0.0f);

    std::atomic<int> m_numSpeakers { 8 };
    std::array<std::atomic<juce::uint32>, 8> m_badgeColours;
    // Made once: a frame allocates nothing.
    std::array<juce::String, 8> m_names;
    std::array<juce::String, 6> m_names51;
};
