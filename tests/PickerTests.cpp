/*
 * Drives the editor's picker controls with synthetic mouse events and checks the values they take
 * and the gestures they report to a ControlTestEditor. A picker maps a click through its grid to a
 * palette entry and stores entry / 1000 as its value. A pop-up trigger opens a pop-up, and a
 * gesture inside that pop-up closes it. The colour trigger also holds an opacity control inside
 * its picker. The last test checks the drag control's flash alpha against the millisecond clock.
 */
#include "ControlTestSupport.h"
#include "framework/editor/TsJuceColourPicker.h"
#include "framework/editor/TsJuceColourPickerTriggerButton.h"
#include "framework/editor/TsJuceFlashDragControl.h"

#include <gtest/gtest.h>

namespace
{
using Events = std::vector<juce::String>;

TEST (ColourPicker, ClickChoosesTheEntryOfItsCellAndNothingOutsideTheGrid)
{
    ControlTestEditor editor;
    TsJuceColourPicker picker ("m_pickerTest");
    picker.setBounds (0, 0, 200, 100);
    // Two rows of three 10 x 8 cells from (5, 4); the second row is palette row 27 (entries 972..1007).
    picker.setGrid ({ 5, 4 }, { 10, 8 }, { 0, 27 }, { 2, 30, 35 });
    // A starting value that none of the cases expects, so the first click has to change it.
    picker.setValue (0.5f, false);
    picker.bind (TsJuceControl::noParameter, editor);

    // Entry = 36 × palette row + column, and the value is entry / 1000. For (34, 11), x 29 / 10
    // gives column index 2, which is column 35 in row 0, so the value is 0.035. For (6, 12), y 8 /
    // 8 gives palette row 27, and 972 + 2 = 974. For (16, 19), 972 + 30 = 1002. The point (35, 5)
    // falls in a fourth column and (6, 20) in a third row, so both are outside the grid.
    const struct { juce::Point<float> at; float expected; } cases[] {
        { { 6, 5 }, 0.002f }, { { 34, 11 }, 0.035f }, { { 6, 12 }, 0.974f },
        { { 16, 19 }, 1.0f }, // entry 1002 is written as 1000
        { { 4, 5 }, 1.0f }, { { 35, 5 }, 1.0f }, { { 6, 20 }, 1.0f }, // outside: unchanged
    };
    for (const auto& c : cases)
    {
        picker.mouseDown (mouseEventAt (picker, c.at));
        picker.mouseUp (mouseEventAt (picker, c.at));
        EXPECT_FLOAT_EQ (picker.getValue(), c.expected) << c.at.toString();
    }
    // Four of the clicks land in cells and each records three events; the three clicks outside the
    // grid add none.
    EXPECT_EQ (editor.events.size(), 4u * 3u) << "one gesture for each click inside the grid, none outside";
}

TEST (PopUpTrigger, ClickOpensThePopUpAndAGestureInItClosesIt)
{
    ControlTestEditor editor;
    TsJuceColourPicker popUp ("m_pickerPopUp");
    popUp.setVisible (false);
    TsJucePopUpTriggerButton trigger ("m_btnTrigger");
    trigger.bind (TsJuceControl::noParameter, editor);
    trigger.setPopUp (&popUp);

    trigger.mouseDown (mouseEventAt (trigger, { 1, 1 }));
    trigger.mouseUp (mouseEventAt (trigger, { 1, 1 }));
    EXPECT_TRUE (trigger.isPopUpOpen());

    // One 10 x 10 cell at the origin holds entry 4, so (2, 2) picks 0.004. The mouse-down alone
    // closes the pop-up and switches the trigger off.
    popUp.setGrid ({}, { 10, 10 }, { 0 }, { 4 });
    popUp.mouseDown (mouseEventAt (popUp, { 2, 2 }));
    EXPECT_FALSE (trigger.isPopUpOpen());
    EXPECT_FALSE (trigger.isOn());
    EXPECT_FLOAT_EQ (popUp.getValue(), 0.004f);
}

TEST (ColourPickerTrigger, OpacitySitsNearThePickersBottomAndOnlyASwatchClosesThePicker)
{
    ControlTestEditor editor;
    editor.parameters = { { 30, { 0.004f, 0.0f } }, { 31, { 0.5f, 1.0f } } };
    TsJuceColourPickerTriggerButton trigger ("m_btnColour");
    trigger.bind (TsJuceControl::noParameter, editor);
    trigger.bindColour (30, 31, editor);
    auto& picker = trigger.getPicker();
    picker.setGrid ({}, { 10, 10 }, { 0 }, { 1, 2, 3 });
    picker.setSize (120, 80);
    // The picker is 80 high, so the opacity control ends 5 pixels above the picker's bottom edge,
    // as a child of the picker.
    EXPECT_EQ (trigger.getOpacity().getBounds(), juce::Rectangle<int> (10, 55, 50, 20));
    EXPECT_EQ (trigger.getOpacity().getParentComponent(), &picker);

    trigger.mouseDown (mouseEventAt (trigger, { 1, 1 }));
    trigger.mouseUp (mouseEventAt (trigger, { 1, 1 }));
    ASSERT_TRUE (trigger.isPopUpOpen());
    auto& opacity = trigger.getOpacity();
    opacity.mouseDown (mouseEventAt (opacity, { 5, 5 }));
    opacity.mouseDrag (mouseEventAt (opacity, { 25, 5 }, {}, true));
    opacity.mouseUp (mouseEventAt (opacity, { 25, 5 }, {}, true));
    EXPECT_FLOAT_EQ (opacity.getValue(), 0.6f);
    // A drag on the opacity control changes its value to 0.6 but leaves the picker open.
    EXPECT_TRUE (trigger.isPopUpOpen());

    // Cells are 10 wide from x = 0, so x = 25 is the third cell, entry 3, which closes the picker.
    picker.mouseDown (mouseEventAt (picker, { 25, 5 }));
    EXPECT_FALSE (trigger.isPopUpOpen());
    EXPECT_FLOAT_EQ (picker.getValue(), 0.003f);
}

TEST (FlashDragControl, FlashFadesLinearlyOverItsDuration)
{
    TsJuceFlashDragControl drag ("m_dragFlash");
    EXPECT_EQ (drag.getFlashAlpha (juce::Time::getMillisecondCounterHiRes()), 0.0f) << "no flash yet";
    const double before = juce::Time::getMillisecondCounterHiRes();
    drag.startFlash (0xff0000, 400.0);
    const double after = juce::Time::getMillisecondCounterHiRes();
    // The alpha falls from 1 to 0 over 400 ms, so 100 ms in it is 1 - 100 / 400 = 0.75. The flash
    // started somewhere between before and after, so the tolerance allows that spread divided by
    // the duration.
    EXPECT_NEAR (drag.getFlashAlpha (before + 100.0), 0.75f, (after - before) / 400.0 + 1e-6);
    // At or beyond the full duration the alpha is exactly zero.
    EXPECT_EQ (drag.getFlashAlpha (after + 400.0), 0.0f);
}
} // namespace
