/*
 * Defines every downmix parameter once, in a constant array, and answers lookups by index. Rows
 * run from host 0..103, then persistent rows from 9000, then transient rows from 9100, and all()
 * exposes them in that order as a juce::Array built on first use. find takes host indices straight
 * from their array position and scans the table for any other index, so host rows must stay in
 * index order with no gaps. Defaults are normalised 0..1 positions. Level defaults go through
 * levelAt so that they land on the same level scale that the text forms and the engine read.
 */
#include "DownmixParameterTable.h"
#include "DownmixScales.h"

namespace DownmixParameters
{
namespace
{
// Level defaults from their dB, so that they read back as exactly that dB (0 dB is 7/9, a gain of 1);
// a written-out position such as 0.7778 would be +0.002 dB.
constexpr float levelAt (float db) noexcept { return DownmixScales::dbToLevel (db); }

// Each row holds index, key, display name, normalised default, text form, step count (0 for
// continuous) and flag bits. Row i, for i below numHost, must carry index i, because find returns
// that position without checking it. Defaults read through the scales: 0.2298 on the frequency
// scale is about 100 Hz, and 0.0579 is about 30 Hz. levelAt (-3.0f) is 67/90, about 0.744, which
// Db1 prints as -3.0. A pan default of 1.0 prints as 100%. Host on/off rows have 2 steps and pans
// have 101, while persistent and transient rows leave steps at 0.
const Definition definitions[] = {
    { 0, "Routing", "Channel Routing", 0.1f, TextForm::RoutingName, 0, FlagX|FlagN },
    { 1, "TimecodeFramerate", "Timecode Frame Rate", 0.006f, TextForm::FrameRateName, 0, FlagX|FlagN },
    { 2, "ParamMapVersion", "Mapped Param Version", 0.001f, TextForm::MapVersion, 0, FlagX|FlagN },
    { 3, "Bypass", "Bypass", 0.0f, TextForm::OnOff, 2, FlagA },
    { 4, "SoloMuteIP1", "Solo/Mute Input 1", 0.0f, TextForm::OnOff, 2, FlagA },
    { 5, "SoloMuteIP2", "Solo/Mute Input 2", 0.0f, TextForm::OnOff, 2, FlagA },
    { 6, "SoloMuteIP3", "Solo/Mute Input 3", 0.0f, TextForm::OnOff, 2, FlagA },
    { 7, "SoloMuteIP4", "Solo/Mute Input 4", 0.0f, TextForm::OnOff, 2, FlagA },
    { 8, "SoloMuteIP5", "Solo/Mute Input 5", 0.0f, TextForm::OnOff, 2, FlagA },
    { 9, "SoloMuteIP6", "Solo/Mute Input 6", 0.0f, TextForm::OnOff, 2, FlagA },
    { 10, "SoloMuteIP7", "Solo/Mute Input 7", 0.0f, TextForm::OnOff, 2, FlagA },
    { 11, "SoloMuteIP8", "Solo/Mute Input 8", 0.0f, TextForm::OnOff, 2, FlagA },
    { 12, "PhaseInvertIP1", "Phase Invert Input 1", 0.0f, TextForm::OnOff, 2, FlagA },
    { 13, "PhaseInvertIP2", "Phase Invert Input 2", 0.0f, TextForm::OnOff, 2, FlagA },
    { 14, "PhaseInvertIP3", "Phase Invert Input 3", 0.0f, TextForm::OnOff, 2, FlagA },
    { 15, "PhaseInvertIP4", "Phase Invert Input 4", 0.0f, TextForm::OnOff, 2, FlagA },
    { 16, "PhaseInvertIP5", "Phase Invert Input 5", 0.0f, TextForm::OnOff, 2, FlagA },
    { 17, "PhaseInvertIP6", "Phase Invert Input 6", 0.0f, TextForm::OnOff, 2, FlagA },
    { 18, "PhaseInvertIP7", "Phase Invert Input 7", 0.0f, TextForm::OnOff, 2, FlagA },
    { 19, "PhaseInvertIP8", "Phase Invert Input 8", 0.0f, TextForm::OnOff, 2, FlagA },
    { 20, "SoloMuteOP1", "Solo/Mute Output L", 0.0f, TextForm::OnOff, 2, FlagA },
    { 21, "SoloMuteOP2", "Solo/Mute Output R", 0.0f, TextForm::OnOff, 2, FlagA },
    { 22, "LRsFilterCutoff", "LRs Shelf Cutoff", 0.2298f, TextForm::Frequency, 0, FlagA },
    { 23, "LRsFilterGain", "LRs Shelf Gain", levelAt (0.0f), TextForm::DbWithUnit, 0, FlagA },
    { 24, "LRsFilterOnOff", "LRs Shelf On/Off", 0.0f, TextForm::OnOff, 2, FlagA },
    { 25, "LRsrFilterCutoff", "LRsr Shelf Cutoff", 0.2298f, TextForm::Frequency, 0, FlagA },
    { 26, "LRsrFilterGain", "LRsr Shelf Gain", levelAt (0.0f), TextForm::DbWithUnit, 0, FlagA },
    { 27, "LRsrFilterOnOff", "LRsr Shelf On/Off", 0.0f, TextForm::OnOff, 2, FlagA },
    { 28, "OPHPFCutoff", "High-Pass Cutoff", 0.0579f, TextForm::Frequency, 0, FlagA },
    { 29, "OPHPFOnOff", "High-Pass On/Off", 0.0f, TextForm::OnOff, 2, FlagA },
    { 30, "OPBassFoldCutoff", "Bass-Fold Cutoff", 0.2148f, TextForm::Frequency, 0, FlagA },
    { 31, "OPBassFoldOnOff", "Bass-Fold On/Off", 0.0f, TextForm::OnOff, 2, FlagA },
    { 32, "MonitorInOut", "Monitor In/Out", 1.0f, TextForm::OnOff, 2, FlagX },
    { 33, "MonitorSrdDwn", "Monitor Srd/Dwn", 1.0f, TextForm::OnOff, 2, FlagX },
    { 34, "DelayEnable", "Delay Enable", 1.0f, TextForm::OnOff, 2, FlagA|FlagX },
    { 35, "LsDelay", "Ls Delay", 0.0f, TextForm::Milliseconds, 0, FlagA|FlagM },
    { 36, "RsDelay", "Rs Delay", 0.0f, TextForm::Milliseconds, 0, FlagA|FlagM },
    { 37, "LsrDelay", "Lsr Delay", 0.0f, TextForm::Milliseconds, 0, FlagA|FlagM },
    { 38, "RsrDelay", "Rsr Delay", 0.0f, TextForm::Milliseconds, 0, FlagA|FlagM },
    { 39, "PanLeft", "Pan Left", 1.0f, TextForm::Pan, 101, FlagA|FlagM },
    { 40, "PanRight", "Pan Right", 1.0f, TextForm::Pan, 101, FlagA|FlagM },
    { 41, "HazeDisplay", "Haze Display", 0.0f, TextForm::OnOff, 2, 0 },
    { 42, "SoloMuteC", "Solo/Mute C", 0.0f, TextForm::OnOff, 2, FlagA|FlagM },
    { 43, "SoloMuteL", "Solo/Mute L", 0.0f, TextForm::OnOff, 2, FlagA|FlagM },
    { 44, "SoloMuteR", "Solo/Mute R", 0.0f, TextForm::OnOff, 2, FlagA|FlagM },
    { 45, "SoloMuteLs", "Solo/Mute Ls", 0.0f, TextForm::OnOff, 2, FlagA|FlagM },
    { 46, "SoloMuteRs", "Solo/Mute Rs", 0.0f, TextForm::OnOff, 2, FlagA|FlagM },
    { 47, "SoloMuteLsr", "Solo/Mute Lsr", 0.0f, TextForm::OnOff, 2, FlagA|FlagM },
    { 48, "SoloMuteRsr", "Solo/Mute Rsr", 0.0f, TextForm::OnOff, 2, FlagA|FlagM },
    { 49, "SoloMuteLFE", "Solo/Mute LFE", 0.0f, TextForm::OnOff, 2, FlagA|FlagM },
    { 50, "SoloMuteLR", "Solo/Mute LR", 0.0f, TextForm::OnOff, 2, FlagA|FlagM },
    { 51, "SoloMuteLRs", "Solo/Mute LRs", 0.0f, TextForm::OnOff, 2, FlagA|FlagM },
    { 52, "SoloMuteLRsr", "Solo/Mute LRsr", 0.0f, TextForm::OnOff, 2, FlagA|FlagM },
    { 53, "LFEEnable", "LFE Enable", 0.0f, TextForm::OnOff, 2, FlagA },
    { 54, "TrimMSC", "Trim C", levelAt (-3.0f), TextForm::Db1, 0, FlagA|FlagM },
    { 55, "TrimMSL", "Trim LR Mid", levelAt (0.0f), TextForm::Db1, 0, FlagA|FlagM },
    { 56, "TrimMSR", "Trim LR Side", levelAt (0.0f), TextForm::Db1, 0, FlagA|FlagM },
    { 57, "TrimMSLs", "Trim LRs Mid", levelAt (-3.0f), TextForm::Db1, 0, FlagA|FlagM },
    { 58, "TrimMSRs", "Trim LRs Side", levelAt (-3.0f), TextForm::Db1, 0, FlagA|FlagM },
    { 59, "TrimMSLsr", "Trim LRsr Mid", levelAt (-6.0f), TextForm::Db1, 0, FlagA|FlagM },
    { 60, "TrimMSRsr", "Trim LRsr Side", levelAt (-6.0f), TextForm::Db1, 0, FlagA|FlagM },
    { 61, "TrimMSLFE", "Trim LFE", levelAt (0.0f), TextForm::Db1, 0, FlagA|FlagM },
    { 62, "TrimOP0", "Trim Output L", levelAt (0.0f), TextForm::Db1, 0, FlagA|FlagM },
    { 63, "TrimOP1", "Trim Output R", levelAt (0.0f), TextForm::Db1, 0, FlagA|FlagM },
    { 64, "SettingsExpert", "Settings Expert", 0.0f, TextForm::OnOff, 2, 0 },
    { 65, "SettingsReset", "Settings Reset", 0.0f, TextForm::OnOff, 2, FlagX },
    { 66, "AdvancedMode", "Advanced Mode", 1.0f, TextForm::OnOff, 2, 0 },
    { 67, "NodeFunction", "Node Function", 0.001f, TextForm::MuteSolo, 0, FlagM|FlagN },
    { 68, "MeterFunction", "Meter Function", 0.0f, TextForm::MuteSolo, 0, FlagM|FlagN },
    { 69, "CCoeff", "C Coeff", 0.001f, TextForm::Coefficient, 0, FlagN },
    { 70, "LRsCoeff", "LRs Coeff", 0.001f, TextForm::Coefficient, 0, FlagN },
    { 71, "LFECoeff", "LFE Coeff", 0.003f, TextForm::LfeCoefficient, 0, FlagN },
    { 72, "LRsrCoeff", "LRsr Coeff", 0.001f, TextForm::Coefficient, 0, FlagN },
    { 73, "Split0", "Split 0", levelAt (0.0f), TextForm::Db2, 0, FlagA },
    { 74, "Split1", "Split 1", levelAt (-8.0f), TextForm::Db2, 0, FlagA },
    { 75, "Split2", "Split 2", levelAt (-60.0f), TextForm::Db2, 0, FlagA },
    { 76, "TextCol0", "Text Colour", 0.328f, TextForm::Value2, 0, FlagA },
    { 77, "ButtonOnCol0", "Button On Colour", 0.328f, TextForm::Value2, 0, FlagA },
    { 78, "ButtonOffCol0", "Button Off Colour", 0.323f, TextForm::Value2, 0, FlagA },
    { 79, "ChanCol0", "C Colour", 0.328f, TextForm::Value2, 0, FlagA },
    { 80, "ChanCol1", "LR Colour", 0.328f, TextForm::Value2, 0, FlagA },
    { 81, "ChanCol2", "LRs Colour", 0.4f, TextForm::Value2, 0, FlagA },
    { 82, "ChanCol3", "LFE Colour", 0.328f, TextForm::Value2, 0, FlagA },
    { 83, "ChanCol4", "LRsr Colour", 0.436f, TextForm::Value2, 0, FlagA },
    { 84, "MeterCol0", "Meter Colour 0", 0.276f, TextForm::Value2, 0, FlagA },
    { 85, "MeterCol1", "Meter Colour 1", 0.342f, TextForm::Value2, 0, FlagA },
    { 86, "MeterCol2", "Meter Colour 2", 0.107f, TextForm::Value2, 0, FlagA },
    { 87, "MeterCol3", "Meter Colour 3", 0.107f, TextForm::Value2, 0, FlagA },
    { 88, "HPFFreq", "HPF Cutoff", 0.0f, TextForm::ValueGeneral, 2000, FlagM|FlagX },
    { 89, "MinFreq", "Low Frequency", 0.2148f, TextForm::ValueGeneral, 2000, FlagM|FlagX },
    { 90, "MaxFreq", "High Frequency", 0.3056f, TextForm::ValueGeneral, 2000, FlagM|FlagX },
    { 91, "Balance", "Balance", 0.5f, TextForm::Value2, 0, FlagX },
    { 92, "TrimMono", "Trim Mono", 0.5f, TextForm::ValueGeneral, 201, FlagX },
    { 93, "TrimStereo", "Trim Stereo", 0.5f, TextForm::ValueGeneral, 201, FlagX },
    { 94, "AutoTrim", "Auto Trim", 0.0f, TextForm::OnOff, 2, FlagX },
    { 95, "MinWidth", "Low Width", 0.0f, TextForm::ValueGeneral, 1001, FlagX },
    { 96, "MaxWidth", "High Width", 1.0f, TextForm::ValueGeneral, 1001, FlagX },
    { 97, "ListenMode", "Output", 0.002f, TextForm::ValueGeneral, 3, FlagX },
    { 98, "BassSource", "Process Source", 0.002f, TextForm::ValueGeneral, 3, FlagX },
    { 99, "Phase", "Phase", 0.5f, TextForm::ValueGeneral, 201, FlagX },
    { 100, "AutoPhase", "Auto Phase", 0.0f, TextForm::OnOff, 2, FlagX },
    { 101, "Analysis", "Analysis", 1.0f, TextForm::OnOff, 2, FlagX },
    { 102, "AnalysisView", "Analysis View", 0.0f, TextForm::PrePost, 2, FlagX },
    { 103, "Algorithm", "Algorithm", 0.0f, TextForm::ValueGeneral, 3, FlagX },    { 9000, "RoutingDefault", "Default Channel Routing", 0.1f, TextForm::NotShown, 0, FlagN },
    { 9001, "RoutingDefault_7_1", "Default Channel Routing 7.1", 0.1f, TextForm::NotShown, 0, FlagN },
    { 9002, "TimecodeFramerateDefault", "Default Timecode Frame Rate", 0.006f, TextForm::FrameRateName, 0, FlagN },
    { 9003, "PersistentParamMapVersion", "Mapped Persistent Param Version", 0.001f, TextForm::MapVersion, 0, FlagN },
    { 9004, "ExportSupport", "Export Support", 0.0f, TextForm::OnOff, 0, FlagN },
    { 9005, "DismissAdvCmptWarning", "DismissAdvCmptWarning", 0.0f, TextForm::OnOff, 0, 0 },
    { 9006, "LockColours", "LockColours", 0.0f, TextForm::OnOff, 0, 0 },
    { 9007, "LockedTextCol0", "LockedTextCol0", 0.255f, TextForm::Value2, 0, 0 },
    { 9008, "LockedButtonOnCol0", "LockedButtonOnCol0", 0.255f, TextForm::Value2, 0, 0 },
    { 9009, "LockedButtonOffCol0", "LockedButtonOffCol0", 0.323f, TextForm::Value2, 0, 0 },
    { 9010, "LockedChanCol0", "LockedChanCol0", 0.255f, TextForm::Value2, 0, 0 },
    { 9011, "LockedChanCol1", "LockedChanCol1", 0.255f, TextForm::Value2, 0, 0 },
    { 9012, "LockedChanCol2", "LockedChanCol2", 0.255f, TextForm::Value2, 0, 0 },
    { 9013, "LockedChanCol3", "LockedChanCol3", 0.255f, TextForm::Value2, 0, 0 },
    { 9014, "LockedChanCol4", "LockedChanCol4", 0.255f, TextForm::Value2, 0, 0 },
    { 9015, "LockedMeterCol0", "LockedMeterCol0", 0.276f, TextForm::Value2, 0, 0 },
    { 9016, "LockedMeterCol1", "LockedMeterCol1", 0.342f, TextForm::Value2, 0, 0 },
    { 9017, "LockedMeterCol2", "LockedMeterCol2", 0.107f, TextForm::Value2, 0, 0 },
    { 9018, "LockedMeterCol3", "LockedMeterCol3", 0.107f, TextForm::Value2, 0, 0 },
    { 9019, "MSLink", "Mid-Side Link", 1.0f, TextForm::OnOff, 0, 0 },
    { 9020, "OPLink", "Output Link", 1.0f, TextForm::OnOff, 0, 0 },
    { 9021, "HazeLink", "Haze Link", 1.0f, TextForm::OnOff, 0, 0 },
    { 9022, "AlgorithmChangeSafety", "Algorithm Safety", 1.0f, TextForm::OnOff, 0, 0 },
    { 9023, "LinkInstances", "Link Instances", 0.0f, TextForm::OnOff, 0, 0 },
    { 9024, "PeakDisplay", "Analysis Peak", 1.0f, TextForm::OnOff, 0, 0 },
    { 9025, "AnalysisThirds", "Analysis Thirds", 1.0f, TextForm::OnOff, 0, 0 },
    { 9100, "ShowBaseMenu", "Show Menu", 0.0f, TextForm::OnOff, 0, 0 },
    { 9101, "Undo", "Undo", 0.0f, TextForm::OnOff, 0, 0 },
    { 9102, "Redo", "Redo", 0.0f, TextForm::OnOff, 0, 0 },
    { 9103, "AB", "A/B", 0.0f, TextForm::OnOff, 0, 0 },
    { 9104, "AtoB", "A to B", 0.0f, TextForm::OnOff, 0, 0 },
    { 9105, "PresetNext", "Preset Next", 0.0f, TextForm::Value2, 0, 0 },
    { 9106, "PresetPrev", "Preset Previous", 0.0f, TextForm::Value2, 0, 0 },
    { 9108, "ShowProfiling", "Profiling", 0.0f, TextForm::OnOff, 0, 0 },
    { 9109, "ResetToPreset", "Reset To Preset", 0.0f, TextForm::OnOff, 0, 0 },
    { 9110, "SeekDelay", "Seek Delay", 0.0f, TextForm::OnOff, 0, 0 },
    { 9111, "CancelWarning", "CancelWarning", 0.0f, TextForm::OnOff, 0, 0 },
    { 9112, "OkayWarning", "OkayWarning", 0.0f, TextForm::OnOff, 0, 0 },
    { 9113, "Settings", "Settings", 0.0f, TextForm::OnOff, 0, 0 },
    { 9114, "ReceiveSelect", "Settings", 0.0f, TextForm::Value2, 0, 0 },
    { 9115, "BusMode", "Output Bus", 0.0f, TextForm::Value2, 0, 0 },};
} // namespace

// Returns the same table on every call, with rows in array order: host rows at positions 0..103,
// then the 9000 and 9100 rows in ascending index order.
const juce::Array<Definition>& all()
{
    // This function-local static is copied from the C array once, on the first call, and C++
    // guarantees that this initialisation is thread-safe. Because the table is const and never
    // changed afterwards, references and pointers into it stay valid for the rest of the program.
    static const juce::Array<Definition> table (definitions, static_cast<int> (std::size (definitions)));
    return table;
}

// Returns a pointer into the static table, or nullptr when no row matches. For example, find (23)
// returns row 23 directly and find (9002) scans to the timecode default row. find (-1) and find
// (9107) scan every row and return nullptr.
const Definition* find (int index) noexcept
{
    // Fetching the table first makes even a fast-path call build it if this is the first use.
    const auto& table = all();

    // Fast path for host indices. It relies on each host row sitting at the position equal to its
    // index, so numHost must equal the count of leading host rows.
    if (index >= 0 && index < numHost)
        return &table.getReference (index);

    // Linear scan for persistent, transient and any other index. The host rows it passes cannot
    // match, because indices in their range were already answered above.
    for (const auto& definition : table)
        if (definition.index == index)
            return &definition;

    // No row carries this index, which includes gaps between and inside the ranges.
    return nullptr;
}
} // namespace DownmixParameters
