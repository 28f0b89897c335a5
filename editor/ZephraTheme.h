#pragma once

#include <juce_core/juce_core.h>

// The editor's fixed colours and ranges; the user's colours come from the colour parameters.
namespace ZephraTheme
{
constexpr juce::uint32 editorBackground = 0xff151619, panelFill = 0xff202226, panelEdge = 0xff2f3237, barFill = 0xff1b1c20;
constexpr juce::uint32 boxFill = 0xff0d0e10, boxText = 0xffe4e4e4, outlineGrey = 0xff808080, readoutFill = 0xff2a2c31;
constexpr juce::uint32 offButtonText = 0xffdcdcdc, onButtonText = 0xff101010, transparent = 0x00000000;
constexpr juce::uint32 lineGrey = 0xff808080, readoutLine = 0xff2b2d32;

// Trim sliders cover -40 dB .. +12 dB of the -70 .. +20 dB parameters.
constexpr float trimSliderLow = 30.0f / 90.0f;
constexpr float trimSliderHigh = 82.0f / 90.0f;

// Meters show -60 dB .. 0 dB in 1.5 dB segments.
constexpr float meterBottom = -60.0f, meterTop = 0.0f, meterSegment = 1.5f;

// An unlit button's face: the "Button Off" colour, darkened.
inline juce::uint32 offFace (juce::uint32 argb)
{
    return juce::Colour (argb).withMultipliedBrightness (0.38f).getARGB();
}
// A user colour as text on the dark faces: lifted until it reads clearly.
inline juce::uint32 legible (juce::uint32 argb)
{
    const auto colour = juce::Colour (argb);
    return colour.getPerceivedBrightness() < 0.75f ? colour.withBrightness (std::max (colour.getBrightness(), 0.95f)).getARGB() : argb;
}
} // namespace ZephraTheme
