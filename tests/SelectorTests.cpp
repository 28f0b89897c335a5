/*
 * Checks a selector that opens a list of its items below or above itself within its parent, with
 * an outside button over the whole parent that closes the list. Choosing a row writes that item's
 * value to the bound editor as one begin/value/end gesture. In drag mode, vertical drags step the
 * selection and a plain click opens the list.
 */
#include "ControlTestSupport.h"
#include "framework/editor/TsJuceSelectorControl.h"

#include <gtest/gtest.h>

namespace
{
using Events = std::vector<juce::String>;

// A 300 x 200 editor area holding a 12-pixel selector of four items whose values start at 2.
struct SelectorFixture : public testing::Test
{
    ControlTestEditor editor;
    juce::Component area;
    TsJuceSelectorControl selector { "m_selTest" };

    SelectorFixture()
    {
        area.setSize (300, 200);
        area.addAndMakeVisible (selector);
        selector.setFontSize (12);
        // The item values run 2, 3, 4, 5 from the start value, and the tests expect the control
        // value to be a thousandth of the item value.
        selector.setItems ({ "A", "B", "C", "D" }, 2);
        selector.bind (TsJuceControl::noParameter, editor);
    }

    void click (juce::Component& target, juce::Point<float> at)
    {
        target.mouseDown (mouseEventAt (target, at));
        target.mouseUp (mouseEventAt (target, at));
    }
};

TEST_F (SelectorFixture, ListOpensBelowOrAboveWhenItWouldEndNearTheBottom)
{
    const struct { int y; int listY; } cases[] {
        { 20, 40 },   // below the selector
        { 114, 134 }, // the list ends at 190, 10 pixels above the bottom
        { 115, 59 },  // it would end at 191: above, ending at the selector's top
        { 180, 124 },
    };
    // Rows are 14 pixels, so the list is 56 high and starts at y + 20; once y + 76 would pass 190
    // it ends at y instead, as 115 - 56 = 59.
    for (const auto& c : cases)
    {
        selector.setBounds (10, c.y, 80, 20);
        selector.mouseDown (mouseEventAt (selector, { 5, 5 }));
        ASSERT_TRUE (selector.isPopUpOpen());
        EXPECT_EQ (selector.getPopUp().getBounds(), juce::Rectangle<int> (10, c.listY, 80, 4 * 14)) << "selector at " << c.y;
        EXPECT_EQ (selector.getOutsideButton().getBounds(), area.getLocalBounds());
        click (selector.getOutsideButton(), { 1, 1 });
        EXPECT_FALSE (selector.isPopUpOpen());
    }
}

TEST_F (SelectorFixture, ChoosingARowWritesItsValueAndAnOutsideClickChoosesNothing)
{
    selector.setBounds (10, 20, 80, 20);
    selector.mouseDown (mouseEventAt (selector, { 5, 5 }));
    // y = 31 lands in the third 14-pixel row, item 2, whose value 4 becomes 0.004.
    click (selector.getPopUp(), { 5, 2 * 14 + 3 });
    EXPECT_FLOAT_EQ (selector.getValue(), 0.004f);
    EXPECT_EQ (selector.getSelectedItem(), 2);
    EXPECT_FALSE (selector.isPopUpOpen());
    EXPECT_EQ (editor.events, (Events { "begin", "value 0.0040", "end" }));

    editor.events.clear();
    selector.mouseDown (mouseEventAt (selector, { 5, 5 }));
    // Closing without a choice still brackets a gesture but sends no value.
    click (selector.getOutsideButton(), { 150, 150 });
    EXPECT_FLOAT_EQ (selector.getValue(), 0.004f);
    EXPECT_EQ (editor.events, (Events { "begin", "end" }));

    selector.setItemValues ({ 7, 9, 11, 13 });
    selector.mouseDown (mouseEventAt (selector, { 5, 5 }));
    // y = 43 is row 3, now worth 13, so the value is 0.013.
    click (selector.getPopUp(), { 5, 3 * 14 + 1 });
    EXPECT_FLOAT_EQ (selector.getValue(), 0.013f);
    EXPECT_EQ (selector.getSelectedItem(), 3);
}

TEST_F (SelectorFixture, DragModeStepsAnItemPerTenPixelsUpAndAClickOpensTheList)
{
    selector.setBounds (10, 20, 80, 20);
    selector.setMode (TsJuceSelectorControl::Mode::drag);
    selector.setValue (selector.getValueOfItem (1), false);
    // The cases chain from item 1 at one item per 10 pixels, with up increasing: -25 gives +2 to
    // item 3, -100 stays at the last item 3, +12 drops one to 2, and +40 would reach -2 so it
    // stops at 0.
    const struct { float dy; int item; } cases[] { { -25, 3 }, { -100, 3 }, { 12, 2 }, { 40, 0 } };
    for (const auto& c : cases)
    {
        const auto start = selector.getSelectedItem();
        selector.mouseDown (mouseEventAt (selector, { 5, 10 }));
        selector.mouseDrag (mouseEventAt (selector, { 5, 10 + c.dy }, {}, true));
        selector.mouseUp (mouseEventAt (selector, { 5, 10 + c.dy }, {}, true));
        EXPECT_EQ (selector.getSelectedItem(), c.item) << "from " << start << " by " << c.dy;
        EXPECT_FALSE (selector.isPopUpOpen());
    }
    click (selector, { 5, 10 });
    EXPECT_TRUE (selector.isPopUpOpen());
}
} // namespace
