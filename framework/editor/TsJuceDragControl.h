#pragma once

#include "framework/editor/ModalTextEditor.h"
#include "framework/editor/TsJuceControlWithHelpers.h"

#include <functional>

// The main value control: vertical or horizontal drag, wheel and, with a converter, typed values.
// Stepped controls hold the n-th step as n / 1000.
class TsJuceDragControl : public TsJuceControlWithHelpers, public ModalTextEditorUser
{
public:
    using StringToParam = std::function<float (const juce::String&)>;

    explicit TsJuceDragControl (const juce::String& componentName);

    const char* getTypeName() const override { return "TsJuceDragControl"; }

    // steps > 1 makes the control stepped.
    void setSteps (int steps) noexcept;
    void setWrap (bool on) noexcept { m_bWrap = on; }
    // 1 crosses a continuous control's range in 200 pixels.
    void setSensitivity (float s) noexcept { m_sensitivity = s * defaultSensitivity; }
    void setDragEnabled (bool on) noexcept { m_bDragEnabled = on; }
    // Values set with notification stay within [low, high] while limits are on.
    void setLimits (float low, float high, bool on) noexcept;
    void setTextEntryAllowed (bool on) noexcept { m_bTextEntryAllowed = on; }
    void setStringToParam (StringToParam converter) { m_fnpConvertStringToParam = std::move (converter); }
    bool hasStringToParam() const noexcept { return m_fnpConvertStringToParam != nullptr; }
    float convertStringToParam (const juce::String& text) const { return m_fnpConvertStringToParam (text); }

    float getMaximumValue() const noexcept;

    // [message thread] The text shown in text-box mode and offered for editing; waits for the
    // render thread to leave the control.
    void setText (const juce::String& text);
    juce::String getText() const;
    void setTextBoxMode (bool on) noexcept { m_bTextBoxMode = on; }
    // [message thread] A strip of `frames` equal frames stacked top to bottom (a knob's positions):
    // the control draws the frame of its value. An invalid image or fewer than two frames removes it.
    void setImageFrames (const juce::Image& strip, int frames);
    // [any thread] The frame drawn for the current value.
    int getFrameForValue() const noexcept;
    void setColours (juce::uint32 background, juce::uint32 text) noexcept;
    // A transparent colour draws no outline.
    void setOutlineColour (juce::uint32 argb) noexcept { m_outlineColour = argb; }

    void setValue (float value, bool notify) override;
    void setOwner (TsOglEditor* editor) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    // One gesture; an empty text changes nothing.
    void modalTextEntered (const juce::String& text) override;

    void render (double elapsedMs) override;

protected:
    static constexpr float defaultSensitivity = 0.005f;

    // The change of value for a movement of `pixels` at the given fine factor.
    float valueForMovement (float pixels, float fine) const noexcept;
    bool canDrag (const juce::MouseEvent& e) const { return m_bDragEnabled && ! isDisabled() && ! isResetModifierHeld (e); }
    // [render thread] The text box's own text; under the text lock.
    virtual void drawTextBox();
    // [render thread] To be read only inside drawText, which holds the text lock.
    const juce::String& getTextWhileDrawing() const noexcept { return m_text; }
    juce::uint32 getTextColour() const noexcept { return m_textColour.load (std::memory_order_relaxed); }

private:
    std::atomic<int> m_nSteps { 1 };
    std::atomic<bool> m_bContinuous { true };
    bool m_bWrap = false;
    float m_dragOrigin = 0.0f;
    juce::Point<float> m_lastPosition;
    float m_sensitivity = defaultSensitivity;
    bool m_bTextEntryAllowed = false;
    bool m_bDragEnabled = true;
    StringToParam m_fnpConvertStringToParam;
    float m_limitHigh = 100.0f;
    float m_limitLow = -100.0f;
    bool m_bLimitsOn = false;
    bool m_bCursorChanged = false;
    std::atomic<bool> m_bTextBoxMode { false };
    TsOglComponentTexture m_frameStrip { "<frame strip>" };
    std::atomic<int> m_nFrames { 0 };
    juce::String m_text;
    std::atomic<juce::uint32> m_backgroundColour { 0xff323232 };
    std::atomic<juce::uint32> m_textColour { 0xffffffff };
    std::atomic<juce::uint32> m_outlineColour { 0 };
};
