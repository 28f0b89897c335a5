// Arbitrary bytes as a host's state block. A block that is not a valid state must change nothing;
// every value must stay finite and within 0..1; what loads saves a block that loads to the same
// values and saves the same block again.
#include "FuzzProcessorEnvironment.h"
#include "framework/processor/TsStateBlock.h"

namespace
{
bool isValidState (const juce::uint8* data, size_t size)
{
    const auto contents = TsStateBlock::read (data, size);
    return contents.document != nullptr && contents.document->hasTagName ("MYPLUGINSETTINGS");
}

std::vector<float> parameterValues (const TsJuceProcessorBase& processor)
{
    std::vector<float> values;
    for (int index = 0; index < processor.getNumHostParameters(); ++index)
        values.push_back (processor.getParameterValue (index));
    return values;
}

juce::MemoryBlock savedState (TsJuceProcessorBase& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

void load (TsJuceProcessorBase& processor, const void* data, size_t size)
{
    processor.beginNewTransaction(); // keeps the history within its limits
    processor.setStateInformation (data, static_cast<int> (std::min<size_t> (size, INT32_MAX)));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    static FuzzProcessorEnvironment environment;
    auto& processor = *environment.processor;

    const auto before = parameterValues (processor);
    load (processor, data, size);
    const auto loaded = parameterValues (processor);

    const bool valid = isValidState (data, size);
    for (size_t index = 0; index < loaded.size(); ++index)
    {
        const float value = loaded[index];
        if (! std::isfinite (value) || value < 0.0f || value > 1.0f || (! valid && value != before[index]))
            std::abort();
    }

    if (! valid)
        return 0; // nothing changed: the state held already went round
    const auto saved = savedState (processor);
    load (processor, saved.getData(), saved.getSize());
    if (parameterValues (processor) != loaded || savedState (processor) != saved)
        std::abort();
    return 0;
}

juce::MemoryBlock makeOwnFuzzSeed()
{
    ZephraDownmixProcessor own;
    own.stopTimer();
    juce::MemoryBlock state;
    own.getStateInformation (state);
    return state;
}
