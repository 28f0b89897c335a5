#include "editor/ZephraHazePlaceholder.h"

#include "framework/editor/TsOglComponent.h"

using namespace juce::gl;

namespace
{
struct Speaker
{
    const char* name;
    float degrees; // clockwise from straight ahead
};

// L, R, C, LFE, Ls, Rs, Lsr, Rsr; LFE sits below the centre, off the circle.
constexpr std::array<Speaker, 8> speakers { { { "L", -30.0f }, { "R", 30.0f }, { "C", 0.0f }, { "LFE", 180.0f },
                                              { "Ls", -100.0f }, { "Rs", 100.0f }, { "Lsr", -145.0f }, { "Rsr", 145.0f } } };
constexpr std::array<Speaker, 6> speakers51 { { { "L", -30.0f }, { "R", 30.0f }, { "C", 0.0f }, { "LFE", 180.0f },
                                                { "Ls", -115.0f }, { "Rs", 115.0f } } };
constexpr int discSegments = 64;
} // namespace

ZephraHazePlaceholder::ZephraHazePlaceholder()
{
    setInterceptsMouseClicks (false, false);
    setFontSize (10);
    for (auto& colour : m_badgeColours)
        colour = 0xff9a9a9a;
    for (size_t i = 0; i < speakers.size(); ++i)
        m_names[i] = speakers[i].name;
    for (size_t i = 0; i < speakers51.size(); ++i)
        m_names51[i] = speakers51[i].name;
}

void ZephraHazePlaceholder::setBadgeColour (int speaker, juce::uint32 argb) noexcept
{
    if (juce::isPositiveAndBelow (speaker, static_cast<int> (m_badgeColours.size())))
        m_badgeColours[static_cast<size_t> (speaker)] = argb;
}

void ZephraHazePlaceholder::fillDisc (juce::Point<float> centre, float radius, juce::uint32 argb, float innerRadius)
{
    auto& state = getSurface()->getState();
    state.setColour (argb);
    state.setTexturing (false);
    state.apply();
    glBegin (GL_TRIANGLE_STRIP);
    for (int i = 0; i <= discSegments; ++i)
    {
        const float angle = juce::MathConstants<float>::twoPi * static_cast<float> (i) / discSegments;
        const auto outer = centre.getPointOnCircumference (radius, angle), inner = centre.getPointOnCircumference (innerRadius, angle);
        glVertex2f (outer.x, outer.y);
        glVertex2f (inner.x, inner.y);
    }
    glEnd();
}

void ZephraHazePlaceholder::render (double)
{
    auto* surface = getSurface();
    const auto bounds = getLocalBounds().toFloat();
    const auto centre = bounds.getCentre();
    const float radius = std::min (bounds.getWidth(), bounds.getHeight()) / 2.0f - 12.0f;
    if (radius <= 0.0f)
        return;

    fillDisc (centre, radius, 0xff0b0c0e);
    for (float ring : { 0.33f, 0.66f, 1.0f })
        fillDisc (centre, radius * ring, 0xff2c2f34, radius * ring - 1.0f);

    const bool eight = m_numSpeakers.load() == 8;
    const auto count = eight ? speakers.size() : speakers51.size();
    for (size_t i = 0; i < count; ++i)
    {
        const auto& speaker = eight ? speakers[i] : speakers51[i];
        const bool lfe = speaker.degrees == 180.0f;
        const float angle = juce::degreesToRadians (speaker.degrees);
        if (! lfe)
        {
            surface->setColour (0xff25282d);
            surface->drawLine (centre, centre.getPointOnCircumference (radius, angle));
        }
        // Badge: a small dark plate with the speaker's name in its channel colour.
        const auto at = lfe ? juce::Point<float> (centre.x, centre.y + radius * 0.5f) : centre.getPointOnCircumference (radius, angle);
        const auto badge = juce::Rectangle<float> (26.0f, 14.0f).withCentre (at);
        surface->setColour (0xff1d1f23);
        surface->fillRect (badge);
        surface->setColour (0xff3a3d43);
        surface->drawRectOutline (badge.toNearestInt());
        setTextColours (m_badgeColours[i], m_badgeColours[i]);
        drawText (badge.toNearestInt(), eight ? m_names[i] : m_names51[i], TsOglJustification::centred);
    }
}
