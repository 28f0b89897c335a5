#pragma once

#include <juce_core/juce_core.h>
#include <atomic>

// One parameter's live state. Values and flags are read and written from the audio, message and
// host threads without a lock, so each is a relaxed atomic; key and default are set once at creation.
struct TsJuceParamRecord
{
    std::atomic<float> value { 0.0f };
    juce::String key;
    float defaultValue = 0.0f;
    std::atomic<float> previous { -1.0f };
    std::atomic<bool> changed { true };
    std::atomic<bool> touchedByGui { false };
    std::atomic<bool> setByHost { false };

    float getValue() const noexcept { return value.load (std::memory_order_relaxed); }
    float getPrevious() const noexcept { return previous.load (std::memory_order_relaxed); }
    bool isTouchedByGui() const noexcept { return touchedByGui.load (std::memory_order_relaxed); }
    bool wasSetByHost() const noexcept { return setByHost.load (std::memory_order_relaxed); }
    bool hasChanged() const noexcept { return changed.load (std::memory_order_relaxed); }

    void setTouchedByGui (bool touched) noexcept { touchedByGui.store (touched, std::memory_order_relaxed); }
    void setChanged (bool isChanged) noexcept { changed.store (isChanged, std::memory_order_relaxed); }
};

// A full set of host-parameter values: a program slot, the A/B store, the reset snapshot or the
// modified-check baseline. The name is only touched on the message thread.
class TsParameterValueSet
{
public:
    static constexpr int capacity = 3000;

    float get (int index) const noexcept
    {
        return isInRange (index) ? values[static_cast<size_t> (index)].load (std::memory_order_relaxed) : 0.0f;
    }

    void set (int index, float newValue) noexcept
    {
        if (isInRange (index))
            values[static_cast<size_t> (index)].store (newValue, std::memory_order_relaxed);
    }

    void copyFrom (const TsParameterValueSet& other) noexcept
    {
        for (int i = 0; i < capacity; ++i)
            set (i, other.get (i));
        name = other.name;
    }

    juce::String name;

private:
    static bool isInRange (int index) noexcept { return index >= 0 && index < capacity; }

    std::array<std::atomic<float>, capacity> values {};
};
