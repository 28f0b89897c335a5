/*
 * Implements two observers that other threads read. The level meter raises a peak on the audio
 * side, and its reader converts the peak to decibels with a timed fall. The frequency-domain
 * observer double-buffers bin powers and hands the newest set to a reader. Shared state lives in
 * relaxed atomics: getLevelDb resets the peak it consumed, and takeLatest claims the ready buffer
 * with an exchange.
 */
#include "dsp/spectral/TsJuceObserver.h"

#include <algorithm>
#include <chrono>
#include <cmath>

std::int64_t tsWallClockMilliseconds() noexcept
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

TsJuceObserverLevelMeter::TsJuceObserverLevelMeter(TsMillisecondClock clock) noexcept
    : m_clock(clock), m_lastReadTime(clock())
{
}

void TsJuceObserverLevelMeter::raisePeak(float candidate) noexcept
{
    // Only a larger candidate replaces the stored peak, so between reads it holds the largest
    // value seen.
    if (candidate > m_peak.load(std::memory_order_relaxed))
        m_peak.store(candidate, std::memory_order_relaxed);
}

void TsJuceObserverLevelMeter::observeTimeData(const float* const* channels, int numChannels,
                                               int numSamples) noexcept
{
    const int channel = getChannel();
    float peak = 0.0f;
    if (channel == kMidChannel || channel == kSideChannel)
    {
        if (numChannels < 2)
            return;
        // Mid is (L + R)/2 and side is (L - R)/2 of the first two channels. For example, L 0.8 and
        // R 0.2 give mid 0.5 and side 0.3.
        const float sign = channel == kMidChannel ? 1.0f : -1.0f;
        for (int i = 0; i < numSamples; ++i)
            peak = std::max(peak, std::abs((channels[0][i] + sign * channels[1][i]) * 0.5f));
    }
    else if (channel == kLargestChannel)
    {
        // The largest-channel mode takes the maximum absolute sample over every channel.
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                peak = std::max(peak, std::abs(channels[c][i]));
    }
    else if (channel >= 0 && channel < numChannels)
    {
        for (int i = 0; i < numSamples; ++i)
            peak = std::max(peak, std::abs(channels[channel][i]));
    }
    else
    {
        // A channel index the buffer lacks records nothing, so the meter keeps its previous state.
        return;
    }
    raisePeak(peak);
}

void TsJuceObserverLevelMeter::observeSilence() noexcept
{
    // Silence records a peak of 0, so the next read sees fresh data and moves toward the floor.
    if (getChannel() != kNoChannel)
        raisePeak(0.0f);
}

float TsJuceObserverLevelMeter::getLevelDb() noexcept
{
    const std::int64_t now = m_clock();
    const float peak = m_peak.load(std::memory_order_relaxed);
    // A peak still at kNoDataMark means no block arrived since the last read, so the previous held
    // peak is kept.
    if (peak != kNoDataMark)
        m_held.store(peak, std::memory_order_relaxed);
    const float held = m_held.load(std::memory_order_relaxed);

    // ln(x) / (ln 10 / 20) equals 20·log10(x). For example, held 0.5 gives about -6.02 dB, and
    // anything below 1e-10 gives kSilenceDb.
    float level = held < 1.0e-10f ? kSilenceDb : static_cast<float>(std::log(static_cast<double>(held)) / (std::log(10.0) / 20.0));
    const float rate = m_decayRate.load(std::memory_order_relaxed);
    if (rate != kNoFall)
    {
        const float direction = m_direction.load(std::memory_order_relaxed);
        // A wall clock stepped backwards must not read as a negative fall.
        const std::int64_t elapsed = std::max<std::int64_t>(0, now - m_lastReadTime.load(std::memory_order_relaxed));
        // The last shown level moves by elapsed ms × rate / 1000 dB in the sign of direction. For
        // example, shown -10 dB, rate 20, direction 1 and 250 ms give -15 dB, which is shown only
        // if the measured level is below it.
        const float fallen = m_shownDb.load(std::memory_order_relaxed) - static_cast<float>(elapsed) * direction * rate / 1000.0f;
        if (direction * fallen > direction * level)
            level = fallen;
    }
    m_shownDb.store(level, std::memory_order_relaxed);
    m_lastReadTime.store(now, std::memory_order_relaxed);
    // Resetting the marker lets the next read tell whether any block arrived in between.
    m_peak.store(kNoDataMark, std::memory_order_relaxed);
    // The offset is added after the fall, so it never enters the stored shown level.
    return m_offset.load(std::memory_order_relaxed) + level;
}

