#include "editor/ZephraLoudnessPanel.h"

#include "editor/ZephraTheme.h"
#include "framework/editor/TsOglComponent.h"

#include <cmath>

namespace
{
constexpr std::array<const char*, ZephraLoudnessPanel::numFields> labelTexts { "IN  M / S", "OUT  M / S", "DIFF S", "CORR" };
constexpr std::array<float, ZephraLoudnessPanel::numFields> widths { 0.3f, 0.3f, 0.22f, 0.18f };
constexpr int labelSize = 10, valueSize = 12;
constexpr juce::uint32 labelColour = 0xff8a8f98;
} // namespace

ZephraLoudnessPanel::ZephraLoudnessPanel()
{
    setName ("m_loudnessPanel");
    setInterceptsMouseClicks (false, false);
    m_values.fill ("--");
    for (size_t field = 0; field < m_labels.size(); ++field)
        m_labels[field] = labelTexts[field];
}

juce::String ZephraLoudnessPanel::formatLoudness (float lufs)
{
    return std::isfinite (lufs) ? juce::String (lufs, 1) : juce::String ("--");
}

juce::String ZephraLoudnessPanel::formatDifference (float lu)
{
    return std::isfinite (lu) ? (lu >= 0.0f ? "+" : "") + juce::String (lu, 1) + " LU" : juce::String ("--");
}

juce::String ZephraLoudnessPanel::formatCorrelation (float correlation)
{
    return std::isfinite (correlation) ? (correlation >= 0.0f ? "+" : "") + juce::String (correlation, 2) : juce::String ("--");
}

void ZephraLoudnessPanel::update (const LiveLoudness::Reading& reading)
{
    const std::array<juce::String, numFields> values {
        formatLoudness (reading.inputMomentary) + " / " + formatLoudness (reading.inputShortTerm),
        formatLoudness (reading.outputMomentary) + " / " + formatLoudness (reading.outputShortTerm),
        formatDifference (reading.shortTermDelta()),
        formatCorrelation (reading.outputCorrelation),
    };
    if (values == m_values)
        return;
    const juce::SpinLock::ScopedLockType replacing (getTextLock());
    m_values = values;
}

juce::String ZephraLoudnessPanel::getValueText (int field) const
{
    return m_values[static_cast<size_t> (field)];
}

void ZephraLoudnessPanel::render (double)
{
    auto* surface = getSurface();
    surface->setColour (ZephraTheme::readoutFill);
    surface->fillRect (getLocalBounds().toFloat());

    const juce::SpinLock::ScopedLockType drawing (getTextLock());
    auto area = getLocalBounds().reduced (8, 1);
    const int totalWidth = area.getWidth();
    for (size_t field = 0; field < m_values.size(); ++field)
    {
        auto box = area.removeFromLeft (juce::roundToInt (widths[field] * static_cast<float> (totalWidth)));
        surface->setColour (labelColour);
        surface->drawText (labelSize, box.removeFromTop (box.getHeight() / 2 - 1), m_labels[field], TsOglJustification::left);
        surface->setColour (ZephraTheme::boxText);
        surface->drawText (valueSize, box, m_values[field], TsOglJustification::left);
    }
}
