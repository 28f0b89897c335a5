#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>
#include <thread>

#include "tools/common/XlibThreads.h"

// The tests run on a thread of their own while the main thread runs JUCE's message loop: modal
// loops are off in this build, so nothing else could dispatch messages while a test waits.
int main (int argc, char** argv)
{
    // Mesa's driver stays mapped until the end, so that LeakSanitizer can name what it leaks.
    dlopen ("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    prepareXlibForThreads();
    testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    int result = 1;
    std::thread tests ([&result] {
        result = RUN_ALL_TESTS();
        juce::MessageManager::getInstance()->stopDispatchLoop();
    });
    juce::MessageManager::getInstance()->runDispatchLoop();
    tests.join();
    return result;
}
