#pragma once

#include "DelaySeekAnalysis.h"
#include "NotifyDelayListener.h"

#include <juce_core/juce_core.h>

#include <atomic>

// Runs the delay seek's analysis off the audio thread. The engine offers each full window; a window
// that arrives while the previous one is being analysed is dropped, so the audio thread never waits
// and never writes into a window under analysis.
class DelayCalculationThread : public juce::Thread
{
public:
    DelayCalculationThread();
    ~DelayCalculationThread() override;

    // [message thread] Results go to the most recently added listener first.
    void addListener (NotifyDelayListener* listener);
    void removeListener (NotifyDelayListener* listener);

    // [any thread]
    void setEightChannels (bool eight) noexcept { eightChannels.store (eight, std::memory_order_relaxed); }

    // [any thread, not the audio thread] A new seek: votes, decisions and the window count start again.
    void beginSeek();
    // [any thread, not the audio thread] The thread only polls for windows while a seek collects
    // them; the first seek starts it.
    void setCollecting (bool collecting);

    // [audio thread] Copies a full window for analysis; false when the thread is busy with the previous one.
    bool offerWindow (const juce::AudioBuffer<float>& window, int numChannels) noexcept;

    // [any thread]
    int getWindowsAnalysed() const noexcept { return windowsAnalysed.load (std::memory_order_relaxed); }

    // Stopping waits for the thread, never kills it: a killed thread can leave a lock held (the
    // heap's, a sanitizer's) and take the host down later. An analysis under way ends within
    // milliseconds.
    static constexpr int stopTimeoutMs = -1;

private:
    void run() override;
    void analysePendingWindow();
    void report (const DelaySeek::Decision& decision);

    juce::AudioBuffer<float> analysisBuffer;
    int analysisChannels = 0;   // guarded by analysisLock
    bool windowReady = false;   // guarded by analysisLock
    std::atomic<bool> windowOffered { false };
    juce::SpinLock analysisLock;
    DelaySeek::Analysis analysis; // guarded by analysisLock

    std::atomic<bool> eightChannels { false };
    std::atomic<bool> collecting { false };
    std::atomic<int> windowsAnalysed { 0 };

    juce::CriticalSection listenerLock;
    juce::Array<NotifyDelayListener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayCalculationThread)
};
