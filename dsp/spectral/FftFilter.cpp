/*
 * Streams samples through a frame-based spectral process: pushes gather hop new samples in
 * m_frame, zero the rest, optionally window and transform it, and hand the spectrum to the
 * callback. processFrame transforms the spectrum back into m_frame, lets postInverse adjust it,
 * and appends its first hop samples to a ring four frames long that pullOutput drains. The ring
 * starts with hop zeros, which is the reported latency. Input left over once a frame completes is
 * held as a pointer and pushed at the start of the next pullOutput. The subclass saves each
 * inverse frame's samples past the hop and adds them to later frames (overlap-add).
 */
#include "dsp/spectral/FftFilter.h"

#include <algorithm>

FftFilter::FftFilter(int length, FftFilterCallBack* callback, void* userData)
    : FftFilter(length, 0, callback, userData)
{
}

// The tail is clamped to at most length - 1, so hop = length - tail is always at least 1.
FftFilter::FftFilter(int length, int tailLength, FftFilterCallBack* callback, void* userData)
    : FreqDomainOperator(length),
      m_tailLength(std::clamp(tailLength, 0, length - 1)),
      m_frame(std::make_unique<double[]>(static_cast<size_t>(length))),
      m_spectrum(std::make_unique<Complex[]>(static_cast<size_t>(getNumBins()))),
      m_ring(std::make_unique<double[]>(static_cast<size_t>(4 * length))),
      m_ringSize(4 * length),
      m_userData(userData),
      m_callback(callback)
{
    m_window.prepare(length - 1, 0);
    FftFilter::reset();
}

void FftFilter::reset() noexcept
{
    const int length = getLength();
    m_fill = 0;
    m_hop = length - m_tailLength;
    // The ring starts with one hop of silence: the framing delay.
    m_ringRead = 0;
    // With length 1024 and tail 256, hop is 768, so the first 768 pulled samples are zeros.
    m_ringEnd = m_ringWrite = m_hop;
    std::fill_n(m_frame.get(), length, 0.0);
    std::fill_n(m_ring.get(), m_ringSize, 0.0);
    std::fill_n(m_spectrum.get(), getNumBins(), Complex{0.0, 0.0});
    if (m_inputDelay != nullptr)
        m_inputDelay->clear();
    m_frameReady = false;
    m_pendingInput = nullptr;
    m_pendingCount = 0;
}

void FftFilter::setWindow(int type, bool applyWindow)
{
    m_window.prepare(getLength() - 1, type);
    m_applyWindow = applyWindow;
}

void FftFilter::setInputDelay(int samples)
{
    auto delay = std::make_unique<CDelayFilter<float>>(kInputDelayCapacity, false);
    delay->setDelay(std::min(kInputDelayCapacity, samples));
    m_inputDelay = std::move(delay);
}

int FftFilter::getLatency() const noexcept
{
    return std::max(0, m_hop);
}

void FftFilter::spectrumReady() noexcept
{
    if (m_callback == nullptr)
        return;
    try
    {
        m_callback->processSpectrum(getLength(), m_spectrum.get(), m_userData);
    }
    catch (...)
    {
        // A failing analysis or kernel must not stop the stream: the spectrum goes on as it is.
    }
}

void FftFilter::pushInput(const float* input, int count) noexcept
{
    TsSpinLock::Scoped hold(m_lock);
    pushUnlocked(input, count);
}

void FftFilter::pushUnlocked(const float* input, int count) noexcept
{
    // With hop 768, m_fill 700 and count 512, taken is 68; the frame completes and the other 444
    // samples become pending.
    const int taken = std::clamp(m_hop - m_fill, 0, std::max(0, count));
    double* write = m_frame.get() + m_fill;
    for (int i = 0; i < taken; ++i)
        write[i] = m_inputDelay != nullptr ? m_inputDelay->process(input[i]) : input[i];
    m_fill += taken;

    if (m_fill < m_hop)
        return;
    completeFrame();
    if (count > taken)
    {
        // This points into the caller's memory; pullOutput pushes it before reading, which may
        // complete another frame.
        m_pendingInput = input + taken;
        m_pendingCount = count - taken;
    }
}

