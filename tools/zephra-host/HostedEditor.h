#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// `zephra-host editor PLUGIN_FOLDER SCREENSHOT.png [--click X,Y PARAMETER]`: opens the editor of
// the one plug-in the folder holds (through the real VST3 or LV2 wrapper) in a window at the top
// left of the X display, lets it draw for a second, writes what the display shows of it, and fails
// when that is blank or black. With --click, a real pointer click at window point X,Y must change
// the host-side value of PARAMETER (its name or ID) inside a gesture. Runs JUCE's message loop
// itself: call it from main, on the message thread.
namespace HostedEditor
{
int run (const juce::StringArray& arguments);
}