float TsJuceObserverLevelMeter::getHeldLevelDb() const noexcept
{
    const float held = m_held.load(std::memory_order_relaxed);
    const float offset = m_offset.load(std::memory_order_relaxed);
    if (held < 1.0e-10f)
        return offset + kSilenceDb;
    // Held peak in dB with the same silence floor, with no fall and no change of state.
    return offset + static_cast<float>(20.0 * std::log10(static_cast<double>(held)));
}

void TsJuceObserverLevelMeter::clear()
{
    constexpr float floor = 0.0f;
    // Peak and held become 0, so getHeldLevelDb reads offset + kSilenceDb until new data arrives.
    m_peak.store(floor, std::memory_order_relaxed);
    m_held.store(floor, std::memory_order_relaxed);
    m_shownDb.store(kNoDataMark, std::memory_order_relaxed);
}

TsJuceObserverFrequencyDomain::TsJuceObserverFrequencyDomain(int length, double rate)
    : m_numBins(std::max(0, length) / 2 + 1), m_rate(rate)
{
    for (auto& powers : m_powers)
        powers = std::make_unique<std::atomic<double>[]>(static_cast<size_t>(m_numBins));
    // The qualified call runs this class's reset, zeroing both power buffers and clearing the
    // ready flag.
    TsJuceObserverFrequencyDomain::reset();
}

void TsJuceObserverFrequencyDomain::observe(const Complex* spectrum) noexcept
{
    std::atomic<double>* target = m_powers[m_writeIndex].get();
    const std::atomic<double>* previous = m_powers[1 - m_writeIndex].get();
    // If the reader has not taken the previous frame, the new powers merge with it by maximum, so
    // untaken peaks survive. For example, previous 4.0 and new 1.0 store 4.0.
    const bool previousUntaken = m_ready.load(std::memory_order_relaxed) != 0;
    for (int k = 0; k < m_numBins; ++k)
    {
        double power = spectrum[k].re * spectrum[k].re + spectrum[k].im * spectrum[k].im;
        if (previousUntaken)
            power = std::max(power, previous[k].load(std::memory_order_relaxed));
        target[k].store(power, std::memory_order_relaxed);
    }
    // ready holds 1 or 2 for the buffer just written, or 0 for none. The release store orders the
    // bin stores before it.
    m_ready.store(static_cast<std::uint8_t>(1 + m_writeIndex), std::memory_order_release);
    m_writeIndex = 1 - m_writeIndex;
}

void TsJuceObserverFrequencyDomain::reset() noexcept
{
    for (auto& powers : m_powers)
        for (int k = 0; k < m_numBins; ++k)
            powers[static_cast<size_t>(k)].store(0.0, std::memory_order_relaxed);
    m_ready.store(0, std::memory_order_relaxed);
}

bool TsJuceObserverFrequencyDomain::takeLatest(double* powers) noexcept
{
    // exchange(0) reads and claims in one step, so each published frame is taken at most once, and
    // false means nothing new.
    const std::uint8_t ready = m_ready.exchange(0, std::memory_order_acquire);
    if (ready == 0)
        return false;
    const std::atomic<double>* source = m_powers[ready - 1].get();
    for (int k = 0; k < m_numBins; ++k)
        powers[k] = source[k].load(std::memory_order_relaxed);
    return true;
}
