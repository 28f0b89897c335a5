#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// `zephra-host render`: renders a 6- or 8-channel file to stereo through a built plug-in loaded by
// JUCE's hosting (the real VST3 or LV2 wrapper), with parameters set as Key=normalised value, where
// Key is the parameter's position in the wrapper's list, its name or its ID. The file's channels go
// to the plug-in in JUCE's order for the bus (L, R, C, LFE, Ls, Rs, Lsr, Rsr). The output is 32-bit
// float, aligned with the input (the reported latency removed, the tail flushed).
namespace HostedRender
{
int run (const juce::StringArray& arguments);
}

// `zephra-host compare A B [TOLERANCE]`: exit 0 when both files have the same rate, channels and
// length and no sample differs by more than TOLERANCE (default 1e-6).
namespace AudioFileComparison
{
int run (const juce::StringArray& arguments);
}
