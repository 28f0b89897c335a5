// Screens of the product editor with the demo scene playing, compared with the golden images in
// tests/golden at a per-pixel tolerance. After a deliberate change of the look, regenerate them
// with (from the build folder):
//     ZEPHRA_REGENERATE_GOLDEN=1 xvfb-run -a ./tests/zephra_gl_tests --gtest_filter='EditorScreens.*'
// and look at every image before committing it. Each run also leaves the shots in the build folder.
#include "EditorScreenGolden.h"
#include "ProductEditorSupport.h"

#include <gtest/gtest.h>

using namespace zephra::test;
using namespace zephra::test::screens;

namespace
{
juce::Image shotWithScenePlaying (OpenProductEditor& open)
{
    open.play (3.0);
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
    checkAgainstGolden (shotWithScenePlaying (open), screen.name);
}

INSTANTIATE_TEST_SUITE_P (Layouts, EditorScreens,
                          testing::Values (Screen { "compact-5.1", false, false, false }, Screen { "compact-7.1", true, false, false },
                                           Screen { "advanced-7.1", true, true, false }, Screen { "settings-7.1", true, true, true },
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
} // namespace
