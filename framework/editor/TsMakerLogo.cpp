#include "framework/editor/TsMakerLogo.h"

juce::Image makeMakerLogo (int size)
{
    juce::Image logo (juce::Image::ARGB, size, size, true);
    juce::Graphics g (logo);
    const auto area = logo.getBounds().toFloat().reduced (1.0f);
    const float s = area.getWidth();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3aa6e0), area.getX(), area.getY(), juce::Colour (0xff1c5f8c),
                                             area.getRight(), area.getBottom(), false));
    g.fillRoundedRectangle (area, s * 0.2f);

    g.setColour (juce::Colours::white);
    const float bar = s * 0.12f;
    g.fillRect (area.getX() + s * 0.22f, area.getY() + s * 0.2f, s * 0.56f, bar);
    g.fillRect (area.getCentreX() - bar / 2.0f, area.getY() + s * 0.2f, bar, s * 0.38f);

    for (int wave = 0; wave < 2; ++wave)
    {
        juce::Path path;
        const float y = area.getY() + s * (0.68f + 0.12f * static_cast<float> (wave));
        path.startNewSubPath (area.getX() + s * 0.18f, y);
        path.cubicTo (area.getX() + s * 0.35f, y - s * 0.08f, area.getX() + s * 0.5f, y + s * 0.08f, area.getX() + s * 0.66f, y);
        path.quadraticTo (area.getX() + s * 0.74f, y - s * 0.04f, area.getX() + s * 0.82f, y);
        g.setColour (juce::Colours::white.withAlpha (wave == 0 ? 0.95f : 0.6f));
        g.strokePath (path, juce::PathStrokeType (s * 0.05f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    return logo;
}
