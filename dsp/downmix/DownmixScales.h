#pragma once

#include <cmath>
#include <algorithm>

// The value scales of the downmix parameters: level positions in dB and frequency positions in Hz.
namespace DownmixScales
{
constexpr float minDb = -70.0f;
constexpr float dbRange = 90.0f;
constexpr double minHz = 20.0;
constexpr double maxHz = 22000.0;

constexpr float levelToDb (float position) noexcept { return position * dbRange + minDb; }
constexpr float dbToLevel (float db) noexcept { return std::clamp ((db - minDb) / dbRange, 0.0f, 1.0f); }

inline double frequencyToHz (double position) noexcept
{
    return std::pow (10.0, std::log10 (minHz) + (std::log10 (maxHz) - std::log10 (minHz)) * position);
}

inline double hzToFrequency (double hz) noexcept
{
    if (! (hz > 0.0))
        return 0.0;
    return std::clamp ((std::log10 (hz) - std::log10 (minHz)) / (std::log10 (maxHz) - std::log10 (minHz)), 0.0, 1.0);
}

// Surround delays: the normalised value times 100 is milliseconds.
inline float delayToMs (float position) noexcept { return position * 100.0f; }
} // namespace DownmixScales
