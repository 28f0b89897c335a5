/*
 * Tests of the haze display, drawn by GL in a real window. The fixture builds the display on the
 * message thread with every channel lime and grey spokes, then adds an anchor panel. Each test
 * publishes a steady scene to the shared observer and waits for frames. It then captures the frame
 * and counts green pixels by their distance from the display's centre. The tests check that haze
 * stays outside the disc and fades after the observer is cleared, that the mask follows a resize,
 * and that rendering allocates nothing.
 */
#include "GlTestSupport.h"
#include "HazeTestScene.h"

#include "editor/SpatialHazeDynamicDisplayWithSpokes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr int startSize = 300, smallerSize = 200;
// Tests count pixels with a 3 pixel margin either side of this radius, so the disc's antialiased
// edge decides no result.
constexpr float disc = SpatialHazeDynamicDisplayWithSpokes::discRadius;

// The display alone in a window, the haze green, the spokes and rings grey (never "green").
struct HazeInAWindow
{
    HazeInAWindow()
    {
        onMessageThread ([&] {
            editor = std::make_unique<GlTestEditor> (startSize, startSize);
            auto made = std::make_unique<SpatialHazeDynamicDisplayWithSpokes>();
            made->setBounds (0, 0, startSize, startSize);
            // Every channel is lime, so hazePixels counts haze from any channel; the grey spokes
            // have equal red, green and blue and never pass its test.
            for (int channel = 0; channel < SpatialHazeObserver::kChannels; ++channel)
                made->setChannelColour (channel, juce::Colours::lime);
            made->setSpokeColour (juce::Colour (64, 64, 64));
            made->setRingCount (3.0f);
            made->setObserver (&observer);
            made->setRandomSeed (2024);
            display = &editor->add (std::move (made));
            auto anchor = std::make_unique<GlTestPanel> (0xff808080);
            anchor->setBounds (10, 10, 8, 8);
            display->addAnchor (&editor->add (std::move (anchor)));
            editor->show();
        });
    }

    ~HazeInAWindow()
    {
        // The editor owns the display, so display dangles once this reset has run.
        onMessageThread ([&] { editor.reset(); });
    }

    void resizeDisplay (int side)
    {
        onMessageThread ([&] {
            // The size change is made while this guard on the editor's surface is alive.
            const TsOglComponent::ScopedTreeChange changing (editor->surface());
            display->setSize (side, side);
        });
    }

    // Pixels whose green stands clearly above red and blue, at distances [from, to) from the centre.
    int hazePixels (const juce::Image& frame, float from, float to) const
    {
        const float centre = static_cast<float> (display->getWidth()) / 2.0f;
        int count = 0;
        for (int y = 0; y < display->getHeight(); ++y)
            for (int x = 0; x < display->getWidth(); ++x)
            {
                // Distance is taken from pixel centres: at side 300 the centre is 150, so pixel
                // (150, 150) lies about 0.71 from it.
                const float distance = std::hypot (static_cast<float> (x) + 0.5f - centre, static_cast<float> (y) + 0.5f - centre);
                const auto pixel = frame.getPixelAt (x, y);
                // Grey (64, 64, 64) fails because 64 is not above 76.
                if (distance >= from && distance < to && pixel.getGreen() > std::max (pixel.getRed(), pixel.getBlue()) + 12)
                    ++count;
            }
        return count;
    }

    SpatialHazeObserver observer;
    std::unique_ptr<GlTestEditor> editor;
    SpatialHazeDynamicDisplayWithSpokes* display = nullptr;
};
} // namespace

TEST (HazeDisplay, HazeGlowsOnlyOutsideTheDiscAndFadesAfterSilence)
{
    HazeInAWindow haze;
    zephra::test::SteadyHazeScene().publish (haze.observer);
    ASSERT_TRUE (haze.editor->waitForFrames (60));
    const auto lit = haze.editor->captureFrame();
    ASSERT_TRUE (lit.isValid());
    TsOglFrameCapture::writePng (lit, juce::File (ZEPHRA_GL_TEST_OUTPUT_DIR).getChildFile ("screens/haze-steady.png"));
    EXPECT_GT (haze.hazePixels (lit, disc + 3.0f, 1000.0f), 500);
    EXPECT_EQ (haze.hazePixels (lit, 0.0f, disc - 3.0f), 0);

    haze.observer.clear();
    // Waits 120 frames, longer than the 60 used to light the haze, to give it time to fade.
    ASSERT_TRUE (haze.editor->waitForFrames (120));
    EXPECT_EQ (haze.hazePixels (haze.editor->captureFrame(), 0.0f, 1000.0f), 0);
    EXPECT_EQ (haze.editor->getFirstGlError(), 0u);
}

// A mask left from the larger size, stretched, would let the haze into the new disc's outer part.
TEST (HazeDisplay, ResizingRebuildsTheMaskAroundTheNewDisc)
{
    HazeInAWindow haze;
    zephra::test::SteadyHazeScene().publish (haze.observer);
    ASSERT_TRUE (haze.editor->waitForFrames (10));
    haze.resizeDisplay (smallerSize);
    ASSERT_TRUE (haze.editor->waitForFrames (60));
    const auto frame = haze.editor->captureFrame();
    EXPECT_GT (haze.hazePixels (frame, disc + 3.0f, 1000.0f), 300);
    EXPECT_EQ (haze.hazePixels (frame, 0.0f, disc - 3.0f), 0);
}

TEST (HazeDisplay, FramesAllocateNothing)
{
    HazeInAWindow haze;
    zephra::test::SteadyHazeScene().publish (haze.observer);
    ASSERT_TRUE (haze.editor->waitForFrames (5));
    haze.editor->countRenderThreadAllocations (true);
    ASSERT_TRUE (haze.editor->waitForFrames (2));
    // The counter is reset only after two counted frames, so allocations made around the switch
    // are not counted.
    zephra::test::countedAllocations = 0;
    ASSERT_TRUE (haze.editor->waitForFrames (20));
    EXPECT_EQ (zephra::test::countedAllocations.load(), 0);
    haze.editor->countRenderThreadAllocations (false);
}
