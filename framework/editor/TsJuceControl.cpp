#include "framework/editor/TsJuceControl.h"

TsJuceControl::TsJuceControl (const juce::String& componentName)
{
    setName (componentName);
    setWantsKeyboardFocus (false);
}

TsJuceControl::~TsJuceControl()
{
    if (m_pEditor != nullptr && m_nParameterIndex != noParameter)
        bind (noParameter, *m_pEditor);
}

void TsJuceControl::bind (int parameterIndex, TsJuceControlEditor& editor)
{
    if (m_pEditor != nullptr && m_pEditor != &editor)
    {
        m_nParameterIndex = noParameter;
        m_pEditor->registerControl (*this);
        removeListener (*m_pEditor);
    }
    m_nParameterIndex = parameterIndex;
    m_pEditor = &editor;
    setOwner (&editor);
    addListener (editor);
    editor.registerControl (*this);

    float value = 0.0f, defaultValue = 0.0f;
    if (parameterIndex == noParameter || ! editor.readParameter (parameterIndex, value, defaultValue))
        return;
    setValue (m_bInverted ? 1.0f - value : value, false);
    setDefaultValue (m_bInverted ? 1.0f - defaultValue : defaultValue);
}

void TsJuceControl::addListener (Listener& listener)
{
    m_listeners.addIfNotAlreadyThere (&listener);
}

void TsJuceControl::removeListener (Listener& listener)
{
    m_listeners.removeFirstMatchingValue (&listener);
}

void TsJuceControl::setDefaultValue (float value) noexcept
{
    m_defaultValue = juce::jlimit (0.0f, 1.0f, value);
}

void TsJuceControl::setValue (float value, bool notify)
{
    value = juce::jlimit (0.0f, 1.0f, value);
    if (value == getValue())
        return;

    m_value.store (value, std::memory_order_relaxed);
    valueChanged();
    markForRepaint(); // before the listeners, which may delete this control
    if (notify)
        notifyValueChanged();
}

void TsJuceControl::beginGesture()
{
    m_bGestureActive = true;
    notifyGestureStarted();
}

void TsJuceControl::endGesture()
{
    m_bGestureActive = false;
    notifyGestureEnded();
}

void TsJuceControl::setDisabled (bool disabled)
{
    if (disabled == isDisabled())
        return;
    beforeDisable();
    m_bDisabled.store (disabled, std::memory_order_relaxed);
    afterDisable();
    markForRepaint();
}

void TsJuceControl::beforeDisable()
{
    if (m_bGestureActive)
        endGesture();
}

void TsJuceControl::setOpacities (float normal, float disabled) noexcept
{
    m_normalOpacity.store (normal, std::memory_order_relaxed);
    m_disabledOpacity.store (disabled, std::memory_order_relaxed);
}

float TsJuceControl::getOpacity() const noexcept
{
    const bool dimmed = isDisabled() && m_bDimWhenDisabled.load (std::memory_order_relaxed);
    return (dimmed ? m_disabledOpacity : m_normalOpacity).load (std::memory_order_relaxed);
}

juce::uint32 TsJuceControl::withOpacity (juce::uint32 argb) const noexcept
{
    const auto alpha = static_cast<float> (argb >> 24) * juce::jlimit (0.0f, 1.0f, getOpacity());
    return (argb & 0x00ffffffu) | (static_cast<juce::uint32> (alpha + 0.5f) << 24);
}

bool TsJuceControl::isProTools() const
{
    return m_pEditor != nullptr && m_pEditor->isProToolsHost();
}

bool TsJuceControl::isResetModifierHeld (const juce::MouseEvent& e) const
{
    return isProTools() ? e.mods.isAltDown() : e.mods.isCtrlDown();
}

float TsJuceControl::getFineFactor (const juce::MouseEvent& e) const
{
    const bool fine = isProTools() ? e.mods.isCtrlDown() : e.mods.isShiftDown();
    return fine ? 0.1f : 1.0f;
}

bool TsJuceControl::resetIfModifier (const juce::MouseEvent& e)
{
    if (! isResetModifierHeld (e))
        return false;
    setValue (m_defaultValue, true);
    return true;
}

void TsJuceControl::mouseEnter (const juce::MouseEvent&)
{
    if (m_bReadoutOnHover && m_pEditor != nullptr)
        m_pEditor->showReadoutOfParameter (m_nParameterIndex);
    if (! isDisabled() && wantsHoverHighlight())
        setHovered (true);
}

void TsJuceControl::mouseExit (const juce::MouseEvent&)
{
    setHovered (false);
}

template <typename Call>
void TsJuceControl::callListeners (Call call)
{
    // A callback may delete this control (closing a pop-up, rebuilding a layout).
    const juce::Component::SafePointer<juce::Component> alive (this);
    for (int i = m_listeners.size(); --i >= 0;)
    {
        if (i < m_listeners.size())
            call (*m_listeners.getUnchecked (i));
        if (alive == nullptr)
            return;
    }
}

void TsJuceControl::notifyValueChanged()
{
    callListeners ([this] (Listener& l) { l.controlValueChanged (*this); });
}

void TsJuceControl::notifyGestureStarted()
{
    callListeners ([this] (Listener& l) { l.controlGestureStarted (*this); });
}

void TsJuceControl::notifyGestureEnded()
{
    callListeners ([this] (Listener& l) { l.controlGestureEnded (*this); });
}
