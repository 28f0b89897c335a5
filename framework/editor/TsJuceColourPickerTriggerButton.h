#pragma once

#include "framework/editor/TsJuceColourPicker.h"
#include "framework/editor/TsJuceFlashDragControl.h"
#include "framework/editor/TsJucePopUpTriggerButton.h"

// Opens a colour picker that carries an opacity control near its bottom-left corner. The editor
// adds the picker to its surface, hidden; choosing a swatch closes it, changing the opacity does not.
class TsJuceColourPickerTriggerButton : public TsJucePopUpTriggerButton, private juce::ComponentListener
{
public:
    // The opacity control: 10 pixels in from the picker's left, 25 up from its bottom, 50 x 20.
    static constexpr int opacityLeft = 10, opacityFromBottom = 25, opacityWidth = 50, opacityHeight = 20;

    explicit TsJuceColourPickerTriggerButton (const juce::String& componentName);
    ~TsJuceColourPickerTriggerButton() override;

    const char* getTypeName() const override { return "TsJuceColourPickerTriggerButton"; }

    TsJuceColourPicker& getPicker() noexcept { return m_picker; }
    TsJuceDragControlWithKey& getOpacity() noexcept { return m_opacity; }

    void bindColour (int colourIndex, int opacityIndex, TsJuceControlEditor& editor);
    void setOwner (TsOglEditor* editor) override;

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    TsJuceColourPicker m_picker;
    TsJuceDragControlWithKey m_opacity;
};

// A colour picker trigger drawn as a swatch of the chosen colour in a thin frame.
class TsJuceColourPickerTriggerButton2 : public TsJuceColourPickerTriggerButton
{
public:
    using TsJuceColourPickerTriggerButton::TsJuceColourPickerTriggerButton;

    const char* getTypeName() const override { return "TsJuceColourPickerTriggerButton2"; }

    void render (double elapsedMs) override;
};
