// Xlib on its own: its macros clash with JUCE's names.
#include <X11/Xlib.h>

#include <cstdio>

namespace
{
int reportXError (Display*, XErrorEvent* error)
{
    std::fprintf (stderr, "X error %d (request %d) ignored\n", error->error_code, error->request_code);
    return 0;
}
} // namespace

// Without a JUCE application nobody makes Xlib thread-safe or catches its errors, and the first
// error on a bare X server would end the test run.
void prepareXlibForTests()
{
    XInitThreads();
    XSetErrorHandler (reportXError);
}
