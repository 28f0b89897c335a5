/*
 * Drives controls by calling their mouse, wheel and setter methods directly and checks values and
 * the event log of a ControlTestEditor. The button tests cover toggling, selection values,
 * momentary presses, blinking, hover and linked buttons. The base control tests cover clamping,
 * inverted binding, rebinding to another editor, listener order and deletion during notification,
 * and disabling. DragFixture tests a 100 x 20 drag control through whole press, move and release
 * sequences. These cover stepped and wrapping drags, axis choice, reset and fine modifiers per
 * host, wheel steps and limits.
 */
#include "ControlTestSupport.h"
#include "framework/editor/TsJuceButton.h"
#include "framework/editor/TsJuceDragControl.h"

#include <gtest/gtest.h>

namespace
{
using Events = std::vector<juce::String>;

// One click case: the selection value and deselectable setting, the value before the click, and
// the value expected after it.
struct ButtonCase
{
    int selection;
    bool deselectable;
    float before;
    float after;
};

TEST (ControlButton, ClickWritesTheValueOfItsKind)
{
    // Going by these cases, a selection of 3 writes 0.003, and 1500 ends at 1.0, which is 1.5
    // clamped. A repeat click keeps 0.003 unless the button is deselectable, which clears it. From
    // 0.002, the click selects 0.003.
    const ButtonCase cases[] {
        { TsJuceButton::plainButton, false, 0.3f, 0.0f }, // any non-zero value counts as on
        { TsJuceButton::plainButton, false, 0.0f, 1.0f },
        { 1500, false, 0.0f, 1.0f },
        { 3, false, 0.0f, 0.003f },
        { 3, false, 0.003f, 0.003f },
        { 3, true, 0.003f, 0.0f },
        { 3, true, 0.002f, 0.003f },
    };
    for (const auto& c : cases)
    {
        ControlTestEditor editor;
        TsJuceButton button ("m_btnTest");
        button.setSelectionValue (c.selection);
        button.setDeselectable (c.deselectable);
        button.setValue (c.before, false);
        // Bound to no parameter, so the editor neither reads nor supplies a value; it only logs
        // what the button reports.
        button.bind (TsJuceControl::noParameter, editor);

        button.mouseDown (mouseEventAt (button, { 2, 2 }));
        button.mouseUp (mouseEventAt (button, { 2, 2 }));
        EXPECT_FLOAT_EQ (button.getValue(), c.after) << "selection " << c.selection << " from " << c.before;
        EXPECT_EQ (editor.events.front(), "begin");
        EXPECT_EQ (editor.events.back(), "end");
        EXPECT_EQ (button.isOn(), c.after != 0.0f);
    }
}

// The press sets the value to 1 and the release writes 0 before "end", so a listener sees both
// values within one gesture.
TEST (ControlButton, MomentaryReturnsToZeroBeforeTheGestureEnds)
{
    ControlTestEditor editor;
    TsJuceButton button ("m_btnMomentary");
    button.setMomentary (true);
    button.bind (TsJuceControl::noParameter, editor);
    button.mouseDown (mouseEventAt (button, { 1, 1 }));
    EXPECT_TRUE (button.isOn());
    button.mouseUp (mouseEventAt (button, { 1, 1 }));
    EXPECT_EQ (editor.events, (Events { "begin", "value 1.0000", "value 0.0000", "end" }));
}

// With a 1000 period and a duty of 0.25, times 750 and 1999 fall in the last quarter of their
// periods and draw state 3. Times 0 and 749 draw state 1, and once blinking stops, every time
// draws state 1.
TEST (ControlButton, BlinkingShowsTheSecondStatesForTheDutyOfEachPeriod)
{
    TsJuceButton button ("m_btnBlink");
    button.setValue (1.0f, false);
    button.setBlinking (true, 1000, 0.25f);
    EXPECT_EQ (button.getDrawnState (0), 1);
    EXPECT_EQ (button.getDrawnState (749), 1);
    EXPECT_EQ (button.getDrawnState (750), 3);
    EXPECT_EQ (button.getDrawnState (1999), 3);
    button.setBlinking (false, 1000);
    EXPECT_EQ (button.getDrawnState (1999), 1);
}

TEST (ControlButton, HoverShowsTheReadoutAndLightsLinkedButtonsUnlessDisabled)
{
    ControlTestEditor editor;
    // Giving parameter 7 a value lets bind succeed, so hovering can ask for its readout.
    editor.parameters[7] = { 0.0f, 0.0f };
    TsJuceButton button ("m_btnTest"), linked ("m_btnLinked");
    button.bind (7, editor);
    button.addLinkedButton (linked);

    button.mouseEnter (mouseEventAt (button, { 1, 1 }));
    EXPECT_TRUE (button.isHovered());
    EXPECT_TRUE (linked.isHovered());
    EXPECT_EQ (editor.events, (Events { "readout 7" }));
    button.mouseExit (mouseEventAt (button, { 1, 1 }));
    EXPECT_FALSE (linked.isHovered());

    button.setDisabled (true);
    button.mouseEnter (mouseEventAt (button, { 1, 1 }));
    EXPECT_FALSE (button.isHovered());
    // The second event is the readout from the disabled hover, although the button does not become
    // hovered.
    EXPECT_EQ (editor.events.size(), 2u) << "the readout shows even while disabled";
}

TEST (Control, SetValueClampsAndIgnoresTheCurrentValue)
{
    ControlTestEditor editor;
    TsJuceControl control ("m_ctlTest");
    control.bind (TsJuceControl::noParameter, editor);
    // 7 is clamped to 1. The repaint flag is then cleared and the log emptied, so the next two
    // steps start from a known state.
    control.setValue (7.0f, true);
    EXPECT_EQ (control.getValue(), 1.0f);
    control.setRepaintNeeded (false);
    editor.events.clear();

    // Setting the current value again produces no notification and no repaint.
    control.setValue (1.0f, true);
    EXPECT_TRUE (editor.events.empty());
    EXPECT_FALSE (control.isRepaintNeeded());

    control.setValue (-1.0f, false);
    EXPECT_EQ (control.getValue(), 0.0f);
    EXPECT_TRUE (editor.events.empty()) << "without notification";
    EXPECT_TRUE (control.isRepaintNeeded());
}

TEST (Control, BindReadsTheParameterInvertedWithoutNotifying)
{
    ControlTestEditor editor;
    editor.parameters[12] = { 0.25f, 0.9f };
    TsJuceControl control ("m_ctlInverted");
    // Inversion must be set before bind to affect the read: 0.25 becomes 1 - 0.25 = 0.75, and the
    // default 0.9 becomes 0.1.
    control.setInverted (true);
    control.bind (12, editor);
    EXPECT_FLOAT_EQ (control.getValue(), 0.75f);
    EXPECT_FLOAT_EQ (control.getDefaultValue(), 0.1f);
    EXPECT_TRUE (editor.events.empty());
    EXPECT_EQ (editor.registrations, 1);

    ControlTestEditor other;
    control.bind (TsJuceControl::noParameter, other);
    // Rebinding calls registerControl on the first editor again, raising its count from 1 to 2;
    // afterwards only the new editor receives notifications.
    EXPECT_EQ (editor.registrations, 2) << "the first editor is told the control left it";
    control.setValue (0.5f, true);
    EXPECT_TRUE (editor.events.empty());
    EXPECT_EQ (other.events, (Events { "value 0.5000" }));
}

// Records its calls and may delete the control it listens to.
struct OrderListener : public TsJuceControl::Listener
{
    Events& calls;
    juce::String name;
    // When set, the listener deletes the control through this owning pointer while the control is
    // notifying.
    std::unique_ptr<TsJuceControl>* deleteOnChange = nullptr;

