#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// [any thread but the message thread, while the message loop runs] Runs f on the message thread
// and waits for it.
inline void onMessageThread (std::function<void()> f)
{
    juce::MessageManager::getInstance()->callFunctionOnMessageThread (
        [] (void* function) -> void* {
            (*static_cast<std::function<void()>*> (function))();
            return nullptr;
        },
        &f);
}
