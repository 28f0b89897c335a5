#pragma once

#include <algorithm>
#include <vector>

// Single-channel integer-sample delay line. The ring holds capacity + 1 samples so that a delay of
// exactly `capacity` is reachable. Not thread-safe: one owner thread processes and sets the delay.
template <typename T>
class CDelayFilter
{
public:
    CDelayFilter (int capacityInSamples, bool startAtMaximum)
        : capacity (std::max (0, capacityInSamples)),
          delay (startAtMaximum ? capacity : 0),
          ring (static_cast<size_t> (capacity) + 1, T {})
    {
    }

    virtual ~CDelayFilter() = default;

    int getCapacity() const noexcept { return capacity; }
    int getDelay() const noexcept { return delay; }

    // Out-of-range requests are clamped so that the read position always stays inside the ring.
    void setDelay (int newDelay) noexcept { delay = std::clamp (newDelay, 0, capacity); }

    T process (T input) noexcept
    {
        if (++writePosition > capacity)
            writePosition = 0;

        ring[static_cast<size_t> (writePosition)] = input;

        int readPosition = writePosition - delay;
        if (readPosition < 0)
            readPosition += capacity + 1;

        return ring[static_cast<size_t> (readPosition)];
    }

    void clear() noexcept
    {
        std::fill (ring.begin(), ring.end(), T {});
        writePosition = 0;
    }

private:
    int capacity;
    int delay;
    std::vector<T> ring;
    int writePosition = 0;
};
