#pragma once

#include "framework/processor/TsJuceChannelUser.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

// A processing object driven by parameters of its owning processor: a fixed set of slots, each
// bound to a parameter index of the owner (or unbound) with a flag byte the algorithm interprets.
template <typename Processor>
class TsJuceAlgorithm : public TsJuceChannelUser
{
public:
    static constexpr int numSlots = 21;
    static constexpr int unbound = -1;

    struct Binding
    {
        int index = unbound;
        std::uint8_t flags = 0;
    };

    TsJuceAlgorithm() = default;
    virtual ~TsJuceAlgorithm() = default;
    TsJuceAlgorithm(const TsJuceAlgorithm&) = delete;
    TsJuceAlgorithm& operator=(const TsJuceAlgorithm&) = delete;

    // [audio thread] One block in place.
    virtual void process(juce::AudioBuffer<float>& buffer) = 0;
    // [setup thread] Builds everything the algorithm needs; the processor is set before.
    virtual void prepare() = 0;

    // [setup thread] Not owned; set once before prepare.
    void setProcessor(Processor* owner) noexcept { m_processor = owner; }
    Processor* getProcessor() const noexcept { return m_processor; }

    // [setup thread]
    void bind(int slot, int index, std::uint8_t flags = 0) noexcept
    {
        if (slot >= 0 && slot < numSlots)
            m_bindings[static_cast<size_t>(slot)] = {index, flags};
    }

    // [any thread]
    const Binding& getBinding(int slot) const noexcept { return m_bindings[static_cast<size_t>(slot)]; }

    // [any thread] The slot bound to a parameter index, or -1.
    int findSlot(int index) const noexcept
    {
        for (int slot = 0; slot < numSlots; ++slot)
            if (index != unbound && m_bindings[static_cast<size_t>(slot)].index == index)
                return slot;
        return -1;
    }

    // [any thread] The bound parameter's normalised value; 0 for an unbound slot or without owner.
    float slotValue(int slot) const noexcept
    {
        const int index = getBinding(slot).index;
        return m_processor != nullptr && index != unbound ? m_processor->getParameterValue(index) : 0.0f;
    }

private:
    Processor* m_processor = nullptr;
    std::array<Binding, numSlots> m_bindings{};
};
