#include "editor/ZephraEditorArt.h"

namespace ZephraEditorArt
{
namespace
{
constexpr int sourceSize = 16;

void drawFace (juce::Graphics& g, juce::Rectangle<float> area, bool roundLeft, bool roundRight)
{
    juce::Path face;
    face.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), 3.0f, 3.0f, roundLeft, roundRight,
                              roundLeft, roundRight);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff4f4f4), 0.0f, area.getY(), juce::Colour (0xffd2d2d2), 0.0f,
                                             area.getBottom(), false));
    g.fillPath (face);
    g.setColour (juce::Colour (0xffa8a8a8));
    g.strokePath (face, juce::PathStrokeType (1.0f));
}

juce::Image blank (int w, int h)
{
    return juce::Image (juce::Image::ARGB, std::max (1, w), std::max (1, h), true);
}

void drawGear (juce::Graphics& g, juce::Point<float> c, float r)
{
    juce::Path gear;
    constexpr int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i)
    {
        const float angle = juce::MathConstants<float>::twoPi * static_cast<float> (i) / (teeth * 2);
        const float radius = i % 2 == 0 ? r : r * 0.72f;
        const auto a0 = angle - 0.17f, a1 = angle + 0.17f;
        const auto p0 = c.getPointOnCircumference (radius, a0), p1 = c.getPointOnCircumference (radius, a1);
        if (i == 0)
            gear.startNewSubPath (p0);
        else
            gear.lineTo (p0);
        gear.lineTo (p1);
    }
    gear.closeSubPath();
    gear.addEllipse (c.x - r * 0.32f, c.y - r * 0.32f, r * 0.64f, r * 0.64f);
    gear.setUsingNonZeroWinding (false);
    g.fillPath (gear);
}

void drawLock (juce::Graphics& g, juce::Rectangle<float> a)
{
    const auto body = a.removeFromBottom (a.getHeight() * 0.55f);
    g.fillRoundedRectangle (body, 1.5f);
    juce::Path shackle;
    const float w = body.getWidth() * 0.62f;
    shackle.addCentredArc (body.getCentreX(), body.getY(), w / 2.0f, a.getHeight() * 0.9f, 0.0f,
                           -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, true);
    g.strokePath (shackle, juce::PathStrokeType (1.6f));
}

void drawLink (juce::Graphics& g, juce::Rectangle<float> a, bool horizontal)
{
    // Two interlocking rounded links.
    const float thickness = 1.6f;
    if (horizontal)
    {
        const float w = a.getWidth() * 0.58f, h = a.getHeight() * 0.55f;
        g.drawRoundedRectangle (a.getX(), a.getCentreY() - h / 2, w, h, h / 2, thickness);
        g.drawRoundedRectangle (a.getRight() - w, a.getCentreY() - h / 2, w, h, h / 2, thickness);
    }
    else
    {
        const float w = a.getWidth() * 0.55f, h = a.getHeight() * 0.58f;
        g.drawRoundedRectangle (a.getCentreX() - w / 2, a.getY(), w, h, w / 2, thickness);
        g.drawRoundedRectangle (a.getCentreX() - w / 2, a.getBottom() - h, w, h, w / 2, thickness);
    }
}

juce::Image lettering (int w, int h, juce::Colour colour, const juce::String& bold, const juce::String& light, float size)
{
    auto image = blank (w, h);
    juce::Graphics g (image);
    const juce::Font strong (juce::Font::getDefaultSansSerifFontName(), size, juce::Font::bold);
    const juce::Font plain (juce::Font::getDefaultSansSerifFontName(), size, juce::Font::plain);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (strong.withExtraKerningFactor (0.12f), bold, 0.0f, 0.0f);
    const float boldWidth = glyphs.getBoundingBox (0, -1, true).getWidth();
    const float y = (static_cast<float> (h) + size * 0.7f) / 2.0f;
    g.setColour (colour);
    g.setFont (strong.withExtraKerningFactor (0.12f));
    g.drawSingleLineText (bold, 0, juce::roundToInt (y));
    g.setColour (colour.withMultipliedAlpha (0.8f));
    g.setFont (plain.withExtraKerningFactor (0.12f));
    g.drawSingleLineText (light, juce::roundToInt (boldWidth + size * 0.45f), juce::roundToInt (y));
    return image;
}
} // namespace

juce::Image buttonSource (const juce::String& name)
{
    auto image = blank (sourceSize, sourceSize);
    juce::Graphics g (image);
    const bool left = name != "ButtonRightVSmall", right = name != "ButtonLeftVSmall";
    drawFace (g, juce::Rectangle<float> (0.5f, 0.5f, sourceSize - 1.0f, sourceSize - 1.0f), left, right);
    return image;
}

juce::Image iconButton (const juce::String& icon, int w, int h)
{
    auto image = blank (w, h);
    juce::Graphics g (image);
    drawFace (g, image.getBounds().toFloat().reduced (0.5f), true, true);
    const auto area = image.getBounds().toFloat().reduced (static_cast<float> (std::min (w, h)) * 0.22f);
    g.setColour (juce::Colour (0xff2a2a2a));
    if (icon == "Settings")
        drawGear (g, area.getCentre(), std::min (area.getWidth(), area.getHeight()) / 2.0f);
    else if (icon == "Lock_white")
        drawLock (g, area.withSizeKeepingCentre (area.getHeight() * 0.75f, area.getHeight()));
    else
        drawLink (g, area, icon == "HorizLink");
    return image;
}

juce::Image presetArrow (bool next, int w, int h)
{
    auto image = blank (w, h);
    juce::Graphics g (image);
    const auto a = image.getBounds().toFloat().withSizeKeepingCentre (6.0f, 10.0f);
    juce::Path arrow;
    if (next)
        arrow.addTriangle (a.getX(), a.getY(), a.getRight(), a.getCentreY(), a.getX(), a.getBottom());
    else
        arrow.addTriangle (a.getRight(), a.getY(), a.getX(), a.getCentreY(), a.getRight(), a.getBottom());
    g.setColour (juce::Colours::white);
    g.fillPath (arrow);
    return image;
}

juce::Image presetListGlyph (int w, int h)
{
    auto image = blank (w, h);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    const auto a = image.getBounds().toFloat().withSizeKeepingCentre (10.0f, 9.0f);
    for (int line = 0; line < 3; ++line)
        g.fillRect (a.getX(), a.getY() + 4.0f * static_cast<float> (line), a.getWidth(), 1.5f);
    return image;
}

juce::Image presetPanelButton()
{
    auto image = blank (10, 10);
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xff8c8c8c));
    g.fillRoundedRectangle (0.0f, 0.0f, 10.0f, 10.0f, 3.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white, 0.0f, 1.0f, juce::Colour (0xffdcdcdc), 0.0f, 9.0f, false));
    g.fillRoundedRectangle (1.0f, 1.0f, 8.0f, 8.0f, 2.5f);
    return image;
}

juce::Image title (int w, int h, juce::Colour text)
{
    return lettering (w, h, text, "ZEPHRA", "DOWNMIX", 13.0f);
}

juce::Image makerName (int w, int h, juce::Colour text)
{
    return lettering (w, h, text, "TESSALY", "AUDIO", 10.0f);
}
} // namespace ZephraEditorArt
