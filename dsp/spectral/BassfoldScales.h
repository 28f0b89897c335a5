#pragma once

#include "framework/processor/TsSelector.h"

#include <cmath>

// How the bass-fold reads its normalised parameters (single precision throughout).
namespace BassfoldScales
{
inline const float lnLowestHz = std::log(20.0f);
inline const float lnFrequencySpan = std::log(22000.0f) - lnLowestHz;
constexpr float pi = 3.14159265f;

// 20 Hz at 0 to 22 kHz at 1, logarithmic.
inline float hz(float position) noexcept { return std::exp(position * lnFrequencySpan + lnLowestHz); }

// 0.01 .. 1 .. 100 over 0 .. 0.5 .. 1; the time-domain split takes ratios of widths, so never 0.
inline float timeDomainWidth(float position) noexcept
{
    const float width = 0.01f * std::pow(100.0f, position);
    return position == 0.0f || width == 0.0f ? 0.01f : width;
}

// The spectral modes may fold completely: 0 at the bottom of the range.
inline float spectralWidth(float position) noexcept { return position == 0.0f ? 0.0f : 0.01f * std::pow(100.0f, position); }

// 0.1 .. 10, 1 at the centre.
inline float trim(float position) noexcept { return 0.1f * std::pow(100.0f, position); }

// Radians, 0 at the centre, -pi .. pi.
inline float phase(float position) noexcept { return (position - 0.5f) * 2.0f * pi; }

inline int choice(float position) noexcept { return TsSelector::fromValue(position); }

struct StereoGains
{
    float left = 1.0f;
    float right = 1.0f;
};

// The side the balance moves away from falls to -60 dB at the end of the range.
inline StereoGains balance(float position, float stereoTrim) noexcept
{
    StereoGains gains;
    if (position < 0.5f)
        gains.right = 0.001f * std::pow(1000.0f, 2.0f * position);
    else if (position > 0.5f)
        gains.left = 0.001f * std::pow(1000.0f, 2.0f * (1.0f - position));
    gains.left *= stereoTrim;
    gains.right *= stereoTrim;
    return gains;
}
} // namespace BassfoldScales
