/*
 * Keeps exponentially smoothed averages and running maxima for one probe: its duration, its load
 * against a budget, and the interval between starts. It then formats them into one report line.
 * Each stopAt after a startAt folds in one sample.
 */
#include "TsJuceProfilerItem.h"

namespace
{
// Weights the new sample by 1 − smoothing; with 0.99, a sample of 10 moves an average of 0 to 0.1.
void smooth (std::atomic<double>& average, double sample, double smoothing) noexcept
{
    average.store ((1.0 - smoothing) * sample + smoothing * average.load (std::memory_order_relaxed), std::memory_order_relaxed);
}

void raise (std::atomic<double>& maximum, double sample) noexcept
{
    if (sample > maximum.load (std::memory_order_relaxed))
        maximum.store (sample, std::memory_order_relaxed);
}
} // namespace

TsJuceProfilerItem::TsJuceProfilerItem (const juce::String& probeName, bool showCallRate)
    : showRate (showCallRate), name (probeName)
{
}

void TsJuceProfilerItem::startAt (double nowMs, double budgetMs) noexcept
{
    startTime = nowMs;
    budget = budgetMs;
}

void TsJuceProfilerItem::stopAt (double nowMs) noexcept
{
    // A stop without a matching start is ignored, since a startTime of 0 means not started.
    if (startTime == 0.0)
        return;

    const double duration = nowMs - startTime;
    smooth (averageDuration, duration, smoothing);
    raise (maximumDuration, duration);

    if (budget != 0.0)
    {
        smooth (averageLoad, duration / budget, smoothing);
        raise (maximumLoad, duration / budget);
        // Cleared so that a later start without a budget adds nothing to the load figures.
        budget = 0.0;
    }

    smooth (averageInterval, startTime - lastStart, smoothing);
    lastStart = startTime;
    startTime = 0.0;
}

juce::String TsJuceProfilerItem::getReportLine() const
{
    juce::String line = name + " ";
    if (getMaximumLoad() != 0.0)
        line << juce::String (getAverageLoad() * 100.0, 2) << "% (" << juce::String (getMaximumLoad() * 100.0, 2) << "%)";
    else
        line << juce::String (getAverageDuration(), 2) << " (" << juce::String (getMaximumDuration(), 2) << ")";

    if (showRate && getAverageInterval() != 0.0)
        line << ", freq = " << juce::String (1000.0 / getAverageInterval(), 1) << "Hz";
    return line;
}
