/*
 * Builds the downmix editor and keeps it in step with the processor. The constructor creates,
 * names, binds, styles and lays out the controls. Binding holds the GUI lock, and the processor
 * gets this editor as its delay listener. Each tick, tickProductGui feeds the meters, loudness
 * panel, receiver list and seek countdown, then flags the GUI stale. Each update pass,
 * updateProductGui reads which parameters and GUI-only indices changed and refreshes routing,
 * colour lock, receiver, delay results, colours, solo dimming, layout mode and text boxes. The GUI
 * changes gathered in controlValueChanged are cleared at the end of each pass. delayFound writes
 * the per-channel flash colours, and updateDelay reads them once a seek ends.
 */
#include "editor/ZephraDownmixEditor.h"

#include "dsp/downmix/DownmixParameterIndex.h"
#include "dsp/downmix/DownmixVocabulary.h"
#include "editor/ZephraEditorArt.h"
#include "editor/ZephraEditorText.h"
#include "editor/ZephraLinePen.h"
#include "editor/ZephraTheme.h"
#include "framework/editor/TsJuceColourPicker.h"
#include "framework/editor/TsOglComponent.h"
#include "framework/processor/TsSelector.h"

#include <algorithm>
#include <utility>
#include <vector>

using namespace juce::gl;
namespace Idx = DownmixParameterIndex;

namespace
{
// GUI-only control indices. They are bound like parameters and read back through value() and
// changed(), but they are not DownmixParameterIndex entries.
constexpr int showMenu = 9100, undo = 9101, redo = 9102, ab = 9103, aToB = 9104, presetNext = 9105, presetPrev = 9106;
constexpr int settings = 9113, receiveSelect = 9114, lockColours = 9006, lockedColoursBase = 9007, dismissWarning = 9005;
constexpr int cancelWarning = 9111, okWarning = 9112;
constexpr int advancedMode = 66, settingsReset = 65, settingsExpert = 64;
// The twelve colour indices run from firstColour: text, button on and button off, then five
// channel colours from 79 and four meter colours from 84. The three meter split values start at
// 73.
constexpr int firstColour = 76, numColours = 12, textColour = 76, buttonOnColour = 77, buttonOffColour = 78;
constexpr int firstChannelColour = 79, firstMeterColour = 84, firstSplit = 73;
// Trim strip i binds index firstTrim + i, so the eight trim parameters must lie consecutively in
// strip order.
constexpr int firstTrim = Idx::trimC;

// Trim strips in the order of their parameters 54..61, with the node meter each one shows.
constexpr std::array<int, 8> nodeMeterOfTrim { 2, 0, 1, 4, 5, 6, 7, 3 };
// Member names of the eight trim text boxes in strip order. findControl can look controls up by
// these names.
const char* const trimTextBoxNames[] = { "m_btnMSCTextEdit",  "m_btnMSLTextEdit",  "m_btnMSRTextEdit",   "m_btnMSLsTextEdit",
                                         "m_btnMSRsTextEdit", "m_btnMSLsrTextEdit", "m_btnMSRsrTextEdit", "m_btnMSLFETextEdit" };

// One solo/mute node button: its component name, the parameter it binds and its label text.
struct NodeButton
{
    const char* name;
    int parameter;
    const char* text;
};
// Thirteen buttons, with C and LFE each listed twice, so two buttons share one parameter.
// updateColours indexes colourOfNode in this same order.
const NodeButton nodeButtons[] = { { "m_btnSoloMuteC1", Idx::soloMuteC, "C" },      { "m_btnSoloMuteC2", Idx::soloMuteC, "C" },
                                   { "m_btnSoloMuteL", Idx::soloMuteL, "L" },       { "m_btnSoloMuteR", Idx::soloMuteR, "R" },
                                   { "m_btnSoloMuteLR", Idx::soloMuteLR, "LR" },    { "m_btnSoloMuteLs", Idx::soloMuteLs, "Ls" },
                                   { "m_btnSoloMuteRs", Idx::soloMuteRs, "Rs" },    { "m_btnSoloMuteLRs", Idx::soloMuteLRs, "LRs" },
                                   { "m_btnSoloMuteLsr", Idx::soloMuteLsr, "Lsr" }, { "m_btnSoloMuteRsr", Idx::soloMuteRsr, "Rsr" },
                                   { "m_btnSoloMuteLRsr", Idx::soloMuteLRsr, "LRsr" }, { "m_btnSoloMuteLFE1", Idx::soloMuteLfe, "LFE" },
                                   { "m_btnSoloMuteLFE2", Idx::soloMuteLfe, "LFE" } };
// Labels of the input solo/mute buttons, by strip index.
const char* const inputTexts[] = { "L", "R", "C", "LFE", "Ls", "Rs", "Lsr", "Rsr" };

// A settings label's component name and the text it shows.
struct Labelled
{
    const char* name;
    const char* text;
};
// createControls makes one label per entry, and styleControls sets the text by the same index, so
// the two loops must walk this table alike.
const Labelled settingsLabels[] = { { "m_lblRouting", "Routing" },          { "m_lblAdvancedMode", "Advanced Mode" },
                                    { "m_lblNodeFunction", "Node Function" }, { "m_lblReceive", "Surround Receive" },
                                    { "m_lblMeterFunction", "Meter Function" }, { "m_lblCoefficient", "Downmix Coefficients" },
                                    { "m_lblCCoeff", "C" },                   { "m_lblLRsCoeff", "Ls/Rs" },
                                    { "m_lblLFECoeff", "LFE" },               { "m_lblLRsrCoeff", "Lsr/Rsr" },
                                    { "m_lblColours", "Colours" },            { "m_lblCColour", "C" },
                                    { "m_lblTextColour", "Text" },            { "m_lblLRColour", "L/R" },
                                    { "m_lblBtnOnColour", "Button On" },      { "m_lblLRsColour", "Ls/Rs" },
                                    { "m_lblBtnOffColour", "Button Off" },    { "m_lblLFEColour", "LFE" },
                                    { "m_lblLRsrColour", "Lsr/Rsr" },         { "m_lblMeterSplits", "Meter Splits" } };
// Picker i is bound to colour index firstColour + i, so this order must match the colour indices:
// text, button on, button off, the five channel colours, then the four meter colours.
const char* const colourPickerNames[] = { "m_pickTextColour",  "m_pickBtnOnColour", "m_pickBtnOffColour", "m_pickCColour",
                                          "m_pickLRColour",    "m_pickLRsColour",   "m_pickLFEColour",    "m_pickLRsrColour",
                                          "m_pickMeterColour0", "m_pickMeterColour1", "m_pickMeterColour2", "m_pickMeterColour3" };

// Turns a stored selector value into a palette position, then returns that palette entry as ARGB.
juce::uint32 paletteOf (float value)
{
    return TsJuceColourPicker::paletteColour (TsSelector::fromValue (value));
}

// A scalable button whose art comes from the named button source.
TsJuceScalableButton scalable (const char* source)
{
    return TsJuceScalableButton (source, ZephraEditorArt::buttonSource (source));
}

// An icon button drawn at w x h, with its source named after the icon plus a "_png" suffix.
TsJuceScalableButton iconScalable (const char* icon, int w, int h)
{
    return TsJuceScalableButton (juce::String (icon) + "_png", ZephraEditorArt::iconButton (icon, w, h));
}

// One line for the readout: the delays found, channels of the same delay together ("Ls, Rs 10.00 ms"),
// or only the channels ("Ls, Rs found"); then the channels not found and how far the seek looked.
juce::String seekSummary (const juce::Array<DelaySeekOutcome>& outcomes, bool withDelays)
{
    // Found channels are grouped by their result text in first-seen order, so channels with equal
    // delays share one entry.
    std::vector<std::pair<juce::String, juce::StringArray>> foundByDelay;
    juce::StringArray missed;
    juce::String notFound; // the same for every channel of one seek
    for (const auto& outcome : outcomes)
    {
        // Missed channels are only collected here; the result text of the last missed one stands
        // for all of them.
        if (! outcome.found)
        {
            missed.add (outcome.channel);
            notFound = outcome.describeResult();
            continue;
        }
        // Without delays every found channel gets the key "found", so all of them fall into one
        // group.
        const auto delay = withDelays ? outcome.describeResult() : juce::String ("found");
        const auto same = std::find_if (foundByDelay.begin(), foundByDelay.end(), [&] (const auto& group) { return group.first == delay; });
        if (same != foundByDelay.end())
            same->second.add (outcome.channel);
        else
            foundByDelay.push_back ({ delay, { outcome.channel } });
    }
    // Example: Ls and Rs found at "10.00 ms" and Lsr missed give "Seek: Ls, Rs 10.00 ms; Lsr"
    // followed by the missed result text.
    juce::StringArray parts;
    for (const auto& [delay, channels] : foundByDelay)
        parts.add (channels.joinIntoString (", ") + " " + delay);
    if (! missed.isEmpty())
        parts.add (missed.joinIntoString (", ") + " " + notFound);
    // With no outcomes at all the line is just "Seek: ".
    return "Seek: " + parts.joinIntoString ("; ");
}
} // namespace

