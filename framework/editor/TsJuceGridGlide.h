#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// Moves one placed component towards the bounds the layout gave it, a little every frame.
class TsJuceGridGlide
{
public:
    enum Axes { horizontal = 0, vertical = 1, both = 2 };

    // [message thread] Starts from where the component is now, or from where the last glide got to.
    void moveTo (juce::Component& component, juce::Rectangle<int> target);
    // [message thread]
    void stop() noexcept { moving = false; }

    // [render thread] One frame: current = (1 - s) x target + s x current on the animated axes, the
    // others jump. Answers the rounded bounds to show, or nothing once the glide has ended; it ends on
    // the frame whose rounded bounds equal the target.
    std::optional<juce::Rectangle<int>> step (float smoothing, int axes);

    bool isMoving() const noexcept { return moving; }
    const juce::Component::SafePointer<juce::Component>& getComponent() const noexcept { return component; }

    // The smoothing factor of an animation speed: 0 smooth, 1 quicker, anything else jumps.
    static float smoothingForSpeed (int speed) noexcept;

private:
    juce::Component::SafePointer<juce::Component> component;
    juce::Rectangle<float> current;
    juce::Rectangle<int> target;
    bool moving = false;
};

// Carries bounds worked out off the message thread to a component; delivered on the message thread,
// it leaves a component deleted in the meantime alone.
class ResizeMessage : public juce::CallbackMessage
{
public:
    ResizeMessage (juce::Component::SafePointer<juce::Component> target, juce::Rectangle<int> bounds);
    void messageCallback() override;

private:
    juce::Component::SafePointer<juce::Component> target;
    juce::Rectangle<int> bounds;
};
