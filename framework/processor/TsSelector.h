#pragma once

#include <algorithm>

// Integer settings (selectors, counts, versions) live in normalised parameters as n / 1000.
namespace TsSelector
{
inline int fromValue (float value) noexcept
{
    const float scaled = value * 1000.0f + 0.5f;
    if (! (scaled > 0.0f)) // also catches NaN
        return 0;
    return std::min (1000, static_cast<int> (std::min (scaled, 1001.0f)));
}

inline float toValue (int selector) noexcept { return static_cast<float> (std::clamp (selector, 0, 1000)) / 1000.0f; }
} // namespace TsSelector
