/*
 * Makes the preset panel on demand and passes the frame's opening and closing on to it.
 * createPanel finds the processor through the control's editor, or else the owner, and picks the
 * file panel when that processor keeps preset files. Once made, the panel is reused, so options
 * and processor are copied into it only at that moment.
 */
#include "framework/editor/TsJucePresetBrowserTriggerButton.h"

#include "framework/editor/TsJuceEditorBase.h"

TsJucePresetBrowserTriggerButton::TsJucePresetBrowserTriggerButton (const juce::String& componentName)
    : TsJucePopUpTriggerButton (componentName)
{
}

TsJucePresetBrowserTriggerButton::~TsJucePresetBrowserTriggerButton()
{
    // The frame lets go of the panel here while m_panel still exists, since members are destroyed
    // only after this body.
    detachFramedPopUp();
}

void TsJucePresetBrowserTriggerButton::setOwner (TsOglEditor* editor)
{
    TsJucePopUpTriggerButton::setOwner (editor);
    // A panel made later gets the owner in createPanel instead.
    if (m_panel != nullptr)
        m_panel->setOwner (editor);
}

TsJuceProcessorBase* TsJucePresetBrowserTriggerButton::findProcessor() const
{
    // The control's editor is tried before the owner; with neither, the panel gets no processor
    // and its clicks do nothing.
    if (auto* editor = dynamic_cast<TsJuceEditorBase*> (getControlEditor()))
        return &editor->getProcessorBase();
    if (auto* editor = dynamic_cast<TsJuceEditorBase*> (getOwner()))
        return &editor->getProcessorBase();
    return nullptr;
}

TsJucePresetBrowser& TsJucePresetBrowserTriggerButton::createPanel()
{
    if (m_panel != nullptr)
        return *m_panel;

    auto* processor = findProcessor();
    // Without a processor the program-slot panel is made.
    if (processor != nullptr && processor->usesPresetFiles())
        m_panel = std::make_unique<TsJucePresetFileBrowser> ("TsJucePresetFileBrowser");
    else
        m_panel = std::make_unique<TsJucePresetBrowser> ("TsJucePresetBrowsers");
    m_panel->setVisible (false);
    m_panel->setProcessor (processor);
    m_panel->setCloseRequest ([this] { closePopUp(); });
    m_panel->setFontSize (m_nFontSize > 0 ? m_nFontSize : defaultFontSize);
    if (auto* editor = getControlEditor())
        m_panel->bind (TsJuceControl::noParameter, *editor);
    m_panel->setOwner (getOwner());
    // Copied only here: later setPanelOptions calls do not reach a panel that already exists.
    m_panel->setOptions (m_options);
    return *m_panel;
}

void TsJucePresetBrowserTriggerButton::framedPopUpOpened (TsJuceControl&)
{
    // A size set since the panel was made is applied again on each opening; 0 leaves the panel's
    // size as it is.
    if (m_nFontSize > 0)
        m_panel->setFontSize (m_nFontSize);
    m_panel->open();
}

void TsJucePresetBrowserTriggerButton::framedPopUpClosing (TsJuceControl&)
{
    m_panel->close();
}