//==============================================================================
void ZephraTrimSlider::render (double)
{
    // Steps the hover fade once per rendered frame.
    advanceHoverLevel();
    auto* surface = getSurface();
    const auto bounds = getLocalBounds().toFloat();
    const float trackLength = getTrackLength();
    // The thumb is placed up from a 5 px bottom inset by the clamped value fraction. Example:
    // height 110, track length 100 and fraction 0.5 give y = 110 - 5 - 50 = 55.
    const float y = bounds.getHeight() - 5.0f - juce::jlimit (0.0f, 1.0f, fractionOfValue (getValue())) * trackLength;
    surface->setColour (withOpacity (0xff3a3d42));
    // The track is 2 px wide and inset 5 px at top and bottom.
    surface->fillRect (bounds.withSizeKeepingCentre (2.0f, bounds.getHeight() - 10.0f));

    // TriangleRightOnePixelPoint and TriangleLeftOnePixelPoint, meeting the track at the value.
    auto& state = surface->getState();
    // The triangles below use raw GL calls, so colour and untextured state must be applied to the
    // surface state by hand first.
    state.setColour (withOpacity (m_thumbColour));
    state.setTexturing (false);
    state.apply();
    // w is half the width less 1 px, so each triangle reaches from 1 px beside the track to the
    // component edge.
    const float cx = bounds.getCentreX(), w = bounds.getWidth() / 2.0f - 1.0f;
    // Two triangles point inwards at y + 0.5, one on each side of the track. Each is 10 px tall at
    // its outer end, from y - 4.5 to y + 5.5.
    glBegin (GL_TRIANGLES);
    glVertex2f (cx - 1.0f, y + 0.5f);
    glVertex2f (cx - 1.0f - w, y - 4.5f);
    glVertex2f (cx - 1.0f - w, y + 5.5f);
    glVertex2f (cx + 1.0f, y + 0.5f);
    glVertex2f (cx + 1.0f + w, y - 4.5f);
    glVertex2f (cx + 1.0f + w, y + 5.5f);
    glEnd();
}

//==============================================================================
ZephraDownmixEditor::ZephraDownmixEditor (ZephraDownmixProcessor& processor)
    : TsJuceEditorBase (processor), m_processor (processor), m_btnBypass (scalable ("ButtonVSmall")), m_btnUndo (scalable ("ButtonVSmall")),
      m_btnRedo (scalable ("ButtonVSmall")), m_btnAB (scalable ("ButtonVSmall")), m_btnAToB (scalable ("ButtonVSmall")),
      m_btnHelp (scalable ("ButtonVSmall")), m_sliderOP1 ("m_sliderOP1", ZephraTheme::trimSliderLow, ZephraTheme::trimSliderHigh),
      m_sliderOP2 ("m_sliderOP2", ZephraTheme::trimSliderLow, ZephraTheme::trimSliderHigh), m_lblSoloMuteOP1 (scalable ("ButtonSmallRect")),
      m_lblSoloMuteOP2 (scalable ("ButtonSmallRect")), m_btnLRsFilterOnOff (scalable ("ButtonVSmall")),
      m_btnLRsrFilterOnOff (scalable ("ButtonVSmall")), m_btnOPHPFOnOff (scalable ("ButtonVSmall")),
      m_btnOPBassFoldOnOff (scalable ("ButtonVSmall")), m_btnMonitorInput (scalable ("ButtonLeftVSmall")),
      m_btnMonitorOutput (scalable ("ButtonRightVSmall")), m_btnMonitorSurround (scalable ("ButtonLeftVSmall")),
      m_btnMonitorDownmix (scalable ("ButtonRightVSmall")), m_btnEnableDelay (scalable ("ButtonVSmall")),
      m_btnSeekDelay (scalable ("ButtonVSmall")), m_btnMSLink (iconScalable ("HorizLink", 28, 16)),
      m_btnOPLink (iconScalable ("HorizLink", 28, 16)), m_btnHazeLink (iconScalable ("HorizLink", 28, 16)),
      m_btnDisplayAnalysis (scalable ("ButtonLeftVSmall")), m_btnDisplayPre (scalable ("ButtonRightVSmall")),
      m_btnLFEEnable (scalable ("ButtonVSmall")), m_lblParameterReadout (scalable ("ButtonSmallRect")),
      m_btnSettings (iconScalable ("Settings", 22, 22)), m_btnLockColours (iconScalable ("Lock_white", 24, 22)),
      m_btnSettingsReset (scalable ("ButtonVSmall")), m_btnSettingsExpert (scalable ("ButtonVSmall")),
      m_btnAdvancedMode (scalable ("ButtonVSmall")), m_IPMeterReset (scalable ("ButtonSmallRect")),
      m_MSMeterReset (scalable ("ButtonSmallRect")), m_OPMeterReset (scalable ("ButtonSmallRect"))
{
    // Flash colours start at the default before any seek result can be read.
    for (auto& colour : m_delayFlashColours)
        colour = defaultFlash;
    // Read first, because sizing and layout depend on which mode is shown.
    m_bAdvancedShown = value (advancedMode) != 0.0f;
    createControls();
    buildStrips();
    buildFixedGrids();
    buildSettings();

    // From here the GUI lock is held exclusively, waiting until it is granted. Nothing holding it
    // shared can run while controls are sized, bound, styled and laid out.
    const TsSharedLock::ExclusiveGuard building (getGuiLock(), TsSharedLock::Wait::untilGranted);
    updateEditorSize();
    bindControls();
    styleControls();
    buildLayout();
    attachToProcessor();
    // The GUI is flagged stale and one update pass runs, so controls show current values straight
    // away.
    m_processor.setGuiStale (true);
    updateGui();
}

ZephraDownmixEditor::~ZephraDownmixEditor()
{
    // Rendering stops first. Then, with the lock held exclusively, the processor's delay listener
    // pointer to this editor is cleared.
    stopRendering();
    const TsSharedLock::ExclusiveGuard closing (getGuiLock(), TsSharedLock::Wait::untilGranted);
    m_processor.setDelayListener (nullptr);
}

juce::Component* ZephraDownmixEditor::findControl (const juce::String& memberName) const
{
    // Depth-first search by component name. Each child is compared before its descendants, and the
    // first match is returned, so with duplicate names the earliest in child order wins.
    std::function<juce::Component* (juce::Component&)> search = [&] (juce::Component& parent) -> juce::Component* {
        for (auto* child : parent.getChildren())
        {
            if (child->getName() == memberName)
                return child;
            if (auto* found = search (*child))
                return found;
        }
        return nullptr;
    };
    // search takes a non-const reference, so the const method casts to walk its own children.
    return search (*const_cast<ZephraDownmixEditor*> (this));
}

