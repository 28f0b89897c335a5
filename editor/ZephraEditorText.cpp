#include "editor/ZephraEditorText.h"

#include <cmath>

namespace ZephraEditorText
{
float readNumber (const juce::String& text)
{
    const auto number = text.trim().getFloatValue();
    const float value = text.containsIgnoreCase ("k") ? number * 1000.0f : number;
    return std::isfinite (value) ? value : 0.0f;
}

float decibelsToValue (const juce::String& text)
{
    return juce::jlimit (0.0f, 1.0f, (readNumber (text) + 70.0f) / 90.0f);
}

float frequencyToValue (const juce::String& text)
{
    const float hz = readNumber (text);
    if (! (hz > 0.0f))
        return 0.0f;
    return juce::jlimit (0.0f, 1.0f, (std::log10 (hz) - std::log10 (20.0f)) / (std::log10 (22000.0f) - std::log10 (20.0f)));
}

float delayToValue (const juce::String& text)
{
    return juce::jlimit (0.0f, 1.0f, readNumber (text) / 100.0f);
}
} // namespace ZephraEditorText
