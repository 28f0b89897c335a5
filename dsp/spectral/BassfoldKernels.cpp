/*
 * Builds the frequency responses of the bass-fold kernels: the per-bin width W, and the mono
 * kernels' inherited inverse response with the bins below the high-pass set to zero.
 */
#include "dsp/spectral/BassfoldKernels.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kSmallestWidth = 0.0001f;

// The first bin a high-pass keeps; 0 when there is none.
int firstKeptBin(const FreqDomainConvolution& kernel, float highPassHz) noexcept
{
    return highPassHz > 0.0f ? kernel.binForFrequency(highPassHz) : 0;
}
} // namespace

int FftBassfold::buildResponse(Complex* response)
{
    const int last = getLength() / 2;
    const int firstKept = firstKeptBin(*this, m_shape.highPassHz);
    const int lowEdge = std::max(1, binForFrequency(m_shape.lowHz));
    const int highEdge = std::max(1, binForFrequency(m_shape.highHz));
    const double binsPerHz = getSampleRate() > 0.0 ? getLength() / getSampleRate() : 0.0;
    const double lnLow = std::log(binsPerHz * m_shape.lowHz);
    const double lnHigh = std::log(binsPerHz * m_shape.highHz);
    // Widths of 0 are raised to 0.0001 here only so their logarithm is finite; bins at or below
    // the low edge still get the unclamped low width. Example: widths 0 and 1, 90 and 170 Hz, 8192
    // points at 48 kHz put the edges near bins 15.4 and 29.0, and bin 21, about midway on log
    // frequency, gets about sqrt(0.0001 × 1) = 0.01.
    const double lambdaLow = std::log(std::max(m_shape.lowWidth, kSmallestWidth));
    const double lambdaHigh = std::log(std::max(m_shape.highWidth, kSmallestWidth));

    for (int k = 0; k <= last; ++k)
    {
        double width = m_shape.highWidth;
        // The high-pass test comes first, so it zeroes bins even below the low edge.
        if (k < firstKept)
            width = 0.0;
        else if (k <= lowEdge)
            width = m_shape.lowWidth;
        else if (k < highEdge)
            width = std::exp((std::log(static_cast<double>(k)) - lnLow) / (lnHigh - lnLow) * (lambdaHigh - lambdaLow) + lambdaLow);
        response[k] = {width, 0.0};
    }
    return last;
}

int FftBassfoldInverse::buildResponse(Complex* response)
{
    const int last = FftInverseFilter::buildResponse(response);
    // Clamped to last + 1, so a high-pass bin beyond the response's end stops the fill at the end.
    std::fill(response, response + std::min(firstKeptBin(*this, m_highPassHz), last + 1), Complex{0.0, 0.0});
    return last;
}
