/*
 * Declares the downmixer's editor, with two small helpers: a level source that lets a meter read
 * one of the processor's observers, and a trim slider whose thumb colour can be changed while it
 * renders. The editor builds its controls and grids once, then arranges them into an advanced or a
 * compact layout. Meters read levels through fixed arrays of observer sources. The delay-seek
 * thread reports through delayFound into atomic colour slots that the render thread draws. The GUI
 * update pulls parameter values and change flags from the processor, and keeps a record of which
 * changes came from this editor's own controls.
 */
#pragma once

#include "dsp/downmix/ZephraDownmixProcessor.h"
#include "editor/SpatialHazeDynamicDisplayWithSpokes.h"
#include "editor/ZephraLoudnessPanel.h"
#include "editor/ZephraSpeakerBadges.h"
#include "editor/ZephraWarningDialog.h"
#include "framework/editor/TsJuceCircleButton.h"
#include "framework/editor/TsJuceColourPickerTriggerButton.h"
#include "framework/editor/TsJuceEditorBase.h"
#include "framework/editor/TsJuceLines.h"
#include "framework/editor/TsJuceOglGridComponent.h"
#include "framework/editor/TsJucePanSlider.h"
#include "framework/editor/TsJucePresetBrowserTriggerButton.h"
#include "framework/editor/TsJuceScalableButton.h"
#include "framework/editor/TsJuceScalableDynamicDisplayLevelMeter.h"
#include "framework/editor/TsJuceSelectorControl.h"
#include "framework/editor/TsJuceSlider.h"
#include "framework/editor/TsJuceTextEdit.h"

#include <array>

// A level meter's source: one of the processor's observers.
class ZephraObserverSource : public TsJuceLevelSource
{
public:
    // The pointer is not owned, and null is accepted. Clearing it makes the meter fall back to the
    // restart level instead of reading a stale observer.
    void setObserver (TsJuceObserverLevelMeter* observer) noexcept { m_pObserver = observer; }
    // With no observer attached, this returns TsJuceBallistics::restartDb, so an unattached meter
    // shows its restart value rather than garbage.
    float readLevelDb() noexcept override { return m_pObserver != nullptr ? m_pObserver->getLevelDb() : TsJuceBallistics::restartDb; }

private:
    // Null by default, so a meter reads restartDb until setObserver is called.
    TsJuceObserverLevelMeter* m_pObserver = nullptr;
};

// A trim slider with triangle thumbs pointing at its value from both sides.
class ZephraTrimSlider : public TsJuceScaledSlider
{
public:
    using TsJuceScaledSlider::TsJuceScaledSlider;
    // Stored in an atomic, so the colour can be changed without a lock against reads happening at
    // the same time.
    void setThumbColour (juce::uint32 argb) noexcept { m_thumbColour = argb; }
    void render (double elapsedMs) override;

private:
    // Keeps this default until setThumbColour is called.
    std::atomic<juce::uint32> m_thumbColour { 0xffd0d0d0 };
};

// The downmixer's editor: a compact and an advanced layout of the same controls, a settings panel
// over both, meters fed from the processor's observers while the editor is open.
class ZephraDownmixEditor : public TsJuceEditorBase, public NotifyDelayListener
{
public:
    // Fixed pixel sizes: there is one height for every layout, and only the width differs between
    // the advanced and compact widths.
    static constexpr int advancedWidth = 1061, compactWidth6 = 537, compactWidth8 = 618, editorHeight = 441;
    // The delay pair colours start as notFoundGrey, and the connector turns foundBlue when a seek
    // finds both delays of a pair.
    static constexpr juce::uint32 foundBlue = 0xff009ed9, notFoundGrey = 0xff808080, defaultFlash = 0xffffffff;
    static constexpr double flashMs = 1500.0;

    // The processor is kept by reference, so the processor must outlive the editor.
    explicit ZephraDownmixEditor (ZephraDownmixProcessor& processor);
    ~ZephraDownmixEditor() override;