//==============================================================================
void ZephraDownmixEditor::createControls()
{
    // Each control gets its member name as component name, and findControl depends on these exact
    // strings.
    const auto name = [] (juce::Component& c, const char* n) { c.setName (n); };
    name (m_btnBypass, "m_btnBypass");
    name (m_btnUndo, "m_btnUndo");
    name (m_btnRedo, "m_btnRedo");
    name (m_btnAB, "m_btnAB");
    name (m_btnAToB, "m_btnAToB");
    name (m_btnHelp, "m_btnHelp");
    name (m_lblSoloMuteOP1, "m_lblSoloMuteOP1");
    name (m_lblSoloMuteOP2, "m_lblSoloMuteOP2");
    name (m_btnLRsFilterOnOff, "m_btnLRsFilterOnOff");
    name (m_btnLRsrFilterOnOff, "m_btnLRsrFilterOnOff");
    name (m_btnOPHPFOnOff, "m_btnOPHPFOnOff");
    name (m_btnOPBassFoldOnOff, "m_btnOPBassFoldOnOff");
    name (m_btnMonitorInput, "m_btnMonitorInput");
    name (m_btnMonitorOutput, "m_btnMonitorOutput");
    name (m_btnMonitorSurround, "m_btnMonitorSurround");
    name (m_btnMonitorDownmix, "m_btnMonitorDownmix");
    name (m_btnEnableDelay, "m_btnEnableDelay");
    name (m_btnSeekDelay, "m_btnSeekDelay");
    name (m_btnMSLink, "m_btnMSLink");
    name (m_btnOPLink, "m_btnOPLink");
    name (m_btnHazeLink, "m_btnHazeLink");
    name (m_btnDisplayAnalysis, "m_btnDisplayAnalysis");
    name (m_btnDisplayPre, "m_btnDisplayPre");
    name (m_btnLFEEnable, "m_btnLFEEnable");
    name (m_lblParameterReadout, "m_lblParameterReadout");
    name (m_btnSettings, "m_btnSettings");
    name (m_btnLockColours, "m_btnLockColours");
    name (m_btnSettingsReset, "m_btnSettingsReset");
    name (m_btnSettingsExpert, "m_btnSettingsExpert");
    name (m_btnAdvancedMode, "m_btnAdvancedMode");
    name (m_IPMeterReset, "m_IPMeterReset");
    name (m_MSMeterReset, "m_MSMeterReset");
    name (m_OPMeterReset, "m_OPMeterReset");
    m_hazeDisplay.setName ("m_hazeDisplay");

    // Eight strips are always created, even for six-channel buses; updateRouting blanks the names
    // of unused strips.
    for (int i = 0; i < 8; ++i)
    {
        const auto n = juce::String (i + 1);
        m_btnIPReadouts.add (new TsJuceButton ("m_btnIP" + n + "Readout"));
        m_lblSoloMuteIPs.add (new TsJuceScalableButton (scalable ("ButtonSmallRect")));
        m_lblSoloMuteIPs.getLast()->setName ("m_lblSoloMuteIP" + n);
        m_lblPhaseInvertIPs.add (new TsJuceScalableButton (scalable ("ButtonSmallRect")));
        m_lblPhaseInvertIPs.getLast()->setName ("m_lblPhaseInvertIP" + n);
        m_trimTextBoxes.add (new TsJuceDragControl (trimTextBoxNames[i]));
        // Sliders are named m_sliderTrim1 to m_sliderTrim8.
        m_trimSliders.add (new ZephraTrimSlider (juce::String ("m_sliderTrim") + juce::String (i + 1), ZephraTheme::trimSliderLow,
                                                 ZephraTheme::trimSliderHigh));
        m_inputMeters.add (new TsJuceScalableDynamicDisplayLevelMeter ("m_meterIP" + n));
        m_nodeMeters.add (new TsJuceScalableDynamicDisplayLevelMeter ("m_meterMS" + n));
    }
    // Two output meters, one each for L and R.
    for (int i = 0; i < 2; ++i)
        m_outputMeters.add (new TsJuceScalableDynamicDisplayLevelMeter ("m_meterOP" + juce::String (i + 1)));
    // Six node labels; styleControls alternates them Mid, Side.
    for (int i = 0; i < 6; ++i)
        m_lblMSs.add (new TsJuceButton ("m_lblMS" + juce::String (i + 1)));
    for (auto* group : { "m_lblMSGroupC", "m_lblMSGroupLR", "m_lblMSGroupLRs", "m_lblMSGroupLRsr", "m_lblMSGroupLFE" })
        m_lblMSGroups.add (new TsJuceButton (group));
    // One circle button per nodeButtons entry, in table order, so bindControls and updateColours
    // can index the table by button position.
    for (const auto& node : nodeButtons)
        m_btnSoloMuteNodes.add (new TsJuceCircleButton (node.name));
    for (auto* pickerName : colourPickerNames)
        m_colourPickers.add (new TsJuceColourPickerTriggerButton2 (pickerName));
    for (const auto& label : settingsLabels)
        m_settingsLabels.add (new TsJuceButton (label.name));

    m_panSlider.getLeftPoint().setName ("m_panPointLeft");
    // "Pan Left" at 100 % sits at the left end.
    m_panSlider.getLeftPoint().setInverted (true);
    m_panSlider.getRightPoint().setName ("m_panPointRight");
}

void ZephraDownmixEditor::bindControls()
{
    // Ties a control to an index and routes its changes back to this editor.
    const auto bind = [this] (TsJuceControl& control, int index) { control.bind (index, *this); };
    // Title, brand and help buttons all bind showMenu.
    bind (m_btnTitle, showMenu);
    bind (m_btnTessaly, showMenu);
    bind (m_btnBypass, Idx::bypass);
    bind (m_btnUndo, undo);
    bind (m_btnRedo, redo);
    bind (m_btnAB, ab);
    bind (m_btnAToB, aToB);
    bind (m_btnPresetPrev, presetPrev);
    bind (m_btnPresetNext, presetNext);
    bind (m_btnHelp, showMenu);
    // Each strip binds consecutive indices from its block's first index.
    for (int i = 0; i < 8; ++i)
    {
        bind (*m_lblSoloMuteIPs.getUnchecked (i), Idx::soloMuteInput1 + i);
        bind (*m_lblPhaseInvertIPs.getUnchecked (i), Idx::phaseInvertInput1 + i);
        bind (*m_trimTextBoxes.getUnchecked (i), firstTrim + i);
        bind (*m_trimSliders.getUnchecked (i), firstTrim + i);
    }
    bind (m_btnOP1TextEdit, Idx::trimOutputL);
    bind (m_btnOP2TextEdit, Idx::trimOutputR);
    bind (m_sliderOP1, Idx::trimOutputL);
    bind (m_sliderOP2, Idx::trimOutputR);
    bind (m_lblSoloMuteOP1, Idx::soloMuteOutput1);
    bind (m_lblSoloMuteOP2, Idx::soloMuteOutput2);
    // The compact-layout circles bind the same output solo/mute parameters as the advanced
    // buttons, so both show one state.
    bind (m_lblCmptSoloMuteOP1, Idx::soloMuteOutput1);
    bind (m_lblCmptSoloMuteOP2, Idx::soloMuteOutput2);
    bind (m_dragLRsFilterCutoff, Idx::shelfLRsCutoff);
    bind (m_dragLRsFilterGain, Idx::shelfLRsGain);
    bind (m_btnLRsFilterOnOff, Idx::shelfLRsOn);
    bind (m_dragLRsrFilterCutoff, Idx::shelfLRsrCutoff);
    bind (m_dragLRsrFilterGain, Idx::shelfLRsrGain);
    bind (m_btnLRsrFilterOnOff, Idx::shelfLRsrOn);
    bind (m_dragOPHPFCutoff, Idx::highPassCutoff);
    bind (m_btnOPHPFOnOff, Idx::highPassOn);
    bind (m_dragOPBassFoldCutoff, Idx::bassFoldCutoff);
    bind (m_btnOPBassFoldOnOff, Idx::bassFoldOn);
    // Each monitor pair shares one parameter; styleControls makes the pair radio buttons, with the
    // first one inverted.
    bind (m_btnMonitorInput, Idx::monitorInOut);
    bind (m_btnMonitorOutput, Idx::monitorInOut);
    bind (m_btnMonitorSurround, Idx::monitorSurroundDownmix);
    bind (m_btnMonitorDownmix, Idx::monitorSurroundDownmix);
    bind (m_btnEnableDelay, Idx::delayEnable);
    bind (m_btnSeekDelay, Idx::seekDelay);
    // The four delay boxes take consecutive indices from delayLs.
    for (int i = 0; i < 4; ++i)
        bind (m_dragDelays[static_cast<size_t> (i)], Idx::delayLs + i);
    bind (m_btnMSLink, Idx::msLink);
    bind (m_btnOPLink, Idx::opLink);
    bind (m_btnHazeLink, Idx::hazeLink);
    bind (m_btnDisplayAnalysis, Idx::hazeDisplay);
    bind (m_btnDisplayPre, Idx::hazeDisplay);
    bind (m_panSlider.getLeftPoint(), Idx::panLeft);
    bind (m_panSlider.getRightPoint(), Idx::panRight);
    // The duplicated C and LFE buttons bind the same parameter, so pressing either changes both.
    for (int i = 0; i < m_btnSoloMuteNodes.size(); ++i)
        bind (*m_btnSoloMuteNodes.getUnchecked (i), nodeButtons[i].parameter);
    bind (m_btnLFEEnable, Idx::lfeEnable);
    bind (m_btnSettings, settings);
    bind (m_btnLockColours, lockColours);
    bind (m_btnSettingsReset, settingsReset);
    bind (m_btnSettingsExpert, settingsExpert);
    bind (m_btnAdvancedMode, advancedMode);
    bind (m_selRouting, Idx::routing);
    bind (m_selNodeFunction, Idx::nodeFunction);
    bind (m_selMeterFunction, Idx::meterFunction);
    // The receiver selector uses a GUI-only index; controlValueChanged passes the selection to the
    // processor.
    bind (m_selReceive, receiveSelect);
    bind (m_selCCoeff, Idx::coefficientC);
    bind (m_selLRsCoeff, Idx::coefficientLRs);
    bind (m_selLFECoeff, Idx::coefficientLfe);
    bind (m_selLRsrCoeff, Idx::coefficientLRsr);
    // The three split boxes take consecutive indices from firstSplit.
    for (int i = 0; i < 3; ++i)
        bind (m_dragSplits[static_cast<size_t> (i)], firstSplit + i);
    // Pickers bind a colour index but no parameter.
    for (int i = 0; i < numColours; ++i)
        m_colourPickers.getUnchecked (i)->bindColour (firstColour + i, TsJuceControl::noParameter, *this);
    m_warning.bindButtons (*this);
    // Unbound controls that still report to the editor (readouts, meter resets, the preset name).
    for (auto* control : std::initializer_list<TsJuceControl*> { &m_IPMeterReset, &m_MSMeterReset, &m_OPMeterReset, &m_btnOP1Readout,
                                                                 &m_btnOP2Readout, &m_textEditPresetName, &m_btnPresetBrowserTrigger })
        bind (*control, TsJuceControl::noParameter);
    // Input readouts report presses so controlValueChanged can reset a single meter.
    for (auto* readout : m_btnIPReadouts)
        bind (*readout, TsJuceControl::noParameter);
}

