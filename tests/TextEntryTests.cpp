#include "ControlTestSupport.h"
#include "EditorTestSupport.h"
#include "framework/editor/TsJuceDragControl.h"
#include "framework/editor/TsJuceTextEdit.h"

#include <gtest/gtest.h>

namespace
{
using Events = std::vector<juce::String>;

struct CapturingLogger : public juce::Logger
{
    juce::StringArray lines;
    void logMessage (const juce::String& message) override { lines.add (message); }
};

bool waitUntilShown (const ModalTextEditorUser& user)
{
    return deliverMessagesUntil ([&] {
        auto* editor = user.getModalTextEditor();
        return editor != nullptr && editor->isVisible() && editor->isCurrentlyModal (false);
    });
}

// Presses a key in the open editor and delivers what the key posted.
void press (ModalTextEditorUser& user, int keyCode)
{
    user.getModalTextEditor()->keyPressed (juce::KeyPress (keyCode));
    deliverPostedMessages();
}

void waitPastTheOpeningClick()
{
    juce::Thread::sleep (static_cast<int> (ModalTextEditor::minimumOpenMs) + 20);
}

struct TextEntryFixture : public testing::Test
{
    ControlTestEditor editor;
    juce::Component area;
    TsJuceDragControl drag { "m_dragTest" };
    TsJuceTextEdit textEdit { "m_textEditTest" };

    TextEntryFixture()
    {
        area.setSize (200, 100);
        area.addAndMakeVisible (drag);
        area.addAndMakeVisible (textEdit);
        drag.setBounds (10, 10, 60, 20);
        textEdit.setBounds (10, 50, 100, 20);
        drag.bind (TsJuceControl::noParameter, editor);
        drag.setTextEntryAllowed (true);
    }
};

TEST_F (TextEntryFixture, DoubleClickWithoutConverterIsLoggedAndIgnored)
{
    CapturingLogger logger;
    auto* previous = juce::Logger::getCurrentLogger();
    juce::Logger::setCurrentLogger (&logger);
    drag.mouseDoubleClick (mouseEventAt (drag, { 5, 5 }, {}, false, 2));
    juce::Logger::setCurrentLogger (previous);

    EXPECT_EQ (logger.lines,
               juce::StringArray ("TsJuceDragControl::mouseDoubleClick warning: ignored as m_fnpConvertStringToParam not set for m_dragTest"));
    EXPECT_EQ (drag.getModalTextEditor(), nullptr);
}

TEST_F (TextEntryFixture, EnteredTextIsConvertedAfterTheOpeningClickAndIsOneGesture)
{
    drag.setStringToParam ([] (const juce::String& text) { return text.getFloatValue() / 100.0f; });
    drag.setText ("10");
    drag.mouseDoubleClick (mouseEventAt (drag, { 5, 5 }, {}, false, 2));
    auto* textEditor = drag.getModalTextEditor();
    ASSERT_NE (textEditor, nullptr);
    EXPECT_FALSE (textEditor->isVisible()) << "it shows itself a tick later";
    ASSERT_TRUE (waitUntilShown (drag));
    EXPECT_EQ (textEditor->getText(), "10");
    EXPECT_EQ (textEditor->getScreenBounds(), drag.getScreenBounds());

    press (drag, juce::KeyPress::returnKey);
    EXPECT_TRUE (textEditor->isOpen()) << "a close right after opening belongs to the opening click";

    waitPastTheOpeningClick();
    textEditor->setText ("25");
    press (drag, juce::KeyPress::returnKey);
    EXPECT_FALSE (textEditor->isOpen());
    EXPECT_FALSE (textEditor->isOnDesktop());
    EXPECT_FLOAT_EQ (drag.getValue(), 0.25f);
    EXPECT_EQ (editor.events, (Events { "begin", "value 0.2500", "end" }));
}

TEST_F (TextEntryFixture, EscapeKeepsTheOpeningTextAndReturnReplacesIt)
{
    textEdit.setText ("Init");
    const struct { const char* typed; int key; const char* shown; } cases[] {
        { "Changed", juce::KeyPress::escapeKey, "Init" },
        { "Renamed", juce::KeyPress::returnKey, "Renamed" },
    };
    for (const auto& c : cases)
    {
        textEdit.mouseDown (mouseEventAt (textEdit, { 5, 5 }));
        ASSERT_TRUE (waitUntilShown (textEdit));
        waitPastTheOpeningClick();
        textEdit.getModalTextEditor()->setText (c.typed);
        press (textEdit, c.key);
        EXPECT_EQ (textEdit.getText(), c.shown) << c.typed;
        EXPECT_FALSE (textEdit.getModalTextEditor()->isOpen());
    }
}
} // namespace
