/*
 * Draws real controls into a GlTestEditor and checks the pixels of a captured frame. Each test
 * builds its editor and controls inside onMessageThread and calls show. It then captures from the
 * test thread with captureFrame, and finally destroys the editor on the message thread through
 * reset. Checks compare exact pixel colours, count non-black pixels in a column with inkInColumn,
 * and compare findInk's result with the bounds a control was given. The cases cover hidden
 * controls, one-pixel line runs, a circular button, a stretched button, frame strips of drag
 * controls and the hover overlay.
 */
#include "GlTestSupport.h"

#include "framework/editor/TsJuceButton.h"
#include "framework/editor/TsJuceCircleButton.h"
#include "framework/editor/TsJuceDragControl.h"
#include "framework/editor/TsJuceLines.h"
#include "framework/editor/TsJuceScalableButton.h"
#include "framework/editor/TsJuceSelectorControl.h"

#include <gtest/gtest.h>

namespace
{
// Opaque reference colours; black is the cleared background that every ink count measures against.
const juce::Colour black (0xff000000), red (0xffff0000), green (0xff00ff00), white (0xffffffff);

// Counts the pixels of column x that differ from black over the half-open row range [start, end).
// For example, rows { 35, 75 } examines y = 35 to 74, at most 40 pixels.
int inkInColumn (const juce::Image& frame, int x, juce::Range<int> rows)
{
    int ink = 0;
    for (int y = rows.getStart(); y < rows.getEnd(); ++y)
        ink += frame.getPixelAt (x, y) != black ? 1 : 0;
    return ink;
}

TEST (ControlDrawing, HiddenControlsDrawNothingAndLinesOfWidthZeroAreOnePixelWide)
{
    // Kept outside the lambdas so the frame can be captured from the test thread and the editor
    // destroyed later, again on the message thread.
    std::unique_ptr<GlTestEditor> editor;
    onMessageThread ([&] {
        editor = std::make_unique<GlTestEditor> (200, 100);
        auto& shown = editor->add (std::make_unique<TsJuceButton> ("m_btnShown"));
        shown.setBackgroundColour (green.getARGB(), TsJuceButton::allStates);
        shown.setBounds (60, 0, 50, 30);

        // A solid blue 8 x 8 image, so any pixel of the image button reads exactly blue.
        juce::Image art (juce::Image::ARGB, 8, 8, false);
        art.clear (art.getBounds(), juce::Colours::blue);
        auto& imageButton = editor->add (std::make_unique<TsJuceButton> ("m_btnImage"));
        imageButton.setStateImage (art, 0);
        imageButton.setBounds (120, 0, 20, 20);
        auto& colouredImageButton = editor->add (std::make_unique<TsJuceButton> ("m_btnImageColoured"));
        colouredImageButton.setStateImage (art, 0);
        // Only state 0 gets a colour here; the expectation at (160, 10) shows that this background
        // colour is drawn instead of the image.
        colouredImageButton.setBackgroundColour (green.getARGB(), 0);
        colouredImageButton.setBounds (150, 0, 20, 20);

        auto& hidden = editor->add (std::make_unique<TsJuceButton> ("m_btnHidden"));
        hidden.setBackgroundColour (red.getARGB(), TsJuceButton::allStates);
        // Covers the left part of the area searched below, so any red drawn there would widen the
        // found ink beyond the shown button.
        hidden.setBounds (0, 0, 50, 30);
        hidden.setVisible (false);
        auto& hiddenLines = editor->add (std::make_unique<TsJuceLines> ("m_linesHidden"));
        hiddenLines.setBounds (0, 0, 200, 100);
        // Points are given in fractions of the bounds. This hidden line would cross the whole
        // editor at y = 20, inside the first ink search.
        hiddenLines.addPoint ({ 0.0f, 0.2f, red.getARGB() });
        hiddenLines.addPoint ({ 1.0f, 0.2f, red.getARGB() });
        hiddenLines.setVisible (false);

        auto& circle = editor->add (std::make_unique<TsJuceCircleButton> ("m_btnCircle"));
        circle.setBackgroundColour (green.getARGB(), TsJuceButton::allStates);
        circle.setBounds (150, 50, 40, 40);

        auto& lines = editor->add (std::make_unique<TsJuceLines> ("m_linesShown"));
        lines.setBounds (0, 40, 100, 60);
        // Width zero is expected to draw lines exactly one pixel wide, which the per-column counts
        // below depend on.
        lines.setLineWidth (0.0f);
        // Traced against the expectations, (0,0) to (1,1) is the diagonal, (1,1) to (1,0.5) the
        // vertical at x = 100, and (1,0.5) to (0.5,0.5) the horizontal at y = 40 + 0.5 * 60 = 70.
        for (auto point : { juce::Point<float> (0, 0), { 1, 1 }, { 1, 0.5f }, { 0.5f, 0.5f } })
            lines.addPoint ({ point.x, point.y, white.getARGB() });
        // The fourth field set to true starts a new run, so no segment joins (0.5, 0.5) to (0,
        // 0.9). The run then lies at y = 40 + 0.9 * 60 = 94.
        lines.addPoint ({ 0.0f, 0.9f, white.getARGB(), true });
        lines.addPoint ({ 0.3f, 0.9f, white.getARGB() });
        editor->show();
    });

    const auto frame = editor->captureFrame();
    ASSERT_TRUE (frame.isValid());
    // The area reaches x = 119 and y = 34. It holds the hidden button, the hidden line at y = 20
    // and the shown button, but not the image buttons from x = 120 on, so only the shown button's
    // bounds may appear.
    EXPECT_EQ (findInk (frame, { 0, 0, 120, 35 }, black), juce::Rectangle<int> (60, 0, 50, 30));
    EXPECT_EQ (frame.getPixelAt (80, 10), green);
    EXPECT_EQ (frame.getPixelAt (130, 10), juce::Colours::blue) << "the state image";
    EXPECT_EQ (frame.getPixelAt (160, 10), green) << "a background colour replaces the image";
    // The area stops at x = 139, before the circle at x = 150, so only the shown lines are
    // measured.
    const auto ink = findInk (frame, { 0, 35, 140, 65 }, black);
    EXPECT_EQ (ink.getX(), 0);
    EXPECT_EQ (ink.getRight(), 101) << "the vertical segment is the pixel column at x = 100";
    EXPECT_EQ (ink.getBottom(), 100);

    // Line smoothing may share a one-pixel line between two rows.
    for (int x : { 10, 20, 30 })
    {
        EXPECT_GE (inkInColumn (frame, x, { 35, 75 }), 1) << "diagonal at column " << x;
        EXPECT_LE (inkInColumn (frame, x, { 35, 75 }), 2) << "diagonal at column " << x;
    }
    // Column 75 lies within the horizontal segment from x = 50 to 100, at row 70, which rows 60 to
    // 79 bracket.
    EXPECT_EQ (inkInColumn (frame, 75, { 60, 80 }), 1) << "horizontal segment";
    // Rows 75 to 91 at column 25 lie between the diagonal (near row 65 there) and the second run
    // at row 94.
    EXPECT_EQ (inkInColumn (frame, 25, { 75, 92 }), 0) << "a run starts without joining the point before it";
    EXPECT_EQ (inkInColumn (frame, 25, { 92, 96 }), 1) << "the second run";

    // The search area holds only the circle, whose ink must fill exactly its 40 x 40 bounds.
    EXPECT_EQ (findInk (frame, { 140, 40, 60, 60 }, black), juce::Rectangle<int> (150, 50, 40, 40));
    EXPECT_EQ (frame.getPixelAt (170, 70), green);
    // (152, 52) is about 25.5 pixels from the centre (170, 70), outside the radius of 20.
    EXPECT_EQ (frame.getPixelAt (152, 52), black) << "the circle leaves its corners";
    EXPECT_EQ (editor->getFirstGlError(), 0u);

    onMessageThread ([&] { editor.reset(); });
}
// A source of blue 4 x 4 corners, green edges and a red centre, stretched to 60 x 30.
TEST (ControlDrawing, ScalableButtonKeepsItsCornersAndStretchesEdgesAndCentre)
{
    juce::Image source (juce::Image::ARGB, 12, 12, true);
    {
        juce::Graphics g (source);
        g.fillAll (green);
        g.setColour (red);
        g.fillRect (4, 4, 4, 4);
        g.setColour (juce::Colours::blue);
        for (auto corner : { juce::Point<int> (0, 0), { 8, 0 }, { 0, 8 }, { 8, 8 } })
            g.fillRect (corner.x, corner.y, 4, 4);
    }
    std::unique_ptr<GlTestEditor> editor;
    onMessageThread ([&] {
        editor = std::make_unique<GlTestEditor> (100, 50);
        auto& button = editor->add (std::make_unique<TsJuceScalableButton> ("test", source));
        // Turned off so that probes next to region borders read the source colours unblended.
        button.getSourceTexture().setSmooth (false);
        button.setBounds (20, 10, 60, 30);
        // The control's name is given the "ScalableButton:" prefix.
        EXPECT_EQ (button.getName(), "ScalableButton:test");
        editor->show();
    });

    const auto frame = editor->captureFrame();
    ASSERT_TRUE (frame.isValid());
    // At bounds (20, 10, 60, 30), corners stay 4 x 4: blue covers x 20 to 23 and 76 to 79, and y
    // 10 to 13 and 36 to 39. The centre stretches over x 24 to 75 and y 14 to 35, and the edges
    // fill between them.
    const struct { int x, y; juce::Colour colour; } probes[] {
        { 20, 10, juce::Colours::blue }, { 23, 13, juce::Colours::blue }, { 24, 13, green }, { 75, 13, green },
        { 76, 13, juce::Colours::blue }, { 79, 39, juce::Colours::blue }, { 21, 30, green }, { 50, 25, red },
        { 24, 14, red }, { 75, 35, red },
    };
    for (const auto& p : probes)
        EXPECT_EQ (frame.getPixelAt (p.x, p.y), p.colour) << p.x << ", " << p.y;
    // Nothing outside the button's 60 x 30 bounds is drawn.
    EXPECT_EQ (findInk (frame, frame.getBounds(), black), juce::Rectangle<int> (20, 10, 60, 30));

    onMessageThread ([&] { editor.reset(); });
}

// A strip of red, green and blue 10-pixel frames: a stepped control shows its step, a continuous
// one the frame nearest its position.
TEST (ControlDrawing, DragControlDrawsTheFrameOfItsValue)
{
    // Three stacked 10 x 10 frames, rows 0 to 9 red, 10 to 19 green and 20 to 29 blue;
    // setImageFrames splits the strip by the count 3.
    juce::Image strip (juce::Image::ARGB, 10, 30, true);
    {
        juce::Graphics g (strip);
        for (auto [row, colour] : { std::pair (0, red), { 1, green }, { 2, juce::Colours::blue } })
        {
            g.setColour (colour);
            g.fillRect (0, 10 * row, 10, 10);
        }
    }
    std::unique_ptr<GlTestEditor> editor;
    TsJuceDragControl* stepped = nullptr;
    TsJuceDragControl* continuous = nullptr;
    onMessageThread ([&] {
        editor = std::make_unique<GlTestEditor> (100, 50);
        stepped = &editor->add (std::make_unique<TsJuceDragControl> ("m_dragStepped"));
        continuous = &editor->add (std::make_unique<TsJuceDragControl> ("m_dragContinuous"));
        // With three steps the test expects value 0.001 to draw frame 1, the green one.
        stepped->setSteps (3);
        stepped->setValue (0.001f, false);
        continuous->setValue (0.9f, false);
        for (auto* drag : { stepped, continuous })
            drag->setImageFrames (strip, 3);
        stepped->setBounds (10, 10, 20, 20);
        continuous->setBounds (60, 10, 20, 20);
        editor->show();
    });

    const auto frame = editor->captureFrame();
    ASSERT_TRUE (frame.isValid());
    EXPECT_EQ (frame.getPixelAt (20, 20), green) << "step 1 of 3";
    // With three frames placed at 0, 0.5 and 1, a value of 0.9 is nearest 1, so getFrameForValue
    // gives index 2, the blue frame.
    EXPECT_EQ (frame.getPixelAt (70, 20), juce::Colours::blue) << "0.9 is nearest the last frame";
    EXPECT_EQ (continuous->getFrameForValue(), 2);

    onMessageThread ([&] { editor.reset(); });
}
} // namespace

