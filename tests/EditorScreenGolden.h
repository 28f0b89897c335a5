#pragma once

// The product editor's screens against their golden images in tests/golden, at a per-pixel
// tolerance. ZEPHRA_REGENERATE_GOLDEN=1 rewrites the golden image instead; every run also leaves
// the shot in the build folder's "screens".
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace zephra::test::screens
{
// Meters, readouts and the demo scene's timing move a few pixels between runs.
constexpr int channelTolerance = 40;
constexpr double differingShareAllowed = 0.03;

// Pixels a comparison leaves out.
using PixelFilter = std::function<bool (int x, int y)>;

inline double shareOfDifferingPixels (const juce::Image& a, const juce::Image& b, const PixelFilter& leftOut)
{
    if (a.getBounds() != b.getBounds())
        return 1.0;
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            if (leftOut && leftOut (x, y))
                continue;
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            if (std::abs (p.getRed() - q.getRed()) > channelTolerance || std::abs (p.getGreen() - q.getGreen()) > channelTolerance
                || std::abs (p.getBlue() - q.getBlue()) > channelTolerance)
                ++differing;
        }
    return static_cast<double> (differing) / (a.getWidth() * a.getHeight());
}

inline void writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    juce::PNGImageFormat().writeImageToStream (image, out);
}

inline void checkAgainstGolden (const juce::Image& shot, const juce::String& name, const PixelFilter& leftOut = {})
{
    ASSERT_TRUE (shot.isValid());
    writePng (shot, juce::File (ZEPHRA_GL_TEST_OUTPUT_DIR).getChildFile ("screens").getChildFile (name + ".png"));
    const auto golden = juce::File (ZEPHRA_GOLDEN_DIR).getChildFile (name + ".png");
    if (juce::SystemStats::getEnvironmentVariable ("ZEPHRA_REGENERATE_GOLDEN", "") == "1")
    {
        writePng (shot, golden);
        return;
    }
    ASSERT_TRUE (golden.existsAsFile()) << "no golden image " << golden.getFullPathName();
    const auto expected = juce::ImageFileFormat::loadFrom (golden);
    EXPECT_LE (shareOfDifferingPixels (shot, expected, leftOut), differingShareAllowed) << name << " differs from its golden image";
}
} // namespace zephra::test::screens
