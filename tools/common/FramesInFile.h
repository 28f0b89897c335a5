#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// How many frames a sound file really holds. A copy cut short or a disk that filled up leaves a
// header that promises more, and the readers deliver the missing part as silence.
namespace FramesInFile
{
// WAV (RIFF, RF64, BW64) by the data its data chunk holds, AIFF by mapping the sample data the file
// holds, FLAC by decoding its frames.
juce::int64 count (juce::AudioFormatManager& formats, const juce::File& file, const juce::AudioFormatReader& reader);
} // namespace FramesInFile
