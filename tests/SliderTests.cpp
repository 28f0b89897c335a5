/*
 * Checks sliders driven by pointer and wheel. A scaled slider's thumb centre follows the pointer
 * over a track equal to its length less the thumb, with shift for fine moves and ctrl for the
 * default. A pan slider has two points, and each takes presses in the half of the bar it lies in.
 * Each test binds to a recording editor and checks the gesture events it receives.
 */
#include "ControlTestSupport.h"
#include "framework/editor/TsJucePanSlider.h"
#include "framework/editor/TsJuceSlider.h"

#include <gtest/gtest.h>

namespace
{
using Events = std::vector<juce::String>;
using P = juce::Point<float>;

// Presses at `from`, drags to `to` and releases, with the same keys held.
void pressDragRelease (juce::Component& target, P from, P to, juce::ModifierKeys mods = {})
{
    target.mouseDown (mouseEventAt (target, from, mods));
    target.mouseDrag (mouseEventAt (target, to, mods, true));
    target.mouseUp (mouseEventAt (target, to, mods, true));
}

TEST (Slider, ThumbCentreFollowsThePointerAlongTheTrackScaledByTheFineFactor)
{
    // Tracks of 100 pixels: 110 long with a thumb of 10.
    const struct { int width, height; P from, to; juce::ModifierKeys mods; float low, high; float expected; } cases[] {
        { 110, 20, { 55, 5 }, { 55, 5 }, {}, 0.0f, 1.0f, 0.5f },
        { 110, 20, { 55, 5 }, { 65, 0 }, {}, 0.0f, 1.0f, 0.6f },
        { 110, 20, { 55, 5 }, { 65, 0 }, shiftKey, 0.0f, 1.0f, 0.51f },
        { 110, 20, { 55, 5 }, { 500, 0 }, {}, 0.0f, 1.0f, 1.0f },
        { 20, 110, { 5, 55 }, { 5, 15 }, {}, 0.0f, 1.0f, 0.9f }, // vertical: up increases
        { 20, 20, { 5, 10 }, { 5, 10 }, {}, 0.0f, 1.0f, 0.5f },  // square counts as vertical
        { 110, 20, { 55, 5 }, { 80, 5 }, {}, 0.2f, 0.6f, 0.5f },
        { 110, 20, { 55, 5 }, { 80, 5 }, ctrlKey, 0.2f, 0.6f, 0.3f }, // the default, held while dragging
    };
    // Positions map to (x - 5) / 100 of the range, or (height - 5 - y) / 100 vertically: x = 80
    // gives 0.75, so 0.2 + 0.75 * 0.4 = 0.5; shift divides the 10-pixel move by ten, giving 0.51;
    // x = 500 clamps at 1.
    for (const auto& c : cases)
    {
        ControlTestEditor editor;
        // A fresh editor per case keeps each case's first and last events its own.
        TsJuceScaledSlider slider ("m_sliderTest", c.low, c.high);
        slider.setBounds (0, 0, c.width, c.height);
        slider.setThumbSize (10, 10);
        slider.setDefaultValue (0.3f);
        slider.bind (TsJuceControl::noParameter, editor);
        pressDragRelease (slider, c.from, c.to, c.mods);
        EXPECT_NEAR (slider.getValue(), c.expected, 1e-5f) << c.width << "x" << c.height << " to " << c.to.toString();
        EXPECT_EQ (editor.events.front(), "begin");
        EXPECT_EQ (editor.events.back(), "end");
    }
}

TEST (Slider, WheelMovesThirtyFivePixelsAUnitAsOneGesture)
{
    ControlTestEditor editor;
    TsJuceScaledSlider slider ("m_sliderTest", 0.2f, 0.6f);
    slider.setBounds (0, 0, 110, 20);
    slider.setThumbSize (10, 10);
    slider.setValue (0.4f, false);
    slider.bind (TsJuceControl::noParameter, editor);
    // A wheel delta of 0.2 moves 7 pixels, 0.07 of the track, taking the normalised 0.5 to 0.57 in
    // a single begin/value/end.
    slider.mouseWheelMove (mouseEventAt (slider, { 5, 5 }), juce::MouseWheelDetails { 0.0f, 0.2f, false, false, false });
    EXPECT_NEAR (slider.getValue(), 0.2f + 0.57f * 0.4f, 1e-5f);
    EXPECT_EQ (editor.events, (Events { "begin", "value 0.4280", "end" }));
}

TEST (PanSlider, EachHalfMovesItsPointWhichShowsItsReadoutAndFadesAfterRelease)
{
    ControlTestEditor editor;
    editor.parameters = { { 20, { 0.1f, 0.0f } }, { 21, { 0.9f, 1.0f } } };
    TsJucePanSlider pan ("m_panTest");
    pan.setBounds (0, 0, 108, 20);
    pan.bind (TsJuceControl::noParameter, editor);
    pan.getLeftPoint().bind (20, editor);
    pan.getRightPoint().bind (21, editor);

    // Values move 0.01 per pixel here: the press at 20 sets the left point to 0.16 and the drag to
    // 30 gives 0.26, while the press at 80 sets the right point to 0.76. Each press reports its
    // point's readout before the gesture begins.
    pressDragRelease (pan, { 20, 5 }, { 30, 5 });
    EXPECT_NEAR (pan.getLeftPoint().getValue(), 0.26f, 1e-5f);
    EXPECT_FLOAT_EQ (pan.getRightPoint().getValue(), 0.9f);
    pressDragRelease (pan, { 80, 5 }, { 60, 5 });
    EXPECT_NEAR (pan.getRightPoint().getValue(), 0.56f, 1e-5f);
    EXPECT_EQ (editor.events, (Events { "readout 20", "begin", "value 0.1600", "value 0.2600", "end",
                                        "readout 21", "begin", "value 0.7600", "value 0.5600", "end" }));

    // After release the highlight fades from full to about half at 100 ms and to zero past 200 ms.
    const double now = juce::Time::getMillisecondCounterHiRes();
    EXPECT_NEAR (pan.getRightPoint().getHighlight (now + 100.0), 0.5f, 0.05f);
    EXPECT_EQ (pan.getRightPoint().getHighlight (now + 201.0), 0.0f);
    pan.getLeftPoint().mouseDown (mouseEventAt (pan.getLeftPoint(), { 20, 5 }));
    EXPECT_EQ (pan.getLeftPoint().getHighlight (now + 1000.0), 1.0f) << "while touched";
}
} // namespace
