#pragma once

#include "dsp/spectral/TsSharedLock.h"
#include "framework/editor/TsJuceControl.h"
#include "framework/editor/TsJuceMenu.h"
#include "framework/editor/TsOglComponent.h"
#include "framework/processor/TsJuceProcessorBase.h"
#include "framework/processor/TsJuceWarningDisplay.h"

#include <atomic>

// The generic plug-in editor. Every control lives on its full-size OpenGL surface; a 30 ms timer,
// started by the first frame, pulls parameter values into the bound controls whenever the processor
// marks the GUI stale, and every control edit goes back as a host-visible change framed by a gesture
// that is one undo step. Without a usable OpenGL context it shows a plain message instead.
//
// A derived editor calls stopRendering() first in its destructor: until then the render thread draws
// the controls it owns.
class TsJuceEditorBase : public juce::AudioProcessorEditor,
                         public TsJuceControlEditor,
                         public juce::Timer,
                         public TsJuceWarningDisplay
{
public:
    static constexpr int guiTimerPeriodMs = 30;
    static constexpr juce::uint32 unpaintedGrey = 0xff808080;

    explicit TsJuceEditorBase (TsJuceProcessorBase& processor);
    ~TsJuceEditorBase() override;

    // [message thread] Stops the timer and the render thread; later frames draw nothing.
    void stopRendering();

    // [message thread] Controls, grids and displays, on top of the surface's other children; not
    // from inside updateGui.
    void addControl (TsOglChildComponent& control);
    void addHiddenControl (TsOglChildComponent& control);

    TsJuceProcessorBase& getProcessorBase() const noexcept { return m_processor; }
    TsSharedLock& getGuiLock() noexcept { return m_guiLock; }
    const juce::Array<TsJuceControl*>& getBoundControls() const noexcept { return m_boundControls; }
    TsJuceMenu& getMenu() noexcept { return *m_menu; }
    bool hasOpenGL() const noexcept { return m_noOpenGLMessage == nullptr; }

    // [message thread] Parameter readout: the parameter's name and text, for the parameters the
    // processor shows readouts of.
    void showReadoutOfParameter (int parameterIndex) override;

    // TsJuceControlEditor
    void registerControl (TsJuceControl& control) override;
    bool readParameter (int parameterIndex, float& value, float& defaultValue) const override;
    bool isProToolsHost() const override { return m_processor.getEnvironment().isProTools(); }
    void controlValueChanged (TsJuceControl& control) override;
    void controlGestureStarted (TsJuceControl& control) override;
    void controlGestureEnded (TsJuceControl& control) override;

    // TsOglEditor
    TsOglComponent* getOglSurface() noexcept override { return &m_surface; }
    bool isGuiTimerRunning() const override { return m_bTimerStarted.load (std::memory_order_relaxed); }
    void startGuiTimer() override;
    // [render thread] The OpenGL capability check (once per process), the profiling overlay, then
    // the product's overlay.
    void renderOverlay (double elapsedMs) override;

    // [message thread] Asynchronous: the host's message thread never waits for the user.
    void showWarning (const juce::String& title, const juce::String& message) override;

    // [message thread] A tick that cannot take the GUI lock does nothing; the stale flag then waits
    // for the next one.
    void timerCallback() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Whether a driver reporting this version and these extensions needs the warning.
    static bool isOpenGLBelowRequirements (const juce::String& version, const juce::String& extensions);

protected:
    virtual void showParameterReadout (const juce::String& /*text*/, int /*parameterIndex*/) {}
    virtual void renderProductOverlay() {}
    virtual void updateGui();
    virtual void updateControlsFromParameters();
    virtual void updateMenuFromParameter();
    virtual void updateEditorSize() = 0;
    virtual void buildLayout() {}
    virtual void updateProductGui() {}
    virtual void tickProductGui() {}
    virtual void attachToProcessor() {}
    // The in-editor menu follows the "Show Menu" parameter.
    virtual void setMenuShown (bool shown);

private:
    void checkOpenGLCapability();
    void renderProfilingOverlay();
    bool isBound (const TsJuceControl& control) const { return control.getParameterIndex() != TsJuceControl::noParameter; }
    void clearChangedFlags();

    TsJuceProcessorBase& m_processor;
    TsSharedLock m_guiLock { "TsJuceEditorBase::timerCallback" };
    TsOglComponent m_surface;
    juce::Array<TsJuceControl*> m_boundControls;
    std::unique_ptr<juce::Label> m_noOpenGLMessage;
    std::unique_ptr<TsJuceMenu> m_menu;
    std::atomic<bool> m_bTimerStarted { false };
    juce::StringArray m_profileLines;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TsJuceEditorBase)
};