    ZephraDownmixProcessor& getProcessor() const noexcept { return m_processor; }
    // Reads a flag that starts true, so the advanced layout is assumed until a switch changes it.
    bool isAdvancedLayout() const noexcept { return m_bAdvancedShown; }
    // True exactly while the warning dialog component is visible.
    bool isWarningShown() const noexcept { return m_warning.isVisible(); }
    TsJucePresetBrowserTriggerButton& getPresetBrowserTrigger() noexcept { return m_btnPresetBrowserTrigger; }
    // Looks a control up by name, which works because each control's component name is set to its
    // member name.
    juce::Component* findControl (const juce::String& memberName) const;
    // getUnchecked does no bounds check, so i must be a valid index into the built meter array for
    // this and the next two getters.
    TsJuceScalableDynamicDisplayLevelMeter& getInputMeter (int i) noexcept { return *m_inputMeters.getUnchecked (i); }
    TsJuceScalableDynamicDisplayLevelMeter& getOutputMeter (int i) noexcept { return *m_outputMeters.getUnchecked (i); }
    TsJuceScalableDynamicDisplayLevelMeter& getNodeMeter (int i) noexcept { return *m_nodeMeters.getUnchecked (i); }
    juce::String getReadoutText() const { return m_lblParameterReadout.getText (0); }
    // The connector colour of the Ls/Rs (0) or Lsr/Rsr (1) delays after the last seek.
    juce::uint32 getDelayPairColour (int pair) const noexcept { return m_delayPairColours[static_cast<size_t> (pair & 1)]; }
    // [render thread] Called after everything else was drawn, with the frame's start time
    // (Time::getMillisecondCounterHiRes); tests read the frame here.
    std::function<void (double frameStartMs)> onFrameDrawn;

    // [seek thread] Only writes colours the render thread reads.
    void delayFound (int channel, int lag, int votes, int result) override;

    void resized() override;

    // Entry point for value changes coming from this editor's controls.
    void controlValueChanged (TsJuceControl& control) override;
    void controlGestureStarted (TsJuceControl& control) override;

protected:
    void updateEditorSize() override;
    void buildLayout() override;
    void updateProductGui() override;
    void tickProductGui() override;
    void attachToProcessor() override;
    void showParameterReadout (const juce::String& text, int parameterIndex) override;
    void renderProductOverlay() override;

private:
    using Grid = TsJuceOglGridComponent;

    // Construction
    void createControls();
    void styleControls();
    void bindControls();
    // Creates a grid with the given column and row sizes and returns a reference to it. The
    // reference stays valid only as long as the grid's owner keeps it.
    Grid& makeGrid (const juce::String& name, std::initializer_list<int> columns, std::initializer_list<int> rows);
    void buildStrips();
    void buildFixedGrids();
    void buildSettings();
    void buildPresetPanel();
    // The preset panel's frame and its image buttons follow the editor's size.
    void placePresetPanel();

    // Layouts
    void switchLayout (bool advanced);
    void layOutAdvanced();
    void layOutCompact();
    void showLoudnessPanel (bool shown);
    void placeTrims (Grid& panel);
    void placeOutputs (Grid& panel);
    void restoreOwnSizes();
    void redoLines();
    TsJuceCircleButton& nodeButton (const char* name);

    // Rules of the GUI update
    float value (int index) const { return m_processor.getParameterValue (index); }
    // Asks the parameter's record whether it changed, so the GUI update redraws only what moved.
    bool changed (int index) const { return m_processor.getParamRecord (index).hasChanged(); }
    // Whether the last change since the previous update came from one of this editor's controls.
    bool changedByGui (int index) const { return m_guiChanges.contains (index); }
    int numInputs() const;
    int channelOrder() const;
    void updateUndoPresetAndAB();
    void updateRouting();
    void updateColours();
    void updateColourLock();
    void updateReceiver();
    void updateDelay();
    void updateSoloDrawing();
    void applySoloRule (int function, int first, int last, const juce::Array<TsJuceControl*>& controls);
    void updateAdvancedMode();
    void updateTextBoxes();
    void applyMeterLadder();
    void finishSeekCountdown();
    // A start time of zero means idle, so a running seek must store a positive start time.
    bool isSeeking() const noexcept { return m_seekStartMs > 0.0; }

    ZephraDownmixProcessor& m_processor;
    // The consumer side of the processor's analysis data, held for the life of the editor.
    ZephraDownmixProcessor::AnalysisConsumer m_analysis;
    bool m_bAdvancedShown = true;
    // Zero while no seek runs; isSeeking depends on this.
    double m_seekStartMs = 0.0;
    // What the last seek found, for the readout; empty while a seek runs.
    juce::String m_seekSummary;
    // A sorted set of parameter indices, so a parameter changed more than once between updates
    // appears only once.
    juce::SortedSet<int> m_guiChanges;
    // One slot per delay control, in the same order as m_dragDelays. The seek thread writes them
    // and the render thread reads them, which is why each slot is atomic.
    std::array<std::atomic<juce::uint32>, 4> m_delayFlashColours;
    // Index 0 is the Ls/Rs pair (delays 0 and 1), and index 1 is Lsr/Rsr (delays 2 and 3). Both
    // start grey.
    std::array<juce::uint32, 2> m_delayPairColours { { notFoundGrey, notFoundGrey } };

