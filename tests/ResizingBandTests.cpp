/*
 * Checks a resize handle that, while dragged, shows a separate band outlining the target's new
 * bounds, clamps them between minimumSize and maximumSize and applies them to the target only on
 * release. Further tests cover how the band gets onto the desktop, the outline it paints and the
 * handle's hover fade.
 */
#include "EditorTestSupport.h"
#include "framework/editor/TsJuceResizingBandUser.h"

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<int>;

// The target of a handle, with the handle in its corner.
struct ResizingFixture : public testing::Test
{
    juce::Component target;
    TsJuceResizingBandUser handle { "m_resizer", target };

    ResizingFixture()
    {
        target.setBounds (30, 40, 400, 300);
        handle.setBounds (380, 250, 20, 20);
    }
};

TEST_F (ResizingFixture, DragShowsTheBandAndReleaseResizesTheTargetWithinLimits)
{
    handle.grab ({ 5, 5 });
    handle.dragTo ({ 55, -500 });
    const auto& band = handle.getBand();
    EXPECT_EQ (band.getName(), "m_resizer's band");
    EXPECT_TRUE (band.isVisible());
    // The width is 400 + 55 - 5 + 2 = 452; the height, 300 - 500 - 5 + 2, is negative, so the band
    // takes minimumSize instead.
    EXPECT_EQ (band.getBounds(), Rect (30, 40, 55 + 400 - 5 + 2, TsJuceResizingBandUser::minimumSize));
    EXPECT_EQ (target.getBounds(), Rect (30, 40, 400, 300)) << "nothing changes before the release";

    handle.dragTo ({ 20000, 15 });
    // The 20000-pixel drag is capped at maximumSize, and the height is 15 + 300 - 5 + 2 = 312; the
    // dragged bounds are expected at the origin, and release copies them to the target as they
    // are.
    EXPECT_EQ (handle.getDraggedBounds(), Rect (0, 0, TsJuceResizingBandUser::maximumSize, 15 + 300 - 5 + 2));

    handle.release();
    EXPECT_EQ (target.getBounds(), Rect (0, 0, TsJuceResizingBandUser::maximumSize, 312));
    EXPECT_FALSE (band.isVisible());

    handle.release();
    EXPECT_EQ (target.getBounds(), Rect (0, 0, TsJuceResizingBandUser::maximumSize, 312)) << "a second release does nothing";
}

TEST_F (ResizingFixture, BandBecomesATopWindowOnItsFirstTickAndLeavesTheDesktopOnRelease)
{
    handle.grab ({ 0, 0 });
    handle.dragTo ({ 10, 10 });
    const auto& band = handle.getBand();
    EXPECT_FALSE (band.isOnDesktop()) << "not from inside the drag";

    // The band reaches the desktop only once queued messages run, so the test pumps them instead
    // of checking at once.
    EXPECT_TRUE (deliverMessagesUntil ([&] { return band.isOnDesktop(); }));
    EXPECT_TRUE (band.isAlwaysOnTop());

    handle.release();
    EXPECT_FALSE (band.isOnDesktop());
}

TEST (ResizingBand, PaintsThreeNestedOutlines)
{
    TsJuceResizingBand band ("m_resizer");
    band.setSize (12, 12);
    const auto picture = band.createComponentSnapshot (band.getLocalBounds());
    // Column 0 and the pixels two in from an edge share one colour and column 1 holds another,
    // giving three one-pixel rings around a clear middle.
    EXPECT_EQ (picture.getPixelAt (0, 6).getARGB(), 0xff808080u);
    EXPECT_EQ (picture.getPixelAt (1, 6).getARGB(), 0xffd3d3d3u);
    EXPECT_EQ (picture.getPixelAt (11, 2).getARGB(), 0xff808080u);
    EXPECT_EQ (picture.getPixelAt (6, 2).getARGB(), 0xff808080u);
    EXPECT_EQ (picture.getPixelAt (6, 6).getAlpha(), 0) << "the inside stays clear";
}

TEST_F (ResizingFixture, HighlightRisesWhileHoveredAndFadesAfter)
{
    // The steps run in order on the same handle: one hovered frame adds 0.03, forty more saturate
    // at 0.6, one unhovered frame drops 0.02 to 0.58, and forty more stop at 0.
    const struct { bool hovered; int frames; float level; } steps[] {
        { true, 1, 0.03f }, { true, 40, 0.6f }, { false, 1, 0.58f }, { false, 40, 0.0f },
    };
    for (const auto& step : steps)
    {
        handle.setHovered (step.hovered);
        for (int frame = 0; frame < step.frames; ++frame)
            handle.advanceHover();
        EXPECT_FLOAT_EQ (handle.getHoverLevel(), step.level) << step.frames << " frames, hovered " << step.hovered;
    }
}
} // namespace
