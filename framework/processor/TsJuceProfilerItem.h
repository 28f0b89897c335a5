#pragma once

#include <juce_core/juce_core.h>
#include <atomic>

// One timing probe. Each probe is started and stopped by one thread only; the editor reads the
// averages from another, so every field it reads is a relaxed atomic. A disabled probe costs one
// flag test at start and at stop, and a probe never allocates or logs.
class TsJuceProfilerItem
{
public:
    explicit TsJuceProfilerItem (const juce::String& probeName, bool showCallRate = false);
    virtual ~TsJuceProfilerItem() = default;

    void setEnabled (bool shouldMeasure) noexcept { enabled.store (shouldMeasure, std::memory_order_relaxed); }
    bool isEnabled() const noexcept { return enabled.load (std::memory_order_relaxed); }

    // `budgetMs` is the real-time allowance of this measurement, 0 for none.
    void start (double budgetMs = 0.0) noexcept
    {
        if (isEnabled())
            startAt (juce::Time::getMillisecondCounterHiRes(), budgetMs);
    }

    void stop() noexcept
    {
        if (isEnabled())
            stopAt (juce::Time::getMillisecondCounterHiRes());
    }

    // The clock is passed in so the arithmetic can be driven with known times.
    void startAt (double nowMs, double budgetMs) noexcept;
    void stopAt (double nowMs) noexcept;

    juce::String getReportLine() const;

    const juce::String& getName() const noexcept { return name; }
    double getAverageDuration() const noexcept { return averageDuration.load (std::memory_order_relaxed); }
    double getAverageLoad() const noexcept { return averageLoad.load (std::memory_order_relaxed); }
    double getAverageInterval() const noexcept { return averageInterval.load (std::memory_order_relaxed); }
    double getMaximumDuration() const noexcept { return maximumDuration.load (std::memory_order_relaxed); }
    double getMaximumLoad() const noexcept { return maximumLoad.load (std::memory_order_relaxed); }

private:
    std::atomic<bool> enabled { false };
    const bool showRate;
    const double smoothing = 0.99;
    const juce::String name;
    double startTime = 0.0;
    double lastStart = 0.0;
    std::atomic<double> averageDuration { 0.0 };
    std::atomic<double> averageLoad { 0.0 };
    std::atomic<double> averageInterval { 0.0 };
    std::atomic<double> maximumDuration { 0.0 };
    std::atomic<double> maximumLoad { 0.0 };
    double budget = 0.0;
};
