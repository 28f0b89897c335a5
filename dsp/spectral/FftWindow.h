#pragma once

#include <vector>

// Window types: 0 rectangular, 1 Hamming, 2 Hann, 3 Blackman, 4 Blackman-Harris (4 terms).
constexpr int kFftWindowTypeCount = 5;

// Cached symmetric window of count + 1 points, rebuilt only when count or type change.
class FftWindowTable
{
public:
    // [setup thread] Allocates when the count grows.
    void prepare(int count, int type);

    int getCount() const noexcept { return m_count; }
    int getType() const noexcept { return m_type; }

    // [any thread] Multiplies samples 0 .. count of the buffer by the table.
    void apply(double* buffer) const noexcept;

private:
    int m_count = -1;
    int m_type = -1;
    std::vector<float> m_table;
};