//==============================================================================
void ZephraDownmixEditor::styleControls()
{
    // A label is a button with transparent background and no hover highlight.
    const auto asLabel = [] (TsJuceButton& label, const juce::String& text, int fontSize) {
        label.setText (text, TsJuceButton::allStates);
        label.setBackgroundColour (ZephraTheme::transparent, TsJuceButton::allStates);
        label.setHoverHighlight (false);
        label.setFontSize (fontSize);
    };
    const auto asButton = [] (TsJuceButton& button, const juce::String& text) {
        button.setText (text, TsJuceButton::allStates);
        button.setFontSize (12);
    };
    // With a null converter text entry stays off, as for the meter split boxes.
    const auto asTextBox = [] (TsJuceDragControl& box, TsJuceDragControl::StringToParam converter) {
        box.setTextBoxMode (true);
        box.setColours (ZephraTheme::boxFill, ZephraTheme::boxText);
        box.setOutlineColour (ZephraTheme::outlineGrey);
        box.setFontSize (11);
        if (converter != nullptr)
        {
            box.setTextEntryAllowed (true);
            box.setStringToParam (std::move (converter));
        }
    };
    // Both buttons of a pair share one parameter. Value 0 selects the inverted button (In,
    // Surround, Analysis) and 1 selects the other, as showParameterReadout and updateReceiver read
    // it.
    const auto radio = [] (TsJuceButton& button, bool inverted) {
        button.setInverted (inverted);
        button.setSelectionValue (1000);
    };

    asButton (m_btnBypass, "Bypass");
    asButton (m_btnUndo, "Undo");
    asButton (m_btnRedo, "Redo");
    // Text with markup; updateUndoPresetAndAB swaps it by which side is selected.
    asButton (m_btnAB, "A #| #B");
    m_btnAB.setMarkup (true);
    asButton (m_btnAToB, "A to B");
    asButton (m_btnHelp, "?");
    // These buttons act only while pressed.
    for (auto* momentary : { &m_btnUndo, &m_btnRedo, &m_btnAToB, &m_btnSettingsReset })
        momentary->setMomentary (true);
    for (auto* arrow : { &m_btnPresetPrev, &m_btnPresetNext })
    {
        // The bool picks the next arrow. The same image is used for states 0 and 1, so the arrows
        // do not change look when pressed.
        arrow->setStateImage (ZephraEditorArt::presetArrow (arrow == &m_btnPresetNext, 11, 21), 0);
        arrow->setStateImage (ZephraEditorArt::presetArrow (arrow == &m_btnPresetNext, 11, 21), 1);
        arrow->setMomentary (true);
    }
    m_btnPresetBrowserTrigger.setStateImage (ZephraEditorArt::presetListGlyph (16, 21), 0);
    m_btnPresetBrowserTrigger.setStateImage (ZephraEditorArt::presetListGlyph (16, 21), 1);
    m_textEditPresetName.setFontSize (12);

    // Input strip styling: readouts reset their meter when pressed, and trim boxes accept typed
    // decibels.
    for (int i = 0; i < 8; ++i)
    {
        m_btnIPReadouts.getUnchecked (i)->setFontSize (11);
        m_btnIPReadouts.getUnchecked (i)->setBackgroundColour (ZephraTheme::readoutFill, TsJuceButton::allStates);
        m_btnIPReadouts.getUnchecked (i)->setMomentary (true);
        asButton (*m_lblSoloMuteIPs.getUnchecked (i), inputTexts[i]);
        m_lblSoloMuteIPs.getUnchecked (i)->setFontSize (11);
        asButton (*m_lblPhaseInvertIPs.getUnchecked (i), juce::String::fromUTF8 ("\xc3\x98"));
        asTextBox (*m_trimTextBoxes.getUnchecked (i), ZephraEditorText::decibelsToValue);
        m_trimSliders.getUnchecked (i)->setThumbSize (12, 11);
    }
    for (auto* box : { &m_btnOP1TextEdit, &m_btnOP2TextEdit })
        asTextBox (*box, ZephraEditorText::decibelsToValue);
    for (auto* slider : { &m_sliderOP1, &m_sliderOP2 })
        slider->setThumbSize (12, 11);
    for (auto* readout : { &m_btnOP1Readout, &m_btnOP2Readout })
    {
        readout->setText (readout == &m_btnOP1Readout ? "L" : "R", TsJuceButton::allStates);
        readout->setFontSize (11);
        readout->setBackgroundColour (ZephraTheme::readoutFill, TsJuceButton::allStates);
        readout->setMomentary (true);
    }
    asButton (m_lblSoloMuteOP1, "L");
    asButton (m_lblSoloMuteOP2, "R");
    // The compact-layout output circles are 33 x 33, the same as the node buttons.
    for (auto* circle : { &m_lblCmptSoloMuteOP1, &m_lblCmptSoloMuteOP2 })
    {
        circle->setText (circle == &m_lblCmptSoloMuteOP1 ? "L" : "R", TsJuceButton::allStates);
        circle->setSize (33, 33);
    }
    // Labels 0, 2 and 4 read Mid; 1, 3 and 5 read Side.
    const char* const midSide[] = { "Mid", "Side" };
    for (int i = 0; i < 6; ++i)
        asLabel (*m_lblMSs.getUnchecked (i), midSide[i % 2], 11);
    const char* const groups[] = { "C", "L/R", "Ls/Rs", "Lsr/Rsr", "LFE" };
    for (int i = 0; i < m_lblMSGroups.size(); ++i)
        asLabel (*m_lblMSGroups.getUnchecked (i), groups[i], 12);

    for (auto* cutoff : { &m_dragLRsFilterCutoff, &m_dragLRsrFilterCutoff, &m_dragOPHPFCutoff, &m_dragOPBassFoldCutoff })
        asTextBox (*cutoff, ZephraEditorText::frequencyToValue);
    for (auto* gain : { &m_dragLRsFilterGain, &m_dragLRsrFilterGain })
        asTextBox (*gain, ZephraEditorText::decibelsToValue);
    asButton (m_btnLRsFilterOnOff, "Shelf");
    asButton (m_btnLRsrFilterOnOff, "Shelf");
    asLabel (m_lblLRsFilter, "Ls/Rs", 11);
    asLabel (m_lblLRsrFilter, "Lsr/Rsr", 11);
    m_lblLRsFilter.setAlignment (TsJuceButton::left);
    m_lblLRsrFilter.setAlignment (TsJuceButton::left);
    asButton (m_btnOPHPFOnOff, "HPF");
    asButton (m_btnOPBassFoldOnOff, "Bassfold");
    asLabel (m_lblMonitor, "Monitor", 12);
    m_lblMonitor.setAlignment (TsJuceButton::left);
    asButton (m_btnMonitorInput, "In");
    asButton (m_btnMonitorOutput, "Out");
    asButton (m_btnMonitorSurround, "Surround");
    asButton (m_btnMonitorDownmix, "Downmix");
    radio (m_btnMonitorInput, true);
    radio (m_btnMonitorOutput, false);
    radio (m_btnMonitorSurround, true);
    radio (m_btnMonitorDownmix, false);
    asButton (m_btnEnableDelay, "Delay");
    asButton (m_btnSeekDelay, "Seek");
    // Delay boxes are Ls, Rs, Lsr, Rsr, so their keys repeat L, R per pair.
    const char* const delayKeys[] = { "L", "R", "L", "R" };
    for (size_t i = 0; i < m_dragDelays.size(); ++i)
    {
        asTextBox (m_dragDelays[i], ZephraEditorText::delayToValue);
        m_dragDelays[i].setKeyText (delayKeys[i]);
    }
    asLabel (m_lblDelayLRs, "Ls/Rs", 11);
    asLabel (m_lblDelayLRsr, "Lsr/Rsr", 11);
    asButton (m_btnDisplayAnalysis, "Analysis");
    asButton (m_btnDisplayPre, "Pre");
    radio (m_btnDisplayAnalysis, true);
    radio (m_btnDisplayPre, false);
    // Node buttons take their label text from the table at the same index.
    for (int i = 0; i < m_btnSoloMuteNodes.size(); ++i)
    {
        m_btnSoloMuteNodes.getUnchecked (i)->setText (nodeButtons[i].text, TsJuceButton::allStates);
        m_btnSoloMuteNodes.getUnchecked (i)->setFontSize (11);
        m_btnSoloMuteNodes.getUnchecked (i)->setSize (33, 33);
    }
    asButton (m_btnLFEEnable, "On");
    m_lblMSicon0.setStateImage (ZephraEditorArt::iconButton ("VertLink", 16, 16), 0);
    m_lblMSicon1.setStateImage (ZephraEditorArt::iconButton ("VertLink", 16, 16), 0);

    // The readout is a disabled button kept at full brightness that ignores the mouse, so it acts
    // as a plain text line.
    m_lblParameterReadout.setFontSize (12);
    m_lblParameterReadout.setDisabled (true);
    m_lblParameterReadout.setDimWhenDisabled (false);
    m_lblParameterReadout.setInterceptsMouseClicks (false, false);
    m_lblParameterReadout.setBackgroundColour (ZephraTheme::readoutLine, TsJuceButton::allStates);

    asButton (m_btnSettingsReset, "Reset");
    asButton (m_btnSettingsExpert, "Expert");
    asButton (m_btnAdvancedMode, "Active");
    for (auto* meterReset : { &m_IPMeterReset, &m_MSMeterReset, &m_OPMeterReset })
    {
        asButton (*meterReset, "Reset");
        meterReset->setFontSize (10);
        meterReset->setMomentary (true);
    }

    // Mute comes first and Solo second, so selector position 1 means Solo in applySoloRule and
    // showParameterReadout.
    const juce::StringArray functions { "Mute", "Solo" };
    m_selNodeFunction.setItems (functions);
    m_selMeterFunction.setItems (functions);
    // Starts with one entry; tickProductGui replaces the list whenever the processor's names
    // differ.
    m_receiverNames = { "Not Connected" };
    m_selReceive.setItems (m_receiverNames);
    for (auto* coefficient : { &m_selCCoeff, &m_selLRsCoeff, &m_selLRsrCoeff })
        coefficient->setItems ({ "0dB", "-3dB", "-6dB" });
    // Only LFE offers the extra fourth option.
    m_selLFECoeff.setItems ({ "0dB", "-3dB", "-6dB", "-inf dB" });
    for (auto& split : m_dragSplits)
        asTextBox (split, nullptr);
    for (int i = 0; i < m_settingsLabels.size(); ++i)
    {
        asLabel (*m_settingsLabels.getUnchecked (i), settingsLabels[i].text, 12);
        m_settingsLabels.getUnchecked (i)->setAlignment (TsJuceButton::left);
    }

    // All three meter sets share scale, segment size, alphas and background, and none takes mouse
    // clicks.
    for (auto* meterSet : { &m_inputMeters, &m_nodeMeters, &m_outputMeters })
        for (auto* meter : *meterSet)
        {
            meter->setBottom (ZephraTheme::meterBottom);
            meter->setTop (ZephraTheme::meterTop);
            meter->setSegmentSize (ZephraTheme::meterSegment);
            meter->setAlphas (235, 0, 38);
            meter->setBackgroundColour (0xff0a0b0c);
            meter->setInterceptsMouseClicks (false, false);
        }
    // Node meter i observes processor node meter nodeMeterOfTrim[i]. Input sources get their
    // observers in updateRouting instead, since those depend on channel order.
    for (int i = 0; i < 8; ++i)
    {
        m_nodeSources[static_cast<size_t> (i)].setObserver (&m_processor.getMeters().nodeMeter (nodeMeterOfTrim[static_cast<size_t> (i)]));
        m_nodeMeters.getUnchecked (i)->setSource (&m_nodeSources[static_cast<size_t> (i)]);
        m_inputMeters.getUnchecked (i)->setSource (&m_inputSources[static_cast<size_t> (i)]);
    }
    // Output meter i observes processor output meter i directly.
    for (int i = 0; i < 2; ++i)
    {
        m_outputSources[static_cast<size_t> (i)].setObserver (&m_processor.getMeters().outputMeter (i));
        m_outputMeters.getUnchecked (i)->setSource (&m_outputSources[static_cast<size_t> (i)]);
    }
}

