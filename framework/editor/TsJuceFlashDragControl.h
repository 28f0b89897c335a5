#pragma once

#include "framework/editor/TsJuceDragControl.h"

// A drag control that, as a text box, shows a key text on the left and its value text on the right.
class TsJuceDragControlWithKey : public TsJuceDragControl
{
public:
    using TsJuceDragControl::TsJuceDragControl;

    const char* getTypeName() const override { return "TsJuceDragControlWithKey"; }

    // [message thread] Waits for the render thread to leave the control.
    void setKeyText (const juce::String& text);

protected:
    void drawTextBox() override;

private:
    juce::String m_keyText;
};

// A drag control that can flash: a colour laid over it fades out over the flash's duration.
class TsJuceFlashDragControl : public TsJuceDragControlWithKey
{
public:
    using TsJuceDragControlWithKey::TsJuceDragControlWithKey;

    const char* getTypeName() const override { return "TsJuceFlashDragControl"; }

    void startFlash (juce::uint32 rgb, double durationMs) noexcept;
    // [any thread] 1 at the start, 0 from the end of the flash on.
    float getFlashAlpha (double nowMs) const noexcept;

    void render (double elapsedMs) override;

private:
    std::atomic<juce::uint32> m_flashColour { 0xffffff };
    std::atomic<double> m_flashStartMs { 0.0 };
    std::atomic<double> m_flashDurationMs { 0.0 };
};
