#include "tools/common/XlibScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace XlibScreen
{
namespace
{
struct DisplayCloser
{
    void operator() (Display* display) const { XCloseDisplay (display); }
};
using OpenDisplay = std::unique_ptr<Display, DisplayCloser>;

struct ImageDestroyer
{
    void operator() (XImage* image) const { XDestroyImage (image); }
};

// The host's toolkit needs a moment between X events to see them as a press, then a release.
void pause() { std::this_thread::sleep_for (std::chrono::milliseconds (100)); }
} // namespace

Pixels grab (int x, int y, int width, int height)
{
    const OpenDisplay display (XOpenDisplay (nullptr));
    if (display == nullptr || width <= 0 || height <= 0)
        return {};
    const auto root = DefaultRootWindow (display.get());
    const std::unique_ptr<XImage, ImageDestroyer> image (
        XGetImage (display.get(), root, x, y, static_cast<unsigned> (width), static_cast<unsigned> (height), AllPlanes, ZPixmap));
    if (image == nullptr)
        return {};

    Pixels pixels { width, height, {} };
    pixels.argb.reserve (static_cast<size_t> (width) * static_cast<size_t> (height));
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels.argb.push_back (0xff000000u | static_cast<uint32_t> (XGetPixel (image.get(), column, row) & 0xffffff));
    return pixels;
}

bool click (int x, int y)
{
    const OpenDisplay display (XOpenDisplay (nullptr));
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (display == nullptr || ! XTestQueryExtension (display.get(), &eventBase, &errorBase, &major, &minor))
        return false;
    XTestFakeMotionEvent (display.get(), -1, x, y, CurrentTime);
    XFlush (display.get());
    pause();
    XTestFakeButtonEvent (display.get(), 1, True, CurrentTime);
    XFlush (display.get());
    pause();
    XTestFakeButtonEvent (display.get(), 1, False, CurrentTime);
    XFlush (display.get());
    return true;
}
} // namespace XlibScreen
