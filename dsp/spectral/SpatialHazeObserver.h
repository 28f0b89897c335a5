#pragma once

#include "dsp/spectral/FftFilter.h"
#include "dsp/spectral/TsJuceObserver.h"
#include "dsp/spectral/TsSharedLock.h"

#include <array>
#include <atomic>
#include <memory>

// Latest raw spectra of the nine haze channels (L, R, Ls, Rs, Lsr, Rsr, C, extra 8, extra 9).
// The audio thread publishes under the shared mode and drops a frame rather than wait; clear and
// a change of transform length take the exclusive mode. Readers take the shared mode once
// (SharedGuard with Wait::tryOnce) and read getLength/getBin while they hold it. Bins are relaxed
// atomics, so a reader may see a frame in which some channels are already the next one's.
class SpatialHazeObserver : public TsJuceObserverFreqDomain
{
public:
    static constexpr int kChannels = 9;

    // maxLength: the largest transform length ever observed; all storage is allocated here.
    explicit SpatialHazeObserver(int maxLength = 256);

    // [audio thread] spectra: kChannels pointers in haze-channel order, each length/2 + 1 bins.
    void observeFreqData(const Complex* const* spectra, int length) override;
    // [any thread] Zeroes every holder (waits for readers to let go).
    void clear() override;

    TsSharedLock& getLock() noexcept { return m_lock; }
    // [reader, under the shared mode] 0 before the first frame.
    int getLength() const noexcept { return m_length.load(std::memory_order_relaxed); }
    int getNumBins() const noexcept { return getLength() > 0 ? getLength() / 2 + 1 : 0; }
    Complex getBin(int channel, int bin) const noexcept;

private:
    void zeroHolders() noexcept;

    TsSharedLock m_lock{"SpatialHazeObserver::observeFreqData"};
    int m_capacityBins;
    std::atomic<int> m_length{0};
    std::array<std::unique_ptr<std::atomic<double>[]>, kChannels> m_holders; // re, im interleaved
};

// Callback of haze channels 0 .. 7: keeps the spectrum of the frame just completed.
class SpatialHazeObserver_FilterCallBack0 : public FftFilterCallBack
{
public:
    void processSpectrum(int length, Complex* spectrum, void* userData) override;
};

// Callback of haze channel 8, whose filter is pushed last: hands the nine spectra of a frame to
// the observer once all eight partners have theirs.
class SpatialHazeObserver_FilterCallBack1 : public FftFilterCallBack
{
public:
    void setObserver(SpatialHazeObserver* observer) noexcept { m_observer = observer; }
    void processSpectrum(int length, Complex* spectrum, void* userData) override;

private:
    SpatialHazeObserver* m_observer = nullptr;
};

// The processor's haze feed: nine 256-point framing filters over the engine's buffer at the
// "pre" or "post" tap, publishing to the observer it owns.
class SpatialHazeAnalysis
{
public:
    static constexpr int kLength = 256;
    static constexpr int kPointPre = 0;  // after the surround delays
    static constexpr int kPointPost = 1; // processed surround, before the fold
    // Tap-buffer channel of each haze channel (engine order L R C LFE Ls Rs Lsr Rsr, extras 8 and 9).
    static constexpr std::array<int, SpatialHazeObserver::kChannels> kTapChannel{0, 1, 4, 5, 6, 7, 2, 8, 9};

    SpatialHazeAnalysis();

    // [setup thread, audio stopped] Builds the filters and callbacks anew.
    void prepare();
    // [audio thread] Drops the frame in progress: the next frame holds only what is tapped from now on.
    void restart() noexcept;

    // [audio thread] Analyses the block when `point` is the one selected by "HazeDisplay"
    // (on: pre, off: post). Channels the buffer lacks are analysed as silence; the buffer is only read.
    void tap(int point, const float* const* channels, int numChannels, int numSamples, bool hazeDisplayOn) noexcept;

    SpatialHazeObserver& getObserver() noexcept { return m_observer; }

private:
    static constexpr int kTapChannels = 11;

    SpatialHazeObserver m_observer{kLength};
    std::array<SpatialHazeObserver_FilterCallBack0, SpatialHazeObserver::kChannels - 1> m_partnerCallBacks;
    SpatialHazeObserver_FilterCallBack1 m_publishingCallBack;
    std::array<std::unique_ptr<FftFilter>, SpatialHazeObserver::kChannels> m_filters;
    std::array<float, kLength> m_silence{};
    int m_frameFill = 0; // samples of the current frame pushed so far, the same in every filter
};
