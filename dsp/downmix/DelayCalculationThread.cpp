#include "DelayCalculationThread.h"

namespace
{
// The audio thread cannot signal without taking a mutex, so while a seek collects, the thread looks
// for a window this often; windows arrive every 3072 samples (64 ms at 48 kHz).
constexpr int pollIntervalMs = 5;
constexpr int maxWindowChannels = 8;
} // namespace

DelayCalculationThread::DelayCalculationThread()
    : juce::Thread ("delay calc thread"),
      analysisBuffer (maxWindowChannels, DelaySeek::windowLength)
{
    analysisBuffer.clear();
}

DelayCalculationThread::~DelayCalculationThread()
{
    stopThread (stopTimeoutMs);
}

void DelayCalculationThread::addListener (NotifyDelayListener* listener)
{
    const juce::ScopedLock lock (listenerLock);
    listeners.addIfNotAlreadyThere (listener);
}

void DelayCalculationThread::removeListener (NotifyDelayListener* listener)
{
    const juce::ScopedLock lock (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}

void DelayCalculationThread::beginSeek()
{
    const juce::SpinLock::ScopedLockType lock (analysisLock);
    analysis.reset();
    windowReady = false;
    windowsAnalysed.store (0, std::memory_order_relaxed);
}

void DelayCalculationThread::setCollecting (bool shouldCollect)
{
    collecting.store (shouldCollect, std::memory_order_relaxed);
    // The thread starts with the first seek and then stays: an instance that never seeks runs no
    // thread for it (an idle one made Ardour 7.3's own heap race in its exports show more often).
    if (shouldCollect)
        startThread (juce::Thread::Priority::high); // 7 on the 0..10 scale; does nothing once started
    notify();
}

bool DelayCalculationThread::offerWindow (const juce::AudioBuffer<float>& window, int numChannels) noexcept
{
    const juce::SpinLock::ScopedTryLockType lock (analysisLock);
    if (! lock.isLocked())
        return false;

    analysisChannels = juce::jmin (numChannels, window.getNumChannels(), maxWindowChannels);
    const int length = juce::jmin (window.getNumSamples(), DelaySeek::windowLength);
    for (int channel = 0; channel < analysisChannels; ++channel)
        analysisBuffer.copyFrom (channel, 0, window, channel, 0, length);
    windowReady = true;
    windowOffered.store (true, std::memory_order_relaxed);
    return true;
}

void DelayCalculationThread::run()
{
    while (! threadShouldExit())
    {
        wait (collecting.load (std::memory_order_relaxed) ? pollIntervalMs : -1);
        if (threadShouldExit())
            return;

        if (windowOffered.exchange (false, std::memory_order_relaxed))
            analysePendingWindow();
    }
}

void DelayCalculationThread::analysePendingWindow()
{
    int analysed = 0;
    {
        const juce::SpinLock::ScopedLockType lock (analysisLock);
        if (! windowReady)
            return;
        windowReady = false;

        analysis.analyse (analysisBuffer, analysisChannels, eightChannels.load (std::memory_order_relaxed),
                          [this] (const DelaySeek::Decision& decision) { report (decision); });
        analysisBuffer.clear();
        analysed = analysis.getWindowsAnalysed();
    }
    // Published once the lock is free again: whoever sees the count can hand over the next window.
    windowsAnalysed.store (analysed, std::memory_order_relaxed);
}

void DelayCalculationThread::report (const DelaySeek::Decision& decision)
{
    const juce::ScopedLock lock (listenerLock);
    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->delayFound (decision.channel, decision.lag, decision.votes, decision.result);
}
