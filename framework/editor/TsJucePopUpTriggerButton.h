#pragma once

#include "framework/editor/TsJuceButton.h"

// A button that shows a pop-up control while on; a gesture ended in the pop-up closes it.
class TsJucePopUpTriggerButton : public TsJuceButton, protected TsJuceControl::Listener
{
public:
    explicit TsJucePopUpTriggerButton (const juce::String& componentName);
    ~TsJucePopUpTriggerButton() override;

    const char* getTypeName() const override { return "TsJucePopUpTriggerButton"; }

    // The pop-up must outlive the trigger or be handed over again.
    void setPopUp (TsJuceControl* popUp);
    bool isPopUpOpen() const noexcept { return m_pPopUp != nullptr && m_pPopUp->isVisible(); }

protected:
    void valueChanged() override;
    virtual void showPopUp (bool show);

    void controlValueChanged (TsJuceControl&) override {}
    void controlGestureStarted (TsJuceControl&) override {}
    void controlGestureEnded (TsJuceControl& control) override;

private:
    TsJuceControl* m_pPopUp = nullptr;
};