    OrderListener (Events& c, juce::String n) : calls (c), name (std::move (n)) {}
    void controlValueChanged (TsJuceControl&) override
    {
        calls.push_back (name);
        if (deleteOnChange != nullptr)
            deleteOnChange->reset();
    }
    void controlGestureStarted (TsJuceControl&) override {}
    void controlGestureEnded (TsJuceControl&) override {}
};

TEST (Control, ListenersRunLastAddedFirstOnceEachAndStopWhenTheControlIsDeleted)
{
    Events calls;
    OrderListener first (calls, "first"), second (calls, "second"), third (calls, "third");
    auto control = std::make_unique<TsJuceControl> ("m_ctlTest");
    // first is added twice but runs once, so duplicate adds are ignored; the order is last added
    // first.
    for (auto* l : { &first, &second, &first, &third })
        control->addListener (*l);
    control->setValue (0.5f, true);
    EXPECT_EQ (calls, (Events { "third", "second", "first" }));

    calls.clear();
    second.deleteOnChange = &control;
    // second deletes the control, so first is not called after the deletion.
    control->setValue (0.6f, true);
    EXPECT_EQ (calls, (Events { "third", "second" }));
    EXPECT_EQ (control, nullptr);
}

TEST (Control, DisablingEndsTheGestureAndMouseInputIsIgnored)
{
    ControlTestEditor editor;
    TsJuceButton button ("m_btnTest");
    button.bind (TsJuceControl::noParameter, editor);
    button.mouseDown (mouseEventAt (button, { 1, 1 }));
    // Disabling during the press ends the gesture at once and halves the opacity. The later
    // release and press are ignored, so the log holds a single gesture.
    button.setDisabled (true);
    EXPECT_FALSE (button.isGestureActive());
    EXPECT_FLOAT_EQ (button.getOpacity(), 0.5f);
    button.mouseUp (mouseEventAt (button, { 1, 1 }));
    button.mouseDown (mouseEventAt (button, { 1, 1 }));
    EXPECT_EQ (editor.events, (Events { "begin", "value 1.0000", "end" }));
}

// A drag control of 100 x 20 pixels listened to by a test editor.
struct DragFixture : public testing::Test
{
    ControlTestEditor editor;
    TsJuceDragControl drag { "m_dragTest" };

