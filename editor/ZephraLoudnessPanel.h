#pragma once

#include "dsp/loudness/LiveLoudness.h"
#include "framework/editor/TsOglChildComponent.h"
#include "framework/editor/TsJuceOglFontUser.h"

#include <array>

// The loudness strip of the advanced editor: momentary / short-term loudness of the routed input
// and of the downmix, their short-term difference and the downmix's phase correlation. The GUI tick
// formats the figures; frames only draw the texts.
class ZephraLoudnessPanel : public TsOglChildComponent, public TsJuceOglFontUser
{
public:
    static constexpr int numFields = 4;

    ZephraLoudnessPanel();

    const char* getTypeName() const override { return "ZephraLoudnessPanel"; }

    // [message thread] Every GUI tick.
    void update (const LiveLoudness::Reading& reading);
    // [message thread] The shown value of field 0..3 (In, Out, Delta, Corr).
    juce::String getValueText (int field) const;

    // "-23.1" for LUFS, "--" when there is nothing to measure.
    static juce::String formatLoudness (float lufs);
    static juce::String formatDifference (float lu);
    static juce::String formatCorrelation (float correlation);

    void render (double elapsedMs) override;

private:
    // Made once: frames draw without allocating.
    std::array<juce::String, numFields> m_labels, m_values;
};