namespace
{
TEST (ControlDrawing, HoverOverlayLightensTheBackgroundOnlyWhilePointedAt)
{
    std::unique_ptr<GlTestEditor> editor;
    TsJuceButton* button = nullptr;
    onMessageThread ([&] {
        editor = std::make_unique<GlTestEditor> (40, 20);
        button = &editor->add (std::make_unique<TsJuceButton> ("m_btnOverlaid"));
        button->setBackgroundColour (0xffa0a0a0, TsJuceButton::allStates);
        // A white overlay at alpha 0x32, about 20% opacity, drawn while the button is hovered.
        button->setHoverOverlay (0x32ffffff);
        button->setBounds (0, 0, 40, 20);
        editor->show();
    });
    EXPECT_EQ (editor->captureFrame().getPixelAt (2, 2), juce::Colour (0xffa0a0a0)) << "at rest";

    onMessageThread ([&] { button->setHovered (true); });
    // The hover level takes ten frames to arrive.
    juce::Image frame;
    for (int capture = 0; capture < 8; ++capture)
        frame = editor->captureFrame();
    // Blending 0xa0 (160) toward white by 50/255 gives 160 + 95 * 0.196, about 178.6; the check
    // allows a difference of 2 for rounding.
    const auto expected = juce::Colour (0xffa0a0a0).interpolatedWith (juce::Colours::white, 0x32 / 255.0f);
    EXPECT_NEAR (frame.getPixelAt (2, 2).getRed(), expected.getRed(), 2);
    // The captured pixel is opaque, so the overlay's partial alpha is blended into the background
    // rather than kept in the image.
    EXPECT_EQ (frame.getPixelAt (2, 2).getAlpha(), 0xff) << "captured as the window shows it";

    onMessageThread ([&] { editor.reset(); });
}
} // namespace
