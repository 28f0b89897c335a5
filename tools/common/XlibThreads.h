#pragma once

// [main thread, before JUCE starts] Without a JUCE application nobody makes Xlib thread-safe or
// catches its errors, and the first error on a bare X server would end the process. Kept apart
// from JUCE's headers: Xlib's macros clash with JUCE's names.
void prepareXlibForThreads();
