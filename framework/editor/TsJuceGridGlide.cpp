#include "TsJuceGridGlide.h"

#include "framework/editor/TsOglComponent.h"

#include <optional>

void TsJuceGridGlide::moveTo (juce::Component& newComponent, juce::Rectangle<int> newTarget)
{
    if (! moving || component.getComponent() != &newComponent)
    {
        component = &newComponent;
        current = newComponent.getBounds().toFloat();
    }
    target = newTarget;
    moving = true;
}

std::optional<juce::Rectangle<int>> TsJuceGridGlide::step (float smoothing, int axes)
{
    if (! moving)
        return std::nullopt;

    const auto follow = [smoothing] (float from, int to, bool animated)
    {
        return animated ? (1.0f - smoothing) * static_cast<float> (to) + smoothing * from : static_cast<float> (to);
    };
    const bool alongX = axes != vertical, alongY = axes != horizontal;
    current = { follow (current.getX(), target.getX(), alongX), follow (current.getY(), target.getY(), alongY),
                follow (current.getWidth(), target.getWidth(), alongX),
                follow (current.getHeight(), target.getHeight(), alongY) };

    const auto shown = current.toNearestInt();
    moving = shown != target;
    return shown;
}

float TsJuceGridGlide::smoothingForSpeed (int speed) noexcept
{
    switch (speed)
    {
        case 0: return 0.95f;
        case 1: return 0.8f;
        default: return 0.0f;
    }
}

ResizeMessage::ResizeMessage (juce::Component::SafePointer<juce::Component> targetToResize, juce::Rectangle<int> newBounds)
    : target (std::move (targetToResize)), bounds (newBounds)
{
}

void ResizeMessage::messageCallback()
{
    auto* component = target.getComponent();
    if (component == nullptr)
        return;
    // A component an OpenGL surface draws moves only while its render thread is out of the tree.
    auto* user = dynamic_cast<TsOglComponentUser*> (component);
    std::optional<TsOglComponent::ScopedTreeChange> moving;
    if (auto* surface = user != nullptr ? user->getSurface() : nullptr)
        moving.emplace (*surface);
    component->setBounds (bounds);
}
