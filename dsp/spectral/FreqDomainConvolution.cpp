/*
 * Designs FIR kernels by frequency sampling. A virtual buildResponse writes the desired response,
 * and designKernel turns it into a centred, windowed impulse and back into a spectrum in the back
 * buffer. commitKernel swaps that buffer with the front one under the spin lock, and applyKernel
 * multiplies audio spectra by the front buffer under the same lock. FftInverseFilter builds its
 * response from another instance's buildResponse.
 */
#include "dsp/spectral/FreqDomainConvolution.h"

#include <algorithm>
#include <cmath>
#include <utility>

FreqDomainConvolution::FreqDomainConvolution(int length, int kernelLength, int power)
    : FreqDomainOperator(length),
      m_front(std::make_unique<Complex[]>(static_cast<size_t>(getNumBins()))),
      m_back(std::make_unique<Complex[]>(static_cast<size_t>(getNumBins()))),
      m_impulse(std::make_unique<double[]>(static_cast<size_t>(length))),
      m_kernelLength(std::clamp(kernelLength, 0, length - 1)),
      m_power(std::clamp(power, 1, 2))
{
    // An all-(1, 0) front kernel makes applyKernel leave spectra unchanged until the first commit.
    std::fill_n(m_front.get(), getNumBins(), Complex{1.0, 0.0});
    // The window covers taps + 1 points, with taps = kernelLength / power. For example,
    // kernelLength 100 with power 2 gives a 51-point type-4 window.
    m_firWindow.prepare(m_kernelLength / m_power, 4);
}

int FreqDomainConvolution::buildResponse(Complex* response)
{
    std::fill_n(response, getNumBins(), Complex{1.0, 0.0});
    return getLength() / 2;
}

int FreqDomainConvolution::binForFrequency(float hz) const noexcept
{
    if (m_sampleRate <= 0.0)
        return 0;
    const double bin = std::floor(getLength() * static_cast<double>(hz) / m_sampleRate);
    return static_cast<int>(std::clamp(bin, 0.0, static_cast<double>(getLength() / 2)));
}

int FreqDomainConvolution::designKernel() noexcept
{
    const int length = getLength();
    const int taps = m_kernelLength / m_power; // taps - 1 before powering
    try
    {
        buildResponse(m_back.get());
    }
    catch (...)
    {
        // If an override throws, the base identity response is designed instead, so the method
        // stays noexcept.
        FreqDomainConvolution::buildResponse(m_back.get());
    }
    double* h = m_impulse.get();
    inverseFft(m_back.get(), h);

    // Centre the zero-phase response at taps/2 (in place, highest index first) and truncate.
    for (int i = taps; i >= 0; --i)
        h[i] = h[((i - taps / 2) % length + length) % length];
    // Zeroing past taps leaves taps + 1 samples for the window to shape. For example, taps 50
    // keeps h[0..50], with the zero-phase peak moved to h[25].
    std::fill(h + taps + 1, h + length, 0.0);
    m_firWindow.apply(h);
    forwardFft(h, m_back.get());

    // Squaring each bin convolves the kernel with itself, so 51 designed taps become 101, which is
    // kernelLength + 1 for kernelLength 100.
    if (m_power >= 2)
        for (int k = 0; k < getNumBins(); ++k)
        {
            const Complex bin = m_back[static_cast<size_t>(k)];
            Complex powered = bin;
            for (int p = 1; p < m_power; ++p)
                powered = complexMultiply(powered, bin);
            m_back[static_cast<size_t>(k)] = powered;
        }
    // Stays true until commitKernel, so callers can tell a design waits to be swapped in.
    m_kernelPending.store(true, std::memory_order_relaxed);
    return m_power >= 2 ? length / 2 : 0;
}

void FreqDomainConvolution::commitKernel() noexcept
{
    m_designDirty.store(false, std::memory_order_relaxed);
    m_hasKernel.store(true, std::memory_order_relaxed);
    {
        TsSpinLock::Scoped hold(m_kernelLock);
        // Swapping pointers keeps the locked section short, and the old front becomes the next
        // design's back buffer.
        std::swap(m_front, m_back);
    }
    m_kernelPending.store(false, std::memory_order_relaxed);
}

void FreqDomainConvolution::applyKernel(Complex* spectrum) noexcept
{
    TsSpinLock::Scoped hold(m_kernelLock);
    const Complex* kernel = m_front.get();
    for (int k = 0; k < getNumBins(); ++k)
        spectrum[k] = complexMultiply(spectrum[k], kernel[k]);
}

int FftInverseFilter::buildResponse(Complex* response)
{
    // Without a source, or with a different FFT length, the bin counts would not match, so the
    // identity is used.
    if (m_source == nullptr || m_source->getLength() != getLength())
        return FreqDomainConvolution::buildResponse(response);
    m_source->buildResponse(response);
    const Complex rotation{std::cos(m_rotation), std::sin(m_rotation)};
    for (int k = 0; k < getNumBins(); ++k)
        response[k] = complexMultiply({1.0 - response[k].re, -response[k].im}, rotation);
    return getLength() / 2;
}

void FftInverseFilter::setSource(FreqDomainConvolution* source) noexcept
{
    m_source = source;
    if (source != nullptr)
        setSampleRate(source->getSampleRate());
    // Designs into the back buffer only; the result stays pending until commitKernel.
    designKernel();
}
