#include "editor/ZephraSpeakerBadges.h"

#include "framework/editor/TsOglComponent.h"

namespace
{
// Haze channel of each badge's speaker; LFE has no direction.
constexpr std::array<int, ZephraSpeakerBadges::numBadges> hazeChannelOf { HazeGeometry::channelL,  HazeGeometry::channelR,
                                                                          HazeGeometry::channelC,  -1,
                                                                          HazeGeometry::channelLs, HazeGeometry::channelRs,
                                                                          HazeGeometry::channelLsr, HazeGeometry::channelRsr };
constexpr int lfe = 3, firstRear = 6;
constexpr float badgeWidth = 26.0f, badgeHeight = 14.0f;
} // namespace

ZephraSpeakerBadge::ZephraSpeakerBadge (const char* speakerName) : m_name (speakerName)
{
    setName (juce::String ("badge ") + speakerName);
    setInterceptsMouseClicks (false, false);
    setFontSize (10);
    setColour (0xff9a9a9a);
}

void ZephraSpeakerBadge::render (double)
{
    auto* surface = getSurface();
    const auto plate = getLocalBounds();
    surface->setColour (0xff1d1f23);
    surface->fillRect (plate.toFloat());
    surface->setColour (0xff3a3d43);
    surface->drawRectOutline (plate);
    drawText (plate, m_name, TsOglJustification::centred);
}

ZephraSpeakerBadges::ZephraSpeakerBadges()
    : m_badges { { ZephraSpeakerBadge ("L"), ZephraSpeakerBadge ("R"), ZephraSpeakerBadge ("C"), ZephraSpeakerBadge ("LFE"),
                   ZephraSpeakerBadge ("Ls"), ZephraSpeakerBadge ("Rs"), ZephraSpeakerBadge ("Lsr"), ZephraSpeakerBadge ("Rsr") } }
{
}

ZephraSpeakerBadges::~ZephraSpeakerBadges()
{
    if (m_pDisplay != nullptr)
        m_pDisplay->removeComponentListener (this);
}

void ZephraSpeakerBadges::showOn (SpatialHazeDynamicDisplayWithSpokes& display, int numSpeakers)
{
    if (m_pDisplay != &display)
    {
        if (m_pDisplay != nullptr)
            m_pDisplay->removeComponentListener (this);
        m_pDisplay = &display;
        display.addComponentListener (this);
        for (auto& badge : m_badges)
        {
            display.addChildComponent (badge);
            badge.setOwner (display.getOwner());
        }
    }
    display.clearAnchors();
    for (int speaker = 0; speaker < numBadges; ++speaker)
    {
        auto& badge = m_badges[static_cast<size_t> (speaker)];
        const bool shown = speaker < firstRear || numSpeakers == 8;
        badge.setVisible (shown);
        if (shown)
            display.addAnchor (&badge);
    }
    place();
}

void ZephraSpeakerBadges::setColour (int speaker, juce::uint32 argb) noexcept
{
    if (juce::isPositiveAndBelow (speaker, numBadges))
        m_badges[static_cast<size_t> (speaker)].setColour (argb);
}

void ZephraSpeakerBadges::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized)
        place();
}

void ZephraSpeakerBadges::place()
{
    if (m_pDisplay == nullptr)
        return;
    const auto centre = m_pDisplay->getCircleCentre();
    constexpr float rim = SpatialHazeDynamicDisplayWithSpokes::discRadius;
    for (int speaker = 0; speaker < numBadges; ++speaker)
    {
        const int channel = hazeChannelOf[static_cast<size_t> (speaker)];
        const auto at = speaker == lfe ? centre.translated (0.0f, rim * 0.5f)
                                       : centre.getPointOnCircumference (rim, m_pDisplay->getSpeakerAngle (channel));
        m_badges[static_cast<size_t> (speaker)].setBounds (juce::Rectangle<float> (badgeWidth, badgeHeight).withCentre (at).toNearestInt());
    }
}
