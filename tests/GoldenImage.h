#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zephra::test
{
// Compares a drawn frame with tests/golden/NAME.png. A pixel differs when one of its channels is
// more than channelTolerance away; up to maxDifferingFraction of the pixels may differ (font and
// driver rounding). With ZEPHRA_REGENERATE_GOLDEN=1 in the environment the frame becomes the
// golden image instead. On failure the frame and a difference map are written beside the test
// binary's output, and the answer says where.
struct GoldenResult
{
    bool matches = false;
    juce::String message;
};

constexpr int channelTolerance = 24;
constexpr double maxDifferingFraction = 0.002;

GoldenResult compareWithGolden (const juce::Image& frame, const juce::String& name);
} // namespace zephra::test
