/*
 * Drives the plugin editor end to end through OpenProductEditor. Each test opens an editor on its
 * processor and changes parameters either quietly or through simulated mouse clicks on the message
 * thread. It then calls refresh before reading back parameter values, control state, readout text
 * or captured pixels. The helpers at the top find a control by name, map its centre into editor
 * coordinates and click it there, so hit-testing and overlapping components count as they would
 * for a user. Covered are the advanced/compact layout switch, text markup and entry, the seek
 * countdown and its report, gestures and host notifications, linked controls, metering, solo
 * dimming and the colour lock.
 */
#include "EditorScreenGolden.h"
#include "ProductEditorSupport.h"

#include "dsp/downmix/DownmixParameterIndex.h"
#include "editor/ZephraEditorText.h"
#include "editor/ZephraTheme.h"
#include "framework/editor/TsJuceColourPicker.h"
#include "framework/processor/TsSelector.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace zephra::test;

namespace
{
// Parameter indices the tests set and read, passed as plain ints to setQuietly, getParameterValue
// and setParameterInternal.
constexpr int advancedMode = 66, dismissWarning = 9005, settings = 9113, seekDelay = 9110, hpfCutoff = 28;

// Maps the control's own bounds into the editor's coordinate space and takes their centre, so the
// point can be handed to Mouse or getComponentAt on the editor itself. It reads component
// geometry, so callers run it on the message thread.
juce::Point<float> centreInWindow (const ZephraDownmixEditor& editor, const juce::Component& control)
{
    return editor.getLocalArea (&control, control.getLocalBounds()).getCentre().toFloat();
}

// Clicks a named control at its centre as a user would. rise is forwarded to Mouse::click, and the
// linked-drag test passes a nonzero rise so the click also moves the value. Because the lookup
// asserts inside a lambda, a missing name fails the test but only leaves the lambda, so refresh
// still runs.
void clickControl (OpenProductEditor& open, const juce::String& name, float rise = 0.0f)
{
    onMessageThread ([&] {
        auto* control = open.editor->findControl (name);
        ASSERT_NE (control, nullptr) << name;
        Mouse (*open.editor).click (centreInWindow (*open.editor, *control), rise);
    });
    // Refresh runs after leaving the message thread so the editor has picked up what the click
    // changed before the caller checks it.
    open.refresh();
}

int widthOf (OpenProductEditor& open)
{
    int width = 0;
    // The width is read on the message thread, where the component lives; the local is captured by
    // reference and returned once the call has completed.
    onMessageThread ([&] { width = open.editor->getWidth(); });
    return width;
}

// A GUI click on the advanced-mode button drops the parameter at once but holds the advanced
// layout until the warning is answered. Cancel restores the parameter, and OK switches to the
// compact width. With the dismiss parameter set, no warning appears and the layout changes
// straight away.
TEST (ProductEditor, LeavingAdvancedModeFromTheGuiAsksFirstUnlessDismissed)
{
    {
        OpenProductEditor open;
        EXPECT_EQ (widthOf (open), ZephraDownmixEditor::advancedWidth);
        onMessageThread ([&] { setQuietly (*open.processor, settings, 1.0f); });
        open.refresh();
        clickControl (open, "m_btnAdvancedMode");
        // The parameter already reads 0 while the dialog is open, so only the layout waits.
        EXPECT_EQ (open.processor->getParameterValue (advancedMode), 0.0f);
        EXPECT_TRUE (open.editor->isWarningShown());
        EXPECT_TRUE (open.editor->isAdvancedLayout()) << "the layout waits for the answer";
        EXPECT_EQ (widthOf (open), ZephraDownmixEditor::advancedWidth);

        clickControl (open, "m_btnWarningCancel");
        EXPECT_FALSE (open.editor->isWarningShown());
        EXPECT_EQ (open.processor->getParameterValue (advancedMode), 1.0f) << "Cancel keeps the advanced mode";

        clickControl (open, "m_btnAdvancedMode");
        ASSERT_TRUE (open.editor->isWarningShown());
        clickControl (open, "m_btnWarningOk");
        EXPECT_FALSE (open.editor->isWarningShown());
        EXPECT_FALSE (open.editor->isAdvancedLayout());
        // After OK the editor resizes to compactWidth8; the 5.1 test below expects compactWidth6
        // instead.
        EXPECT_EQ (widthOf (open), ZephraDownmixEditor::compactWidth8);
    }
    {
        OpenProductEditor open;
        onMessageThread ([&] {
            setQuietly (*open.processor, settings, 1.0f);
            // With dismissWarning already 1, the same click in this block neither shows the dialog
            // nor waits: the layout is compact at once.
            setQuietly (*open.processor, dismissWarning, 1.0f);
        });
        open.refresh();
        clickControl (open, "m_btnAdvancedMode");
        EXPECT_FALSE (open.editor->isWarningShown()) << "dismissed for good";
        EXPECT_FALSE (open.editor->isAdvancedLayout());
    }
}

// A state saved from a second 5.1 processor with advancedMode at 0 is loaded into the open
// editor's processor. Unlike a GUI click, the switch to compact must happen without the warning
// dialog and must give the six-channel compact width.
TEST (ProductEditor, ALoadedStateSwitchesToCompactWithoutTheDialog)
{
    OpenProductEditor open (Set::create5point1());
    juce::MemoryBlock state;
    onMessageThread ([&] {
        // The other processor is built on the message thread and only its saved bytes leave the
        // lambda; setStateInformation is then called from the test thread.
        auto other = makeProcessor<> (juce::AudioProcessor::wrapperType_Undefined, Set::create5point1());
        setQuietly (*other, advancedMode, 0.0f);
        other->getStateInformation (state);
    });
    open.processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    open.refresh();
    EXPECT_FALSE (open.editor->isWarningShown());
    EXPECT_FALSE (open.editor->isAdvancedLayout());
    EXPECT_EQ (widthOf (open), ZephraDownmixEditor::compactWidth6);
}

// Checks the A/B button's markup in two ways. First it checks the text the editor sets before and
// after parameter 9103 changes. Then it checks the pixels of a standalone button drawing that text
// in red, with green as the alternate colour.
TEST (ProductEditor, ABMarkupDrawsTheBarAndTheOtherSideInTheAlternateColour)
{
    {
        OpenProductEditor open;
        open.refresh();
        auto* ab = dynamic_cast<TsJuceButton*> (open.editor->findControl ("m_btnAB"));
        // Before the change the marks sit before the bar and B; after it they sit before A and the
        // bar.
        EXPECT_EQ (ab->getText (0), "A #| #B");
        onMessageThread ([&] { open.processor->setParameterInternal (9103, 1.0f, true, false, false, false); });
        open.refresh();
        EXPECT_EQ (ab->getText (0), "#A #| B");
    }

    // The same text on a button in red with green as the alternate colour.
    std::unique_ptr<GlTestEditor> window;
    onMessageThread ([&] {
        window = std::make_unique<GlTestEditor> (60, 24);
        auto& button = window->add (std::make_unique<TsJuceButton> ("m_btnAB"));
        button.setBounds (0, 0, 60, 24);
        button.setBackgroundColour (0xff000000, TsJuceButton::allStates);
        button.setTextColour (0xffff0000, TsJuceButton::allStates);
        button.setAlternateTextColour (0xff00ff00);
        button.setMarkup (true);
        button.setFontSize (14);
        button.setText ("A #| #B", TsJuceButton::allStates);
        window->show();
    });
    const auto frame = window->captureFrame();
    ASSERT_TRUE (frame.isValid());
    // Per ink column from left to right: which colour it carries.
    juce::String seen;
    // Each pixel column is classed as red ink when red exceeds 60 while green stays under 30,
    // green ink the other way round, or blank. A column holding both counts as red because red is
    // tested first.
    for (int x = 0; x < 60; ++x)
    {
        int red = 0, green = 0;
        for (int y = 0; y < 24; ++y)
        {
            const auto p = frame.getPixelAt (x, y);
            red += p.getRed() > 60 && p.getGreen() < 30 ? 1 : 0;
            green += p.getGreen() > 60 && p.getRed() < 30 ? 1 : 0;
        }
        const juce::String mark = red > 0 ? "r" : green > 0 ? "g" : "_";
        // Consecutive columns of the same class collapse into one letter, so the string lists
        // runs. "_r_g_g_" is blank, A in red, blank, the bar in green, blank, B in green, blank.
        if (! seen.endsWith (mark))
            seen << mark;
    }
    EXPECT_EQ (seen, "_r_g_g_") << "A, then the bar and the B apart from it, in the alternate colour";
    // The GL window is destroyed on the message thread, where it was created.
    onMessageThread ([&] { window.reset(); });
}

TEST (ProductEditor, TypedValuesGoThroughTheConverters)
{
    // Normalised position of 1500 Hz on a log scale from 20 Hz to 22 kHz: (3.1761 − 1.3010) /
    // (4.3424 − 1.3010) ≈ 0.6165. This is the value that typing "1.5k" into the HPF box must
    // produce.
    const float expected = (std::log10 (1500.0f) - std::log10 (20.0f)) / (std::log10 (22000.0f) - std::log10 (20.0f));
    OpenProductEditor open;
    // Text typed into the drag control goes through its converter into hpfCutoff, so "1.5k" must
    // parse as 1500 Hz.
    onMessageThread ([&] { dynamic_cast<TsJuceDragControl*> (open.editor->findControl ("m_dragOPHPFCutoff"))->modalTextEntered ("1.5k"); });
    EXPECT_NEAR (open.processor->getParameterValue (hpfCutoff), expected, 1.0e-5f);

    struct Case
    {
        float (*convert) (const juce::String&);
        const char* text;
        float value;
    };
    // The cases pin the converters' ranges and clamps. Below 20 Hz and unparsable text give 0, and
    // above 22 kHz gives 1. "-3" dB at 67/90 and "40" at 1 fit a linear scale from −70 to +20 dB,
    // clamped at the top. "12.5" at 0.125 fits a 100 ms full scale, with negative delays clamped
    // to 0.
    for (const auto& c : { Case { ZephraEditorText::frequencyToValue, "1.5 kHz", expected }, Case { ZephraEditorText::frequencyToValue, "5", 0.0f },
                           Case { ZephraEditorText::frequencyToValue, "none", 0.0f }, Case { ZephraEditorText::frequencyToValue, "30k", 1.0f },
                           Case { ZephraEditorText::decibelsToValue, "-3", 67.0f / 90.0f }, Case { ZephraEditorText::decibelsToValue, "40", 1.0f },
                           Case { ZephraEditorText::delayToValue, "12.5", 0.125f }, Case { ZephraEditorText::delayToValue, "-4", 0.0f } })
        EXPECT_NEAR (c.convert (c.text), c.value, 1.0e-5f) << c.text;
}

// Clicking Seek sets seekDelay to 1. The test then ticks the editor timer by hand and records each
// distinct button text until the processor clears seekDelay. It expects a 5-to-1 countdown lasting
// 5.0 to 5.5 seconds, after which the button reads "Seek" and is enabled again.
TEST (ProductEditor, SeekCountsDownFiveToOneThenEnds)
{
    OpenProductEditor open;
    open.refresh();
    const auto started = juce::Time::getMillisecondCounterHiRes();
    clickControl (open, "m_btnSeekDelay");
    EXPECT_EQ (open.processor->getParameterValue (seekDelay), 1.0f);

    juce::StringArray shown;
    auto* seek = dynamic_cast<TsJuceButton*> (open.editor->findControl ("m_btnSeekDelay"));
    // The 8 s cap ends the loop if the seek never finishes; the timing checks below then fail
    // instead of the test hanging.
    while (open.processor->getParameterValue (seekDelay) != 0.0f && juce::Time::getMillisecondCounterHiRes() - started < 8000.0)
    {
        // timerCallback is called directly on the message thread, so the text updates at the
        // loop's 30 ms pace rather than the editor timer's.
        onMessageThread ([&] { open.editor->timerCallback(); });
        // Only changes are added, so repeated ticks showing the same number record it once.
        if (shown.isEmpty() || shown[shown.size() - 1] != seek->getText (0))
            shown.add (seek->getText (0));
        juce::Thread::sleep (30);
    }
    const double endedAfterMs = juce::Time::getMillisecondCounterHiRes() - started;
    open.refresh();
    // The seek may end between reading the parameter and the tick that shows its end.
    if (shown[shown.size() - 1] == "Seek")
        shown.remove (shown.size() - 1);
    EXPECT_EQ (shown.joinIntoString (","), "5,4,3,2,1");
    EXPECT_GE (endedAfterMs, 5000.0);
    EXPECT_LT (endedAfterMs, 5500.0);
    EXPECT_EQ (seek->getText (0), "Seek");
    EXPECT_FALSE (seek->isDisabled());
}

// Renaming the program and then changing parameter 54 marks the preset as modified. The name box
// shows exactly one trailing star whether or not the given name already ends with one, so "Film
// Mix*" does not become "Film Mix**".
TEST (ProductEditor, ModifiedPresetNameGetsOneStar)
{
    OpenProductEditor open;
    auto* name = dynamic_cast<TsJuceTextEdit*> (open.editor->findControl ("m_textEditPresetName"));
    for (const juce::String given : { "Film Mix", "Film Mix*" })
    {
        onMessageThread ([&] {
            open.processor->changeProgramName (open.processor->getCurrentProgram(), given);
            setQuietly (*open.processor, 54, 0.2f);
        });
        open.refresh();
        EXPECT_EQ (name->getText(), "Film Mix*");
    }
}

// Collects every shown bound control except selectors and clicks each at its centre with a rise of
// 12. Host parameters must report change, begin and end to a listener; other parameters must end
// up with a different value. Controls covered by another component at their centre are skipped and
// not counted, and more than 60 must be both shown and hit.
TEST (ProductEditor, ClickingEveryShownBoundControlChangesItsParameterAsOneGesture)
{
    OpenProductEditor open;
    open.refresh();
    juce::Array<TsJuceControl*> controls;
    onMessageThread ([&] {
        for (auto* control : open.editor->getBoundControls())
            if (control->isShowing() && dynamic_cast<TsJuceSelectorControl*> (control) == nullptr)
                controls.add (control);
    });
    ASSERT_GT (controls.size(), 60);

    // Momentary buttons write their value back on release; a radio button already on stays on.
    const juce::StringArray momentaryOrRadio { "m_btnUndo", "m_btnRedo", "m_btnAToB", "m_btnPresetPrev", "m_btnPresetNext",
                                               "m_btnSettingsReset" };
    int clicked = 0;
    for (auto* control : controls)
    {
        const int index = control->getParameterIndex();
        // Disabled controls and buttons that are both on and inverted are skipped without being
        // clicked or counted.
        if (auto* button = dynamic_cast<TsJuceButton*> (control); control->isDisabled() || (button != nullptr && button->isOn() && button->isInverted()))
            continue;
        // Indices below getNumHostParameters are the ones the host sees, so only they are checked
        // through the listener.
        const bool hostParameter = index < open.processor->getNumHostParameters();
        // A fresh listener for each control, removed after its click, keeps each control's
        // begin/change/end records apart.
        HostNotifications host;
        open.processor->addListener (&host);
        const float before = open.processor->getParameterValue (index);
        bool hit = false;
        onMessageThread ([&] {
            const auto centre = centreInWindow (*open.editor, *control);
            auto* under = open.editor->getComponentAt (centre.toInt());
            // The hit test runs before the click. If the centre lands on another component, the
            // click went elsewhere and the control is skipped below.
            hit = under == control || control->isParentOf (under);
            Mouse (*open.editor).click (centre, 12.0f);
        });
        open.refresh();
        open.processor->removeListener (&host);
        if (! hit)
            continue;
        ++clicked;

        const juce::String name = control->getName();
        // For a host parameter the host must have seen the change inside one gesture; a transient
        // or persistent one must hold another value.
        if (hostParameter)
        {
            EXPECT_TRUE (host.changed.contains (index)) << name;
            EXPECT_TRUE (host.begun.contains (index)) << name;
            EXPECT_TRUE (host.ended.contains (index)) << name;
        }
        else if (! momentaryOrRadio.contains (name))
        {
            EXPECT_NE (open.processor->getParameterValue (index), before) << name;
        }
        // Whatever the click opened (settings, menu) closes again for the next control.
        onMessageThread ([&] {
            setQuietly (*open.processor, settings, 0.0f);
            setQuietly (*open.processor, 9100, 0.0f);
        });
        open.refresh();
    }
    EXPECT_GT (clicked, 60) << "of " << controls.size() << " shown controls, the rest covered by others";
}

// Calls setParameter as a host would, then refreshes once; the controls must follow. Parameter 54
// drives both the trim slider and the text box, whose text matches the processor's parameter text.
// Parameter 3 at 1 turns Bypass on. Parameter 35 at 0.25 shows "25.00ms", i.e. 0.01 of value per
// millisecond.
TEST (ProductEditor, HostAutomationMovesTheControls)
{
    OpenProductEditor open;
    open.processor->setParameter (54, 0.6f);
    open.processor->setParameter (3, 1.0f);
    open.processor->setParameter (35, 0.25f);
    open.refresh();
    onMessageThread ([&] {
        auto& editor = *open.editor;
        EXPECT_FLOAT_EQ (dynamic_cast<TsJuceControl*> (editor.findControl ("m_sliderTrim1"))->getValue(), 0.6f);
        auto* box = dynamic_cast<TsJuceDragControl*> (editor.findControl ("m_btnMSCTextEdit"));
        EXPECT_FLOAT_EQ (box->getValue(), 0.6f);
        EXPECT_EQ (box->getText(), open.processor->getParameterText (54));
        EXPECT_TRUE (dynamic_cast<TsJuceButton*> (editor.findControl ("m_btnBypass"))->isOn());
        auto* delay = dynamic_cast<TsJuceDragControl*> (editor.findControl ("m_dragLsDelay"));
        EXPECT_FLOAT_EQ (delay->getValue(), 0.25f);
        EXPECT_EQ (delay->getText(), "25.00ms");
    });
}

// Samples one pixel on the bracket joining the L/R mid and side boxes, 4 px below them and halfway
// between their centres. While msLink is on, that pixel must be neither black nor lineGrey. After
// msLink is set to 0, it must be exactly lineGrey.
TEST (ProductEditor, LinkLinesTakeTheTextColourWhileLinkedAndGreyOtherwise)
{
    constexpr int msLink = 9019;
    OpenProductEditor open;
    open.refresh();
    juce::Point<int> bracket; // the middle of the bracket under the L/R mid and side boxes
    onMessageThread ([&] {
        const auto box = [&] (const char* name) { return open.editor->getLocalArea (open.editor->findControl (name), open.editor->findControl (name)->getLocalBounds()); };
        const auto mid = box ("m_btnMSLTextEdit"), side = box ("m_btnMSRTextEdit");
        bracket = { (mid.getCentreX() + side.getCentreX()) / 2, mid.getBottom() + 4 };
    });
    // Each call captures a new frame, so the second read sees the redraw that followed the
    // refresh.
    const auto colourAt = [&] { return open.captureFrame().getPixelAt (bracket.x, bracket.y).getARGB(); };
    const auto linked = colourAt();
    EXPECT_NE (linked, 0xff000000u);
    EXPECT_NE (linked, ZephraTheme::lineGrey);
    onMessageThread ([&] { open.processor->setParameterInternal (msLink, 0.0f, true, false, false, false); });
    open.refresh();
    EXPECT_EQ (colourAt(), ZephraTheme::lineGrey);
}

// A tone of amplitude 0.5 is 20·log10(0.5) ≈ −6.02 dBFS. All eight input meters must read within
// 0.5 dB of that, and the first output and node meters must show signal above −20 dB.
TEST (ProductEditor, MetersFollowATestTone)
{
    OpenProductEditor open;
    open.playTone (0.5f, 0.5); // -6 dBFS
    open.refresh();
    onMessageThread ([&] {
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR (open.editor->getInputMeter (i).getLevel(), -6.02f, 0.5f) << "input " << i;
        EXPECT_GT (open.editor->getOutputMeter (0).getLevel(), -20.0f);
        EXPECT_GT (open.editor->getNodeMeter (0).getLevel(), -20.0f);
    });

    // Silence then plays for a second. The level must fall below −12 dB while the peak marker
    // stays above −7 dB, so the marker outlasts the meter's fall.
    open.playTone (0.0f, 1.0);
    juce::Thread::sleep (1000);
    open.refresh();
    onMessageThread ([&] {
        EXPECT_LT (open.editor->getInputMeter (0).getLevel(), -12.0f) << "the level falls once the tone stops";
        EXPECT_GT (open.editor->getInputMeter (0).readPeakMarker(), -7.0f) << "while the peak marker still holds";
    });
}
} // namespace

