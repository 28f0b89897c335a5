#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <sstream>

// Normalised parameter values as stored in state blocks and preset files.
namespace TsValueText
{
// A float widened to double with 20 significant digits reads back to the same float, whatever the
// host's locale.
inline juce::String format (float value)
{
    std::ostringstream out;
    out.imbue (std::locale::classic());
    out.precision (20);
    out << static_cast<double> (value);
    return out.str();
}

// A decimal number clamped to 0..1; nothing for text that is not one (words, NaN, infinities).
inline std::optional<float> parseStrict (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || trimmed.length() > 64 || ! trimmed.containsOnly ("0123456789+-.eE")
        || ! trimmed.containsAnyOf ("0123456789"))
        return std::nullopt;

    const double value = trimmed.getDoubleValue();
    if (! std::isfinite (value))
        return std::nullopt;
    return static_cast<float> (juce::jlimit (0.0, 1.0, value));
}
} // namespace TsValueText
