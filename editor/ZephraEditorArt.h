#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's pictures, drawn in code when the editor is built: button sources that the scalable
// buttons tint per state, icons on button faces, the product title and the maker's name.
namespace ZephraEditorArt
{
// A light bevelled face; "ButtonLeftVSmall" and "ButtonRightVSmall" are rounded on one side only.
juce::Image buttonSource (const juce::String& name);

// The button face with an icon centred on it, exactly w x h so nothing stretches: "Settings",
// "Lock_white", "HorizLink" or "VertLink".
juce::Image iconButton (const juce::String& icon, int w, int h);

// Left- or right-pointing preset arrow and the preset list glyph, white on transparent.
juce::Image presetArrow (bool next, int w, int h);
juce::Image presetListGlyph (int w, int h);
// The 10 x 10 face the preset panel's Close and Save buttons stretch: a light rounded bevel.
juce::Image presetPanelButton();

juce::Image title (int w, int h, juce::Colour text);
juce::Image makerName (int w, int h, juce::Colour text);
} // namespace ZephraEditorArt
