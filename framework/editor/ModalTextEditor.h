#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ModalTextEditorUser;

// A single-line editor over a control, on the desktop so that it sits above the OpenGL window.
// It shows itself a tick after opening; Return, a click elsewhere or losing the focus hands the
// text to its user, Escape hands back the text it was opened with. Nothing blocks: the product
// builds without modal loops.
class ModalTextEditor : public juce::TextEditor, private juce::TextEditor::Listener, private juce::Timer
{
public:
    // Closes coming sooner than this after opening are ignored: they belong to the opening click.
    static constexpr juce::uint32 minimumOpenMs = 500;

    ModalTextEditor();
    ~ModalTextEditor() override;

    struct Look
    {
        juce::Colour text, background;
        float fontHeight;
    };

    // [message thread]
    void open (ModalTextEditorUser& user, juce::Rectangle<int> screenArea, const juce::String& text, const Look& look);
    bool isOpen() const noexcept { return m_pUser != nullptr; }

    void inputAttemptWhenModal() override;

private:
    void timerCallback() override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void close();
    bool isPastOpeningClick() const noexcept;

    ModalTextEditorUser* m_pUser = nullptr;
    juce::String m_openedText;
    juce::uint32 m_openedAtMs = 0;
};

// Owns the text editor of a control and receives what was entered.
class ModalTextEditorUser
{
public:
    virtual ~ModalTextEditorUser() = default;

    // [message thread]
    virtual void modalTextEntered (const juce::String& text) = 0;

    // Null until the first opening.
    ModalTextEditor* getModalTextEditor() const noexcept { return m_editor.get(); }

protected:
    // Over the component's bounds, in the "Arial" font.
    void openModalTextEditor (juce::Component& over, const juce::String& text, const ModalTextEditor::Look& look);

private:
    std::unique_ptr<ModalTextEditor> m_editor;
};
