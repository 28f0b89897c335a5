#include "framework/editor/TsJuceColourPickerTriggerButton.h"

#include "framework/editor/TsOglComponent.h"
#include "framework/processor/TsSelector.h"

TsJuceColourPickerTriggerButton::TsJuceColourPickerTriggerButton (const juce::String& componentName)
    : TsJucePopUpTriggerButton (componentName), m_picker (componentName + " picker"), m_opacity (componentName + " opacity")
{
    m_opacity.setKeyText ("Opacity");
    m_opacity.setTextBoxMode (true);
    m_picker.setVisible (false);
    m_picker.addAndMakeVisible (m_opacity);
    m_picker.addComponentListener (this);
    setPopUp (&m_picker);
}

TsJuceColourPickerTriggerButton::~TsJuceColourPickerTriggerButton()
{
    m_picker.removeComponentListener (this);
    setPopUp (nullptr);
}

void TsJuceColourPickerTriggerButton::bindColour (int colourIndex, int opacityIndex, TsJuceControlEditor& editor)
{
    m_picker.bind (colourIndex, editor);
    m_opacity.bind (opacityIndex, editor);
}

void TsJuceColourPickerTriggerButton::setOwner (TsOglEditor* editor)
{
    TsJucePopUpTriggerButton::setOwner (editor);
    m_picker.setOwner (editor);
    m_opacity.setOwner (editor);
}

void TsJuceColourPickerTriggerButton::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized)
        m_opacity.setBounds (opacityLeft, m_picker.getHeight() - opacityFromBottom, opacityWidth, opacityHeight);
}

void TsJuceColourPickerTriggerButton2::render (double)
{
    auto* surface = getSurface();
    surface->setColour (withOpacity (isOn() ? 0xffffffff : 0xff808080));
    surface->drawRectOutline (getLocalBounds());
    surface->setColour (withOpacity (TsJuceColourPicker::paletteColour (TsSelector::fromValue (getPicker().getValue()))));
    surface->fillRect (getLocalBounds().reduced (2).toFloat());
}
