// Arbitrary bytes as a host's state block. A block that is not a valid state must change nothing;
// every value must stay finite and within 0..1.
#include "FuzzProcessorEnvironment.h"
#include "framework/processor/TsStateBlock.h"

namespace
{
bool isValidState (const juce::uint8* data, size_t size)
{
    const auto contents = TsStateBlock::read (data, size);
    return contents.document != nullptr && contents.document->hasTagName ("MYPLUGINSETTINGS");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    static FuzzProcessorEnvironment environment;
    auto& processor = *environment.processor;

    std::vector<float> before;
    for (int index = 0; index < processor.getNumHostParameters(); ++index)
        before.push_back (processor.getParameterValue (index));

    processor.beginNewTransaction(); // keeps the history within its limits
    processor.setStateInformation (data, static_cast<int> (std::min<size_t> (size, INT32_MAX)));

    const bool valid = isValidState (data, size);
    for (int index = 0; index < processor.getNumHostParameters(); ++index)
    {
        const float value = processor.getParameterValue (index);
        if (! std::isfinite (value) || value < 0.0f || value > 1.0f || (! valid && value != before[static_cast<size_t> (index)]))
            std::abort();
    }

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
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
