#include "TsGestureLists.h"

TsGestureLists::TsGestureLists()
{
    // Room for every control a user can hold at once, so the audio thread never grows a list.
    gestures.ensureStorageAllocated (64);
    followers.ensureStorageAllocated (256);
}

bool TsGestureLists::begin (int index, bool touchedByGui, bool fromHost)
{
    // Host writes and writes outside any user gesture never open a gesture: no lock needed.
    if (! touchedByGui && (fromHost || isEmpty()))
        return false;

    std::lock_guard<std::mutex> guard (gestureLock);
    const bool inGesture = gestures.contains (index);

    if (touchedByGui || inGesture)
    {
        if (inGesture)
            return false;

        gestures.add (index);
        gestureCount.store (gestures.size(), std::memory_order_relaxed);
        return true;
    }

    if (gestures.isEmpty())
        return false;

    std::lock_guard<std::mutex> followerGuard (followerLock);
    if (followers.contains (index))
        return false;

    followers.add (index);
    return true;
}

void TsGestureLists::end (int index, juce::Array<int>& followersToEnd)
{
    std::lock_guard<std::mutex> guard (gestureLock);
    gestures.removeAllInstancesOf (index);
    gestureCount.store (gestures.size(), std::memory_order_relaxed);

    if (! gestures.isEmpty())
        return;

    std::lock_guard<std::mutex> followerGuard (followerLock);
    followersToEnd.addArray (followers);
    followers.clearQuick();
}
