/*
 * Supplies the seek's limits and wording. The measurable lag is the smaller of the correlation's
 * last lag and the longest surround delay at that rate. describeResult prints either the applied
 * delay or the truncated search distance.
 */
#include "DelaySeekOutcome.h"
#include "DelaySeekAnalysis.h"
#include "SurroundDelays.h"

int DelaySeekOutcome::measurableLag (double sampleRate) noexcept
{
    return std::min (DelaySeek::numLags - 1, SurroundDelays::maximumDelaySamples (sampleRate));
}

double DelaySeekOutcome::measurableMs (double sampleRate) noexcept
{
    // The negated comparison also sends a NaN rate, not just zero or a negative one, to 0 instead
    // of into the division.
    if (! (sampleRate > 0.0))
        return 0.0;
    return std::min ((DelaySeek::numLags - 1) * 1000.0 / sampleRate, SurroundDelays::maximumDelayMs (sampleRate));
}

const char* DelaySeekOutcome::channelName (int surround) noexcept
{
    static constexpr const char* names[numSurrounds] = { "Ls", "Rs", "Lsr", "Rsr" };
    // An out-of-range index is clamped to the nearest name.
    return names[juce::jlimit (0, numSurrounds - 1, surround)];
}

juce::String DelaySeekOutcome::describeResult() const
{
    if (found)
        return juce::String (milliseconds, 2) + " ms";
    return "not found within " + juce::String (searchedMilliseconds(), 2) + " ms";
}
