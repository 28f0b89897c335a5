#pragma once

#include <juce_graphics/juce_graphics.h>

// The maker's logo, drawn in code: a rounded square in the maker's blue holding a stylised "T"
// above two wave lines.
juce::Image makeMakerLogo (int size);
