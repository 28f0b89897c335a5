#include "framework/editor/TsJuceEditorBase.h"

#include "framework/editor/TsOglAvailability.h"
#include "framework/processor/TsMachineStore.h"

#include <cmath>

using namespace juce::gl;

namespace
{
std::atomic<bool> openGLChecked { false };

const char* const hideOpenGLWarningValue = "HideOpenGLWarning";
const char* const openGLWarningText = "The plugin has detected that your graphics driver does not support OpenGL2.0 and above. "
                                      "If your plugin does not look right, please update your graphics drivers. ";

bool differs (float a, float b) { return std::isnan (a) || std::isnan (b) || a != b; }

// The "do not show again" answer is the user's, kept with the product's machine-wide settings.
std::string settingsKeyOf (TsJuceProcessorBase& processor)
{
    return ("Tessaly Audio\\" + processor.getRegistryKeyName()).toStdString();
}

void showOpenGLWarning (const std::string& settingsKey)
{
    if (getMachineStore().readFloat (settingsKey, hideOpenGLWarningValue, 0.0f) != 0.0f)
        return;

    auto* window = new juce::AlertWindow ("Warning", openGLWarningText, juce::MessageBoxIconType::WarningIcon);
    auto* hide = new juce::ToggleButton ("Do not show this message again");
    hide->setSize (300, 24);
    window->addCustomComponent (hide);
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->enterModalState (true, juce::ModalCallbackFunction::create ([window, hide, settingsKey] (int result) {
                                 juce::Logger::writeToLog ("OpenGL incompatibility detected, windows message returned: " + juce::String (result));
                                 if (hide->getToggleState())
                                     getMachineStore().writeFloat (settingsKey, hideOpenGLWarningValue, 1.0f);
                                 window->removeCustomComponent (0);
                                 delete hide;
                             }),
                             true);
}
} // namespace

TsJuceEditorBase::TsJuceEditorBase (TsJuceProcessorBase& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit), m_processor (processorToEdit)
{
    setOpaque (true);
    m_surface.setName ("Base OpenGL Component");
    addAndMakeVisible (m_surface, -1);
    m_surface.setOwner (this);
    m_menu = std::make_unique<TsJuceMenu> (*this);

    if (! isOpenGLUsable())
    {
        // Attached, JUCE's render thread would fault on this display.
        m_surface.stopRenderThread();
        m_surface.setVisible (false);
        m_noOpenGLMessage = std::make_unique<juce::Label> ("No OpenGL", "This editor needs OpenGL, which this display does not offer.");
        m_noOpenGLMessage->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (*m_noOpenGLMessage);
    }
}

TsJuceEditorBase::~TsJuceEditorBase()
{
    stopRendering();
}

void TsJuceEditorBase::stopRendering()
{
    m_surface.stopRenderThread();
    stopTimer();
}

void TsJuceEditorBase::setMenuShown (bool shown)
{
    // Called inside the GUI update, which holds the surface's render lock.
    m_menu->setMenuShownSoon (shown);
}

void TsJuceEditorBase::addControl (TsOglChildComponent& control)
{
    {
        const TsOglComponent::ScopedTreeChange changing (m_surface);
        m_surface.removeChildComponent (&control);
        m_surface.addAndMakeVisible (control);
    }
    control.setOwner (this);
}

void TsJuceEditorBase::addHiddenControl (TsOglChildComponent& control)
{
    {
        const TsOglComponent::ScopedTreeChange changing (m_surface);
        m_surface.addChildComponent (control);
    }
    control.setOwner (this);
}

//==============================================================================
void TsJuceEditorBase::registerControl (TsJuceControl& control)
{
    if (isBound (control))
        m_boundControls.addIfNotAlreadyThere (&control);
    else
        m_boundControls.removeFirstMatchingValue (&control);
}

bool TsJuceEditorBase::readParameter (int parameterIndex, float& value, float& defaultValue) const
{
    const auto& record = m_processor.getParamRecord (parameterIndex);
    value = record.getValue();
    defaultValue = record.defaultValue;
    return true;
}

void TsJuceEditorBase::controlValueChanged (TsJuceControl& control)
{
    const int index = control.getParameterIndex();
    if (isBound (control))
    {
        const float value = control.isInverted() ? 1.0f - control.getValue() : control.getValue();
        if (differs (value, m_processor.getParameterValue (index)))
        {
            m_processor.getParamRecord (index).setTouchedByGui (true);
            m_processor.setParameterInternal (index, value, true, false, false, true);
        }
    }

    // The processor switches profiling with its parameter; the menu holding the switch closes.
    if (index == m_processor.getProfilingParameterIndex())
        m_processor.setParameterInternal (m_processor.getShowMenuParameterIndex(), 0.0f, true, false, false, false);
}

void TsJuceEditorBase::controlGestureStarted (TsJuceControl& control)
{
    // An unbound control still opens an undo step of its own (noParameter touches no record).
    m_processor.beginEditorGesture (control.getParameterIndex(), control.getName());
}

void TsJuceEditorBase::controlGestureEnded (TsJuceControl& control)
{
    if (isBound (control))
        m_processor.endEditorGesture (control.getParameterIndex());
}

