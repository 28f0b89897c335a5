#include "dsp/spectral/TsSharedLock.h"

bool TsSharedLock::tryLockShared() noexcept
{
    int state = m_state.load(std::memory_order_relaxed);
    // Another reader changing the count is no reason to give up; only a writer is.
    while (state >= 0)
        if (m_state.compare_exchange_weak(state, state + 1, std::memory_order_acquire, std::memory_order_relaxed))
            return true;
    return false;
}

bool TsSharedLock::tryLockExclusive() noexcept
{
    int expected = 0;
    return m_state.compare_exchange_strong(expected, -1, std::memory_order_acquire, std::memory_order_relaxed);
}

void TsSharedLock::unlockShared() noexcept
{
    m_state.fetch_sub(1, std::memory_order_release);
}

void TsSharedLock::unlockExclusive() noexcept
{
    m_state.store(0, std::memory_order_release);
}
