// Screens of the product editor with the demo scene playing, compared with the golden images in
// tests/golden at a per-pixel tolerance. After a deliberate change of the look, regenerate them
// with (from the build folder):
//     ZEPHRA_REGENERATE_GOLDEN=1 xvfb-run -a ./tests/zephra_gl_tests --gtest_filter='Layouts/EditorScreens.*'
// and look at every image before committing it. Each run also leaves the shots in the build folder,
// and a close-up of the haze with the scene moving (screens/haze-moving-7.1.png).
#include "EditorScreenGolden.h"
#include "ProductEditorSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zephra::test;
using namespace zephra::test::screens;

namespace
{
// Null while the layout leaves the haze out.
SpatialHazeDynamicDisplay* hazeDisplayOf (OpenProductEditor& open)
{
    return dynamic_cast<SpatialHazeDynamicDisplay*> (open.editor->findControl ("m_hazeDisplay"));
}

juce::Rectangle<int> hazeAreaOf (OpenProductEditor& open)
{
    auto* display = hazeDisplayOf (open);
    return display != nullptr ? open.editor->getLocalArea (display, display->getLocalBounds()) : juce::Rectangle<int>();
}

// The haze is random and gathers over frames, so its picture depends on the frame rate: the
// screens leave out the pixels that only the haze draws on, around the disc where no control lies.
// The HazeDisplay tests check the haze itself.
PixelFilter hazeOnlyPixels (OpenProductEditor& open)
{
    PixelFilter filter;
    onMessageThread ([&] {
        auto* display = hazeDisplayOf (open);
        if (display == nullptr || ! display->isShowing())
            return;
        const auto area = hazeAreaOf (open);
        juce::RectangleList<int> controls;
        for (auto* parent : { display->getParentComponent(), static_cast<juce::Component*> (display) })
            for (auto* child : parent->getChildren())
                if (child != display && child->isVisible())
                    controls.add (open.editor->getLocalArea (parent, child->getBounds()));
        const auto centre = area.toFloat().getCentre();
        filter = [area, controls, centre] (int x, int y) {
            return area.contains (x, y) && ! controls.containsPoint (juce::Point<int> (x, y))
                   && centre.getDistanceFrom ({ x + 0.5f, y + 0.5f }) > SpatialHazeDynamicDisplayWithSpokes::discRadius + 2.0f;
        };
    });
    return filter;
}

// Plays the demo scene in real time, in 20 ms pieces, as a host would while the editor draws.
void playInRealTime (OpenProductEditor& open, double seconds)
{
    for (double played = 0.0; played < seconds; played += 0.02)
    {
        open.play (0.02);
        juce::Thread::sleep (20);
    }
}

juce::Image shotWithScenePlaying (OpenProductEditor& open)
{
    open.play (2.0);
    playInRealTime (open, 1.0);
    for (int tick = 0; tick < 3; ++tick)
        open.refresh();
    return open.captureFrame();
}

struct Screen
{
    const char* name;
    bool eightChannels;
    bool advanced;
    bool settings;
    bool warning = false;
    bool menu = false;
};

class EditorScreens : public testing::TestWithParam<Screen>
{
};

TEST_P (EditorScreens, MatchesItsGoldenImage)
{
    const auto screen = GetParam();
    OpenProductEditor open (screen.eightChannels ? Set::create7point1() : Set::create5point1(), screen.advanced);
    if (screen.settings)
        onMessageThread ([&] { open.processor->setParameterInternal (9113, 1.0f, false, false, false, false); });
    if (screen.menu)
        onMessageThread ([&] { open.processor->setParameterInternal (open.processor->getShowMenuParameterIndex(), 1.0f, false, false, false, false); });
    if (screen.warning)
        onMessageThread ([&] {
            // As a click on "Active" in the settings would.
            auto* advanced = dynamic_cast<TsJuceControl*> (open.editor->findControl ("m_btnAdvancedMode"));
            advanced->beginGesture();
            advanced->setValue (0.0f, true);
            advanced->endGesture();
        });
    const auto shot = shotWithScenePlaying (open);
    checkAgainstGolden (shot, screen.name, hazeOnlyPixels (open));
}

INSTANTIATE_TEST_SUITE_P (Layouts, EditorScreens,
                          testing::Values (Screen { "compact-5.1", false, false, false }, Screen { "compact-7.1", true, false, false },
                                           Screen { "advanced-7.1", true, true, false }, Screen { "advanced-5.1", false, true, false }, Screen { "settings-7.1", true, true, true },
                                           Screen { "warning-7.1", true, true, false, true },
                                           Screen { "menu-7.1", true, true, false, false, true }),
                          [] (const testing::TestParamInfo<Screen>& info) {
                              return juce::String (info.param.name).replaceCharacters ("-.", "__").toStdString();
                          });
} // namespace

namespace
{
TEST (EditorScreenMotion, MetersMoveBetweenTwoShotsWhileTheScenePlays)
{
    OpenProductEditor open;
    const auto first = shotWithScenePlaying (open);
    open.play (1.5);
    juce::Thread::sleep (300);
    open.refresh();
    const auto second = open.captureFrame();
    ASSERT_TRUE (first.isValid() && second.isValid());
    // The input, node and output meters of the advanced layout.
    int moved = 0;
    for (const auto area : { juce::Rectangle<int> (20, 45, 180, 135), juce::Rectangle<int> (570, 85, 330, 250),
                             juce::Rectangle<int> (940, 65, 90, 195) })
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                moved += first.getPixelAt (x, y) != second.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (moved, 20);
}

TEST (EditorScreenMotion, HazeGathersAroundTheDiscWhileTheScenePlays)
{
    OpenProductEditor open;
    const auto area = hazeAreaOf (open);
    ASSERT_FALSE (area.isEmpty());
    const auto before = open.captureFrame();
    playInRealTime (open, 2.0);
    const auto during = open.captureFrame();
    ASSERT_TRUE (before.isValid() && during.isValid());

    const auto shot = during.getClippedImage (area).rescaled (area.getWidth() * 2, area.getHeight() * 2);
    TsOglFrameCapture::writePng (shot, juce::File (ZEPHRA_GL_TEST_OUTPUT_DIR).getChildFile ("screens/haze-moving-7.1.png"));

    // Pixels around the disc that the haze lit.
    const auto centre = area.toFloat().getCentre();
    int lit = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const float distance = centre.getDistanceFrom ({ x + 0.5f, y + 0.5f });
            const auto a = before.getPixelAt (x, y), b = during.getPixelAt (x, y);
            if (distance > SpatialHazeDynamicDisplayWithSpokes::discRadius + 3.0f
                && b.getRed() + b.getGreen() + b.getBlue() > a.getRed() + a.getGreen() + a.getBlue() + 30)
                ++lit;
        }
    EXPECT_GT (lit, 200);
}
} // namespace
