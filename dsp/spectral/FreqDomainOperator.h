#pragma once

#include "dsp/spectral/Fft.h"

#include <array>
#include <atomic>
#include <memory>

// Transform length and the scratch space for packing spectra, shared by the framing filters and
// the kernel designers. Up to eight transforms may run through one operator at once.
class FreqDomainOperator
{
public:
    static constexpr int kScratchCount = 8;

    // length: one of the supported FFT lengths.
    explicit FreqDomainOperator(int length);

    int getLength() const noexcept { return m_length; }
    int getNumBins() const noexcept { return m_length / 2 + 1; }

    // [any thread] length real samples -> length/2 + 1 bins.
    void forwardFft(const double* block, Complex* spectrum) noexcept;
    // [any thread] length/2 + 1 bins -> length real samples (scaled: inverts forwardFft).
    void inverseFft(const Complex* spectrum, double* block) noexcept;

private:
    struct Scratch
    {
        std::unique_ptr<double[]> samples;
        std::atomic<bool> busy{false};
    };

    double* claimScratch() noexcept;
    void releaseScratch(const double* samples) noexcept;

    int m_length;
    std::array<Scratch, kScratchCount> m_scratch;
};
