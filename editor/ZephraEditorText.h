#pragma once

#include <juce_core/juce_core.h>

// Typed values of the editor's text boxes, as normalised parameter values: a number, times 1000
// when the text holds a "k"; no number reads as 0.
namespace ZephraEditorText
{
float readNumber (const juce::String& text);
// -70 dB .. +20 dB
float decibelsToValue (const juce::String& text);
// 20 Hz .. 22 kHz, logarithmic
float frequencyToValue (const juce::String& text);
// 0 .. 100 ms
float delayToValue (const juce::String& text);
} // namespace ZephraEditorText
