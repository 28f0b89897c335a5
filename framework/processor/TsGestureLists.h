#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <mutex>

// The host-parameter indices the user is operating (gesture list) and those that changed as a
// consequence while a user gesture was open (follower list). Only list bookkeeping happens here;
// the caller tells the host, outside the locks.
class TsGestureLists
{
public:
    TsGestureLists();

    // [any thread] True when the host must now be told that a gesture on `index` begins.
    bool begin (int index, bool touchedByGui, bool fromHost);

    // [any thread] Removes `index`; when that closes the last user gesture, moves the followers,
    // in the order they joined, into `followersToEnd` and empties both lists.
    void end (int index, juce::Array<int>& followersToEnd);

    bool isEmpty() const noexcept { return gestureCount.load (std::memory_order_relaxed) == 0; }

private:
    std::mutex gestureLock;
    juce::Array<int> gestures;
    std::atomic<int> gestureCount { 0 };

    std::mutex followerLock;
    juce::Array<int> followers;
};