//==============================================================================
void ZephraDownmixEditor::attachToProcessor()
{
    // Keeps the analysis consumer handle the processor returns.
    m_analysis = m_processor.attachAnalysisConsumer();
    // From now on the processor reports seek results through delayFound; the destructor clears
    // this.
    m_processor.setDelayListener (this);
}

void ZephraDownmixEditor::delayFound (int channel, int, int, int result)
{
    // Only the four delay channels are tracked; other channels are ignored.
    if (! juce::isPositiveAndBelow (channel, 4))
        return;
    auto& colour = m_delayFlashColours[static_cast<size_t> (channel)];
    // found turns the channel blue and noVotes restores the default colour; any other result turns
    // it grey.
    colour = result == NotifyDelayListener::found ? foundBlue : result == NotifyDelayListener::noVotes ? defaultFlash : notFoundGrey;
}

int ZephraDownmixEditor::numInputs() const
{
    // Any bus with fewer than 8 inputs is treated as six-channel.
    return m_processor.getTotalNumInputChannels() >= 8 ? 8 : 6;
}

int ZephraDownmixEditor::channelOrder() const
{
    return m_processor.getChannelOrder();
}

void ZephraDownmixEditor::updateEditorSize()
{
    const int inputs = m_processor.getTotalNumInputChannels();
    // Bus sizes other than 6 or 8 leave the editor size unchanged.
    if (inputs != 6 && inputs != 8)
        return;
    // Advanced mode uses one width for both bus sizes; compact mode widens for eight inputs.
    setSize (m_bAdvancedShown ? advancedWidth : (inputs == 8 ? compactWidth8 : compactWidth6), editorHeight);
}

void ZephraDownmixEditor::resized()
{
    TsJuceEditorBase::resized();
    // Until m_gridMain exists only the base class is laid out. The other grids are used whenever
    // it does exist.
    if (m_gridMain == nullptr)
        return;
    m_gridMain->setBounds (getLocalBounds());
    m_gridModalSettings->setBounds (getLocalBounds());
    m_warning.setBounds (getLocalBounds());
    placePresetPanel();
    for (auto* picker : m_colourPickers)
    {
        auto& popUp = picker->getPicker();
        popUp.setBounds (getLocalBounds());
        // Each pop-up centres a grid of 12 px cells with 12 rows; row r shows palette row 2r.
        // Example: a 400 px tall editor puts the grid top at (400 - 144) / 2 = 128.
        constexpr int cell = 12, columns = TsJuceColourPicker::entriesPerPaletteRow, rows = 12;
        std::vector<int> rowTable, columnTable;
        for (int r = 0; r < rows; ++r)
            rowTable.push_back (r * 2);
        for (int c = 0; c < columns; ++c)
            columnTable.push_back (c);
        popUp.setGrid ({ (getWidth() - columns * cell) / 2, (getHeight() - rows * cell) / 2 }, { cell, cell }, rowTable, columnTable);
    }
}

//==============================================================================
void ZephraDownmixEditor::updateProductGui()
{
    // Undo state, preset name and A/B text are refreshed on every pass, changed or not.
    updateUndoPresetAndAB();
    if (changed (Idx::routing))
        updateRouting();
    if (changed (settings) || changed (settingsExpert))
    {
        // The settings modal is shown while the settings index is non-zero.
        m_gridModalSettings->setVisible (value (settings) != 0.0f);
        m_gridModalSettings->markDirty();
    }
    if (changed (lockColours))
        updateColourLock();
    updateReceiver();
    updateDelay();
    updateColours();
    updateSoloDrawing();
    updateAdvancedMode();
    updateTextBoxes();
    // Cleared only after every step above has run, so all of them see this pass's GUI-made
    // changes.
    m_guiChanges.clearQuick();
}

void ZephraDownmixEditor::updateUndoPresetAndAB()
{
    m_btnUndo.setDisabled (! m_processor.canUndo());
    m_btnRedo.setDisabled (! m_processor.canRedo());

    auto name = m_processor.getProgramName (m_processor.getCurrentProgram());
    // The asterisk marks a modified preset. The check stops it doubling when the stored name
    // already ends in one.
    if (m_processor.isPresetModified() && ! name.endsWith ("*"))
        name << "*";
    if (name != m_textEditPresetName.getText())
        m_textEditPresetName.setText (name);

    // The A/B and copy-direction texts flip with the ab value; setText runs only when the text
    // differs.
    const bool bSelected = value (ab) != 0.0f;
    const juce::String abText = bSelected ? "#A #| B" : "A #| #B", aToBText = bSelected ? "B to A" : "A to B";
    if (m_btnAB.getText (0) != abText)
        m_btnAB.setText (abText, TsJuceButton::allStates);
    if (m_btnAToB.getText (0) != aToBText)
        m_btnAToB.setText (aToBText, TsJuceButton::allStates);
}

void ZephraDownmixEditor::updateRouting()
{
    const int order = channelOrder();
    for (int i = 0; i < 8; ++i)
    {
        // Strips beyond the bus's inputs show an empty channel name.
        const juce::String channelName = i < numInputs() ? TsJuceChannelUser::getChannelName (order, i) : "";
        if (m_btnIPReadouts.getUnchecked (i)->getText (0) != channelName)
            m_btnIPReadouts.getUnchecked (i)->setText (channelName, TsJuceButton::allStates);
        // Strip i is mapped from the host channel order to the internal order to pick its meter.
        // Unused strips and out-of-range results get no observer.
        const int internal = TsJuceChannelUser::mapChannel (i, order, TsJuceChannelUser::internalOrder);
        m_inputSources[static_cast<size_t> (i)].setObserver (i < numInputs() && juce::isPositiveAndBelow (internal, 8)
                                                                 ? &m_processor.getMeters().inputMeter (internal)
                                                                 : nullptr);
        // Ballistics are reset so a meter does not carry over the level of its previous channel.
        m_inputMeters.getUnchecked (i)->resetBallistics();
    }
}

void ZephraDownmixEditor::updateColourLock()
{
    // Read before the early return because both copy directions below depend on it.
    const bool fromGui = changedByGui (lockColours);
    // Unlocking copies nothing.
    if (value (lockColours) == 0.0f)
        return;
    // A lock set from the GUI saves the current twelve colours into the locked copies. A lock
    // change from elsewhere writes the locked copies back over the colours.
    for (int i = 0; i < numColours; ++i)
    {
        if (fromGui)
            m_processor.setParameterInternal (lockedColoursBase + i, value (firstColour + i), false, false, false, false);
        else
            m_processor.setParameterInternal (firstColour + i, value (lockedColoursBase + i), true, false, false, false);
    }
}

