#pragma once

#include <juce_core/juce_core.h>
#include <array>

// Undoable writes that arrive off the message thread (host automation on the audio thread) are
// applied at once and queued here; the message thread later enters them into the undo history.
// Pushing never blocks or allocates: when another writer holds the queue or it is full, the record
// is dropped and only its undo step is lost.
class TsDeferredUndoQueue
{
public:
    struct Record
    {
        int index = 0;
        float oldValue = 0.0f;
        float newValue = 0.0f;
        bool notifyHost = false;
    };

    // [any thread]
    bool push (const Record& record) noexcept
    {
        const juce::SpinLock::ScopedTryLockType guard (writerLock);
        if (! guard.isLocked())
            return false;

        const auto scope = fifo.write (1);
        if (scope.blockSize1 + scope.blockSize2 == 0)
            return false;

        scope.forEach ([&] (int slot) { records[static_cast<size_t> (slot)] = record; });
        return true;
    }

    // [message thread]
    template <typename Consumer>
    void drain (Consumer&& consume)
    {
        const auto scope = fifo.read (fifo.getNumReady());
        scope.forEach ([&] (int slot) { consume (records[static_cast<size_t> (slot)]); });
    }

private:
    static constexpr int capacity = 1024;
    juce::AbstractFifo fifo { capacity };
    std::array<Record, capacity> records {};
    juce::SpinLock writerLock;
};
