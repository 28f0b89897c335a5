#pragma once

#include "framework/editor/TsJuceButton.h"

// A button that opens a pop-up control. Two kinds:
// - a pop-up handed over with setPopUp shows while the button is on, and a gesture ended in it
//   closes it;
// - a framed pop-up, which a subclass makes (framedPopUp), opens on a click over the whole
//   surface: a darkened background, a frame, an optional close button, and the pop-up in the frame.
class TsJucePopUpTriggerButton : public TsJuceButton, protected TsJuceControl::Listener
{
public:
    static constexpr int frameInset = 30;
    static constexpr juce::uint32 backgroundColour = 0x80000000, alternativeBackgroundColour = 0x64000000,
                                  frameColour = 0xf0404040;

    explicit TsJucePopUpTriggerButton (const juce::String& componentName);
    ~TsJucePopUpTriggerButton() override;

    const char* getTypeName() const override { return "TsJucePopUpTriggerButton"; }

    // The pop-up must outlive the trigger or be handed over again.
    void setPopUp (TsJuceControl* popUp);
    bool isPopUpOpen() const noexcept;

    // Framed pop-ups.
    void setCloseOnClickOutsideFrame (bool on) noexcept { m_bCloseOnClickOutside = on; }
    void setCloseOnBackgroundClick (bool on) noexcept { m_bCloseOnBackgroundClick = on; }
    void setCloseButtonShown (bool on) noexcept { m_bShowCloseButton = on; }
    void setAlternativeBackgroundColour (bool on) noexcept { m_bAlternativeBackground = on; }
    // [message thread] The frame, and the pop-up inside it, in surface pixels.
    void setFrameBounds (juce::Rectangle<int> bounds);
    TsJuceButton& getBackgroundButton() noexcept { return m_btnPopUpBackground; }
    TsJuceButton& getFrameButton() noexcept { return m_btnPopUp; }
    TsJuceButton& getCloseButton() noexcept { return m_btnClose; }
    // [message thread] What a click on the trigger does: puts the framed pop-up, its frame and
    // background on the surface. Nothing for a trigger without a framed pop-up.
    void openPopUp();
    // [message thread] Hides the background, the frame, the close button and the pop-up.
    void closePopUp();

    void mouseDown (const juce::MouseEvent& e) override;
    void setOwner (TsOglEditor* editor) override;

protected:
    void valueChanged() override;
    virtual void showPopUp (bool show);
    // The framed pop-up, made on first use; null for a trigger without one.
    virtual TsJuceControl* framedPopUp() { return nullptr; }
    // Called once the framed pop-up is on the surface, sized to the frame.
    virtual void framedPopUpOpened (TsJuceControl&) {}
    virtual void framedPopUpClosing (TsJuceControl&) {}
    // [message thread] Takes the framed pop-up off the surface: a subclass owning it calls this
    // before the pop-up goes.
    void detachFramedPopUp();

    void controlValueChanged (TsJuceControl&) override {}
    void controlGestureStarted (TsJuceControl& control) override;
    void controlGestureEnded (TsJuceControl& control) override;

private:

    TsJuceControl* m_pPopUp = nullptr;
    TsJuceControl* m_pFramedPopUp = nullptr;
    TsJuceButton m_btnPopUpBackground, m_btnPopUp, m_btnClose { {} };
    bool m_bCloseOnClickOutside = false, m_bCloseOnBackgroundClick = true, m_bShowCloseButton = true, m_bAlternativeBackground = false;
};
