#pragma once

#include "framework/editor/TsJuceButton.h"
#include "framework/editor/TsJuceCircleButton.h"
#include "framework/editor/TsJuceColourPickerTriggerButton.h"
#include "framework/editor/TsJuceDragControl.h"
#include "framework/editor/TsJuceEditorBase.h"
#include "framework/editor/TsJuceFlashDragControl.h"
#include "framework/editor/TsJuceLines.h"
#include "framework/editor/TsJuceGridAlignment.h"
#include "framework/editor/TsJuceOglGridComponent.h"
#include "framework/editor/TsJucePanSlider.h"
#include "framework/editor/TsJuceScalableButton.h"
#include "framework/editor/TsJuceSelectorControl.h"
#include "framework/editor/TsJuceSlider.h"
#include "framework/editor/TsJuceTextEdit.h"
#include "framework/editor/TsOglFrameCapture.h"

// One of every control of the editor framework on nested grids, bound to the downmix parameters:
// what the framework draws, in one picture.
class GalleryEditor : public TsJuceEditorBase
{
public:
    static constexpr int width = 600, height = 280;

    explicit GalleryEditor (TsJuceProcessorBase& processor);
    ~GalleryEditor() override;

    // [any thread but the render thread] The next whole frame; invalid on timeout.
    juce::Image captureFrame (int timeoutMs = 10000) { return m_capture.capture (getWidth(), getHeight(), timeoutMs); }
    // [any thread] Frames drawn so far.
    int getFrameCount() const noexcept { return m_frames.load (std::memory_order_relaxed); }
    // [any thread but the message and render threads] True once the first frames are drawn and the
    // GUI timer has pulled every parameter into the controls; false after ten seconds.
    bool waitUntilSettled() const;

    void resized() override;

protected:
    void updateEditorSize() override { setSize (width, height); }
    void updateProductGui() override;
    void renderProductOverlay() override;

private:
    TsJuceOglGridComponent& addPanel (int column, const juce::String& caption, int columns, int rows);
    void buildButtonsPanel();
    void buildValuesPanel();
    void buildChoicesPanel();
    void styleText (TsJuceButton& button, const juce::String& text);
    void place (TsJuceOglGridComponent& panel, int column, int row, TsJuceControl& control, int parameterIndex,
                int columnSpan = 1);

    TsJuceOglGridComponent m_gridMain;
    juce::OwnedArray<TsJuceOglGridComponent> m_panels;
    juce::OwnedArray<TsJuceButton> m_captions;

    TsJuceButton m_btnBypass { "m_btnBypass" }, m_btnAB { "m_btnAB" }, m_btnSeek { "m_btnSeek" };
    TsJuceButton m_btnMonitorIn { "m_btnMonitorIn" }, m_btnMonitorOut { "m_btnMonitorOut" };
    TsJuceScalableButton m_btnShelf { "ButtonSmallRect", TsJuceScalableButton::makeDefaultSource() };
    TsJuceCircleButton m_btnSoloL { "m_btnSoloMuteL" }, m_btnSoloR { "m_btnSoloMuteR" }, m_btnSoloC { "m_btnSoloMuteC" };

    TsJuceDragControl m_dragTrim { "m_btnMSCTextEdit" }, m_dragCutoff { "m_dragLRsFilterCutoff" };
    TsJuceDragControl m_dragKnob { "m_dragLRsFilterGain" };
    TsJuceFlashDragControl m_dragDelayL { "m_dragLsDelay" }, m_dragDelayR { "m_dragRsDelay" };
    TsJuceSlider m_sliderOutput { "m_sliderOP1" };
    TsJuceScaledSlider m_sliderMid { "m_sliderMSL", 0.3f, 0.9f };
    TsJucePanSlider m_pan { "m_panSlider" };
    TsJuceLines m_delayLine { "m_delayConnectLine" };

    TsJuceSelectorControl m_selFunction { "m_selNodeFunction" }, m_selCoefficient { "m_selCCoeff" };
    TsJuceTextEdit m_textEditName { "m_textEditPresetName" };
    TsJuceColourPickerTriggerButton2 m_pickerColour { "m_btnColourC" }, m_pickerColourLRs { "m_btnColourLRs" };

    TsOglFrameCapture m_capture;
    std::atomic<int> m_frames { 0 };
};
