#include "framework/editor/TsJucePopUpTriggerButton.h"

TsJucePopUpTriggerButton::TsJucePopUpTriggerButton (const juce::String& componentName) : TsJuceButton (componentName) {}

TsJucePopUpTriggerButton::~TsJucePopUpTriggerButton()
{
    setPopUp (nullptr);
}

void TsJucePopUpTriggerButton::setPopUp (TsJuceControl* popUp)
{
    if (m_pPopUp != nullptr)
        m_pPopUp->removeListener (*this);
    m_pPopUp = popUp;
    if (m_pPopUp != nullptr)
    {
        m_pPopUp->addListener (*this);
        showPopUp (isOn());
    }
}

void TsJucePopUpTriggerButton::valueChanged()
{
    TsJuceButton::valueChanged();
    showPopUp (isOn());
}

void TsJucePopUpTriggerButton::showPopUp (bool show)
{
    if (m_pPopUp == nullptr || show == m_pPopUp->isVisible())
        return;
    m_pPopUp->setVisible (show);
    if (show)
        m_pPopUp->toFront (false);
}

void TsJucePopUpTriggerButton::controlGestureEnded (TsJuceControl&)
{
    setValue (0.0f, true);
}