void ZephraDownmixEditor::updateReceiver()
{
    // The linked receiver's place in the list; a plug-in with a surround output plays it itself.
    if (m_processor.isLinkConnected() && m_processor.getReceiverNames().size() > 1 && m_processor.getTotalNumOutputChannels() <= 2)
    {
        // The processor's receiver position is converted to a selector value and written only when
        // it differs.
        const float position = TsSelector::toValue (m_processor.getSelectedReceiverPosition());
        if (value (receiveSelect) != position)
            m_processor.setParameterInternal (receiveSelect, position, false, false, false, false);
    }
    // Selector position 0 counts as not connected.
    const bool notConnected = TsSelector::fromValue (value (receiveSelect)) == 0;
    // Without a receiver and with fewer than 6 outputs only the downmix can be heard. Monitoring
    // is then forced to Downmix (value 1) and both buttons are disabled. Surround dims, while
    // Downmix stays bright to show it is in use.
    const bool downmixOnly = notConnected && m_processor.getTotalNumOutputChannels() < 6;
    if (downmixOnly && value (Idx::monitorSurroundDownmix) != 1.0f)
        m_processor.setParameterInternal (Idx::monitorSurroundDownmix, 1.0f, true, false, false, false);
    m_btnMonitorSurround.setDimWhenDisabled (true);
    m_btnMonitorSurround.setDisabled (downmixOnly);
    m_btnMonitorDownmix.setDimWhenDisabled (false);
    m_btnMonitorDownmix.setDisabled (downmixOnly);
}

void ZephraDownmixEditor::updateDelay()
{
    const bool delayOn = value (Idx::delayEnable) != 0.0f;
    // While a seek runs the button is disabled but shown bright with its countdown; otherwise it
    // dims when delay is off.
    m_btnSeekDelay.setDimWhenDisabled (! isSeeking());
    m_btnSeekDelay.setDisabled (! delayOn || isSeeking());

    // The rest runs only on the pass where seekDelay has just returned to 0, that is, when a seek
    // has ended.
    if (! changed (Idx::seekDelay) || value (Idx::seekDelay) != 0.0f)
        return;
    // Clearing the start time ends isSeeking, and the countdown text goes back to Seek.
    m_seekStartMs = 0.0;
    m_btnSeekDelay.setText ("Seek", TsJuceButton::allStates);
    // Found means applied: a lag beyond the longest delay was measured but not taken.
    const auto outcomes = m_processor.getSeekOutcomes();
    std::array<bool, 4> found {};
    for (size_t i = 0; i < m_dragDelays.size(); ++i)
    {
        const int surround = static_cast<int> (i);
        // A box flashes only if delayFound marked its channel blue and the processor's outcome
        // agrees. Channels past the end of the outcome list count as not found.
        found[i] = m_delayFlashColours[i].load() == foundBlue && surround < outcomes.size() && outcomes.getReference (surround).found;
        if (found[i])
            m_dragDelays[i].startFlash (foundBlue & 0xffffff, flashMs);
    }
    // The delays themselves when they fit the readout (the compact layout shows no delay boxes).
    m_seekSummary = seekSummary (outcomes, true);
    const auto* font = getOglSurface()->getFont (m_lblParameterReadout.getFontSize());
    // If the font is missing the long form is kept as it is.
    if (font != nullptr && font->getTextWidth (m_seekSummary) > m_lblParameterReadout.getWidth())
        m_seekSummary = seekSummary (outcomes, false);
    m_lblParameterReadout.setText (m_seekSummary, TsJuceButton::allStates);
    // The readout of the last delay the seek wrote would replace the summary.
    m_processor.clearLastChangedParameter();
    // A pair's underline is blue only when both of its channels were found.
    const auto pairColour = [] (bool a, bool b) { return a && b ? foundBlue : notFoundGrey; };
    m_delayPairColours = { pairColour (found[0], found[1]), pairColour (found[2], found[3]) };
    redoLines();
}

void ZephraDownmixEditor::redoLines()
{
    // All connector lines are emptied first, so lines from the other layout or in old colours do
    // not linger.
    for (auto* line : connectorLines())
        line->clearPoints();
    const juce::Rectangle<int> linesArea { 0, 0, advancedWidth, editorHeight };
    auto* surface = getOglSurface();
    // Converts a control's bounds into surface coordinates, where the pens draw.
    const auto areaOf = [surface] (juce::Component& component) { return surface->getLocalArea (&component, component.getLocalBounds()); };
    // Link lines take the text colour while their link is on, grey while off.
    const auto linkColour = [this] (int link) { return value (link) != 0.0f ? paletteOf (value (textColour)) : ZephraTheme::lineGrey; };
    const bool eight = numInputs() == 8;
    // Eight inputs have three stereo pairs and six inputs have two.
    const int pairs = eight ? 3 : 2;

    // Brackets join trim boxes 1-2, 3-4 and, on eight inputs, 5-6; box 0 and box 7 stay unlinked.
    ZephraLinePen trims (m_MSLinkLine, linesArea);
    for (int pair = 0; pair < pairs; ++pair)
        trims.bracketBelow (areaOf (*m_trimTextBoxes.getUnchecked (1 + 2 * pair)), areaOf (*m_trimTextBoxes.getUnchecked (2 + 2 * pair)),
                            3.0f, linkColour (Idx::msLink));
    // The compact layout draws only the trim and node brackets and returns; delay and pan lines
    // exist only in the advanced layout.
    if (! m_bAdvancedShown)
    {
        ZephraLinePen nodePairs (m_cmptAutoLines, linesArea);
        const char* const ends[3][2] = { { "m_btnSoloMuteL", "m_btnSoloMuteR" }, { "m_btnSoloMuteLs", "m_btnSoloMuteRs" },
                                         { "m_btnSoloMuteLsr", "m_btnSoloMuteRsr" } };
        for (int pair = 0; pair < pairs; ++pair)
            nodePairs.bracketBelow (areaOf (nodeButton (ends[pair][0])), areaOf (nodeButton (ends[pair][1])), 3.0f, linkColour (Idx::hazeLink));
        return;
    }

    ZephraLinePen delays (m_delayConnectLine, linesArea);
    // pairs - 1 delay pairs: Ls/Rs, plus Lsr/Rsr on eight inputs. Each underline takes the first
    // box's x and width and the label's y and height.
    for (int pair = 0; pair < pairs - 1; ++pair)
    {
        const auto label = areaOf (pair == 0 ? m_lblDelayLRs : m_lblDelayLRsr);
        const auto box = areaOf (m_dragDelays[static_cast<size_t> (2 * pair)]);
        delays.underline ({ box.getX(), label.getY(), box.getWidth(), label.getHeight() }, m_delayPairColours[static_cast<size_t> (pair)]);
    }
    ZephraLinePen pans (m_HazeLinkLine, linesArea);
    // The pan underline sits 2 px lower than the slider's bounds.
    pans.underline (areaOf (m_panSlider).translated (0, 2), linkColour (Idx::hazeLink));
}