void FftFilter::completeFrame() noexcept
{
    // processFrame writes the inverse into m_frame, so the samples past the hop must be zeroed
    // again before each forward transform.
    std::fill(m_frame.get() + m_hop, m_frame.get() + getLength(), 0.0);
    m_fill = 0;
    if (m_applyWindow)
        m_window.apply(m_frame.get());
    forwardFft(m_frame.get(), m_spectrum.get());
    spectrumReady();
    m_frameReady = true;
}

bool FftFilter::processFrame() noexcept
{
    TsSpinLock::Scoped hold(m_lock);
    if (!m_frameReady)
        return false;
    m_frameReady = false;
    inverseFft(m_spectrum.get(), m_frame.get());
    postInverse();
    appendFrameToRing();
    return true;
}

void FftFilter::appendFrameToRing() noexcept
{
    // A hop that would run past the ring restarts at 0; m_ringEnd keeps where the last lap's data
    // ends. With hop 256 and ring 1024, writes end at 256, 512, 768 and 1024, and the fifth starts
    // at 0.
    if (m_ringWrite + m_hop > m_ringSize)
        m_ringWrite = 0;
    std::copy_n(m_frame.get(), m_hop, m_ring.get() + m_ringWrite);
    m_ringWrite += m_hop;
    m_ringEnd = std::max(m_ringEnd, m_ringWrite);
}

void FftFilter::pullOutput(float* output, int count) noexcept
{
    TsSpinLock::Scoped hold(m_lock);
    if (m_pendingInput != nullptr)
    {
        const float* pending = m_pendingInput;
        const int pendingCount = m_pendingCount;
        m_pendingInput = nullptr;
        m_pendingCount = 0;
        pushUnlocked(pending, pendingCount);
    }

    count = std::max(0, count);
    const double* ring = m_ring.get();
    // The read would cross m_ringEnd: it takes what is left of this lap, then continues from the
    // start of the ring.
    if (m_ringEnd < m_ringRead + count)
    {
        // Only a caller pulling more than it pushed gets here with too little data; it reads stale
        // samples rather than memory outside the ring.
        const int beforeEnd = std::clamp(m_ringEnd - m_ringRead, 0, count);
        const int fromStart = std::min(count - beforeEnd, m_ringSize);
        std::transform(ring + m_ringRead, ring + m_ringRead + beforeEnd, output, [](double x) { return static_cast<float>(x); });
        std::transform(ring, ring + fromStart, output + beforeEnd, [](double x) { return static_cast<float>(x); });
        m_ringEnd = m_ringWrite;
        m_ringRead = fromStart;
        return;
    }
    std::transform(ring + m_ringRead, ring + m_ringRead + count, output, [](double x) { return static_cast<float>(x); });
    m_ringRead += count;
    // The reader reached the end of its lap, so it moves to the start, where the writer's newer
    // lap lies.
    if (m_ringRead >= m_ringEnd)
    {
        m_ringRead = 0;
        m_ringEnd = m_ringWrite;
    }
}

void FftFilter::clearOutput() noexcept
{
    // Only the samples are zeroed; read and write positions stay as they are.
    std::fill_n(m_ring.get(), m_ringSize, 0.0);
}

FftFilterWithCallBack::FftFilterWithCallBack(int length, int tailLength, FftFilterCallBack* callback, void* userData)
    : FftFilter(length, tailLength, callback, userData),
      m_tail(std::make_unique<double[]>(static_cast<size_t>(std::max(1, getTailLength()))))
{
}

void FftFilterWithCallBack::reset() noexcept
{
    FftFilter::reset();
    std::fill_n(m_tail.get(), getTailLength(), 0.0);
}

int FftFilterWithCallBack::getLatency() const noexcept
{
    return FftFilter::getLatency() + getTailLength() / 2;
}

void FftFilterWithCallBack::postInverse() noexcept
{
    const int tail = getTailLength();
    const int hop = getHop();
    double* out = frame();
    // With tail 3 and hop 2, the new frame's first 2 samples receive saved tail samples 0 and 1,
    // and saved sample 2 is still pending.
    const int carried = std::min(tail, hop);
    const int stillPending = tail > hop ? tail - hop : 0;
    for (int i = 0; i < carried; ++i)
        out[i] += m_tail[i];
    // Slot i is written after reading slot carried + i, which lies further on, so this loop must
    // run forward.
    for (int i = 0; i < stillPending; ++i)
        m_tail[i] = out[hop + i] + m_tail[carried + i];
    for (int i = stillPending; i < tail; ++i)
        m_tail[i] = out[hop + i];
}