namespace
{
// The host-side editor check clicks Bypass at a fixed point of the window: keep it there.
TEST (ProductEditor, SwitchesSitWhereTheHostCheckClicks)
{
    // Both layouts are opened with 7.1. In each, Bypass must be uncovered with its centre at (145,
    // 15). In the advanced layout, the delay-enable button's centre must also be at (510, 57).
    for (const bool advanced : { true, false })
    {
        OpenProductEditor open (Set::create7point1(), advanced);
        onMessageThread ([&] {
            auto* bypass = open.editor->findControl ("m_btnBypass");
            const auto centre = centreInWindow (*open.editor, *bypass).toInt();
            EXPECT_EQ (open.editor->getComponentAt (centre), bypass);
            EXPECT_EQ (centre, juce::Point<int> (145, 15)) << (advanced ? "advanced" : "compact");
            if (advanced)
            {
                auto* delayEnable = open.editor->findControl ("m_btnEnableDelay");
                const auto at = centreInWindow (*open.editor, *delayEnable).toInt();
                EXPECT_EQ (open.editor->getComponentAt (at), delayEnable);
                EXPECT_EQ (at, juce::Point<int> (510, 57)) << "clicked through the LV2";
            }
        });
    }
}
} // namespace

namespace
{
// For each control and its partner parameter, the partner starts 0.05 above. After a click with a
// rise of 10 moves the control, the partner must still sit 0.05 above the new value, within 1e-4.
TEST (ProductEditor, DraggingALinkedControlKeepsItsPartnerAtTheDistanceFromTheGestureStart)
{
    struct Case
    {
        const char* control;
        int self, partner;
        float start; // the partner starts 0.05 above; delays reach 25 ms (0.25)
    };
    for (const auto& c : { Case { "m_sliderTrim2", 55, 56, 0.55f }, Case { "m_sliderOP1", 62, 63, 0.55f }, Case { "m_dragLsDelay", 35, 36, 0.1f } })
    {
        OpenProductEditor open;
        onMessageThread ([&] {
            setQuietly (*open.processor, c.self, c.start);
            setQuietly (*open.processor, c.partner, c.start + 0.05f);
        });
        open.refresh();
        clickControl (open, c.control, 10.0f);
        const float moved = open.processor->getParameterValue (c.self);
        EXPECT_NE (moved, c.start) << c.control;
        EXPECT_NEAR (open.processor->getParameterValue (c.partner) - moved, 0.05f, 1.0e-4f) << c.control;
    }
}

// Each case sets a parameter as the host does and checks the single readout line. With node
// function solo set first, parameter 42 reads "Solo Node: On", and the last case, 3 at 1, expects
// an empty readout.
TEST (ProductEditor, ReadoutLineNamesWhatChanged)
{
    struct Case
    {
        int index;
        float value;
        const char* shown;
    };
    OpenProductEditor open;
    onMessageThread ([&] { setQuietly (*open.processor, 67, 0.001f); }); // node function: solo
    for (const auto& c : { Case { 41, 1.0f, "Haze Pre" }, Case { 41, 0.0f, "Haze Analysis" }, Case { 32, 0.0f, "Monitor Input" },
                           Case { 4, 1.0f, "L" }, Case { 42, 1.0f, "Solo Node: On" }, Case { 21, 1.0f, "Mute Output R: On" },
                           Case { 54, 0.5f, "Trim C: -25.0" }, Case { 3, 1.0f, "" } })
    {
        // The cases run in order on one editor, so each readout must come from that case's change
        // alone.
        open.processor->setParameter (c.index, c.value);
        open.refresh();
        EXPECT_EQ (open.editor->getReadoutText(), juce::String (c.shown)) << c.index;
    }
}
} // namespace