void ZephraDownmixEditor::updateColours()
{
    // Works out which colour groups changed, so only their controls are restyled.
    const bool textChanged = changed (textColour), buttonsChanged = changed (buttonOnColour) || changed (buttonOffColour);
    bool channelsChanged = false, metersChanged = false;
    for (int i = 0; i < 5; ++i)
        channelsChanged = channelsChanged || changed (firstChannelColour + i);
    for (int i = 0; i < 4; ++i)
        metersChanged = metersChanged || changed (firstMeterColour + i);
    // A changed split also rebuilds the meter ladder, since the thresholds come from the splits.
    for (int i = 0; i < 3; ++i)
        metersChanged = metersChanged || changed (firstSplit + i);

    const auto text = paletteOf (value (textColour));
    // Link lines use the text colour, so a text colour change redraws them as well as a link
    // change does.
    if (changed (Idx::hazeLink) || changed (Idx::msLink) || textChanged)
        redoLines();
    if (textChanged)
    {
        std::vector<TsJuceButton*> labels { &m_lblMonitor, &m_lblLRsFilter, &m_lblLRsrFilter, &m_lblDelayLRs, &m_lblDelayLRsr, &m_lblParameterReadout };
        for (auto* group : { &m_lblMSs, &m_lblMSGroups, &m_settingsLabels, &m_btnIPReadouts })
            for (auto* label : *group)
                labels.push_back (label);
        labels.push_back (&m_btnOP1Readout);
        labels.push_back (&m_btnOP2Readout);
        for (auto* label : labels)
            label->setTextColour (text, TsJuceButton::allStates);
        for (auto* meterSet : { &m_inputMeters, &m_nodeMeters, &m_outputMeters })
            for (auto* meter : *meterSet)
                meter->setScaleColour ((text & 0x00ffffff) | 0x60000000);
        m_textEditPresetName.setTextColours (text, text);
    }
    if (buttonsChanged)
    {
        // The off face is derived from the chosen off colour by offFace, not used raw.
        const auto on = paletteOf (value (buttonOnColour)), off = ZephraTheme::offFace (paletteOf (value (buttonOffColour)));
        std::vector<TsJuceButton*> buttons { &m_btnBypass, &m_btnUndo, &m_btnRedo, &m_btnAB, &m_btnAToB, &m_btnHelp,
                                             &m_lblSoloMuteOP1, &m_lblSoloMuteOP2, &m_btnLRsFilterOnOff, &m_btnLRsrFilterOnOff,
                                             &m_btnOPHPFOnOff, &m_btnOPBassFoldOnOff, &m_btnMonitorInput, &m_btnMonitorOutput,
                                             &m_btnMonitorSurround, &m_btnMonitorDownmix, &m_btnEnableDelay, &m_btnSeekDelay,
                                             &m_btnMSLink, &m_btnOPLink, &m_btnHazeLink, &m_btnDisplayAnalysis, &m_btnDisplayPre,
                                             &m_btnLFEEnable, &m_btnSettings, &m_btnLockColours, &m_btnSettingsReset,
                                             &m_btnSettingsExpert, &m_btnAdvancedMode, &m_IPMeterReset, &m_MSMeterReset, &m_OPMeterReset };
        for (auto* group : { &m_lblSoloMuteIPs, &m_lblPhaseInvertIPs })
            for (auto* button : *group)
                buttons.push_back (button);
        for (auto* button : buttons)
        {
            button->setBackgroundColour (off, 0);
            button->setBackgroundColour (on, 1);
            button->setTextColour (ZephraTheme::offButtonText, 0);
            button->setTextColour (ZephraTheme::onButtonText, 1);
            button->setAlternateTextColour (0xff5c5c5c);
        }
        // Icon buttons get a brighter version of the off face.
        for (auto* icon : { &m_btnSettings, &m_btnLockColours, &m_btnMSLink, &m_btnOPLink, &m_btnHazeLink })
            icon->setBackgroundColour (juce::Colour (off).brighter (0.9f).getARGB(), 0);
        // The A/B button keeps the off face and off text even in its on state.
        m_btnAB.setBackgroundColour (off, 1);
        m_btnAB.setTextColour (ZephraTheme::offButtonText, 1);
    }
    // Node colours also depend on the off colour, so a button colour change restyles them too.
    if (channelsChanged || buttonsChanged)
    {
        // C, L/R, Ls/Rs, LFE, Lsr/Rsr colours of each node button and speaker badge.
        const auto channel = [this] (int k) { return paletteOf (value (firstChannelColour + k)); };
        // Index into the channel colours C, L/R, Ls/Rs, LFE, Lsr/Rsr per nodeButtons entry.
        // Example: entry 8, m_btnSoloMuteLsr, takes 4, the Lsr/Rsr colour.
        const int colourOfNode[] = { 0, 0, 1, 1, 1, 2, 2, 2, 4, 4, 4, 3, 3 };
        const auto off = ZephraTheme::offFace (paletteOf (value (buttonOffColour)));
        for (int i = 0; i < m_btnSoloMuteNodes.size(); ++i)
        {
            auto& node = *m_btnSoloMuteNodes.getUnchecked (i);
            node.setBackgroundColour (off, 0);
            node.setBackgroundColour (channel (colourOfNode[i]), 1);
            // Off-state text uses a legible colour for the channel colour rather than the shared
            // off text colour.
            node.setTextColour (ZephraTheme::legible (channel (colourOfNode[i])), 0);
            node.setTextColour (ZephraTheme::onButtonText, 1);
        }
        for (auto* circle : { &m_lblCmptSoloMuteOP1, &m_lblCmptSoloMuteOP2 })
        {
            circle->setBackgroundColour (off, 0);
            circle->setBackgroundColour (channel (1), 1);
            circle->setTextColour (ZephraTheme::legible (channel (1)), 0);
            circle->setTextColour (ZephraTheme::onButtonText, 1);
        }
        // Badges in input order L, R, C, LFE, Ls, Rs, Lsr, Rsr take the L/R, L/R, C, LFE, Ls/Rs,
        // Ls/Rs, Lsr/Rsr and Lsr/Rsr colours.
        const int colourOfSpeaker[] = { 1, 1, 0, 3, 2, 2, 4, 4 };
        for (int s = 0; s < 8; ++s)
            m_speakerBadges.setColour (s, channel (colourOfSpeaker[s]));
        // Haze channels L, R, Ls, Rs, Lsr, Rsr, C; the two extra channels stay transparent.
        const int colourOfHazeChannel[] = { 1, 1, 2, 2, 4, 4, 0 };
        // Only haze channels 0 to 6 are coloured here.
        for (int h = 0; h < 7; ++h)
            m_hazeDisplay.setChannelColour (h, juce::Colour (channel (colourOfHazeChannel[h])));
    }
    if (metersChanged)
        applyMeterLadder();
}

void ZephraDownmixEditor::applyMeterLadder()
{
    for (auto* meterSet : { &m_inputMeters, &m_nodeMeters, &m_outputMeters })
        for (auto* meter : *meterSet)
            for (int entry = 0; entry < 4; ++entry)
            {
                // Entries 0 to 2 use the splits in reverse order and map a 0..1 split to -70..20.
                // Example: split 0.5 gives 0.5 * 90 - 70 = -25. Entry 3 is marked unused.
                const float threshold = entry < 3 ? value (firstSplit + 2 - entry) * 90.0f - 70.0f
                                                  : TsJuceDynamicDisplayLevelMeter::unusedThreshold;
                // Entry e takes meter colour 3 - e, so entry 0 pairs the last split with the last
                // meter colour.
                meter->setLadderEntry (entry, threshold, paletteOf (value (firstMeterColour + 3 - entry)));
            }
}

void ZephraDownmixEditor::updateSoloDrawing()
{
    juce::Array<TsJuceControl*> nodes, inputs;
    for (auto* node : m_btnSoloMuteNodes)
        nodes.add (node);
    for (auto* input : m_lblSoloMuteIPs)
        inputs.add (input);
    // Node buttons follow the node function across soloMuteC to soloMuteLRsr; input buttons follow
    // the meter function across the eight input indices.
    applySoloRule (Idx::nodeFunction, Idx::soloMuteC, Idx::soloMuteLRsr, nodes);
    applySoloRule (Idx::meterFunction, Idx::soloMuteInput1, Idx::soloMuteInput1 + 7, inputs);
}

void ZephraDownmixEditor::applySoloRule (int function, int first, int last, const juce::Array<TsJuceControl*>& controls)
{
    auto& record = m_processor.getParamRecord (function);
    // True when any index in the range is non-zero.
    bool anySet = false;
    for (int index = first; index <= last; ++index)
        anySet = anySet || value (index) != 0.0f;
    // A new function from the GUI starts with nothing soloed or muted.
    if (record.hasChanged() && changedByGui (function) && anySet && value (function) != record.getPrevious())
    {
        for (int index = first; index <= last; ++index)
            m_processor.setParameterInternal (index, 0.0f, true, false, false, true);
        anySet = false;
    }
    // In Solo mode (position 1) with anything soloed, unsoloed controls drop to half opacity;
    // otherwise every control stays fully opaque.
    const bool dimUnset = anySet && TsSelector::fromValue (value (function)) == 1;
    for (auto* control : controls)
        control->setOpacities (dimUnset && control->getValue() == 0.0f ? 0.5f : 1.0f, 0.5f);
}

void ZephraDownmixEditor::updateAdvancedMode()
{
    // Cancel on the warning puts advanced mode back to 1 and resets the cancel flag.
    if (changed (cancelWarning) && value (cancelWarning) != 0.0f)
    {
        m_warning.setVisible (false);
        m_processor.setParameterInternal (advancedMode, 1.0f, true, false, false, false);
        m_processor.setParameterInternal (cancelWarning, 0.0f, false, false, false, false);
        return;
    }
    // OK on the warning accepts the switch to the compact layout and resets its flag.
    if (changed (okWarning) && value (okWarning) != 0.0f)
    {
        m_warning.setVisible (false);
        m_processor.setParameterInternal (okWarning, 0.0f, false, false, false, false);
        switchLayout (false);
        return;
    }
    if (! changed (advancedMode))
        return;
    const bool fromGui = changedByGui (advancedMode);
    const bool advanced = value (advancedMode) != 0.0f;
    // The mode already matches the shown layout, so only the warning is hidden.
    if (advanced == m_bAdvancedShown)
    {
        m_warning.setVisible (false);
        return;
    }
    // Leaving advanced mode from the GUI asks first unless the warning was dismissed. The mode
    // value is already 0 at that point, which is why Cancel sets it back to 1.
    if (! advanced && fromGui && value (dismissWarning) == 0.0f)
    {
        m_warning.setVisible (true);
        m_warning.toFront (false);
        return;
    }
    // A change from elsewhere, or one already confirmed, switches the layout at once.
    switchLayout (advanced);
}