void TsJuceEditorBase::showReadoutOfParameter (int parameterIndex)
{
    if (parameterIndex == TsJuceControl::noParameter || ! m_processor.showsParameterReadout (parameterIndex))
        return;
    showParameterReadout (m_processor.getParameterName (parameterIndex) + ": " + m_processor.getParameterText (parameterIndex),
                          parameterIndex);
}

//==============================================================================
void TsJuceEditorBase::startGuiTimer()
{
    m_bTimerStarted.store (true, std::memory_order_relaxed);
    startTimer (guiTimerPeriodMs);
}

void TsJuceEditorBase::timerCallback()
{
    const TsSharedLock::ExclusiveGuard tick (m_guiLock, TsSharedLock::Wait::tryOnce);
    if (! tick.isGranted())
        return;

    if (m_processor.isGuiStale())
    {
        m_processor.setGuiStale (false);
        updateGui();
    }
    tickProductGui();
}

void TsJuceEditorBase::updateGui()
{
    const TsSharedLock::SharedGuard surfaceKept (m_surface.getRenderLock(), TsSharedLock::Wait::tryOnce);
    if (! surfaceKept.isGranted())
    {
        m_processor.setGuiStale (true);
        return;
    }

    auto& probe = m_processor.getUpdateGuiProbe();
    probe.start();
    updateControlsFromParameters();
    updateMenuFromParameter();
    updateProductGui();
    clearChangedFlags();

    const int lastChanged = m_processor.getLastChangedParameter();
    m_processor.clearLastChangedParameter();
    showReadoutOfParameter (lastChanged);

    m_processor.checkParamMapVersionCompatibility();
    probe.stop();
}

void TsJuceEditorBase::updateControlsFromParameters()
{
    for (auto* control : m_boundControls)
    {
        if (! isBound (*control))
            continue;
        const float value = m_processor.getParameterValue (control->getParameterIndex());
        control->setValue (control->isInverted() ? 1.0f - value : value, false);
    }
}

void TsJuceEditorBase::updateMenuFromParameter()
{
    const int index = m_processor.getShowMenuParameterIndex();
    if (m_processor.getParamRecord (index).hasChanged())
        setMenuShown (m_processor.getParameterValue (index) != 0.0f);
}

void TsJuceEditorBase::clearChangedFlags()
{
    const auto clearRange = [this] (int first, int count) {
        for (int index = first; index < first + count; ++index)
            m_processor.getParamRecord (index).setChanged (false);
    };
    clearRange (0, m_processor.getNumHostParameters());
    clearRange (TsJuceProcessorBase::persistentBase, m_processor.getNumPersistentParameters());
    clearRange (TsJuceProcessorBase::transientBase, m_processor.getNumTransientParameters());
}

//==============================================================================
void TsJuceEditorBase::showWarning (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
}

bool TsJuceEditorBase::isOpenGLBelowRequirements (const juce::String& version, const juce::String& extensions)
{
    return version.upToFirstOccurrenceOf (".", false, false).getIntValue() < 2
        && ! extensions.contains ("GL_ARB_texture_non_power_of_two");
}

void TsJuceEditorBase::renderOverlay (double)
{
    if (! openGLChecked.exchange (true))
        checkOpenGLCapability();
    if (m_processor.isProfilingOn())
        renderProfilingOverlay();
    renderProductOverlay();
}

void TsJuceEditorBase::checkOpenGLCapability()
{
    const auto text = [] (GLenum name) {
        const auto* chars = reinterpret_cast<const char*> (glGetString (name));
        return juce::String (chars != nullptr ? chars : "");
    };
    if (! isOpenGLBelowRequirements (text (GL_VERSION), text (GL_EXTENSIONS)))
        return;

    juce::MessageManager::callAsync ([settingsKey = settingsKeyOf (m_processor)] { showOpenGLWarning (settingsKey); });
}

void TsJuceEditorBase::renderProfilingOverlay()
{
    m_profileLines.clearQuick();
    for (auto* probe : { &m_processor.getProcessBlockProbe(), &m_processor.getTimerProbe(), &m_processor.getRenderProbe(),
                         &m_processor.getUpdateGuiProbe() })
        m_profileLines.add (probe->getReportLine());
    if (m_profileLines.isEmpty())
        return;

    constexpr int lineHeight = 12;
    m_surface.setColour (0x96000000);
    m_surface.fillRect ({ 0.0f, 0.0f, 320.0f, static_cast<float> (lineHeight * m_profileLines.size() + 20) });
    m_surface.setColour (0xffffffff);
    for (int i = 0; i < m_profileLines.size(); ++i)
        m_surface.drawText (10, { 10, 10 + lineHeight * i, 300, lineHeight }, m_profileLines[i], TsOglJustification::left);
}

//==============================================================================
void TsJuceEditorBase::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (unpaintedGrey));
}

void TsJuceEditorBase::resized()
{
    m_surface.setBounds (getLocalBounds());
    // A shown menu starts again, laid out for the new size.
    if (m_menu != nullptr && m_menu->isShown())
        m_menu->setMenuShownSoon (true, true);
    if (m_noOpenGLMessage != nullptr)
        m_noOpenGLMessage->setBounds (getLocalBounds());
}
