/*
 * Analyses nine audio channels with 256-point framing filters and publishes their spectra. Eight
 * partner callbacks keep the spectrum pointer of the frame they just completed. The ninth filter
 * is pushed last; its callback gathers all nine and hands them to the observer, which copies the
 * bins into per-channel atomic holders under the shared lock mode. tap drives the pushes in
 * frame-aligned chunks, while clear and length changes take the lock exclusively.
 */
#include "dsp/spectral/SpatialHazeObserver.h"

#include <algorithm>

// All storage is sized here. For example, maxLength 256 gives 129 bins, stored as 258 doubles per
// channel.
SpatialHazeObserver::SpatialHazeObserver(int maxLength) : m_capacityBins(std::max(0, maxLength) / 2 + 1)
{
    for (auto& holder : m_holders)
        holder = std::make_unique<std::atomic<double>[]>(2 * static_cast<size_t>(m_capacityBins));
    zeroHolders();
}

void SpatialHazeObserver::zeroHolders() noexcept
{
    for (auto& holder : m_holders)
        for (int i = 0; i < 2 * m_capacityBins; ++i)
            holder[static_cast<size_t>(i)].store(0.0, std::memory_order_relaxed);
}

void SpatialHazeObserver::observeFreqData(const Complex* const* spectra, int length)
{
    const int bins = length / 2 + 1;
    // A length needing more bins than were allocated is dropped rather than grown, so the audio
    // thread never allocates.
    if (length <= 0 || bins > m_capacityBins)
        return;
    if (length != getLength())
    {
        // Waits out readers so none sees bins of two lengths. Old bins are zeroed before the new
        // length is published.
        TsSharedLock::ExclusiveGuard resize(m_lock, TsSharedLock::Wait::untilGranted);
        zeroHolders();
        m_length.store(length, std::memory_order_relaxed);
    }

    // Publishing shares the lock with readers, but a held exclusive mode makes this single try
    // fail and the frame is dropped.
    TsSharedLock::SharedGuard publish(m_lock, TsSharedLock::Wait::tryOnce);
    if (!publish.isGranted())
        return;
    for (int c = 0; c < kChannels; ++c)
    {
        std::atomic<double>* holder = m_holders[static_cast<size_t>(c)].get();
        for (int k = 0; k < bins; ++k)
        {
            holder[2 * k].store(spectra[c][k].re, std::memory_order_relaxed);
            holder[2 * k + 1].store(spectra[c][k].im, std::memory_order_relaxed);
        }
    }
}

void SpatialHazeObserver::clear()
{
    TsSharedLock::ExclusiveGuard hold(m_lock, TsSharedLock::Wait::untilGranted);
    zeroHolders();
}

Complex SpatialHazeObserver::getBin(int channel, int bin) const noexcept
{
    // Out-of-range requests give (0, 0); before the first frame getNumBins is 0, so every bin
    // does.
    if (channel < 0 || channel >= kChannels || bin < 0 || bin >= getNumBins())
        return {0.0, 0.0};
    const std::atomic<double>* holder = m_holders[static_cast<size_t>(channel)].get();
    return {holder[2 * bin].load(std::memory_order_relaxed), holder[2 * bin + 1].load(std::memory_order_relaxed)};
}

void SpatialHazeObserver_FilterCallBack0::processSpectrum(int, Complex* spectrum, void*)
{
    // Only the pointer is kept. The publishing callback reads it in the same tap chunk, because
    // all nine filters complete their frames together.
    lastSpectrum = spectrum;
}

void SpatialHazeObserver_FilterCallBack1::processSpectrum(int length, Complex* spectrum, void*)
{
    if (m_observer == nullptr)
        return;
    const Complex* spectra[SpatialHazeObserver::kChannels];
    for (int c = 0; c < SpatialHazeObserver::kChannels - 1; ++c)
    {
        const FftFilterCallBack* partner = partners[static_cast<size_t>(c)];
        // Publishes only when all eight partners hold a spectrum; otherwise it returns and clears
        // none of them.
        if (partner == nullptr || partner->lastSpectrum == nullptr)
            return;
        spectra[c] = partner->lastSpectrum;
    }
    for (int c = 0; c < SpatialHazeObserver::kChannels - 1; ++c)
        partners[static_cast<size_t>(c)]->lastSpectrum = nullptr;
    spectra[SpatialHazeObserver::kChannels - 1] = spectrum;
    m_observer->observeFreqData(spectra, length);
}

SpatialHazeAnalysis::SpatialHazeAnalysis()
{
    for (size_t c = 0; c < m_partnerCallBacks.size(); ++c)
        m_publishingCallBack.partners[c] = &m_partnerCallBacks[c];
    m_publishingCallBack.setObserver(&m_observer);
}

void SpatialHazeAnalysis::prepare()
{
    for (size_t c = 0; c < m_filters.size(); ++c)
    {
        // Filters 0..7 get partner callbacks and filter 8 the publishing one, matching tap's push
        // order with filter 8 last.
        FftFilterCallBack* callback = c < m_partnerCallBacks.size() ? static_cast<FftFilterCallBack*>(&m_partnerCallBacks[c])
                                                                    : &m_publishingCallBack;
        callback->lastSpectrum = nullptr;
        m_filters[c] = std::make_unique<FftFilter>(kLength, callback, nullptr);
    }
    m_frameFill = 0;
}

void SpatialHazeAnalysis::restart() noexcept
{
    for (auto& filter : m_filters)
        if (filter != nullptr)
            filter->reset();
    for (auto& callback : m_partnerCallBacks)
        callback.lastSpectrum = nullptr;
    m_frameFill = 0;
}

void SpatialHazeAnalysis::tap(int point, const float* const* channels, int numChannels, int numSamples,
                              bool hazeDisplayOn) noexcept
{
    // Only the tap point selected by hazeDisplayOn is analysed. Before prepare the filters are
    // null and the call does nothing.
    if (point != (hazeDisplayOn ? kPointPre : kPointPost) || m_filters[0] == nullptr)
        return;
    std::array<const float*, SpatialHazeObserver::kChannels> sources{};
    for (size_t c = 0; c < sources.size(); ++c)
        sources[c] = kTapChannel[c] < std::min(numChannels, kTapChannels) ? channels[kTapChannel[c]] : nullptr;

    // Chunks end where frames end, so a push completes at most one frame and leaves no input pending:
    // only the forward transforms run, the filters' output side is never needed.
    for (int start = 0; start < numSamples;)
    {
        // For example, with 200 samples already in the frame and a 100-sample block, the chunks
        // are 56 (closing the frame) and then 44.
        const int count = std::min(kLength - m_frameFill, numSamples - start);
        for (size_t c = 0; c < m_filters.size(); ++c)
            m_filters[c]->pushInput(sources[c] != nullptr ? sources[c] + start : m_silence.data(), count);
        m_frameFill = (m_frameFill + count) % kLength;
        start += count;
    }
}