namespace
{
// With solo as the node function and only L set, unset nodes such as C1 draw at opacity 0.5. With
// mute as the meter function no input label dims, but switching the meter function dims IP2 while
// IP1 stays full.
TEST (ProductEditor, WithSoloOnTheNodesAndInputsNotSetDrawAtHalfBrightness)
{
    OpenProductEditor open;
    const auto opacity = [&] (const char* name) { return dynamic_cast<TsJuceControl*> (open.editor->findControl (name))->getOpacity(); };
    onMessageThread ([&] {
        setQuietly (*open.processor, 67, 0.001f); // node function: solo
        setQuietly (*open.processor, 43, 1.0f);   // L
        setQuietly (*open.processor, 68, 0.0f);   // meter function: mute
        setQuietly (*open.processor, 4, 1.0f);
    });
    open.refresh();
    EXPECT_FLOAT_EQ (opacity ("m_btnSoloMuteL"), 1.0f);
    EXPECT_FLOAT_EQ (opacity ("m_btnSoloMuteC1"), 0.5f);
    EXPECT_FLOAT_EQ (opacity ("m_lblSoloMuteIP2"), 1.0f) << "muting dims nothing";

    onMessageThread ([&] { setQuietly (*open.processor, 68, 0.001f); });
    open.refresh();
    EXPECT_FLOAT_EQ (opacity ("m_lblSoloMuteIP1"), 1.0f);
    EXPECT_FLOAT_EQ (opacity ("m_lblSoloMuteIP2"), 0.5f);

    // A new node function chosen in the editor starts with no node set.
    onMessageThread ([&] {
        auto* selector = dynamic_cast<TsJuceSelectorControl*> (open.editor->findControl ("m_selNodeFunction"));
        // The selector change goes through a begin/end gesture as the editor would send it;
        // afterwards the node set in 43 reads 0 and C1 is back at full opacity.
        selector->beginGesture();
        selector->setValue (0.0f, true);
        selector->endGesture();
    });
    open.refresh();
    EXPECT_EQ (open.processor->getParameterValue (43), 0.0f);
    EXPECT_FLOAT_EQ (opacity ("m_btnSoloMuteC1"), 1.0f);
}
} // namespace

