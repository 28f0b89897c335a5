#pragma once

#include "framework/editor/TsOglChildComponent.h"
#include "framework/editor/TsOglEditor.h"

#include <atomic>

class TsJuceControlEditor;

// An editor control: one value in 0..1, optionally bound to a parameter, reporting user edits to its
// listeners as value changes framed by the begin and end of a gesture. Message thread only; the
// render thread reads the value.
class TsJuceControl : public TsOglChildComponent
{
public:
    static constexpr int noParameter = 9999;

    // [message thread] Called from the last listener added to the first.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void controlValueChanged (TsJuceControl& control) = 0;
        virtual void controlGestureStarted (TsJuceControl& control) = 0;
        virtual void controlGestureEnded (TsJuceControl& control) = 0;
    };

    explicit TsJuceControl (const juce::String& componentName);
    ~TsJuceControl() override;

    // Listens to and registers with the editor; noParameter unbinds.
    void bind (int parameterIndex, TsJuceControlEditor& editor);
    int getParameterIndex() const noexcept { return m_nParameterIndex; }

    void addListener (Listener& listener) { m_listeners.addIfNotAlreadyThere (&listener); }
    void removeListener (Listener& listener) { m_listeners.removeFirstMatchingValue (&listener); }

    float getValue() const noexcept { return m_value.load (std::memory_order_relaxed); }
    // Clamped to 0..1; the current value changes nothing and notifies nobody.
    virtual void setValue (float value, bool notify);

    virtual void beginGesture();
    virtual void endGesture();

    void setInverted (bool inverted) noexcept { m_bInverted = inverted; }
    bool isInverted() const noexcept { return m_bInverted; }

private:
    template <typename Call>
    void callListeners (Call call);

    juce::Array<Listener*> m_listeners;
    int m_nParameterIndex = noParameter;
    std::atomic<float> m_value { 0.0f };
    bool m_bInverted = false;
    TsJuceControlEditor* m_pEditor = nullptr;
};

// What a control needs of the editor it is bound to; the editor base implements it.
class TsJuceControlEditor : public TsOglEditor, public TsJuceControl::Listener
{
public:
    // [message thread] Keeps the control among the bound controls while its index is a parameter.
    virtual void registerControl (TsJuceControl& control) = 0;
    // [message thread] False when the editor has no processor.
    virtual bool readParameter (int parameterIndex, float& value, float& defaultValue) const = 0;
    virtual void showReadoutOfParameter (int parameterIndex) = 0;
};
