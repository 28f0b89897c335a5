#pragma once

#include "dsp/spectral/Fft.h"
#include "framework/processor/TsJuceChannelUser.h"

#include <atomic>
#include <cstdint>
#include <memory>

// Observers: objects owned by the processor (fixed address for their whole life) that the audio
// thread feeds and the editor reads through a plain pointer.
class TsJuceObserver : public TsJuceChannelUser
{
public:
    virtual ~TsJuceObserver() = default;
    virtual void clear() {}
};

class TsJuceObserverTimeDomain : public TsJuceObserver
{
};

class TsJuceObserverTimeDomainLevel : public TsJuceObserverTimeDomain
{
};

class TsJuceObserverTimeDomainLevelSingleChannel : public TsJuceObserverTimeDomainLevel
{
};

// Wall-clock milliseconds; replaceable so that ballistics can be tested against a fake clock.
using TsMillisecondClock = std::int64_t (*)() noexcept;
std::int64_t tsWallClockMilliseconds() noexcept;

// Peak level meter. The audio thread accumulates the largest absolute sample; each editor read
// turns it into dB with a bounded fall (13.333 dB/s by default) since the previous read.
// Lock-free: a read racing with a block may lose that block's peak or show it one read late.
class TsJuceObserverLevelMeter : public TsJuceObserverTimeDomainLevelSingleChannel
{
public:
    static constexpr int kNoChannel = -1;
    static constexpr int kMidChannel = 100;     // (ch0 + ch1) / 2
    static constexpr int kSideChannel = 101;    // (ch0 - ch1) / 2
    static constexpr int kLargestChannel = 102; // every sample of every channel
    static constexpr float kDefaultDecayDbPerSecond = 40.0f / 3.0f;
    static constexpr float kNoFall = 1000000.0f;
    static constexpr float kNoDataMark = -1000.0f;
    static constexpr float kSilenceDb = -1.0e10f;

    explicit TsJuceObserverLevelMeter(TsMillisecondClock clock = tsWallClockMilliseconds) noexcept;

    // [setup thread]
    void setChannel(int channel) noexcept { m_channel.store(channel, std::memory_order_relaxed); }
    void setDecayRate(float dbPerSecond) noexcept { m_decayRate.store(dbPerSecond, std::memory_order_relaxed); }
    void setOffset(float db) noexcept { m_offset.store(db, std::memory_order_relaxed); }
    // +1: the shown value may only fall gradually; -1 mirrors that.
    void setDirection(float direction) noexcept { m_direction.store(direction, std::memory_order_relaxed); }
    int getChannel() const noexcept { return m_channel.load(std::memory_order_relaxed); }

    // [audio thread] One pass over the block; no allocation, no lock.
    void observeTimeData(const float* const* channels, int numChannels, int numSamples) noexcept;
    // [audio thread] The same as observing a silent block.
    void observeSilence() noexcept;

    // [editor] Shown level in dB plus the offset; advances the ballistics.
    float getLevelDb() noexcept;
    // [editor] Level of the peak used by the last read, plus the offset; no side effects.
    float getHeldLevelDb() const noexcept;

    void clear() override;

private:
    void raisePeak(float candidate) noexcept;

    TsMillisecondClock m_clock;
    std::atomic<float> m_offset{0.0f};
    std::atomic<int> m_channel{kNoChannel};
    std::atomic<float> m_peak{0.0f};
    std::atomic<std::int64_t> m_lastReadTime;
    std::atomic<float> m_shownDb{kNoDataMark};
    std::atomic<float> m_held{0.0f};
    std::atomic<float> m_decayRate{kDefaultDecayDbPerSecond};
    std::atomic<float> m_direction{1.0f};
};

// Receives one set of spectra per analysis frame.
class TsJuceObserverFreqDomain : public TsJuceObserver
{
public:
    void clear() override {}
    // [audio thread] spectra: one pointer per analysed channel, each length/2 + 1 bins.
    virtual void observeFreqData(const Complex* const* spectra, int length) = 0;
};

// Power spectrum of a single stream, double-buffered: the audio thread writes |X[k]|^2 into one
// buffer and publishes it; while the previous frame has not been taken, the new one keeps the
// bin-wise maximum of both so a slow reader misses no peak.
class TsJuceObserverFrequencyDomain
{
public:
    // [setup thread] length: transform length; rate: the value the feeding stage describes itself by.
    TsJuceObserverFrequencyDomain(int length, double rate);
    virtual ~TsJuceObserverFrequencyDomain() = default;

    // [audio thread] spectrum: length/2 + 1 bins.
    virtual void observe(const Complex* spectrum) noexcept;
    // [setup thread] Zeroes both buffers.
    virtual void reset() noexcept;

    // [reader] Copies the latest published powers (length/2 + 1 values) when one is new.
    bool takeLatest(double* powers) noexcept;

    void setDisplayGain(double gain) noexcept { m_displayGain.store(gain, std::memory_order_relaxed); }
    double getDisplayGain() const noexcept { return m_displayGain.load(std::memory_order_relaxed); }
    double getRate() const noexcept { return m_rate; }
    int getNumBins() const noexcept { return m_numBins; }

private:
    int m_numBins;
    double m_rate;
    std::atomic<double> m_displayGain{1.0};
    std::unique_ptr<std::atomic<double>[]> m_powers[2];
    int m_writeIndex = 0;
    std::atomic<std::uint8_t> m_ready{0}; // 0: nothing new, else 1 + index of the published buffer
};
