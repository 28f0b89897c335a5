#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

void prepareXlibForTests();

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    prepareXlibForTests();
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
