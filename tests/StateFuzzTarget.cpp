// Arbitrary bytes as a host's state block. A block that is not a valid state must change nothing;
// every value must stay finite and within 0..1.
#include "dsp/downmix/ZephraDownmixProcessor.h"
#include "framework/processor/TsStateBlock.h"

#include <cstdlib>

namespace
{
struct FuzzEnvironment
{
    FuzzEnvironment()
    {
        folder.createDirectory();
        setenv ("TESSALY_STORE_DIR", folder.getFullPathName().toRawUTF8(), 1);
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        processor = std::make_unique<ZephraDownmixProcessor>();
        processor->stopTimer();
    }
    ~FuzzEnvironment()
    {
        processor.reset();
        folder.deleteRecursively();
    }

    juce::File folder { juce::File::createTempFile ("zephra-state-fuzz") };
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<ZephraDownmixProcessor> processor;
};

bool isValidState (const juce::uint8* data, size_t size)
{
    const auto contents = TsStateBlock::read (data, size);
    return contents.document != nullptr && contents.document->hasTagName ("MYPLUGINSETTINGS");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    static FuzzEnvironment environment;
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
