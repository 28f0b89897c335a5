#pragma once

#include "framework/editor/TsOglChildComponent.h"
#include "framework/editor/TsOglEditor.h"

#include <atomic>

class TsJuceControlEditor;

// An editor control: one value in 0..1, optionally bound to a parameter, reporting user edits to its
// listeners as value changes framed by the begin and end of a gesture. Values, listeners and mouse
// input live on the message thread; the render thread only reads.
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

    const char* getTypeName() const override { return "TsJuceControl"; }

    // Listens to and registers with the editor; reads the parameter's value and default when
    // the editor can. noParameter unbinds.
    void bind (int parameterIndex, TsJuceControlEditor& editor);
    int getParameterIndex() const noexcept { return m_nParameterIndex; }

    void addListener (Listener& listener);
    void removeListener (Listener& listener);

    float getValue() const noexcept { return m_value.load (std::memory_order_relaxed); }
    float getDefaultValue() const noexcept { return m_defaultValue; }
    void setDefaultValue (float value) noexcept;

    // Clamped to 0..1; the current value changes nothing and notifies nobody.
    virtual void setValue (float value, bool notify);

    virtual void beginGesture();
    virtual void endGesture();
    bool isGestureActive() const noexcept { return m_bGestureActive; }

    virtual void setDisabled (bool disabled);
    bool isDisabled() const noexcept { return m_bDisabled.load (std::memory_order_relaxed); }

    void setInverted (bool inverted) noexcept { m_bInverted = inverted; }
    bool isInverted() const noexcept { return m_bInverted; }
    void setDimWhenDisabled (bool dim) noexcept { m_bDimWhenDisabled = dim; }
    void setOpacities (float normal, float disabled) noexcept;
    void setReadoutOnHover (bool on) noexcept { m_bReadoutOnHover = on; }

    // [any thread]
    virtual float getOpacity() const noexcept;
    // An ARGB colour with its alpha multiplied by the opacity.
    juce::uint32 withOpacity (juce::uint32 argb) const noexcept;

    // The reset and fine modifiers: Alt and Ctrl in Pro Tools, Ctrl and Shift elsewhere.
    bool isResetModifierHeld (const juce::MouseEvent& e) const;
    virtual float getFineFactor (const juce::MouseEvent& e) const;
    // Sets the default value, notifying, while the reset modifier is held.
    virtual bool resetIfModifier (const juce::MouseEvent& e);

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    bool isHovered() const noexcept { return m_bHovered.load (std::memory_order_relaxed); }
    virtual void setHovered (bool hovered) noexcept { m_bHovered.store (hovered, std::memory_order_relaxed); }

    TsJuceControlEditor* getControlEditor() const noexcept { return m_pEditor; }

protected:
    virtual void valueChanged() {}
    virtual void notifyValueChanged();
    virtual void notifyGestureStarted();
    virtual void notifyGestureEnded();
    // Answer true to take a mouse event away from the control's own handling.
    virtual bool interceptMouseDown (const juce::MouseEvent&) { return false; }
    virtual bool interceptMouseDrag (const juce::MouseEvent&) { return false; }
    virtual bool interceptMouseUp (const juce::MouseEvent&) { return false; }
    virtual void beforeDisable();
    virtual void afterDisable() {}
    virtual bool wantsHoverHighlight() const { return true; }

    // What a change of value or look asks of the render loop.
    void markForRepaint() { setRepaintNeeded (true); }

private:
    template <typename Call>
    void callListeners (Call call);
    bool isProTools() const;

    juce::Array<Listener*> m_listeners;
    int m_nParameterIndex = noParameter;
    std::atomic<float> m_value { 0.0f };
    float m_defaultValue = 0.0f;
    std::atomic<float> m_disabledOpacity { 0.5f };
    std::atomic<float> m_normalOpacity { 1.0f };
    std::atomic<bool> m_bDisabled { false };
    bool m_bGestureActive = false;
    std::atomic<bool> m_bDimWhenDisabled { true };
    bool m_bInverted = false;
    bool m_bReadoutOnHover = true;
    std::atomic<bool> m_bHovered { false };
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
    virtual bool isProToolsHost() const = 0;
    virtual void showReadoutOfParameter (int parameterIndex) = 0;
};
