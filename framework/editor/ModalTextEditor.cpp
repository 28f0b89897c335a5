#include "framework/editor/ModalTextEditor.h"

ModalTextEditor::ModalTextEditor() : juce::TextEditor ("ModalTextEditor")
{
    setMultiLine (false);
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff505050));
    setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::TextEditor::highlightColourId, juce::Colours::black);
    setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    addListener (this);
}

ModalTextEditor::~ModalTextEditor()
{
    if (isCurrentlyModal (false))
        exitModalState (0);
}

void ModalTextEditor::open (ModalTextEditorUser& user, juce::Rectangle<int> screenArea, const juce::String& text,
                            const Look& look)
{
    m_pUser = &user;
    m_openedText = text;
    m_openedAtMs = juce::Time::getMillisecondCounter();
    setColour (juce::TextEditor::textColourId, look.text);
    setColour (juce::TextEditor::backgroundColourId, look.background);
    setFont (juce::Font ("Arial", look.fontHeight, juce::Font::plain));
    setText (text, false);
    setBounds (screenArea);
    startTimer (1);
}

void ModalTextEditor::timerCallback()
{
    stopTimer();
    if (! isOpen())
        return;
    addToDesktop (juce::ComponentPeer::windowIsTemporary);
    setVisible (true);
    enterModalState (false);
    grabKeyboardFocus();
    selectAll();
}

void ModalTextEditor::inputAttemptWhenModal()
{
    close();
}

void ModalTextEditor::textEditorReturnKeyPressed (juce::TextEditor&)
{
    close();
}

bool ModalTextEditor::isPastOpeningClick() const noexcept
{
    return juce::Time::getMillisecondCounter() - m_openedAtMs >= minimumOpenMs;
}

void ModalTextEditor::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    if (! isPastOpeningClick())
        return;
    setText (m_openedText, false);
    close();
}

void ModalTextEditor::textEditorFocusLost (juce::TextEditor&)
{
    close();
}

void ModalTextEditor::close()
{
    if (! isOpen() || ! isPastOpeningClick())
        return;

    auto* user = std::exchange (m_pUser, nullptr);
    stopTimer();
    if (isCurrentlyModal (false))
        exitModalState (0);
    setVisible (false);
    removeFromDesktop();
    user->modalTextEntered (getText());
}

void ModalTextEditorUser::openModalTextEditor (juce::Component& over, const juce::String& text,
                                               const ModalTextEditor::Look& look)
{
    if (m_editor == nullptr)
        m_editor = std::make_unique<ModalTextEditor>();
    m_editor->open (*this, over.getScreenBounds(), text, look);
}
