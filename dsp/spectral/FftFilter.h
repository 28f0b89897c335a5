#pragma once

#include "dsp/spectral/FftWindow.h"
#include "dsp/spectral/FreqDomainOperator.h"
#include "dsp/spectral/TsSpinLock.h"
#include "framework/processor/CDelayFilter.h"

#include <array>
#include <memory>

// Receives the spectrum of every completed frame and may modify it in place.
class FftFilterCallBack
{
public:
    static constexpr int kMaxPartners = 8;

    virtual ~FftFilterCallBack() = default;

    // [audio thread] spectrum: length/2 + 1 bins. Exceptions are caught by the filter.
    virtual void processSpectrum(int length, Complex* spectrum, void* userData) = 0;

    // Callbacks that cooperate across several filters keep each other and the last spectrum here.
    std::array<FftFilterCallBack*, kMaxPartners> partners{};
    Complex* lastSpectrum = nullptr;
};

// Frames a stream into blocks of `hop` new samples, transforms each frame, lets the callback see
// the spectrum, transforms back and delivers a continuous output delayed by getLatency().
//
// [audio thread] Per host block, for a set of filters that advance together: split the block into
// chunks of at most getHop() samples; for each chunk call pushInput on every filter, then
// processFrame on every filter, then pullOutput on every filter with the same count.
// Nothing allocates while streaming; push, process and pull each hold the filter's lock.
class FftFilter : public FreqDomainOperator
{
public:
    // length: a supported FFT length; callback: not owned, may be null.
    FftFilter(int length, FftFilterCallBack* callback, void* userData);
    virtual ~FftFilter() = default;

    FftFilter(const FftFilter&) = delete;
    FftFilter& operator=(const FftFilter&) = delete;

    // [audio thread] Consumes samples up to the end of the current frame; when the frame completes,
    // it is transformed and the rest of the input is kept (the caller's memory must stay valid
    // until the next pullOutput, which consumes it).
    void pushInput(const float* input, int count) noexcept;
    // [audio thread] Delivers count samples of the delayed output.
    void pullOutput(float* output, int count) noexcept;

    virtual bool processFrame() noexcept;
    // [setup thread] Clears all stream state; takes no lock.
    virtual void reset() noexcept;
    virtual void clearOutput() noexcept;
    virtual int getLatency() const noexcept;
    // [setup thread] Allocates the delay line (capacity 65536 samples).
    virtual void setInputDelay(int samples);

    // [setup thread] Builds the table for the whole frame.
    void setWindow(int type, bool applyWindow);

    int getHop() const noexcept { return m_hop; }
    const Complex* getSpectrum() const noexcept { return m_spectrum.get(); }

protected:
    FftFilter(int length, int tailLength, FftFilterCallBack* callback, void* userData);

    virtual void spectrumReady() noexcept;
    // The frame holds the inverse of the last spectrum (length samples); runs before its first
    // hop samples are delivered.
    virtual void postInverse() noexcept {}

    double* frame() noexcept { return m_frame.get(); }
    int getTailLength() const noexcept { return m_tailLength; }

private:
    static constexpr int kInputDelayCapacity = 65536;

    void pushUnlocked(const float* input, int count) noexcept;
    void completeFrame() noexcept;
    void appendFrameToRing() noexcept;

    const int m_tailLength;
    int m_hop = 0;
    int m_fill = 0;
    std::unique_ptr<double[]> m_frame;
    std::unique_ptr<Complex[]> m_spectrum;
    std::unique_ptr<double[]> m_ring;
    int m_ringSize;
    int m_ringEnd = 0;
    int m_ringWrite = 0;
    int m_ringRead = 0;
    bool m_frameReady = false;
    const float* m_pendingInput = nullptr;
    int m_pendingCount = 0;
    void* m_userData;
    FftFilterCallBack* m_callback;
    bool m_applyWindow = false;
    FftWindowTable m_window;
    std::unique_ptr<CDelayFilter<float>> m_inputDelay;
    TsSpinLock m_lock;
};

// Overlap-add fast convolution: each frame carries hop = length - tail new samples followed by
// zeros, so a kernel of up to tail + 1 taps applied in the callback does not wrap around.
class FftFilterWithCallBack : public FftFilter
{
public:
    FftFilterWithCallBack(int length, int tailLength, FftFilterCallBack* callback, void* userData);

    void reset() noexcept override;
    int getLatency() const noexcept override;

protected:
    void postInverse() noexcept override;

private:
    std::unique_ptr<double[]> m_tail;
};
