/*
 * Holds three fixed banks of level meters and sends each audio-thread observation to one bank. The
 * constructor binds each meter to its position as its channel and gives it the default decay.
 * Every meter in a bank receives the same channel pointers. The output bank sees the block only
 * while the processed downmix is monitored.
 */
#include "dsp/downmix/DownmixMeters.h"

DownmixMeters::DownmixMeters() noexcept
{
    bind(m_inputs);
    bind(m_nodes);
    bind(m_outputs);
}

template <size_t count>
void DownmixMeters::bind(MeterSet<count>& meters) noexcept
{
    for (size_t i = 0; i < count; ++i)
    {
        // The channel equals the position in the bank, so inputMeter(3) is bound to channel 3 of
        // the blocks observeInputs passes.
        meters[i].setChannel(static_cast<int>(i));
        meters[i].setDecayRate(TsJuceObserverLevelMeter::kDefaultDecayDbPerSecond);
    }
}

template <size_t count>
void DownmixMeters::observe(MeterSet<count>& meters, const float* const* channels, int numChannels,
                            int numSamples) noexcept
{
    // Each meter is handed the whole channel array along with numChannels.
    for (auto& meter : meters)
        meter.observeTimeData(channels, numChannels, numSamples);
}

void DownmixMeters::observeInputs(const float* const* channels, int numChannels, int numSamples) noexcept
{
    observe(m_inputs, channels, numChannels, numSamples);
}

void DownmixMeters::observeNodes(const float* const* channels, int numChannels, int numSamples) noexcept
{
    observe(m_nodes, channels, numChannels, numSamples);
}

void DownmixMeters::observeOutputs(const float* const* channels, int numChannels, int numSamples,
                                   bool processedDownmixMonitored) noexcept
{
    if (processedDownmixMonitored)
        observe(m_outputs, channels, numChannels, numSamples);
    else
        for (auto& meter : m_outputs)
            meter.observeSilence();
}

template <size_t count>
void DownmixMeters::clear(MeterSet<count>& meters)
{
    for (auto& meter : meters)
        meter.clear();
}

void DownmixMeters::clearAll()
{
    clear(m_inputs);
    clear(m_nodes);
    clear(m_outputs);
}
