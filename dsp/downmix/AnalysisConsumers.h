#pragma once

#include <atomic>
#include <cstdint>

// Counts what shows the meters and the haze (an open editor, a render report). The analysis runs
// only while at least one consumer is attached; every period with consumers gets its own number,
// so the audio thread can tell a fresh attachment from a continuing one.
class AnalysisConsumers
{
public:
    // One attached consumer for as long as it lives. [message thread]
    class Handle
    {
    public:
        Handle() noexcept = default;
        Handle (Handle&& other) noexcept : owner (other.owner) { other.owner = nullptr; }
        Handle& operator= (Handle&& other) noexcept;
        ~Handle() { detach(); }

        Handle (const Handle&) = delete;
        Handle& operator= (const Handle&) = delete;

        bool isAttached() const noexcept { return owner != nullptr; }
        void detach() noexcept;

    private:
        friend class AnalysisConsumers;
        explicit Handle (AnalysisConsumers& consumers) noexcept : owner (&consumers) {}

        AnalysisConsumers* owner = nullptr;
    };

    struct State
    {
        bool attached = false;
        std::uint32_t period = 0;
    };

    // [message thread]
    [[nodiscard]] Handle attach() noexcept;
    bool anyAttached() const noexcept { return read().attached; }

    // [audio thread] Count and period as one reading.
    State read() const noexcept;

private:
    void release() noexcept;

    // Consumer count in the low half, period number in the high half: one word, so that no reader
    // sees a count without the period it belongs to.
    std::atomic<std::uint64_t> word { 0 };
};
