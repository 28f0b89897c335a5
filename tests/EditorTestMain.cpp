#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "tools/common/XlibThreads.h"

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    prepareXlibForThreads();
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
