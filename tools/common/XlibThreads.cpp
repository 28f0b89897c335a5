#include "tools/common/XlibThreads.h"

#include <X11/Xlib.h>

#include <cstdio>

namespace
{
// A bare Xvfb reports errors that a desktop session never sees; Xlib's default handler would end
// the process at the first one. Without a window manager, every look-up of its atoms fails.
int reportXError (Display*, XErrorEvent* event)
{
    if (event->error_code != BadAtom)
        std::fprintf (stderr, "X error %d (request %d) ignored\n", event->error_code, event->request_code);
    return 0;
}
}

void prepareXlibForThreads()
{
    XInitThreads();
    XSetErrorHandler (reportXError);
}
