#pragma once

#include "dsp/downmix/ZephraDownmixProcessor.h"

#include <cstdlib>

// One processor for a whole fuzz run, with the machine store, the home folder and the common files
// folder (no instance-link library) in a temporary folder of its own.
struct FuzzProcessorEnvironment
{
    FuzzProcessorEnvironment()
    {
        folder.createDirectory();
        for (const auto* variable : { "TESSALY_STORE_DIR", "HOME", "TESSALY_COMMON_FILES_DIR" })
            setenv (variable, folder.getFullPathName().toRawUTF8(), 1);
        processor = std::make_unique<ZephraDownmixProcessor>();
        processor->stopTimer();
    }

    // A new processor on an empty machine store: nothing an earlier input did carries over.
    ZephraDownmixProcessor& renew()
    {
        processor.reset();
        folder.deleteRecursively();
        folder.createDirectory();
        processor = std::make_unique<ZephraDownmixProcessor>();
        processor->stopTimer();
        return *processor;
    }
    ~FuzzProcessorEnvironment()
    {
        processor.reset();
        folder.deleteRecursively();
    }

    juce::File folder { juce::File::createTempFile ("zephra-fuzz") };
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<ZephraDownmixProcessor> processor;
};
