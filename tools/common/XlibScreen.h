#pragma once

#include <cstdint>
#include <vector>

// The X server's own view: screen pixels as shown (what an embedded plug-in window or OpenGL drew,
// which no component snapshot holds) and real pointer clicks through the XTEST extension. Each call
// opens its own connection; kept apart from JUCE's headers, whose names Xlib's macros clash with.
namespace XlibScreen
{
struct Pixels
{
    int width = 0, height = 0;
    std::vector<uint32_t> argb; // rows top-down, opaque

    bool isEmpty() const noexcept { return argb.empty(); }
};

// Empty pixels when there is no display or the area lies outside the screen.
Pixels grab (int x, int y, int width, int height);

// Moves the pointer to the screen point, then presses and releases the left button there. False
// without a display or XTEST.
bool click (int x, int y);
} // namespace XlibScreen
