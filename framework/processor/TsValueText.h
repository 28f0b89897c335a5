#pragma once

#include <juce_core/juce_core.h>

#include <charconv>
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

// A decimal number clamped to 0..1; nothing for text that is not one (words, NaN, infinities,
// magnitudes beyond double). Locale-independent, and without JUCE's parser, whose exponent
// arithmetic overflows on long inputs.
inline std::optional<float> parse (const juce::String& text)
{
    auto trimmed = text.trim();
    if (trimmed.startsWithChar ('+'))
        trimmed = trimmed.substring (1);
    if (trimmed.isEmpty() || trimmed.length() > 64 || ! trimmed.containsOnly ("0123456789-.eE"))
        return std::nullopt;

    const auto utf8 = trimmed.toStdString();
    double value = 0.0;
    const auto [end, failure] = std::from_chars (utf8.data(), utf8.data() + utf8.size(), value);
    if (failure != std::errc() || end != utf8.data() + utf8.size() || ! std::isfinite (value))
        return std::nullopt;
    return static_cast<float> (juce::jlimit (0.0, 1.0, value));
}
} // namespace TsValueText
