#pragma once

#include <juce_core/juce_core.h>

// Names of the routing codes and timecode frame-rate codes.
namespace DownmixVocabulary
{
constexpr int autoRouting = 99;
constexpr int unchosenRouting = 100;
constexpr int numFrameRates = 13;

// Short name of a channel order 0..9 ("Film" ... "NM"); empty outside.
juce::String routingName (int order);

// The editor's form: "Film: L,C,R,Ls,Rs,LFE" ...
juce::String routingDescription (int order);

// "23.976 fps" ... "60 fps"; empty outside 0..12.
juce::String frameRateName (int code);
} // namespace DownmixVocabulary
