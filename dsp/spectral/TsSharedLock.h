#pragma once

#include <atomic>
#include <thread>

// Named reader/writer try-lock. Shared mode is granted while no writer holds the lock, exclusive
// mode while there is neither a writer nor a reader. Guards either try once or retry (yielding)
// until granted, and release only what they got; callers skip their work when not granted.
// The whole state is one atomic word (-1: writer, n >= 0: n readers), so the audio thread never
// blocks on it. The name (the owning operation) is kept for diagnostics.
class TsSharedLock
{
public:
    enum class Wait
    {
        tryOnce,
        untilGranted
    };

    explicit TsSharedLock(const char* name) noexcept : m_name(name) {}

    const char* getName() const noexcept { return m_name; }

    bool tryLockShared() noexcept;
    bool tryLockExclusive() noexcept;
    void unlockShared() noexcept;
    void unlockExclusive() noexcept;

    template <bool exclusive>
    class Guard
    {
    public:
        Guard(TsSharedLock& lock, Wait wait) noexcept : m_lock(lock)
        {
            m_granted = take();
            while (!m_granted && wait == Wait::untilGranted)
            {
                std::this_thread::yield();
                m_granted = take();
            }
        }

        ~Guard()
        {
            if (!m_granted)
                return;
            if (exclusive)
                m_lock.unlockExclusive();
            else
                m_lock.unlockShared();
        }

        bool isGranted() const noexcept { return m_granted; }

        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        bool take() noexcept { return exclusive ? m_lock.tryLockExclusive() : m_lock.tryLockShared(); }

        TsSharedLock& m_lock;
        bool m_granted = false;
    };

    using SharedGuard = Guard<false>;
    using ExclusiveGuard = Guard<true>;

private:
    const char* m_name;
    std::atomic<int> m_state{0};
};