namespace
{
// Feeds four seek reports into the processor and checks the readout in both layouts; a final
// editor checks that an out-of-reach lag is not applied. At 48 kHz, 480 samples is 10.00 ms and
// 960 is 20.00 ms. Result 0 counts as found, 1 and 2 as not found, and a found lag of 1300 samples
// (≈27 ms) is still reported as not found within 25.00 ms.
TEST (ProductEditor, SeekTellsInTheReadoutWhatItFoundAndHowFarItLooked)
{
    struct Report
    {
        int lag, result;
    };
    struct Case
    {
        const char* name;
        std::array<Report, 4> reports; // Ls, Rs, Lsr, Rsr
        const char* told;
        const char* toldCompact;
    };
    // At 48 kHz the seek looks 25 ms far: a lag of 1300 samples (27 ms) is measured but not applied.
    // Where the delays do not fit the readout (the compact layout), it names the channels found.
    const Case cases[] = {
        { "short", { { { 480, 0 }, { 1300, 0 }, { 480, 1 }, { 0, 2 } } }, "Seek: Ls 10.00 ms; Rs, Lsr, Rsr not found within 25.00 ms",
          "Seek: Ls 10.00 ms; Rs, Lsr, Rsr not found within 25.00 ms" },
        { "long", { { { 480, 0 }, { 480, 0 }, { 960, 0 }, { 0, 1 } } }, "Seek: Ls, Rs 10.00 ms; Lsr 20.00 ms; Rsr not found within 25.00 ms",
          "Seek: Ls, Rs, Lsr found; Rsr not found within 25.00 ms" },
    };
    for (const auto& c : cases)
        for (const bool advanced : { true, false })
        {
            OpenProductEditor open (Set::create7point1(), advanced);
            open.refresh();
            clickControl (open, "m_btnSeekDelay");
            // Reports arrive through delayFound while the seek runs, one per channel in the order
            // Ls, Rs, Lsr, Rsr. Clearing seekDelay afterwards ends the seek and produces the
            // readout.
            for (int channel = 0; channel < 4; ++channel)
                open.processor->delayFound (channel, c.reports[static_cast<size_t> (channel)].lag, 9, c.reports[static_cast<size_t> (channel)].result);
            onMessageThread ([&] { open.processor->setParameterInternal (seekDelay, 0.0f, true, false, false, false); });
            open.refresh();

            const juce::String expected = advanced ? c.told : c.toldCompact;
            EXPECT_EQ (open.editor->getReadoutText(), expected) << c.name << " " << advanced;
            // The Seek button's readout keeps telling it.
            onMessageThread ([&] { open.editor->showReadoutOfParameter (seekDelay); });
            EXPECT_EQ (open.editor->getReadoutText(), expected) << c.name << " " << advanced;

            // For a look: screens/seek-readout-*.png in the build folder.
            open.play (0.5);
            const auto shot = open.captureFrame();
            ASSERT_TRUE (shot.isValid());
            screens::writePng (shot, juce::File (ZEPHRA_GL_TEST_OUTPUT_DIR).getChildFile ("screens/seek-readout-" + juce::String (c.name)
                                                                                          + (advanced ? "-advanced" : "-compact") + ".png"));
        }

    // A lag beyond the longest delay leaves its delay alone and its box unflashed.
    OpenProductEditor open;
    open.refresh();
    clickControl (open, "m_btnSeekDelay");
    // Rs reports lag 1300 with result 0, as in the "short" case; delayRs must stay 0 and its box
    // must not flash.
    open.processor->delayFound (1, 1300, 9, 0);
    onMessageThread ([&] { open.processor->setParameterInternal (seekDelay, 0.0f, true, false, false, false); });
    open.refresh();
    EXPECT_EQ (open.processor->getParameterValue (DownmixParameterIndex::delayRs), 0.0f);
    const double now = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (dynamic_cast<TsJuceFlashDragControl*> (open.editor->findControl ("m_dragRsDelay"))->getFlashAlpha (now), 0.0f);
}

// Channels found with result 0 must flash their delay box above 0.5 alpha at the moment read; the
// others must not flash at all. The Ls/Rs pair, both found, must be foundBlue, and the Lsr/Rsr
// pair, neither found, notFoundGrey.
TEST (ProductEditor, SeekResultsFlashTheDelaysFoundAndColourTheirPairLine)
{
    OpenProductEditor open;
    open.refresh();
    clickControl (open, "m_btnSeekDelay");
    // The seek thread reports Ls and Rs found, Lsr undecided, Rsr without votes.
    for (const auto& [channel, result] : { std::pair { 0, 0 }, { 1, 0 }, { 2, 1 }, { 3, 2 } })
        open.processor->delayFound (channel, 480, 9, result);
    onMessageThread ([&] { open.processor->setParameterInternal (seekDelay, 0.0f, true, false, false, false); });
    open.refresh();
    const double now = juce::Time::getMillisecondCounterHiRes();
    const auto flash = [&] (const char* name) { return dynamic_cast<TsJuceFlashDragControl*> (open.editor->findControl (name))->getFlashAlpha (now); };
    EXPECT_GT (flash ("m_dragLsDelay"), 0.5f);
    EXPECT_GT (flash ("m_dragRsDelay"), 0.5f);
    EXPECT_EQ (flash ("m_dragLsrDelay"), 0.0f);
    EXPECT_EQ (flash ("m_dragRsrDelay"), 0.0f);
    EXPECT_EQ (open.editor->getDelayPairColour (0), ZephraDownmixEditor::foundBlue);
    EXPECT_EQ (open.editor->getDelayPairColour (1), ZephraDownmixEditor::notFoundGrey);

    // Each pair's line runs along the pixel row between its caption and its first delay box.
    juce::Point<int> lsRs, lsrRsr;
    onMessageThread ([&] {
        const auto lineBelow = [&] (const char* caption, const char* box) {
            const auto captionArea = open.editor->getLocalArea (open.editor->findControl (caption), open.editor->findControl (caption)->getLocalBounds());
            // The x is the delay box's centre and the y is the caption's bottom edge in editor
            // coordinates. Since that edge is exclusive, y is the first row below the caption.
            return juce::Point<int> (centreInWindow (*open.editor, *open.editor->findControl (box)).roundToInt().x, captionArea.getBottom());
        };
        lsRs = lineBelow ("m_lblDelayLRs", "m_dragLsDelay");
        lsrRsr = lineBelow ("m_lblDelayLRsr", "m_dragLsrDelay");
    });
    const auto frame = open.captureFrame();
    ASSERT_TRUE (frame.isValid());
    EXPECT_EQ (frame.getPixelAt (lsRs.x, lsRs.y).getARGB(), ZephraDownmixEditor::foundBlue);
    EXPECT_EQ (frame.getPixelAt (lsrRsr.x, lsrRsr.y).getARGB(), ZephraDownmixEditor::notFoundGrey);
}
} // namespace

