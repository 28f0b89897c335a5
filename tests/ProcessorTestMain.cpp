#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    // Every run gets an empty machine store of its own; the real hives are never touched.
    const auto store = juce::File::createTempFile ("zephra-test-store");
    store.createDirectory();
    setenv ("TESSALY_STORE_DIR", store.getFullPathName().toRawUTF8(), 1);

    testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const int result = RUN_ALL_TESTS();

    store.deleteRecursively();
    return result;
}
