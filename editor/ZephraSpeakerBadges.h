#pragma once

#include "editor/SpatialHazeDynamicDisplayWithSpokes.h"
#include "framework/editor/TsJuceOglFontUser.h"

#include <array>

// A speaker's name on a small dark plate, in the speaker's channel colour.
class ZephraSpeakerBadge : public TsOglChildComponent, public TsJuceOglFontUser
{
public:
    explicit ZephraSpeakerBadge (const char* speakerName);

    void setColour (juce::uint32 argb) noexcept { setTextColours (argb, argb); }
    const juce::String& getSpeakerName() const noexcept { return m_name; }

    void render (double elapsedMs) override;
    const char* getTypeName() const override { return "ZephraSpeakerBadge"; }

private:
    const juce::String m_name;
};

// The badges of the bus's speakers (L, R, C, LFE, Ls, Rs, Lsr, Rsr) on the rim of the haze
// display's disc, each at its speaker's direction (LFE inside, below the centre); they follow the
// display when it moves or is resized, and are the ends of its spokes.
class ZephraSpeakerBadges : private juce::ComponentListener
{
public:
    static constexpr int numBadges = 8;

    ZephraSpeakerBadges();
    ~ZephraSpeakerBadges() override;

    // [message thread] Shows the badges of a bus with `numSpeakers` (6 or 8) channels on the display
    // and makes them its anchors.
    void showOn (SpatialHazeDynamicDisplayWithSpokes& display, int numSpeakers);
    void setColour (int speaker, juce::uint32 argb) noexcept;
    ZephraSpeakerBadge& operator[] (int speaker) noexcept { return m_badges[static_cast<size_t> (speaker)]; }

private:
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void place();

    std::array<ZephraSpeakerBadge, numBadges> m_badges;
    SpatialHazeDynamicDisplayWithSpokes* m_pDisplay = nullptr;
};
