#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
// JUCE's own Linux message loop step (its plug-in client declares it the same way); the product builds
// without modal loops, so tests deliver posted messages through it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

inline void deliverPostedMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

// Delivers messages, timers' included, until the condition holds or two seconds have passed.
inline bool deliverMessagesUntil (const std::function<bool()>& condition)
{
    const auto giveUpAt = juce::Time::getMillisecondCounter() + 2000;
    while (! condition() && juce::Time::getMillisecondCounter() < giveUpAt)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    return condition();
}
