/*
 * Builds a table of count + 1 window coefficients and multiplies a sample buffer by it in place.
 * prepare rebuilds the table only when count or type change, and apply reuses it.
 */
#include "dsp/spectral/FftWindow.h"

#include <algorithm>
#include <cmath>

namespace
{
float windowPoint(int type, int i, int count)
{
    constexpr double twoPi = 6.283185307179586476925;
    // Phase runs from 0 at i = 0 to 2π at i = count, so the first and last points are equal. For
    // example, count 4 with type 2 gives 0, 0.5, 1, 0.5, 0. A count of 0 gives phase 0 for its
    // single point.
    const double phase = count > 0 ? twoPi * i / count : 0.0;
    const double c1 = std::cos(phase), c2 = std::cos(2.0 * phase), c3 = std::cos(3.0 * phase);
    switch (type)
    {
    case 1: return static_cast<float>(0.53836f - 0.46164f * c1);
    case 2: return static_cast<float>(0.5f - 0.5f * c1);
    case 3: return static_cast<float>(0.42f - 0.5f * c1 + 0.08f * c2);
    case 4: return static_cast<float>(0.35875f - 0.48829f * c1 + 0.14128f * c2 - 0.01168f * c3);
    default: return 1.0f;
    }
}
} // namespace

void FftWindowTable::prepare(int count, int type)
{
    count = std::max(0, count);
    // Out-of-range types are clamped, not rejected. Type 0 falls to the default case, which is all
    // ones.
    type = std::clamp(type, 0, kFftWindowTypeCount - 1);
    // The initial -1 members can never equal a clamped pair, so the first call always builds the
    // table.
    if (count == m_count && type == m_type)
        return;
    m_table.resize(static_cast<size_t>(count) + 1);
    for (int i = 0; i <= count; ++i)
        m_table[static_cast<size_t>(i)] = windowPoint(type, i, count);
    m_count = count;
    m_type = type;
}

void FftWindowTable::apply(double* buffer) const noexcept
{
    // Touches exactly count + 1 samples, so the buffer must hold that many. Before any prepare the
    // table is empty and nothing changes.
    for (size_t i = 0; i < m_table.size(); ++i)
        buffer[i] *= m_table[i];
}
