#pragma once

// Anti-denormal noise: a value of about 1e-20 with random sign, added to a
// sample before it enters a recursive filter so that the recursion never
// decays into denormal numbers on silence.
//
// States are process-wide and advanced by every instance's audio thread. A
// relaxed load and store (not a read-modify-write) keeps the audio path free
// of locked instructions; steps lost when two instances interleave do not
// matter, any sequence of these values serves.

#include <atomic>
#include <cstdint>
#include <cstring>

using DenormalNoiseState = std::atomic<std::uint32_t>;

// [audio thread]
inline float nextDenormalNoise(DenormalNoiseState& state) noexcept
{
    const std::uint32_t s = state.load(std::memory_order_relaxed) * 1234567u + 890123u;
    state.store(s, std::memory_order_relaxed);
    // Fixed exponent 2^-67, random sign and top mantissa bits.
    const std::uint32_t bits = (s & 0x9E7F0000u) | 0x1E000000u;
    float noise;
    std::memcpy(&noise, &bits, sizeof noise);
    return noise;
}

// The process-wide states, one per filtered channel.
namespace DownmixNoise
{
inline DenormalNoiseState surroundLeft{1008};
inline DenormalNoiseState surroundRight{1009};
inline DenormalNoiseState rearSurroundLeft{1027};
inline DenormalNoiseState rearSurroundRight{1028};
inline DenormalNoiseState outputLeft{1304};
inline DenormalNoiseState outputRight{1305};
}

namespace BassFoldNoise
{
inline DenormalNoiseState left{178};
inline DenormalNoiseState right{179};
}
