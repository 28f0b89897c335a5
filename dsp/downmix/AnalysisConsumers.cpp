/*
 * Packs a consumer count and a period number into one atomic word, so the audio thread always
 * reads the two together. attach raises the count, and when the count rises from zero it also
 * starts a new period. A Handle releases once through detach or its destructor and then clears its
 * owner, so no handle releases twice.
 */
#include "AnalysisConsumers.h"

namespace
{
constexpr std::uint64_t countMask = 0xffffffffu;
constexpr int periodShift = 32;
} // namespace

AnalysisConsumers::Handle& AnalysisConsumers::Handle::operator= (Handle&& other) noexcept
{
    if (this != &other)
    {
        detach();
        owner = other.owner;
        other.owner = nullptr;
    }
    return *this;
}

void AnalysisConsumers::Handle::detach() noexcept
{
    if (owner != nullptr)
        owner->release();
    owner = nullptr;
}

AnalysisConsumers::Handle AnalysisConsumers::attach() noexcept
{
    auto expected = word.load (std::memory_order_relaxed);
    std::uint64_t desired = 0;
    do
    {
        const auto count = expected & countMask;
        // Example: period 3 with count 0 becomes period 4 with count 1, while period 3 with count
        // 2 becomes period 3 with count 3.
        const auto period = (expected >> periodShift) + (count == 0 ? 1u : 0u);
        desired = (period << periodShift) | (count + 1);
    } while (! word.compare_exchange_weak (expected, desired, std::memory_order_relaxed));
    return Handle (*this);
}

void AnalysisConsumers::release() noexcept
{
    // The period is left alone here; only the next attach from a count of zero starts a new one.
    word.fetch_sub (1, std::memory_order_relaxed);
}

AnalysisConsumers::State AnalysisConsumers::read() const noexcept
{
    const auto value = word.load (std::memory_order_relaxed);
    return { (value & countMask) != 0, static_cast<std::uint32_t> (value >> periodShift) };
}
