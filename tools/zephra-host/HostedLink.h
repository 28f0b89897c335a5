#pragma once

#include <juce_core/juce_core.h>

// `zephra-host link DOWNMIX_FOLDER... -- RECEIVE_FOLDER...`: loads the built downmixers and receivers
// in this process and, for every pair, lets the downmixer link itself to the receiver, runs a surround
// signal (a tone of its own on every channel) through the downmixer monitoring its surround feed, and
// checks that every receiver output carries the input of the same bus position, alone, while the
// downmixer is silent.
namespace HostedLink
{
int run (const juce::StringArray& arguments);
}
