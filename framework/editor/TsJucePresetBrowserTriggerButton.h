#pragma once

#include "framework/editor/TsJucePopUpTriggerButton.h"
#include "framework/editor/TsJucePresetFileBrowser.h"

#include <memory>

class TsJuceProcessorBase;

// Opens the preset panel in a frame over the editor: the file panel when the processor keeps preset
// files, the program-slot panel otherwise. The panel is made once, on the first click or ahead of
// time, and keeps its folder, pages and feedback between openings.
class TsJucePresetBrowserTriggerButton : public TsJucePopUpTriggerButton
{
public:
    static constexpr int defaultFontSize = 12;

    explicit TsJucePresetBrowserTriggerButton (const juce::String& componentName);
    ~TsJucePresetBrowserTriggerButton() override;

    const char* getTypeName() const override { return "TsJucePresetBrowserTriggerButton"; }

    // Copied into the panel when it is made; what the product sets on the panel later stays.
    void setPanelOptions (const TsJucePresetBrowser::Options& options) noexcept { m_options = options; }
    const TsJucePresetBrowser::Options& getPanelOptions() const noexcept { return m_options; }
    // 0: the surface's default font.
    void setPanelFontSize (int pixelSize) noexcept { m_nFontSize = pixelSize; }

    // [message thread] Makes the panel now if it was not made yet.
    TsJucePresetBrowser& createPanel();
    TsJucePresetBrowser* getPanel() const noexcept { return m_panel.get(); }
    // Null when the panel is the program-slot one, or not made yet.
    TsJucePresetFileBrowser* getFileBrowser() const noexcept { return dynamic_cast<TsJucePresetFileBrowser*> (m_panel.get()); }

    void setOwner (TsOglEditor* editor) override;

protected:
    TsJuceControl* framedPopUp() override { return &createPanel(); }
    void framedPopUpOpened (TsJuceControl& popUp) override;
    void framedPopUpClosing (TsJuceControl& popUp) override;

private:
    TsJuceProcessorBase* findProcessor() const;

    std::unique_ptr<TsJucePresetBrowser> m_panel;
    TsJucePresetBrowser::Options m_options;
    int m_nFontSize = 0;
};
