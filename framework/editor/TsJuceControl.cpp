#include "framework/editor/TsJuceControl.h"

TsJuceControl::TsJuceControl (const juce::String& componentName)
{
    setName (componentName);
    setWantsKeyboardFocus (false);
}

TsJuceControl::~TsJuceControl()
{
    m_nParameterIndex = noParameter;
    if (m_pEditor != nullptr)
        m_pEditor->registerControl (*this);
}

void TsJuceControl::bind (int parameterIndex, TsJuceControlEditor& editor)
{
    m_nParameterIndex = parameterIndex;
    m_pEditor = &editor;
    addListener (editor);
    editor.registerControl (*this);

    float value = 0.0f, defaultValue = 0.0f;
    if (parameterIndex != noParameter && editor.readParameter (parameterIndex, value, defaultValue))
        setValue (m_bInverted ? 1.0f - value : value, false);
}

void TsJuceControl::setValue (float value, bool notify)
{
    value = juce::jlimit (0.0f, 1.0f, value);
    if (value == getValue())
        return;
    m_value.store (value, std::memory_order_relaxed);
    if (notify)
        callListeners ([this] (Listener& l) { l.controlValueChanged (*this); });
}

void TsJuceControl::beginGesture()
{
    callListeners ([this] (Listener& l) { l.controlGestureStarted (*this); });
}

void TsJuceControl::endGesture()
{
    callListeners ([this] (Listener& l) { l.controlGestureEnded (*this); });
}

template <typename Call>
void TsJuceControl::callListeners (Call call)
{
    const juce::Component::SafePointer<juce::Component> alive (this);
    for (int i = m_listeners.size(); --i >= 0 && alive != nullptr;)
        if (auto* listener = m_listeners[i])
            call (*listener);
}
