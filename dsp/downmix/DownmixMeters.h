#pragma once

#include "dsp/spectral/TsJuceObserver.h"

#include <array>

// The processor's eighteen level meters: eight inputs, eight mid/side nodes (LR mid, LR side, C,
// LFE, LRs mid, LRs side, LRsr mid, LRsr side) and the two outputs, each bound to its channel
// index with the standard fall. The editor borrows them through the getters.
class DownmixMeters
{
public:
    static constexpr int kInputs = 8;
    static constexpr int kNodes = 8;
    static constexpr int kOutputs = 2;

    DownmixMeters() noexcept;

    // [audio thread] Input block after solo/mute; meters beyond numChannels see nothing.
    void observeInputs(const float* const* channels, int numChannels, int numSamples) noexcept;
    // [audio thread] The engine's trimmed mid/side buffer (or its silent buffer).
    void observeNodes(const float* const* channels, int numChannels, int numSamples) noexcept;
    // [audio thread] The final block when the processed downmix is monitored, otherwise silence.
    void observeOutputs(const float* const* channels, int numChannels, int numSamples,
                        bool processedDownmixMonitored) noexcept;

    TsJuceObserverLevelMeter& inputMeter(int index) noexcept { return m_inputs[static_cast<size_t>(index)]; }
    TsJuceObserverLevelMeter& nodeMeter(int index) noexcept { return m_nodes[static_cast<size_t>(index)]; }
    TsJuceObserverLevelMeter& outputMeter(int index) noexcept { return m_outputs[static_cast<size_t>(index)]; }

    // [any thread] Back to the no-data state, e.g. when the editor asks for a reset.
    void clearAll();

private:
    template <size_t count>
    using MeterSet = std::array<TsJuceObserverLevelMeter, count>;

    template <size_t count>
    static void bind(MeterSet<count>& meters) noexcept;
    template <size_t count>
    static void clear(MeterSet<count>& meters);
    template <size_t count>
    static void observe(MeterSet<count>& meters, const float* const* channels, int numChannels, int numSamples) noexcept;

    MeterSet<kInputs> m_inputs;
    MeterSet<kNodes> m_nodes;
    MeterSet<kOutputs> m_outputs;
};