    //==============================================================================
    // Controls, in the table's order; each one's component name is its member name.
    TsJuceButton m_btnTitle { "m_btnTitle" }, m_btnTessaly { "m_btnTessaly" };
    TsJuceScalableButton m_btnBypass, m_btnUndo, m_btnRedo, m_btnAB, m_btnAToB;
    TsJucePresetBrowserTriggerButton m_btnPresetBrowserTrigger { "m_btnPresetBrowserTrigger" };
    TsJuceTextEdit m_textEditPresetName { "m_textEditPresetName" };
    TsJuceButton m_btnPresetPrev { "m_btnPresetPrev" }, m_btnPresetNext { "m_btnPresetNext" };
    TsJuceScalableButton m_btnHelp;
    juce::OwnedArray<TsJuceButton> m_btnIPReadouts;
    juce::OwnedArray<TsJuceScalableButton> m_lblSoloMuteIPs, m_lblPhaseInvertIPs;
    juce::OwnedArray<TsJuceDragControl> m_trimTextBoxes;
    juce::OwnedArray<ZephraTrimSlider> m_trimSliders;
    TsJuceDragControl m_btnOP1TextEdit { "m_btnOP1TextEdit" }, m_btnOP2TextEdit { "m_btnOP2TextEdit" };
    ZephraTrimSlider m_sliderOP1, m_sliderOP2;
    TsJuceButton m_btnOP1Readout { "m_btnOP1Readout" }, m_btnOP2Readout { "m_btnOP2Readout" };
    TsJuceScalableButton m_lblSoloMuteOP1, m_lblSoloMuteOP2;
    TsJuceCircleButton m_lblCmptSoloMuteOP1 { "m_lblCmptSoloMuteOP1" }, m_lblCmptSoloMuteOP2 { "m_lblCmptSoloMuteOP2" };
    juce::OwnedArray<TsJuceButton> m_lblMSs, m_lblMSGroups;
    TsJuceDragControl m_dragLRsFilterCutoff { "m_dragLRsFilterCutoff" }, m_dragLRsFilterGain { "m_dragLRsFilterGain" };
    TsJuceScalableButton m_btnLRsFilterOnOff;
    TsJuceDragControl m_dragLRsrFilterCutoff { "m_dragLRsrFilterCutoff" }, m_dragLRsrFilterGain { "m_dragLRsrFilterGain" };
    TsJuceScalableButton m_btnLRsrFilterOnOff;
    TsJuceButton m_lblLRsFilter { "m_lblLRsFilter" }, m_lblLRsrFilter { "m_lblLRsrFilter" };
    TsJuceDragControl m_dragOPHPFCutoff { "m_dragOPHPFCutoff" };
    TsJuceScalableButton m_btnOPHPFOnOff;
    TsJuceDragControl m_dragOPBassFoldCutoff { "m_dragOPBassFoldCutoff" };
    TsJuceScalableButton m_btnOPBassFoldOnOff;
    TsJuceButton m_lblMonitor { "m_lblMonitor" };
    TsJuceScalableButton m_btnMonitorInput, m_btnMonitorOutput, m_btnMonitorSurround, m_btnMonitorDownmix;
    TsJuceScalableButton m_btnEnableDelay, m_btnSeekDelay;
    // The order is Ls, Rs, Lsr, Rsr. It matches m_delayFlashColours, and consecutive entries form
    // the two delay pairs.
    std::array<TsJuceFlashDragControl, 4> m_dragDelays { { TsJuceFlashDragControl ("m_dragLsDelay"), TsJuceFlashDragControl ("m_dragRsDelay"),
                                                           TsJuceFlashDragControl ("m_dragLsrDelay"), TsJuceFlashDragControl ("m_dragRsrDelay") } };
    TsJuceButton m_lblDelayLRs { "m_lblDelayLRs" }, m_lblDelayLRsr { "m_lblDelayLRsr" };
    TsJuceScalableButton m_btnMSLink, m_btnOPLink, m_btnHazeLink;
    TsJuceScalableButton m_btnDisplayAnalysis, m_btnDisplayPre;
    TsJucePanSlider m_panSlider { "m_panSlider" };
    juce::OwnedArray<TsJuceCircleButton> m_btnSoloMuteNodes;
    TsJuceScalableButton m_btnLFEEnable;
    TsJuceButton m_lblMSicon0 { "m_lblMSicon0" }, m_lblMSicon1 { "m_lblMSicon1" };
    TsJuceScalableButton m_lblParameterReadout;
    TsJuceScalableButton m_btnSettings, m_btnLockColours, m_btnSettingsReset, m_btnSettingsExpert, m_btnAdvancedMode;
    TsJuceSelectorControl m_selRouting { "m_selRouting" }, m_selNodeFunction { "m_selNodeFunction" },
        m_selMeterFunction { "m_selMeterFunction" }, m_selReceive { "m_selReceive" };
    // What m_selReceive lists: "Not Connected", then the instance link's receivers.
    juce::StringArray m_receiverNames;
    TsJuceSelectorControl m_selCCoeff { "m_selCCoeff" }, m_selLRsCoeff { "m_selLRsCoeff" }, m_selLFECoeff { "m_selLFECoeff" },
        m_selLRsrCoeff { "m_selLRsrCoeff" };
    // There are three split controls, each with its component name set to its member name like
    // every other control.
    std::array<TsJuceDragControl, 3> m_dragSplits { { TsJuceDragControl ("m_dragSplit0"), TsJuceDragControl ("m_dragSplit1"),
                                                      TsJuceDragControl ("m_dragSplit2") } };
    juce::OwnedArray<TsJuceColourPickerTriggerButton2> m_colourPickers;
    juce::OwnedArray<TsJuceButton> m_settingsLabels;
    ZephraWarningDialog m_warning;

