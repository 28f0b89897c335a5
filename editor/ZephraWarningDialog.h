#pragma once

#include "framework/editor/TsJuceButton.h"

// Asks before the compact mode discards the advanced settings: covers the editor, darkens it and
// shows the question with "Cancel", "OK" and "Do not show again", each bound to its parameter.
class ZephraWarningDialog : public TsJuceControlWithHelpers
{
public:
    static constexpr int lineHeight = 15;
    static constexpr int cancelParameter = 9111, okParameter = 9112, dismissParameter = 9005;

    ZephraWarningDialog();

    const char* getTypeName() const override { return "WarningDialog"; }

    void bindButtons (TsJuceControlEditor& editor);
    TsJuceButton& getCancelButton() noexcept { return m_btnCancel; }
    TsJuceButton& getOkButton() noexcept { return m_btnOk; }
    TsJuceButton& getDismissBox() noexcept { return m_btnDismiss; }

    void resized() override;
    void render (double elapsedMs) override;

private:
    juce::Rectangle<int> getBox() const;

    juce::StringArray m_lines { "Switching from advanced to compact", "will set all advanced controls to", "default values" };
    int m_widestLine = 0;
    TsJuceButton m_btnCancel { "m_btnWarningCancel" }, m_btnOk { "m_btnWarningOk" }, m_btnDismiss { "m_btnWarningDismiss" };
};
