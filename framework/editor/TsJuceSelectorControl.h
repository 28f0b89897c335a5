#pragma once

#include "framework/editor/TsJuceButton.h"
#include "framework/editor/TsJuceSelectorPopUp.h"

// Shows one of a list of item texts and chooses another from a pop-up list, or by dragging.
// Item i holds (first value + i) / 1000, or its listed value / 1000.
class TsJuceSelectorControl : public TsJuceControlWithHelpers, private TsJuceControl::Listener
{
public:
    static constexpr int noItem = -1;
    // The list opens above the selector when it would end this close to the editor's bottom.
    static constexpr int bottomMargin = 10;
    static constexpr int pixelsPerDragStep = 10;
    static constexpr juce::uint32 outsideColour = 0x64000000;

    enum class Mode
    {
        popUp,
        drag
    };

    explicit TsJuceSelectorControl (const juce::String& componentName);
    ~TsJuceSelectorControl() override;

    const char* getTypeName() const override { return "TsJuceSelectorControl"; }

    // [message thread] Wait for the render thread to leave the control.
    void setItems (const juce::StringArray& texts, int firstValue = 0);
    void setItemValues (const juce::Array<int>& values);
    // Shown instead of the selected item while not empty.
    void setFreeText (const juce::String& text);
    void setMode (Mode mode) noexcept { m_mode = mode; }

    int getSelectedItem() const;
    float getValueOfItem (int item) const;

    bool isPopUpOpen() const noexcept { return m_popUp.isVisible(); }
    const TsJuceSelectorPopUp& getPopUp() const noexcept { return m_popUp; }
    TsJuceSelectorPopUp& getPopUp() noexcept { return m_popUp; }
    TsJuceButton& getOutsideButton() noexcept { return m_outside; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    void render (double elapsedMs) override;

private:
    void openPopUp();
    void closePopUp();
    // The surface when there is one, otherwise the top-level component.
    juce::Component& getPopUpHost();

    void controlValueChanged (TsJuceControl&) override {}
    void controlGestureStarted (TsJuceControl& control) override;
    void controlGestureEnded (TsJuceControl& control) override;

    juce::StringArray m_items;
    juce::Array<int> m_itemValues;
    juce::String m_freeText;
    int m_nFirstValue = 0;
    Mode m_mode = Mode::popUp;
    int m_nDragStartItem = noItem;
    float m_dragStartY = 0.0f;
    bool m_bDragMoved = false;
    TsJuceButton m_outside;
    TsJuceSelectorPopUp m_popUp;
};