    DragFixture()
    {
        // The width matters: the drag cases are expressed in pixels of this 100 x 20 control.
        drag.setSize (100, 20);
        drag.bind (TsJuceControl::noParameter, editor);
    }

    // Presses at (50, 10), moves by each offset in turn and releases.
    void dragBy (std::initializer_list<juce::Point<float>> moves, juce::ModifierKeys mods = {})
    {
        // Every drag starts at the centre, (50, 10), and offsets accumulate, so the release
        // happens where the last move ended.
        juce::Point<float> at { 50, 10 };
        drag.mouseDown (mouseEventAt (drag, at, mods));
        for (auto move : moves)
        {
            at += move;
            drag.mouseDrag (mouseEventAt (drag, at, mods, true));
        }
        drag.mouseUp (mouseEventAt (drag, at, mods, true));
    }
};

TEST_F (DragFixture, SteppedDragStaysWithinItsStepsOrWraps)
{
    // With five steps the values run 0, 0.001 to 0.004, at 50 pixels a step. Without wrap, 1000
    // pixels clamps at 0.004. The later -50 then lowers one step at once, without first undoing
    // the overshoot. With wrap, 0.004 moved right by 60 goes to 0, and 0 moved left by 10 goes to
    // 0.004.
    const struct { bool wrap; float start; std::initializer_list<juce::Point<float>> moves; float expected; } cases[] {
        { false, 0.0f, { { 1000, 0 } }, 0.004f },
        { false, 0.0f, { { 0, -100 } }, 0.002f }, // 50 pixels a step, upwards increases
        { false, 0.004f, { { 1000, 0 }, { -50, 0 } }, 0.003f }, // movement survives the clamp
        { true, 0.004f, { { 60, 0 } }, 0.0f },
        { true, 0.0f, { { -10, 0 } }, 0.004f },
    };
    for (const auto& c : cases)
    {
        drag.setSteps (5);
        drag.setWrap (c.wrap);
        drag.setValue (c.start, false);
        dragBy (c.moves);
        EXPECT_NEAR (drag.getValue(), c.expected, 1e-6f) << "wrap " << c.wrap << " from " << c.start;
    }
}

TEST_F (DragFixture, DiagonalDragUsesTheHorizontalMovement)
{
    // Twenty pixels change the value by 0.1. On a tie, the horizontal movement counts. When the
    // vertical movement is larger, as in (10, -20), it counts instead, with upward increasing: -20
    // gives 0.6 and +20 gives 0.4.
    const struct { juce::Point<float> move; float expected; } cases[] {
        { { 20, 20 }, 0.6f }, { { -20, 20 }, 0.4f }, { { 10, -20 }, 0.6f }, { { 10, 20 }, 0.4f },
    };
    for (const auto& c : cases)
    {
        drag.setValue (0.5f, false);
        dragBy ({ c.move });
        EXPECT_NEAR (drag.getValue(), c.expected, 1e-6f) << c.move.toString();
    }
}

TEST_F (DragFixture, ResetModifierResetsAndHoldsTheValueWhileTheFineModifierSlowsTheDrag)
{
    // The reset modifier is ctrl, or alt on Pro Tools; it sets the default 0.25 and holds it
    // through the drag. The fine modifier is shift, or ctrl on Pro Tools; it makes 20 pixels add
    // 0.01 instead of 0.1. Alt outside Pro Tools drags normally.
    const struct { bool proTools; juce::ModifierKeys mods; float expected; } cases[] {
        { false, ctrlKey, 0.25f }, { true, altKey, 0.25f },
        { false, shiftKey, 0.51f }, { true, ctrlKey, 0.51f }, { false, altKey, 0.6f },
    };
    for (const auto& c : cases)
    {
        editor.proTools = c.proTools;
        drag.setDefaultValue (0.25f);
        drag.setValue (0.5f, false);
        dragBy ({ { 20, 0 } }, c.mods);
        EXPECT_NEAR (drag.getValue(), c.expected, 1e-6f) << "Pro Tools " << c.proTools << ", " << c.mods.getRawFlags();
    }
}

TEST_F (DragFixture, WheelIsOneGestureAndLimitsBindNotifiedValues)
{
    drag.setValue (0.5f, false);
    // A vertical wheel delta of 0.2 raises the value by 0.03 and is logged as one complete
    // gesture.
    drag.mouseWheelMove (mouseEventAt (drag, { 5, 5 }), juce::MouseWheelDetails { 0.0f, 0.2f, false, false, false });
    EXPECT_NEAR (drag.getValue(), 0.53f, 1e-6f);
    EXPECT_EQ (editor.events, (Events { "begin", "value 0.5300", "end" }));

    // Limits of 0.2 to 0.7 clamp only notified values; a value set without notification, as when
    // read from a parameter, passes through.
    drag.setLimits (0.2f, 0.7f, true);
    drag.setValue (0.9f, true);
    EXPECT_FLOAT_EQ (drag.getValue(), 0.7f);
    drag.setValue (0.9f, false);
    EXPECT_FLOAT_EQ (drag.getValue(), 0.9f) << "values pushed from parameters are shown as they are";
}
} // namespace
