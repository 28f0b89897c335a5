/*
 * Gives a one-line description of a parameter key by case-sensitive prefix match against a fixed
 * table, scanned in order with the first match winning. Numbered keys such as SoloMuteIP3 or
 * PhaseInvertIP0 share one entry, while keys like TrimOP0 and TrimOP1 have entries of their own. A
 * key matching no prefix yields an empty string.
 */
#include "ParameterDescriptions.h"

namespace ParameterDescriptions
{
namespace
{
// One table row: a key prefix and the text shown for every key it matches.
struct Description
{
    const char* keyStart; // the first entry whose key starts with this describes it
    // Plain text shown as given, with no placeholder filled in.
    const char* text;
};

// Longer prefixes first where one starts with another.
constexpr Description descriptions[] = {
    { "Routing", "channel order of the input (without it: the file's mask, else the standard order)" },
    { "TimecodeFramerate", "frame rate of the editor's timecode readout" },
    { "ParamMapVersion", "version of the parameter map (fixed)" },
    { "Bypass", "passes the input through, delayed by the latency" },
    { "SoloMuteIP", "solo or mute of input channel N (in the routing's order)" },
    { "PhaseInvertIP", "polarity inversion of input channel N" },
    { "SoloMuteOP1", "solo or mute of output L" },
    { "SoloMuteOP2", "solo or mute of output R" },
    { "LRsrFilterCutoff", "corner frequency of the high shelf on the rear pair (Lsr/Rsr)" },
    { "LRsrFilterGain", "gain of the high shelf on the rear pair" },
    { "LRsrFilterOnOff", "switches the rear pair's high shelf (needed for its cutoff and gain to act)" },
    { "LRsFilterCutoff", "corner frequency of the high shelf on the surround pair (Ls/Rs)" },
    { "LRsFilterGain", "gain of the high shelf on the surround pair" },
    { "LRsFilterOnOff", "switches the surround pair's high shelf (needed for its cutoff and gain to act)" },
    { "OPHPFCutoff", "cutoff of the output high-pass (acts with OPHPFOnOff=On)" },
    { "OPHPFOnOff", "switches the output high-pass" },
    { "OPBassFoldCutoff", "crossover below which the bass-fold makes the output mono (acts with OPBassFoldOnOff=On)" },
    { "OPBassFoldOnOff", "switches the bass-fold, which folds the low end of the output to mono" },
    { "MonitorInOut", "monitor feed: On the output, Off the input (--monitor sets it)" },
    { "MonitorSrdDwn", "monitor feed: On the downmix, Off the surround (--monitor sets it)" },
    { "DelayEnable", "switches the surround delays" },
    { "LsDelay", "how late Ls arrives against the fronts; advanced by that much" },
    { "RsDelay", "how late Rs arrives against the fronts; advanced by that much" },
    { "LsrDelay", "how late Lsr arrives against the fronts; advanced by that much" },
    { "RsrDelay", "how late Rsr arrives against the fronts; advanced by that much" },
    { "PanLeft", "width of the left side: 100% keeps it left, <C> moves it to the centre" },
    { "PanRight", "width of the right side: 100% keeps it right, <C> moves it to the centre" },
    { "HazeDisplay", "shows the surround haze in the editor (display only)" },
    { "SoloMuteLFE", "solo or mute of the LFE node" },
    { "SoloMuteLRsr", "solo or mute of the rear pair node" },
    { "SoloMuteLRs", "solo or mute of the surround pair node" },
    { "SoloMuteLR", "solo or mute of the front pair node" },
    { "SoloMute", "solo or mute of this channel's node (NodeFunction chooses which)" },
    { "LFEEnable", "lets the LFE into the downmix, at LFECoeff" },
    { "TrimMSC", "level of the centre in the downmix" },
    { "TrimMSLFE", "level of the LFE in the downmix" },
    { "TrimMSLsr", "mid level of the rear pair" },
    { "TrimMSRsr", "side (width) level of the rear pair" },
    { "TrimMSLs", "mid level of the surround pair" },
    { "TrimMSRs", "side (width) level of the surround pair" },
    { "TrimMSL", "mid level of the front pair" },
    { "TrimMSR", "side (width) level of the front pair" },
    { "TrimOP0", "level of output L" },
    { "TrimOP1", "level of output R" },
    { "SettingsExpert", "editor: expert settings shown" },
    { "SettingsReset", "editor: resets the settings" },
    { "AdvancedMode", "editor: advanced layout" },
    { "NodeFunction", "what the speaker nodes do: solo or mute" },
    { "MeterFunction", "what a click on a meter does: solo or mute" },
    { "CCoeff", "fold coefficient of the centre" },
    { "LRsCoeff", "fold coefficient of the surround pair" },
    { "LFECoeff", "fold coefficient of the LFE" },
    { "LRsrCoeff", "fold coefficient of the rear pair" },
    { "Split", "editor: meter colour split level" },
    { "TextCol", "editor: colour" },
    { "ButtonOnCol", "editor: colour" },
    { "ButtonOffCol", "editor: colour" },
    { "ChanCol", "editor: colour" },
    { "MeterCol", "editor: colour" },
    { "HPFFreq", "bass-fold: high-pass frequency" },
    { "MinFreq", "bass-fold: lower edge of the transition (fully mono below)" },
    { "MaxFreq", "bass-fold: upper edge of the transition (fully stereo above)" },
    { "Balance", "bass-fold: balance of the stereo part" },
    { "TrimMono", "bass-fold: gain of the mono part" },
    { "TrimStereo", "bass-fold: gain of the stereo part" },
    { "AutoTrim", "bass-fold: adaptive mono gain (spectral modes)" },
    { "MinWidth", "bass-fold: stereo width below the transition" },
    { "MaxWidth", "bass-fold: stereo width above the transition" },
    { "ListenMode", "bass-fold: listen to the mono part, the stereo part or both" },
    { "BassSource", "bass-fold: which channel feeds the mono part" },
    { "Phase", "bass-fold: phase trim of the mono parts" },
    { "AutoPhase", "bass-fold: adaptive phase (spectral modes)" },
    { "AnalysisView", "bass-fold: the analysis sees its input (Pre) or its result (Post)" },
    { "Analysis", "bass-fold: analysis for the display" },
    { "Algorithm", "bass-fold mode; the spectral modes add latency" },
};
} // namespace

// Table order decides ties: "SoloMuteLRs" does not start with "SoloMuteLRsr", so it falls to its
// own row, while "SoloMute" must sit after every longer SoloMute row or it would catch them all.
juce::String of (const juce::String& key)
{
    // A linear scan over a small constant table, so each lookup costs at most one startsWith per
    // row.
    for (const auto& description : descriptions)
        if (key.startsWith (description.keyStart))
            return description.text;
    // Unknown keys get an empty string rather than a failure, so callers can list a key without a
    // description.
    return {};
}
} // namespace ParameterDescriptions