namespace
{
// Locking the colours through the GUI copies the current text colour into lockedText. A lock that
// arrives quietly, as from a loaded state, instead copies lockedText back into textColour.
TEST (ProductEditor, ColourLockStoresColoursFromTheGuiAndRestoresThemOtherwise)
{
    constexpr int lock = 9006, textColour = 76, lockedText = 9007;
    {
        OpenProductEditor open;
        onMessageThread ([&] {
            setQuietly (*open.processor, textColour, 0.1f);
            auto* lockButton = dynamic_cast<TsJuceControl*> (open.editor->findControl ("m_btnLockColours"));
            lockButton->beginGesture();
            lockButton->setValue (1.0f, true);
            lockButton->endGesture();
        });
        open.refresh();
        EXPECT_FLOAT_EQ (open.processor->getParameterValue (lockedText), 0.1f) << "locking in the editor keeps the colours shown";
    }
    {
        OpenProductEditor open;
        onMessageThread ([&] {
            setQuietly (*open.processor, lockedText, 0.2f);
            setQuietly (*open.processor, lock, 1.0f); // as a loaded state sets it
        });
        open.refresh();
        EXPECT_FLOAT_EQ (open.processor->getParameterValue (textColour), 0.2f) << "a lock that arrives brings the kept colours back";
    }
}

// The haze draws each channel in its speaker's colour: the rear surrounds follow the Lsr/Rsr colour,
// not the LFE's, and the two extra channels stay transparent.
TEST (ProductEditor, HazeChannelsTakeTheirSpeakersColours)
{
    // Five colour parameters get distinct values. Each of the first seven haze channels must take
    // the palette colour its value selects through TsSelector::fromValue and
    // TsJuceColourPicker::paletteColour. Channels 7 and 8 must be 0, fully transparent.
    constexpr int cColour = 79, lrColour = 80, lrsColour = 81, lfeColour = 82, lrsrColour = 83;
    OpenProductEditor open;
    onMessageThread ([&] {
        for (auto [index, value] : { std::pair { cColour, 0.010f }, std::pair { lrColour, 0.050f }, std::pair { lrsColour, 0.100f },
                                     std::pair { lfeColour, 0.200f }, std::pair { lrsrColour, 0.300f } })
            open.processor->setParameterInternal (index, value, false, false, false, false);
    });
    open.refresh();

    const auto* display = dynamic_cast<SpatialHazeDynamicDisplay*> (open.editor->findControl ("m_hazeDisplay"));
    ASSERT_NE (display, nullptr);
    const auto palette = [&open] (int index) {
        return TsJuceColourPicker::paletteColour (TsSelector::fromValue (open.processor->getParameterValue (index)));
    };
    // Channels 0–5 pair as L/R, Ls/Rs and Lsr/Rsr, and channel 6 takes the C colour; lfeColour
    // appears nowhere in the table.
    const int colourOfChannel[] = { lrColour, lrColour, lrsColour, lrsColour, lrsrColour, lrsrColour, cColour };
    for (int channel = 0; channel < 7; ++channel)
        EXPECT_EQ (display->getChannelColour (channel).getARGB(), palette (colourOfChannel[channel])) << "haze channel " << channel;
    for (int extra : { 7, 8 })
        EXPECT_EQ (display->getChannelColour (extra).getARGB(), 0u);
    // Guards the test itself: if the LFE and Lsr/Rsr values picked the same palette entry, a haze
    // following the LFE colour would still pass.
    EXPECT_NE (palette (lfeColour), palette (lrsrColour));
}
} // namespace
