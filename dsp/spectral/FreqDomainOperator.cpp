/*
 * Runs forward and inverse real FFTs of one fixed length. Each transform borrows one of eight
 * preallocated scratch buffers, so concurrent callers share no buffer and never allocate. Every
 * transform claims a buffer before packing and releases it right after.
 */
#include "dsp/spectral/FreqDomainOperator.h"

#include <thread>

FreqDomainOperator::FreqDomainOperator(int length) : m_length(length)
{
    for (Scratch& scratch : m_scratch)
        scratch.samples = std::make_unique<double[]>(static_cast<size_t>(length));
}

double* FreqDomainOperator::claimScratch() noexcept
{
    for (;;)
    {
        // exchange(true) tests and takes a slot in one atomic step, so two threads never get the
        // same buffer. When all eight are busy, the caller yields and retries with no limit.
        for (Scratch& scratch : m_scratch)
            if (!scratch.busy.exchange(true, std::memory_order_acquire))
                return scratch.samples.get();
        std::this_thread::yield();
    }
}

void FreqDomainOperator::releaseScratch(const double* samples) noexcept
{
    // Matching is by pointer, so a pointer that did not come from this operator releases nothing.
    for (Scratch& scratch : m_scratch)
        if (scratch.samples.get() == samples)
            scratch.busy.store(false, std::memory_order_release);
}

void FreqDomainOperator::forwardFft(const double* block, Complex* spectrum) noexcept
{
    double* scratch = claimScratch();
    realToSpectrum(m_length, block, spectrum, scratch);
    releaseScratch(scratch);
}

void FreqDomainOperator::inverseFft(const Complex* spectrum, double* block) noexcept
{
    double* scratch = claimScratch();
    spectrumToReal(m_length, spectrum, block, scratch);
    releaseScratch(scratch);
}
