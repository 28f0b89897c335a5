#pragma once

#include "framework/editor/ModalTextEditor.h"
#include "framework/editor/TsJuceControlWithHelpers.h"

// A text on a filled rectangle that a click opens for editing; the entered text replaces it and,
// when it differs, is reported to the listeners as a value change.
class TsJuceTextEdit : public TsJuceControlWithHelpers, public ModalTextEditorUser
{
public:
    static constexpr juce::uint32 fillColour = 0xff323232;
    static constexpr juce::uint32 editorColour = 0xff505050;

    explicit TsJuceTextEdit (const juce::String& componentName);

    const char* getTypeName() const override { return "TsJuceTextEdit"; }

    // [message thread] Waits for the render thread to leave the control.
    void setText (const juce::String& text);
    juce::String getText() const { return m_text; }

    void mouseDown (const juce::MouseEvent& e) override;
    void modalTextEntered (const juce::String& text) override;

    void render (double elapsedMs) override;

private:
    juce::String m_text;
};
