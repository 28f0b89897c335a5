#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    // Every run gets an empty machine store and home folder of its own; the real hives, logs and
    // documents are never touched (JUCE finds the XDG folders below HOME).
    const auto store = juce::File::createTempFile ("zephra-test-store");
    store.createDirectory();
    setenv ("TESSALY_STORE_DIR", store.getFullPathName().toRawUTF8(), 1);
    setenv ("HOME", store.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    store.getChildFile ("home").createDirectory();

    testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const int result = RUN_ALL_TESTS();

    store.deleteRecursively();
    return result;
}
