#pragma once

#include <juce_core/juce_core.h>

// What a finished delay seek tells about one surround channel, in the words the terminal, the
// report and the editor all use.
struct DelaySeekOutcome
{
    static constexpr int numSurrounds = 4;

    // The longest lag a seek at this rate finds and applies: the lags its correlation covers, within
    // the longest surround delay (25 ms at 48 kHz, 15.98 ms at 96 kHz, 7.99 ms at 192 kHz).
    static int measurableLag (double sampleRate) noexcept;
    static double measurableMs (double sampleRate) noexcept;
    // "Ls", "Rs", "Lsr", "Rsr".
    static const char* channelName (int surround) noexcept;

    juce::String channel;
    bool found = false;
    double milliseconds = 0.0;       // the delay applied, when found
    double withinMilliseconds = 0.0; // how far the seek looked

    // How far the seek looked, in whole hundredths of a millisecond: cut, not rounded, as it looked
    // no further.
    double searchedMilliseconds() const noexcept { return std::floor (withinMilliseconds * 100.0 + 1.0e-6) / 100.0; }
    // "10.00 ms" or "not found within 15.98 ms".
    juce::String describeResult() const;
    // The channel's name, then its result.
    juce::String describe() const { return channel + " " + describeResult(); }
};
