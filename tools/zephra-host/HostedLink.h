#pragma once

#include <juce_core/juce_core.h>

// `zephra-host link DOWNMIX_FOLDER RECEIVE_FOLDER`: loads the built downmixer and receiver in this
// process, lets the downmixer link itself to the receiver, runs a surround signal (a different level
// on every channel) through the downmixer monitoring its surround feed, and checks that the receiver
// plays every input channel once while the downmixer is silent.
namespace HostedLink
{
int run (const juce::StringArray& arguments);
}
