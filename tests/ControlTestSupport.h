#pragma once

#include "framework/editor/TsJuceControl.h"

#include <map>
#include <vector>

// An editor without surface or processor unless a test gives it parameters; it records what its
// controls report.
class ControlTestEditor : public TsJuceControlEditor
{
public:
    std::vector<juce::String> events;
    // readParameter finds only indices present here; any other index returns false and leaves both
    // outputs unchanged.
    std::map<int, std::pair<float, float>> parameters; // index -> value, default
    // Returned by isProToolsHost, letting a test switch which modifier keys count as reset and
    // fine adjustment.
    bool proTools = false;
    // Counts every registerControl call, including a repeated one when a control is rebound to
    // another editor.
    int registrations = 0;

    TsOglComponent* getOglSurface() noexcept override { return nullptr; }
    bool isGuiTimerRunning() const override { return true; }
    void startGuiTimer() override {}
    void renderOverlay (double) override {}

    void registerControl (TsJuceControl&) override { ++registrations; }
    bool readParameter (int index, float& value, float& defaultValue) const override
    {
        const auto found = parameters.find (index);
        if (found == parameters.end())
            return false;
        value = found->second.first;
        defaultValue = found->second.second;
        return true;
    }
    bool isProToolsHost() const override { return proTools; }
    void showReadoutOfParameter (int index) override { events.push_back ("readout " + juce::String (index)); }

    // The value is written with four decimals, so 0.53 logs as "value 0.5300".
    void controlValueChanged (TsJuceControl& c) override { events.push_back ("value " + juce::String (c.getValue(), 4)); }
    void controlGestureStarted (TsJuceControl&) override { events.push_back ("begin"); }
    void controlGestureEnded (TsJuceControl&) override { events.push_back ("end"); }
};

// Mouse input as JUCE delivers it to a component, from the main mouse source.
inline juce::MouseEvent mouseEventAt (juce::Component& target, juce::Point<float> position,
                                      juce::ModifierKeys mods = {}, bool dragged = false, int clicks = 1)
{
    // The same time is used for both the event time and the mouse-down time, and the down position
    // equals the event position.
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now, position, now,
             clicks, dragged };
}

inline const juce::ModifierKeys ctrlKey { juce::ModifierKeys::ctrlModifier };
inline const juce::ModifierKeys altKey { juce::ModifierKeys::altModifier };
inline const juce::ModifierKeys shiftKey { juce::ModifierKeys::shiftModifier };
