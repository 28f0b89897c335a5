#pragma once

#include <atomic>
#include <thread>

// Short-hold mutual exclusion for the spectral filters and kernels: spins, and after 21 failed
// attempts yields the processor between attempts. Not recursive.
class TsSpinLock
{
public:
    void lock() noexcept
    {
        for (int attempt = 0; !tryLock(); ++attempt)
            if (attempt >= 21)
                std::this_thread::yield();
    }

    bool tryLock() noexcept { return !m_held.exchange(true, std::memory_order_acquire); }
    void unlock() noexcept { m_held.store(false, std::memory_order_release); }

    class Scoped
    {
    public:
        explicit Scoped(TsSpinLock& lock) noexcept : m_lock(lock) { m_lock.lock(); }
        ~Scoped() { m_lock.unlock(); }
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;

    private:
        TsSpinLock& m_lock;
    };

private:
    std::atomic<bool> m_held{false};
};
