#pragma once

#include "dsp/spectral/FftWindow.h"
#include "dsp/spectral/FreqDomainOperator.h"
#include "dsp/spectral/TsSpinLock.h"

#include <atomic>
#include <memory>

// Designs a linear-phase FIR kernel from a desired frequency response (frequency sampling with a
// Blackman-Harris window) and holds it for an overlap-add filter. A design goes into the back
// kernel; commitKernel swaps it in under the kernel lock, so the audio path never sees half a
// kernel. Until the first commit the kernel is the identity.
class FreqDomainConvolution : public FreqDomainOperator
{
public:
    // length: FFT length; kernelLength: taps - 1 of the final kernel (the tail of the filter that
    // uses it); power: 1, or 2 to design half the length and square it (a steeper response).
    FreqDomainConvolution(int length, int kernelLength, int power);
    virtual ~FreqDomainConvolution() = default;

    FreqDomainConvolution(const FreqDomainConvolution&) = delete;
    FreqDomainConvolution& operator=(const FreqDomainConvolution&) = delete;

    // Writes the desired response (length/2 + 1 bins) and returns length/2. Default: (1, 0).
    virtual int buildResponse(Complex* response);

    // [setup thread] 0 maps every frequency to bin 0.
    void setSampleRate(double sampleRate) noexcept { m_sampleRate = sampleRate; }
    double getSampleRate() const noexcept { return m_sampleRate; }

    // [any thread] floor(length * hz / sampleRate), at most length/2; 0 before a rate is set.
    int binForFrequency(float hz) const noexcept;

    // [one designing thread] Designs into the back kernel; returns length/2 when powered, else 0.
    int designKernel() noexcept;
    // [the designing thread] Makes the designed kernel current.
    void commitKernel() noexcept;

    // [audio thread] Multiplies a spectrum by the current kernel, under the kernel lock.
    void applyKernel(Complex* spectrum) noexcept;

    int getKernelLength() const noexcept { return m_kernelLength; }
    int getKernelPower() const noexcept { return m_power; }
    bool hasKernel() const noexcept { return m_hasKernel.load(std::memory_order_relaxed); }
    bool isDesignDirty() const noexcept { return m_designDirty.load(std::memory_order_relaxed); }
    bool isKernelPending() const noexcept { return m_kernelPending.load(std::memory_order_relaxed); }

    // [audio thread] Holds the kernel lock while a caller reads the current kernel, so that no
    // commit swaps it in the meantime.
    class ScopedFrontKernel
    {
    public:
        explicit ScopedFrontKernel(FreqDomainConvolution& owner) noexcept
            : m_hold(owner.m_kernelLock), m_kernel(owner.m_front.get())
        {
        }
        const Complex* get() const noexcept { return m_kernel; }

    private:
        TsSpinLock::Scoped m_hold;
        const Complex* m_kernel;
    };

    // [setup thread] The current kernel (length/2 + 1 bins); not for use while commits can happen.
    const Complex* getFrontKernel() const noexcept { return m_front.get(); }

private:
    std::unique_ptr<Complex[]> m_front;
    std::unique_ptr<Complex[]> m_back;
    std::unique_ptr<double[]> m_impulse;
    int m_kernelLength;
    int m_power;
    std::atomic<bool> m_hasKernel{false};
    std::atomic<bool> m_designDirty{true};
    std::atomic<bool> m_kernelPending{false};
    TsSpinLock m_kernelLock;
    double m_sampleRate = 0.0;
    FftWindowTable m_firWindow;
};

// The complement of another convolution's response, 1 - R, rotated by a phase angle.
class FftInverseFilter : public FreqDomainConvolution
{
public:
    using FreqDomainConvolution::FreqDomainConvolution;

    int buildResponse(Complex* response) override;

    // [designing thread] Takes the source's sample rate and designs at once; source not owned.
    void setSource(FreqDomainConvolution* source) noexcept;
    void setRotation(float radians) noexcept { m_rotation = radians; }

private:
    FreqDomainConvolution* m_source = nullptr;
    float m_rotation = 0.0f;
};
