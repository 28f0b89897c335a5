#include "GoldenImage.h"

#include "framework/editor/TsOglFrameCapture.h"

namespace zephra::test
{
namespace
{
bool channelsDiffer (juce::Colour a, juce::Colour b)
{
    const auto far = [] (juce::uint8 x, juce::uint8 y) { return std::abs (int (x) - int (y)) > channelTolerance; };
    return far (a.getRed(), b.getRed()) || far (a.getGreen(), b.getGreen()) || far (a.getBlue(), b.getBlue());
}
} // namespace

GoldenResult compareWithGolden (const juce::Image& frame, const juce::String& name)
{
    const auto golden = juce::File (ZEPHRA_GOLDEN_DIR).getChildFile (name + ".png");
    if (juce::SystemStats::getEnvironmentVariable ("ZEPHRA_REGENERATE_GOLDEN", {}) == "1")
        return { TsOglFrameCapture::writePng (frame, golden), "regenerated " + golden.getFullPathName() };

    const auto expected = juce::ImageFileFormat::loadFrom (golden);
    if (! expected.isValid())
        return { false, "no golden image " + golden.getFullPathName() + " (ZEPHRA_REGENERATE_GOLDEN=1 makes it)" };
    if (expected.getBounds() != frame.getBounds())
        return { false, "size " + frame.getBounds().toString() + " differs from the golden " + expected.getBounds().toString() };

    juce::Image differences (juce::Image::RGB, frame.getWidth(), frame.getHeight(), true);
    int differing = 0;
    for (int y = 0; y < frame.getHeight(); ++y)
        for (int x = 0; x < frame.getWidth(); ++x)
            if (channelsDiffer (frame.getPixelAt (x, y), expected.getPixelAt (x, y)))
            {
                ++differing;
                differences.setPixelAt (x, y, juce::Colours::red);
            }

    const double fraction = static_cast<double> (differing) / (frame.getWidth() * frame.getHeight());
    if (fraction <= maxDifferingFraction)
        return { true, {} };

    const auto output = juce::File (ZEPHRA_GL_TEST_OUTPUT_DIR);
    TsOglFrameCapture::writePng (frame, output.getChildFile (name + "-actual.png"));
    TsOglFrameCapture::writePng (differences, output.getChildFile (name + "-differences.png"));
    return { false, juce::String (differing) + " pixels differ from " + golden.getFullPathName() + "; see "
                        + output.getChildFile (name + "-actual.png").getFullPathName() + " and -differences.png" };
}
} // namespace zephra::test