    // Owned arrays: each meter is deleted along with the editor.
    juce::OwnedArray<TsJuceScalableDynamicDisplayLevelMeter> m_inputMeters, m_nodeMeters, m_outputMeters;
    // These are fixed-size arrays, so all eight input and node sources exist whatever the number
    // of inputs in use. Unused sources keep a null observer and read restartDb.
    std::array<ZephraObserverSource, 8> m_inputSources, m_nodeSources;
    // One source for each of the two outputs, matching the two output strips.
    std::array<ZephraObserverSource, 2> m_outputSources;
    TsJuceScalableButton m_IPMeterReset, m_MSMeterReset, m_OPMeterReset;
    // Connector lines over the whole editor: the linked pairs (text colour while linked, grey otherwise)
    // and the delay pairs (blue when a seek found both delays).
    TsJuceLines m_HazeLinkLine { "m_HazeLinkLine" }, m_delayConnectLine { "m_delayConnectLine" }, m_MSLinkLine { "m_MSLinkLine" },
        m_cmptAutoLines { "m_cmptAutoLines" };
    // Returns the four connector lines in a fixed order, so they can be handled together in one
    // loop.
    std::array<TsJuceLines*, 4> connectorLines() noexcept { return { &m_HazeLinkLine, &m_delayConnectLine, &m_MSLinkLine, &m_cmptAutoLines }; }
    SpatialHazeDynamicDisplayWithSpokes m_hazeDisplay;
    ZephraSpeakerBadges m_speakerBadges;

    // Grids: destroyed before the controls they place.
    juce::OwnedArray<Grid> m_grids;
    // Backgrounds are also owned here, so they share the editor's lifetime.
    juce::OwnedArray<TsOglChildComponent> m_backgrounds;
    // These are non-owning pointers into grids owned by m_grids. They are null until the layout is
    // built and must not be used earlier.
    Grid *m_gridMain = nullptr, *m_gridUtilities = nullptr, *m_gridInfo = nullptr, *m_gridAdv = nullptr, *m_gridCmpt = nullptr;
    // Five panels for the advanced layout and four for the compact one, each null until built.
    std::array<Grid*, 5> m_gridAdvPanels {};
    std::array<Grid*, 4> m_gridCmptPanels {};
    Grid *m_gridIPMeters = nullptr, *m_gridInOutMonitor = nullptr, *m_gridShelves = nullptr, *m_gridDelaySeekEnable = nullptr;
    Grid *m_gridAnalysisPre = nullptr, *m_gridHaze = nullptr, *m_gridNodeRow = nullptr, *m_gridLogo = nullptr;
    Grid* m_gridReadout = nullptr;
    ZephraLoudnessPanel m_loudnessPanel;
    // A fixed width for the loudness panel, separate from the editor widths.
    static constexpr int loudnessPanelWidth = 330;
    Grid *m_gridModalSettings = nullptr, *m_gridSettings = nullptr, *m_gridMeterColours = nullptr;
    Grid *m_gridOPFilters = nullptr, *m_gridOPLink = nullptr, *m_gridMSLink = nullptr;
    // Eight trim strips, one per possible input, matching the eight input sources.
    std::array<Grid*, 8> m_trimStrips {};
    std::array<Grid*, 2> m_outputStrips {};
    // Three node-pair grids for the compact layout, null until built.
    std::array<Grid*, 3> m_gridCmptNodePairs {};

    // Deletes copying, since the editor holds a reference and many non-owning grid pointers, and
    // adds JUCE's leak detector.
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZephraDownmixEditor)
};
