// Xlib and GLX only: their names clash with JUCE's, so no JUCE header here.
#include "framework/editor/TsOglAvailability.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

namespace
{
// What JUCE asks for with its default pixel format.
constexpr int frameBufferAttributes[] { GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DOUBLEBUFFER, True,
                                        GLX_RED_SIZE,    8,            GLX_GREEN_SIZE,   8,
                                        GLX_BLUE_SIZE,   8,            GLX_ALPHA_SIZE,   8,
                                        GLX_DEPTH_SIZE,  16,           None };

bool probeDisplay (Display* display)
{
    int errorBase = 0, eventBase = 0;
    if (! glXQueryExtension (display, &errorBase, &eventBase))
        return false;

    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig (display, DefaultScreen (display), frameBufferAttributes, &count);
    if (configs == nullptr)
        return false;

    GLXContext context = count > 0 ? glXCreateNewContext (display, configs[0], GLX_RGBA_TYPE, nullptr, True) : nullptr;
    XFree (configs);
    if (context == nullptr)
        return false;
    glXDestroyContext (display, context);
    return true;
}

bool probe()
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    const bool usable = probeDisplay (display);
    XCloseDisplay (display);
    return usable;
}
} // namespace

bool isOpenGLUsable()
{
    static const bool usable = probe();
    return usable;
}
