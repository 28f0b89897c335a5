#pragma once

#include "dsp/downmix/ZephraDownmixProcessor.h"

#include <cstdlib>

// One processor for a whole fuzz run, with the machine store and the home folder in a temporary
// folder of its own.
struct FuzzProcessorEnvironment
{
    FuzzProcessorEnvironment()
    {
        folder.createDirectory();
        setenv ("TESSALY_STORE_DIR", folder.getFullPathName().toRawUTF8(), 1);
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        processor = std::make_unique<ZephraDownmixProcessor>();
        processor->stopTimer();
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