void ZephraDownmixEditor::updateTextBoxes()
{
    // All boxes that show parameter text: output trims, filters, the eight trims, four delays and
    // three splits.
    std::vector<TsJuceDragControl*> boxes { &m_btnOP1TextEdit, &m_btnOP2TextEdit, &m_dragLRsFilterCutoff, &m_dragLRsFilterGain,
                                            &m_dragLRsrFilterCutoff, &m_dragLRsrFilterGain, &m_dragOPHPFCutoff, &m_dragOPBassFoldCutoff };
    for (auto* box : m_trimTextBoxes)
        boxes.push_back (box);
    for (auto& box : m_dragDelays)
        boxes.push_back (&box);
    for (auto& box : m_dragSplits)
        boxes.push_back (&box);
    for (auto* box : boxes)
    {
        // Each box shows the processor's text for its bound parameter, and setText runs only when
        // that text differs.
        const auto text = m_processor.getParameterText (box->getParameterIndex());
        if (text != box->getText())
            box->setText (text);
    }
}

//==============================================================================
void ZephraDownmixEditor::tickProductGui()
{
    // Every meter pulls from its source once per tick.
    for (auto* meterSet : { &m_inputMeters, &m_nodeMeters, &m_outputMeters })
        for (auto* meter : *meterSet)
            meter->update();

    m_loudnessPanel.update (m_processor.getLiveLoudness().read());
    // A change in link state flags the GUI stale, so the next pass picks it up.
    if (m_processor.takeLinkStateChanged())
        m_processor.setGuiStale (true);
    // The selector waits for the render thread to leave it before it swaps its items.
    if (const auto receivers = m_processor.getReceiverNames(); receivers != m_receiverNames)
    {
        m_receiverNames = receivers;
        m_selReceive.setItems (receivers);
    }

    if (isSeeking())
    {
        // Six-second countdown from m_seekStartMs. Example: at 2500 ms it shows int(6 - 2.5) = 3,
        // and at exactly 5000 ms it still shows 1. Just past 5000 ms it truncates to 0, and the
        // seek finishes.
        const int remaining = static_cast<int> (6.0 - (juce::Time::getMillisecondCounterHiRes() - m_seekStartMs) / 1000.0);
        if (remaining < 1)
            finishSeekCountdown();
        else if (m_btnSeekDelay.getText (0) != juce::String (remaining))
            m_btnSeekDelay.setText (juce::String (remaining), TsJuceButton::allStates);
    }
    // The GUI is flagged stale on every tick, whatever changed above.
    m_processor.setGuiStale (true);
}

void ZephraDownmixEditor::finishSeekCountdown()
{
    m_seekStartMs = 0.0;
    // Writing 0 to seekDelay is the change updateDelay waits for before it shows the results.
    m_processor.setParameterInternal (Idx::seekDelay, 0.0f, true, false, false, false);
}

//==============================================================================
void ZephraDownmixEditor::controlValueChanged (TsJuceControl& control)
{
    TsJuceEditorBase::controlValueChanged (control);
    m_processor.setGuiStale (true);
    // Only controls bound to a parameter are recorded for the changed-by-GUI checks of the next
    // pass.
    if (control.getParameterIndex() != TsJuceControl::noParameter)
        m_guiChanges.add (control.getParameterIndex());

    const auto pressed = control.getValue() != 0.0f;
    // Controls that are not input readouts give -1, so only a pressed readout resets its own input
    // meter.
    if (const int input = m_btnIPReadouts.indexOf (dynamic_cast<TsJuceButton*> (&control)); input >= 0 && pressed)
        m_inputMeters.getUnchecked (input)->resetBallistics();
    else if (&control == &m_IPMeterReset && pressed)
        for (auto* meter : m_inputMeters)
            meter->resetBallistics();
    else if (&control == &m_MSMeterReset && pressed)
        for (auto* meter : m_nodeMeters)
            meter->resetBallistics();
    else if ((&control == &m_OPMeterReset || (value (Idx::opLink) != 0.0f && (&control == &m_btnOP1Readout || &control == &m_btnOP2Readout))) && pressed)
        for (auto* meter : m_outputMeters)
            meter->resetBallistics();
    else if ((&control == &m_btnOP1Readout || &control == &m_btnOP2Readout) && pressed)
        m_outputMeters.getUnchecked (&control == &m_btnOP1Readout ? 0 : 1)->resetBallistics();
    else if (&control == &m_btnSeekDelay && pressed)
    {
        // During a seek the button is disabled but shown bright. The start time is set only when
        // no seek is running, so a repeated press does not restart the countdown.
        m_btnSeekDelay.setDimWhenDisabled (false);
        m_btnSeekDelay.setDisabled (true);
        if (! isSeeking())
            m_seekStartMs = juce::Time::getMillisecondCounterHiRes();
        // Earlier results are wiped, so only this seek's delayFound calls can turn boxes blue.
        for (auto& colour : m_delayFlashColours)
            colour = defaultFlash;
        m_seekSummary.clear();
    }
    else if (&control == &m_selReceive)
        m_processor.selectReceiver (TsSelector::fromValue (control.getValue()));
    else if (&control == &m_btnSettingsReset && pressed)
        for (int i = 0; i < numColours; ++i)
            m_processor.setParameterInternal (firstColour + i, m_processor.getParamRecord (firstColour + i).defaultValue, true, false, false, true);
    else if (&control == &m_textEditPresetName)
    {
        // Strips the modified asterisk and spaces. The file is renamed only when folder, old file
        // name and new name are all known, but the program name changes in any case, even to
        // empty.
        const auto newName = m_textEditPresetName.getText().trimCharactersAtEnd ("*").trim();
        const auto oldName = m_processor.getPresetFileName();
        if (newName.isNotEmpty() && m_processor.getPresetFolderName().isNotEmpty() && oldName.isNotEmpty())
            m_processor.renamePreset (m_processor.getPresetFolderName(), oldName, newName);
        m_processor.changeProgramName (m_processor.getCurrentProgram(), newName);
    }
    else if (&control == &m_warning.getCancelButton() || &control == &m_warning.getOkButton())
        updateAdvancedMode();

    // Editing a delay box by hand greys its flash colour, so a later updateDelay will not flash it
    // blue.
    for (size_t i = 0; i < m_dragDelays.size(); ++i)
        if (&control == &m_dragDelays[i])
            m_delayFlashColours[i] = notFoundGrey;
}

void ZephraDownmixEditor::controlGestureStarted (TsJuceControl& control)
{
    TsJuceEditorBase::controlGestureStarted (control);
    const int index = control.getParameterIndex();
    // Before a drag the processor records the offsets of the matching link: MS link for node trims
    // and delays, haze link for the pan points, output link for the output trims.
    if (index >= Idx::trimLRMid && index <= Idx::trimLRsrSide)
        m_processor.captureLinkOffsets (Idx::msLink);
    else if (index >= Idx::delayLs && index <= Idx::delayRsr)
        m_processor.captureLinkOffsets (Idx::msLink);
    else if (index == Idx::panLeft || index == Idx::panRight)
        m_processor.captureLinkOffsets (Idx::hazeLink);
    else if (index == Idx::trimOutputL || index == Idx::trimOutputR)
        m_processor.captureLinkOffsets (Idx::opLink);
}

void ZephraDownmixEditor::showParameterReadout (const juce::String& text, int index)
{
    // Whether the index's current value is non-zero, for readouts that name the selected side.
    const auto on = [this, index] { return value (index) != 0.0f; };
    juce::String shown;
    if (index == presetNext)
        shown = "Next Preset";
    else if (index == presetPrev)
        shown = "Previous Preset";
    else if (index == Idx::hazeDisplay)
        shown = on() ? "Haze Pre" : "Haze Analysis";
    else if (index == Idx::monitorSurroundDownmix)
        shown = on() ? "Monitor Downmix" : "Monitor Surround";
    else if (index == Idx::monitorInOut)
        shown = on() ? "Monitor Output" : "Monitor Input";
    else if (index >= Idx::soloMuteInput1 && index < Idx::soloMuteInput1 + 8)
        shown = TsJuceChannelUser::getChannelName (channelOrder(), index - Idx::soloMuteInput1);
    else if (index >= Idx::soloMuteC && index <= Idx::soloMuteLRsr)
        shown = (TsSelector::fromValue (value (Idx::nodeFunction)) == 1 ? "Solo Node: " : "Mute Node: ") + m_processor.getParameterText (index);
    else if (index == Idx::soloMuteOutput1 || index == Idx::soloMuteOutput2)
        shown = juce::String (TsSelector::fromValue (value (Idx::meterFunction)) == 1 ? "Solo Output " : "Mute Output ")
                + (index == Idx::soloMuteOutput1 ? "L" : "R") + ": " + m_processor.getParameterText (index);
    else if (index == Idx::seekDelay)
        shown = m_seekSummary.isNotEmpty() ? m_seekSummary : "Seek Delay";
    else if (index == Idx::bypass || index == dismissWarning || (index >= showMenu && index <= aToB) || index == cancelWarning
             || index == okWarning)
        shown = {};
    else
        shown = text;
    // setText runs only when the shown text differs.
    if (m_lblParameterReadout.getText (0) != shown)
        m_lblParameterReadout.setText (shown, TsJuceButton::allStates);
}

void ZephraDownmixEditor::renderProductOverlay()
{
    // When a frame hook is set it gets the start time of the frame just drawn.
    if (onFrameDrawn != nullptr)
        onFrameDrawn (getOglSurface()->getFrameStartMs());
}
