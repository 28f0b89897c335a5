/*
 * Builds the editor's nested grid layout and switches it between an advanced and a compact
 * arrangement that share one set of controls. makeGrid creates each grid and stores it in m_grids,
 * and the build functions fill those grids with controls through put. buildStrips, buildFixedGrids
 * and buildSettings must all run before buildLayout, which dereferences their grids and then calls
 * switchLayout. switchLayout swaps the middle row of m_gridMain between m_gridAdv and m_gridCmpt
 * and re-places the shared controls into the chosen panels. It then gives controls their own sizes
 * back and lays out every grid again, collapsing rear-surround columns when numInputs() is not
 * eight.
 */
#include "editor/ZephraDownmixEditor.h"

#include "dsp/downmix/DownmixParameterIndex.h"
#include "dsp/downmix/DownmixVocabulary.h"
#include "editor/ZephraEditorArt.h"
#include "editor/ZephraTheme.h"
#include "framework/editor/TsOglComponent.h"

namespace
{
// Alignment codes handed to setCellAlignment through put; fill is put's default, and a few calls
// below pass other literal codes directly.
constexpr int fill = 10, centred = 5, leftMiddle = 4, stretchMiddle = 12;

// A flat fill with a one-pixel edge behind a grid.
class PanelFill : public TsOglChildComponent
{
public:
    // Holds the two packed colours for render; the edge colour's top byte decides whether an
    // outline is drawn at all.
    PanelFill (juce::uint32 fillColour, juce::uint32 edgeColour) : m_fill (fillColour), m_edge (edgeColour)
    {
        // Passes clicks through both the panel and any children, so the controls laid over this
        // background still receive the mouse.
        setInterceptsMouseClicks (false, false);
    }

    // The fill covers the whole local bounds each frame, and the outline is drawn after it so the
    // edge stays on top.
    void render (double) override
    {
        auto* surface = getSurface();
        surface->setColour (m_fill);
        surface->fillRect (getLocalBounds().toFloat());
        // The top byte of a packed JUCE colour is its alpha, so an edge colour with zero alpha
        // skips the outline call entirely.
        if ((m_edge >> 24) != 0)
        {
            surface->setColour (m_edge);
            surface->drawRectOutline (getLocalBounds());
        }
    }

private:
    // Packed colours as passed to the surface's setColour.
    juce::uint32 m_fill, m_edge;
};

// Sets the component, then its cell alignment; setSpan is called only when a span is larger than
// one, so single-cell placements leave any span setting untouched.
void put (TsJuceGridComponent& grid, int column, int row, juce::Component& component, int alignment = fill, int columnSpan = 1,
          int rowSpan = 1)
{
    grid.setComponent (column, row, &component);
    grid.setCellAlignment (column, row, alignment);
    if (columnSpan > 1 || rowSpan > 1)
        grid.setSpan (column, row, columnSpan, rowSpan);
}

// Column tracks of the trim panels: a margin, eight strips with gaps, a margin.
std::vector<int> trimColumns()
{
    // A 4-unit left margin; the loop then adds a -100 strip track and a gap per strip, giving 17
    // columns in all. Strip i lands in column 1 + 2 * i, so strips 5 and 6 with their gaps occupy
    // columns 11 to 14.
    std::vector<int> columns { 4 };
    for (int strip = 0; strip < 8; ++strip)
    {
        columns.push_back (-100);
        // Seven 3-unit gaps; the gap after the last strip is 4 units and doubles as the right
        // margin.
        columns.push_back (strip < 7 ? 3 : 4);
    }
    return columns;
}
} // namespace

// Each grid is owned by m_grids, and the returned reference stays valid for the editor's lifetime.
ZephraDownmixEditor::Grid& ZephraDownmixEditor::makeGrid (const juce::String& name, std::initializer_list<int> columns,
                                                          std::initializer_list<int> rows)
{
    auto* grid = m_grids.add (new Grid());
    grid->setName (name);
    grid->setTrackCounts (static_cast<int> (columns.size()), static_cast<int> (rows.size()));
    // A track's sign picks the flag passed to setColumnSize or setRowSize: a non-negative entry
    // passes its value with true, and a negative one passes its magnitude with false. For example,
    // -100 becomes size 100 with false, and 12 becomes 12 with true.
    const auto size = [] (int track) { return track < 0 ? -track : track; };
    int i = 0;
    for (int track : columns)
        grid->setColumnSize (i++, size (track), track >= 0);
    i = 0;
    for (int track : rows)
        grid->setRowSize (i++, size (track), track >= 0);
    return *grid;
}

// Builds one grid per trim strip and per output strip; placeTrims and placeOutputs later put these
// stored grids into whichever panel the current layout uses.
void ZephraDownmixEditor::buildStrips()
{
    // Five columns by five rows: the caption sits in row 0 and the entry box in row 4, both
    // spanning all five columns. The slider and the meter share row 2 in columns 1 and 3 with a
    // 2-unit gap between them.
    const auto strip = [this] (const juce::String& name, juce::Component* top, TsJuceSlider& slider,
                               TsJuceScalableDynamicDisplayLevelMeter& meter, TsJuceDragControl& box) -> Grid& {
        auto& grid = makeGrid (name, { -1, 12, 2, 9, -1 }, { 16, 3, -1, 4, 18 });
        // Strips without a caption leave row 0 empty, but the 16-unit row remains, so all strips
        // line up.
        if (top != nullptr)
            put (grid, 0, 0, *top, fill, 5);
        put (grid, 1, 2, slider);
        put (grid, 3, 2, meter);
        put (grid, 0, 4, box, fill, 5);
        return grid;
    };
    for (int i = 0; i < 8; ++i)
    {
        // Only strips 1 to 6 get a caption, taken from m_lblMSs shifted down by one. Strips 0 and
        // 7 pass nullptr.
        juce::Component* caption = i >= 1 && i <= 6 ? m_lblMSs.getUnchecked (i - 1) : nullptr;
        // Grid names count from 1, so strip 0 is m_gridTrimStrip1.
        m_trimStrips[static_cast<size_t> (i)] =
            &strip ("m_gridTrimStrip" + juce::String (i + 1), caption, *m_trimSliders.getUnchecked (i), *m_nodeMeters.getUnchecked (i), *m_trimTextBoxes.getUnchecked (i));
    }
    // The output strips use their readout buttons as the caption and the text-edit buttons as the
    // bottom box.
    m_outputStrips[0] = &strip ("m_gridOutputStripL", &m_btnOP1Readout, m_sliderOP1, *m_outputMeters.getUnchecked (0), m_btnOP1TextEdit);
    m_outputStrips[1] = &strip ("m_gridOutputStripR", &m_btnOP2Readout, m_sliderOP2, *m_outputMeters.getUnchecked (1), m_btnOP2TextEdit);
}

void ZephraDownmixEditor::buildFixedGrids()
{
    // One column with three rows: the utility bar on top, a middle row that switchLayout fills
    // with the advanced or compact grid, and the info bar at the bottom.
    m_gridMain = &makeGrid ("m_gridMain", { -1 }, { 31, -100, 38 });
    // Seventeen columns. Odd columns and 4 hold the buttons, 6 holds the preset name, and the
    // remaining columns are spacers.
    m_gridUtilities = &makeGrid ("m_gridUtilities", { 17, 43, 12, 43, -20, 11, -221, 11, 4, 16, -20, 43, 12, 43, 12, 23, 17 }, { -1 });
    // Three rows whose middle 28-unit row holds the title in column 1, the readout grid in column
    // 3 and the logo grid in column 5.
    m_gridInfo = &makeGrid ("m_gridInfo", { 17, 141, -20, -440, -20, 150 }, { -20, 28, -20 });
    m_gridLogo = &makeGrid ("m_gridLogo", { 22, 10, -1 }, { -1 });
    // The parameter readout takes the stretching column. Columns 1 and 2 are the gap and the
    // loudness panel that showLoudnessPanel collapses.
    m_gridReadout = &makeGrid ("m_gridReadout", { -1, 8, loudnessPanelWidth }, { -1 });
    put (*m_gridMain, 0, 0, *m_gridUtilities);
    put (*m_gridMain, 0, 2, *m_gridInfo);

    // The utility controls are given their sizes before placement, since most are centred in their
    // cells rather than stretched to fill them.
    m_btnUndo.setSize (43, 21);
    m_btnRedo.setSize (43, 21);
    m_btnBypass.setSize (52, 21);
    m_btnPresetPrev.setSize (11, 21);
    m_textEditPresetName.setSize (100, 21);
    m_btnPresetNext.setSize (11, 21);
    m_btnPresetBrowserTrigger.setSize (16, 21);
    m_btnAB.setSize (43, 21);
    m_btnAToB.setSize (43, 21);
    m_btnHelp.setSize (23, 21);
    // Column 4 is the bypass button's column.
    m_gridUtilities->setColumnLimits (4, 60, -1);
    put (*m_gridUtilities, 1, 0, m_btnUndo, centred);
    put (*m_gridUtilities, 3, 0, m_btnRedo, centred);
    put (*m_gridUtilities, 4, 0, m_btnBypass, centred);
    put (*m_gridUtilities, 5, 0, m_btnPresetPrev, centred);
    // The preset name is the only utility control not centred, and it sits in the wide -221 column
    // between the previous and next buttons.
    put (*m_gridUtilities, 6, 0, m_textEditPresetName, stretchMiddle);
    put (*m_gridUtilities, 7, 0, m_btnPresetNext, centred);
    put (*m_gridUtilities, 9, 0, m_btnPresetBrowserTrigger, centred);
    put (*m_gridUtilities, 11, 0, m_btnAB, centred);
    put (*m_gridUtilities, 13, 0, m_btnAToB, centred);
    put (*m_gridUtilities, 15, 0, m_btnHelp, centred);

    m_btnTitle.setSize (141, 22);
    m_btnTessaly.setSize (112, 16);
    m_btnSettings.setSize (22, 22);
    put (*m_gridInfo, 1, 1, m_btnTitle, leftMiddle);
    put (*m_gridInfo, 3, 1, *m_gridReadout);
    put (*m_gridReadout, 0, 0, m_lblParameterReadout);
    put (*m_gridReadout, 2, 0, m_loudnessPanel);
    put (*m_gridInfo, 5, 1, *m_gridLogo);
    put (*m_gridLogo, 0, 0, m_btnSettings, centred);
    put (*m_gridLogo, 2, 0, m_btnTessaly, leftMiddle);

    // Both bars get a flat fill, and m_backgrounds owns the PanelFill objects passed to
    // setBackground.
    for (auto* bar : { m_gridUtilities, m_gridInfo })
        bar->setBackground (m_backgrounds.add (new PanelFill (ZephraTheme::barFill, ZephraTheme::transparent)), false, true);
    getOglSurface()->setClearColour (ZephraTheme::editorBackground);

    // Advanced panels
    m_gridAdv = &makeGrid ("m_gridAdv", { 14, 189, 14, 241, 14, 77, 14, 340, 14, 130, 14 }, std::initializer_list<int> {});
    // Rows are set after the track count: 28 rows, so each panel spans rows 1 to 26 between two
    // fixed margin rows.
    m_gridAdv->setTrackCounts (11, 28);
    // The first and last rows keep the panels off the top and bottom bars.
    for (int row = 0; row < 28; ++row)
        m_gridAdv->setRowSize (row, row == 0 || row == 27 ? 8 : 1, row == 0 || row == 27);
    // Each call creates a new background with the panel fill and edge, so no two panels share one
    // PanelFill.
    const auto panelFill = [this] { return m_backgrounds.add (new PanelFill (ZephraTheme::panelFill, ZephraTheme::panelEdge)); };
    // Five panels follow, placed left to right in columns 1, 3, 5, 7 and 9 of m_gridAdv: input
    // meters with monitor and shelves, analysis and haze, delays, trims, and outputs.
    m_gridAdvPanels[0] = &makeGrid ("m_gridAdvPanel1", { 6, -1, 6 }, { 8, -1, 8, 44, 10, 82, 8 });
    m_gridAdvPanels[1] = &makeGrid ("m_gridAdvPanel2", { 6, -1, 6 }, { 8, 20, 4, -1, 4, 16, 6, 33, 8 });
    m_gridAdvPanels[2] = &makeGrid ("m_gridAdvPanel3", { 5, -1, 5 }, { 8, 44, 16, 14, 2, 20, 3, 20, 12, 14, 2, 20, 3, 20, -1, 8 });
    // Created with no columns; the trim loop below gives it the 17 trimColumns tracks.
    m_gridAdvPanels[3] = &makeGrid ("m_gridAdvPanel4", {}, { 8, 16, 2, -1, 6, 20, 8 });
    m_gridAdvPanels[4] = &makeGrid ("m_gridAdvPanel5", { 6, -1, 4, -1, 6 }, { 8, -1, 6, 20, 6, 20, 8, 44, 8 });
    for (int panel = 0; panel < 5; ++panel)
    {
        // Panel p sits in column 1 + 2 * p and spans rows 1 to 26, leaving the 14-unit columns
        // between panels as gutters.
        put (*m_gridAdv, 1 + 2 * panel, 1, *m_gridAdvPanels[static_cast<size_t> (panel)], fill, 1, 26);
        m_gridAdvPanels[static_cast<size_t> (panel)]->setBackground (panelFill(), false, true);
    }

    // Created without columns; setTrackCounts and the loop below give it 15 alternating columns.
    m_gridIPMeters = &makeGrid ("m_gridIPMeters", {}, { 18, 3, -1, 4, 18, 3, 18, 4, 16 });
    m_gridIPMeters->setTrackCounts (15, 9);
    for (int column = 0; column < 15; ++column)
        m_gridIPMeters->setColumnSize (column, column % 2 == 0 ? 100 : 3, column % 2 != 0);
    for (int i = 0; i < 8; ++i)
    {
        put (*m_gridIPMeters, 2 * i, 0, *m_btnIPReadouts.getUnchecked (i));
        put (*m_gridIPMeters, 2 * i, 2, *m_inputMeters.getUnchecked (i));
        put (*m_gridIPMeters, 2 * i, 4, *m_lblSoloMuteIPs.getUnchecked (i));
        put (*m_gridIPMeters, 2 * i, 6, *m_lblPhaseInvertIPs.getUnchecked (i));
    }
    // The reset control spans all 15 columns of the last row, under every meter.
    put (*m_gridIPMeters, 0, 8, m_IPMeterReset, fill, 15);

    m_gridInOutMonitor = &makeGrid ("m_gridInOutMonitor", { 54, -1, -1 }, { 20, 4, 20 });
    put (*m_gridInOutMonitor, 0, 0, m_lblMonitor);
    put (*m_gridInOutMonitor, 1, 0, m_btnMonitorInput);
    put (*m_gridInOutMonitor, 2, 0, m_btnMonitorOutput);
    // Compact mode moves these two buttons into its monitor panel, and layOutAdvanced places them
    // back here.
    put (*m_gridInOutMonitor, 1, 2, m_btnMonitorSurround);
    put (*m_gridInOutMonitor, 2, 2, m_btnMonitorDownmix);

    m_gridShelves = &makeGrid ("m_gridShelves", { -1, 4, -1 }, { 18, 20, 6, 18, 20 });
    // Pair 0 is the LRs shelf in rows 0 and 1. Pair 1 is the LRsr shelf in rows 3 and 4, after the
    // 6-unit spacer row.
    for (int pair = 0; pair < 2; ++pair)
    {
        const int row = pair * 3;
        put (*m_gridShelves, 0, row, pair == 0 ? m_lblLRsFilter : m_lblLRsrFilter);
        auto& onOff = pair == 0 ? m_btnLRsFilterOnOff : m_btnLRsrFilterOnOff;
        // Sized explicitly because it is placed with alignment code 6 rather than fill.
        onOff.setSize (52, 16);
        put (*m_gridShelves, 2, row, onOff, 6);
        put (*m_gridShelves, 0, row + 1, pair == 0 ? m_dragLRsFilterCutoff : m_dragLRsrFilterCutoff);
        put (*m_gridShelves, 2, row + 1, pair == 0 ? m_dragLRsFilterGain : m_dragLRsrFilterGain);
    }
    put (*m_gridAdvPanels[0], 1, 1, *m_gridIPMeters);
    put (*m_gridAdvPanels[0], 1, 3, *m_gridInOutMonitor);
    put (*m_gridAdvPanels[0], 1, 5, *m_gridShelves);

    m_gridAnalysisPre = &makeGrid ("m_gridAnalysisPre", { -1, -1, 10, 28 }, { -1 });
    put (*m_gridAnalysisPre, 0, 0, m_btnDisplayAnalysis);
    put (*m_gridAnalysisPre, 1, 0, m_btnDisplayPre);
    put (*m_gridAnalysisPre, 3, 0, m_btnHazeLink, centred);
    // The node buttons for the haze display sit on the even cells of this 5-by-5 grid, which
    // layOutAdvanced fills.
    m_gridHaze = &makeGrid ("m_gridHaze", { 36, -1, -1, -1, 36 }, { 36, -1, -1, -1, 36 });
    // Six equal columns, filled by layOutAdvanced; column 2 holds the LRsr button and collapses
    // when there are six inputs.
    m_gridNodeRow = &makeGrid ("m_gridNodeRow", { -1, -1, -1, -1, -1, -1 }, { -1 });
    put (*m_gridAdvPanels[1], 1, 1, *m_gridAnalysisPre);
    put (*m_gridAdvPanels[1], 1, 3, *m_gridHaze);
    put (*m_gridAdvPanels[1], 1, 5, m_panSlider);
    put (*m_gridAdvPanels[1], 1, 7, *m_gridNodeRow);

    // Filled by layOutAdvanced with the delay enable and seek buttons, which compact mode puts
    // into its node panel instead.
    m_gridDelaySeekEnable = &makeGrid ("m_gridDelaySeekEnable", { -1 }, { 20, 4, 20 });
    put (*m_gridAdvPanels[2], 1, 1, *m_gridDelaySeekEnable);
    put (*m_gridAdvPanels[2], 1, 3, m_lblDelayLRs);
    put (*m_gridAdvPanels[2], 1, 5, m_dragDelays[0]);
    put (*m_gridAdvPanels[2], 1, 7, m_dragDelays[1]);
    put (*m_gridAdvPanels[2], 1, 9, m_lblDelayLRsr);
    put (*m_gridAdvPanels[2], 1, 11, m_dragDelays[2]);
    put (*m_gridAdvPanels[2], 1, 13, m_dragDelays[3]);

    // The link button is centred in a 28-unit column, and the meter reset fills a 44-unit column,
    // with stretching space on both sides.
    m_gridMSLink = &makeGrid ("m_gridMSLink", { -1, 28, 10, 44, -1 }, { -1 });
    put (*m_gridMSLink, 1, 0, m_btnMSLink, centred);
    put (*m_gridMSLink, 3, 0, m_MSMeterReset);
    m_gridOPLink = &makeGrid ("m_gridOPLink", { -1, 28, 10, 44, -1 }, { -1 });
    put (*m_gridOPLink, 1, 0, m_btnOPLink, centred);
    put (*m_gridOPLink, 3, 0, m_OPMeterReset);
    m_gridOPFilters = &makeGrid ("m_gridOPFilters", { 58, 4, -1 }, { 20, 4, 20 });
    put (*m_gridOPFilters, 0, 0, m_btnOPHPFOnOff);
    put (*m_gridOPFilters, 2, 0, m_dragOPHPFCutoff);
    put (*m_gridOPFilters, 0, 2, m_btnOPBassFoldOnOff);
    put (*m_gridOPFilters, 2, 2, m_dragOPBassFoldCutoff);

    // Compact panels
    // Two by two panels, with the margins the advanced layout has around its panels.
    m_gridCmpt = &makeGrid ("m_gridCmpt", { 8, -470, 6, -148, 8 }, { 8, -279, 6, -91, 8 });
    // Created without columns because the trim loop gives it the trimColumns tracks.
    m_gridCmptPanels[0] = &makeGrid ("m_gridCmptPanel1", {}, { 8, 16, 2, -1, 6, 20, 8 });
    m_gridCmptPanels[1] = &makeGrid ("m_gridCmptPanel2", { 6, -1, 4, -1, 6 }, { 8, -1, 6, 20, 6, 44, 8 });
    // Also given the trimColumns tracks below, so its node pairs line up column for column with
    // the trim strips.
    m_gridCmptPanels[2] = &makeGrid ("m_gridCmptPanel3", {}, { 6, 33, 6, 20, -1 });
    m_gridCmptPanels[3] = &makeGrid ("m_gridCmptPanel4", { 6, -1, 6, -1, 6 }, { 6, 33, 6, 20, -1 });
    for (int panel = 0; panel < 4; ++panel)
    {
        // Panel p sits at column 1 + 2 * (p % 2) and row 1 + 2 * (p / 2): 0 is top left, 1 top
        // right, 2 bottom left, 3 bottom right.
        put (*m_gridCmpt, 1 + 2 * (panel % 2), 1 + 2 * (panel / 2), *m_gridCmptPanels[static_cast<size_t> (panel)]);
        m_gridCmptPanels[static_cast<size_t> (panel)]->setBackground (panelFill(), false, true);
    }
    const auto columns = trimColumns();
    for (auto* trimPanel : { m_gridAdvPanels[3], m_gridCmptPanels[0], m_gridCmptPanels[2] })
    {
        // Keeps each panel's existing row count and replaces its columns with the 17 strip tracks.
        trimPanel->setTrackCounts (static_cast<int> (columns.size()), trimPanel->getNumRows());
        for (size_t c = 0; c < columns.size(); ++c)
            trimPanel->setColumnSize (static_cast<int> (c), std::abs (columns[c]), columns[c] >= 0);
    }
    const char* const pairNames[] = { "m_gridCmptNodesLR", "m_gridCmptNodesLRs", "m_gridCmptNodesLRsr" };
    for (size_t pair = 0; pair < 3; ++pair)
        m_gridCmptNodePairs[pair] = &makeGrid (pairNames[pair], { -1, -1, -1 }, { -1 });
    // Covers every grid m_grids holds at this point; the settings grids made later set this
    // themselves.
    for (auto* grid : m_grids)
        grid->setAutoLayout (true);
}

void ZephraDownmixEditor::buildSettings()
{
    // Centres a 440 by 367 settings grid inside stretching margins. Its own background is a
    // translucent dark fill over the editor.
    m_gridModalSettings = &makeGrid ("m_gridModalSettings", { -1, 440, -1 }, { -1, 367, -1 });
    // Label columns 1 and 5 and control columns 3 and 7 sit between margins and gaps. Rows
    // alternate controls with small spacer rows, grouped under headers at rows 7, 12 and 23.
    m_gridSettings = &makeGrid ("m_gridSettings", { 14, 100, 6, -1, 16, 80, 6, -1, 14 },
                                { 8, 22, 5, 22, 5, 22, 8, 16, 22, 5, 22, 8, 16, 18, 3, 18, 3, 18, 3, 18, 3, 18, 8, 16, 22, 8, 22, 8 });
    // Four 22-unit swatch columns at 0, 4, 8 and 12, with stretching columns 2, 6 and 10 between
    // them for the split controls.
    m_gridMeterColours = &makeGrid ("m_gridMeterColours", { 22, 4, -1, 8, 22, 4, -1, 8, 22, 4, -1, 8, 22 }, { -1 });
    m_gridModalSettings->setBackground (m_backgrounds.add (new PanelFill (0x99000000, ZephraTheme::transparent)), false, true);
    m_gridSettings->setBackground (m_backgrounds.add (new PanelFill (0xff25272c, 0xff45484f)), false, true);
    put (*m_gridModalSettings, 1, 1, *m_gridSettings);

    // Finds a settings label by its component name. An unknown name asserts in debug builds and
    // falls back to the first label, so m_settingsLabels must not be empty.
    const auto label = [this] (const char* name) -> TsJuceButton& {
        for (auto* l : m_settingsLabels)
            if (l->getName() == name)
                return *l;
        jassertfalse;
        return *m_settingsLabels.getUnchecked (0);
    };
    auto& s = *m_gridSettings;
    put (s, 1, 1, label ("m_lblRouting"));
    // The routing selector spans columns 3 to 7, across the right-hand label column.
    put (s, 3, 1, m_selRouting, fill, 5);
    // Places one row with a label and control on the left and another label and control on the
    // right.
    const auto labelled = [&] (int row, const char* leftLabel, juce::Component& left, const char* rightLabel, juce::Component& right) {
        put (s, 1, row, label (leftLabel));
        put (s, 3, row, left);
        put (s, 5, row, label (rightLabel));
        put (s, 7, row, right);
    };
    labelled (3, "m_lblAdvancedMode", m_btnAdvancedMode, "m_lblNodeFunction", m_selNodeFunction);
    labelled (5, "m_lblReceive", m_selReceive, "m_lblMeterFunction", m_selMeterFunction);
    // Section header spanning columns 1 to 7.
    put (s, 1, 7, label ("m_lblCoefficient"), fill, 7);
    labelled (8, "m_lblCCoeff", m_selCCoeff, "m_lblLRsCoeff", m_selLRsCoeff);
    labelled (10, "m_lblLFECoeff", m_selLFECoeff, "m_lblLRsrCoeff", m_selLRsrCoeff);
    put (s, 1, 12, label ("m_lblColours"), fill, 7);
    // Channel colours on the left, text and buttons on the right; swatches keep their own size.
    const char* const leftLabels[] = { "m_lblCColour", "m_lblLRColour", "m_lblLRsColour", "m_lblLFEColour", "m_lblLRsrColour" };
    // Picker indices 3 to 7 are the channel colours, set on rows 13, 15, 17, 19 and 21.
    for (int i = 0; i < 5; ++i)
    {
        put (s, 1, 13 + 2 * i, label (leftLabels[i]));
        // Given a fixed size because leftMiddle alignment keeps the swatch at its own size instead
        // of filling the cell.
        m_colourPickers.getUnchecked (3 + i)->setSize (44, 16);
        put (s, 3, 13 + 2 * i, *m_colourPickers.getUnchecked (3 + i), leftMiddle);
    }
    const char* const rightLabels[] = { "m_lblTextColour", "m_lblBtnOnColour", "m_lblBtnOffColour" };
    // Picker indices 0 to 2 are the text and button colours, set on rows 13, 15 and 17 of the
    // right side.
    for (int i = 0; i < 3; ++i)
    {
        put (s, 5, 13 + 2 * i, label (rightLabels[i]));
        m_colourPickers.getUnchecked (i)->setSize (44, 16);
        put (s, 7, 13 + 2 * i, *m_colourPickers.getUnchecked (i), leftMiddle);
    }
    put (s, 1, 23, label ("m_lblMeterSplits"), fill, 7);
    put (s, 1, 24, *m_gridMeterColours, fill, 7);
    // Picker indices 8 to 11 fill the four swatch columns.
    for (int i = 0; i < 4; ++i)
        put (*m_gridMeterColours, 4 * i, 0, *m_colourPickers.getUnchecked (8 + i));
    // Split i sits in column 2 + 4 * i, between swatches i and i + 1.
    for (int i = 0; i < 3; ++i)
        put (*m_gridMeterColours, 2 + 4 * i, 0, m_dragSplits[static_cast<size_t> (i)]);
    m_btnLockColours.setSize (24, 22);
    put (s, 1, 26, m_btnLockColours, leftMiddle);
    put (s, 5, 26, m_btnSettingsReset);
    put (s, 7, 26, m_btnSettingsExpert);
    for (auto* grid : { m_gridModalSettings, m_gridSettings, m_gridMeterColours })
        grid->setAutoLayout (true);
}

//==============================================================================
void ZephraDownmixEditor::buildLayout()
{
    // Image 0 is the plain state and image 1 the white variant, for both the title and the maker
    // button.
    m_btnTitle.setStateImage (ZephraEditorArt::title (141, 22, juce::Colour (0xffe8e8e8)), 0);
    m_btnTitle.setStateImage (ZephraEditorArt::title (141, 22, juce::Colours::white), 1);
    m_btnTessaly.setStateImage (ZephraEditorArt::makerName (112, 16, juce::Colour (0xffdcdcdc)), 0);
    m_btnTessaly.setStateImage (ZephraEditorArt::makerName (112, 16, juce::Colours::white), 1);

    // Items and values are built in parallel, so item k selects value k. Auto always comes first.
    juce::StringArray routings { "Auto" };
    juce::Array<int> routingValues { DownmixVocabulary::autoRouting };
    const bool eight = m_processor.getRoutingChannelCount() == 8;
    // With eight routing channels the orders are 3 to 9, giving Auto plus 7 items. Otherwise they
    // are 0 to 2, giving Auto plus 3 items.
    for (int order = eight ? 3 : 0; order <= (eight ? 9 : 2); ++order)
    {
        routings.add (DownmixVocabulary::routingDescription (order));
        routingValues.add (order);
    }
    m_selRouting.setItems (routings);
    m_selRouting.setItemValues (routingValues);
    // The haze display renders the processor's haze analysis and becomes the background of
    // m_gridHaze, so the node buttons placed there draw over it.
    m_hazeDisplay.setObserver (&m_processor.getHazeAnalysis().getObserver());
    m_hazeDisplay.setLayout (numInputs());
    m_hazeDisplay.setSpokeColour (juce::Colour (64, 64, 64));
    m_hazeDisplay.setRingCount (3.0f);
    m_gridHaze->setBackground (&m_hazeDisplay, false, true);
    m_speakerBadges.showOn (m_hazeDisplay, numInputs());

    // Only the main grid is added; every other grid reaches the editor as a child nested inside
    // it.
    addControl (*m_gridMain);
    // Sized for the largest layout once, so that relayouts only replace their points.
    for (auto* line : connectorLines())
    {
        // Each line spans the advanced-layout width and the editor height.
        line->setBounds (0, 0, advancedWidth, editorHeight);
        addControl (*line);
    }
    // The settings modal, the warning and the colour picker popups start hidden.
    addHiddenControl (*m_gridModalSettings);
    addHiddenControl (m_warning);
    for (auto* picker : m_colourPickers)
        addHiddenControl (picker->getPicker());
    // The preset panel is built before switchLayout, since the layout switch ends in resized,
    // which may place it.
    buildPresetPanel();
    switchLayout (m_bAdvancedShown);
    resized();
}

void ZephraDownmixEditor::buildPresetPanel()
{
    using ImageButton = TsJucePresetFileBrowser::ImageButton;
    // The options are read, changed and written back before createPanel, so the panel is built
    // with them.
    auto options = m_btnPresetBrowserTrigger.getPanelOptions();
    options.showSetDefault = true;
    options.showNumbers = false;
    m_btnPresetBrowserTrigger.setPanelOptions (options);
    m_btnPresetBrowserTrigger.setCloseButtonShown (false);
    auto& panel = m_btnPresetBrowserTrigger.createPanel();
    panel.setFontSize (m_textEditPresetName.getFontSize());
    panel.setHighlightColour (TsPresetBrowserScene::darken (0xff33a2db, 0.4f));
    auto* files = m_btnPresetBrowserTrigger.getFileBrowser();
    // Without a file browser, the button styling and column settings below are skipped.
    if (files == nullptr)
        return;
    for (const auto which : { ImageButton::close, ImageButton::save, ImageButton::cancel })
    {
        files->setImageButton (which, ZephraEditorArt::presetPanelButton());
        auto& button = *files->getImageButton (which);
        // All states are set first, and the two background calls after them then override states 3
        // and 2 only.
        button.setTextColour (0xff000000, TsJuceButton::allStates);
        button.setBackgroundColour (0xffb4b4b4, TsJuceButton::allStates);
        button.setBackgroundColour (0x32ffffff, 3);
        button.setBackgroundColour (0x32ffffff, 2);
    }
    files->setFolderColumnMinimumWidth (120);
    files->setArrangement (1);
    files->setFolderColumnShown (true);
}

void ZephraDownmixEditor::placePresetPanel()
{
    // The frame is the editor bounds shrunk by the trigger's inset. The buttons are placed
    // relative to its size: for a 700 by 400 frame, close goes to (640, 361) and save to (640,
    // 14).
    const auto frame = getLocalBounds().reduced (TsJucePopUpTriggerButton::frameInset);
    m_btnPresetBrowserTrigger.setFrameBounds (frame);
    if (auto* files = m_btnPresetBrowserTrigger.getFileBrowser())
    {
        files->placeImageButton (TsJucePresetFileBrowser::ImageButton::close, { frame.getWidth() - 60, frame.getHeight() - 39 });
        files->placeImageButton (TsJucePresetFileBrowser::ImageButton::save, { frame.getWidth() - 60, 14 });
    }
}

void ZephraDownmixEditor::switchLayout (bool advanced)
{
    // Stored first so that later calls which read m_bAdvancedShown see the new layout.
    m_bAdvancedShown = advanced;
    if (advanced)
        m_processor.applyAllParametersToEngine();
    // The grids lock their own structure against the render thread.
    if (advanced)
    {
        // Replaces the middle row of m_gridMain; the grid not shown stays owned by m_grids and
        // keeps its contents.
        m_gridMain->setComponent (0, 1, m_gridAdv);
        layOutAdvanced();
    }
    else
    {
        m_gridMain->setComponent (0, 1, m_gridCmpt);
        layOutCompact();
    }
    // The order matters. The editor takes its new size first, then the grids lay out, then
    // restoreOwnSizes undoes any clipping from the relayout. The connector lines are redone last,
    // against the final positions.
    updateEditorSize();
    resized();
    restoreOwnSizes();
    redoLines();
    m_processor.setGuiStale (true);
}

// Shared by both layouts: the same eight strip grids are put into the advanced trim panel or the
// compact one.
void ZephraDownmixEditor::placeTrims (Grid& panel)
{
    const bool eight = numInputs() == 8;
    for (int i = 0; i < 8; ++i)
        put (panel, 1 + 2 * i, 3, *m_trimStrips[static_cast<size_t> (i)]);
    put (panel, 1, 1, *m_lblMSGroups.getUnchecked (0));
    // Groups 1 to 3 each span three columns (two strips and their gap): 3 to 5, 7 to 9 and 11 to
    // 13. Groups 0 and 4 cover the single strips in columns 1 and 15.
    put (panel, 3, 1, *m_lblMSGroups.getUnchecked (1), fill, 3);
    put (panel, 7, 1, *m_lblMSGroups.getUnchecked (2), fill, 3);
    put (panel, 11, 1, *m_lblMSGroups.getUnchecked (3), fill, 3);
    put (panel, 15, 1, *m_lblMSGroups.getUnchecked (4));
    // The link row spans columns 1 to 15, from the first strip to the last.
    put (panel, 1, 5, *m_gridMSLink, fill, 15);
    // Six inputs: the Lsr/Rsr strips and their gaps take no room.
    for (int column = 11; column <= 14; ++column)
        panel.collapseColumn (column, ! eight);
    // Strips 5 and 6 sit in columns 11 and 13, and group 3 spans them, so all three hide with the
    // collapsed columns.
    m_trimStrips[5]->setVisible (eight);
    m_trimStrips[6]->setVisible (eight);
    m_lblMSGroups.getUnchecked (3)->setVisible (eight);
}

void ZephraDownmixEditor::placeOutputs (Grid& panel)
{
    // Left output in column 1 and right in column 3, on each side of the panel's 4-unit centre
    // gap.
    put (panel, 1, 1, *m_outputStrips[0]);
    put (panel, 3, 1, *m_outputStrips[1]);
}

void ZephraDownmixEditor::layOutAdvanced()
{
    const bool eight = numInputs() == 8;
    // The loudness panel is shown here, and layOutCompact hides it again.
    showLoudnessPanel (true);
    placeTrims (*m_gridAdvPanels[3]);
    auto& outputs = *m_gridAdvPanels[4];
    placeOutputs (outputs);
    m_lblSoloMuteOP1.setVisible (true);
    m_lblSoloMuteOP2.setVisible (true);
    put (outputs, 1, 3, m_lblSoloMuteOP1);
    put (outputs, 3, 3, m_lblSoloMuteOP2);
    put (outputs, 1, 5, *m_gridOPLink, fill, 3);
    put (outputs, 1, 7, *m_gridOPFilters, fill, 3);

    // These placements reclaim controls that layOutCompact moved into its own panels.
    put (*m_gridInOutMonitor, 1, 2, m_btnMonitorSurround);
    put (*m_gridInOutMonitor, 2, 2, m_btnMonitorDownmix);
    put (*m_gridDelaySeekEnable, 0, 0, m_btnEnableDelay);
    put (*m_gridDelaySeekEnable, 0, 2, m_btnSeekDelay);

    auto& haze = *m_gridHaze;
    // L, C1 and R take the top row of even cells, and LFE1 takes the centre of the bottom row.
    put (haze, 0, 0, nodeButton ("m_btnSoloMuteL"), centred);
    put (haze, 2, 0, nodeButton ("m_btnSoloMuteC1"), centred);
    put (haze, 4, 0, nodeButton ("m_btnSoloMuteR"), centred);
    // Without rear surrounds the surrounds take the rear corners.
    put (haze, 0, eight ? 2 : 4, nodeButton ("m_btnSoloMuteLs"), centred);
    put (haze, 4, eight ? 2 : 4, nodeButton ("m_btnSoloMuteRs"), centred);
    if (eight)
    {
        put (haze, 0, 4, nodeButton ("m_btnSoloMuteLsr"), centred);
        put (haze, 4, 4, nodeButton ("m_btnSoloMuteRsr"), centred);
    }
    put (haze, 2, 4, nodeButton ("m_btnSoloMuteLFE1"), centred);
    auto& row = *m_gridNodeRow;
    put (row, 0, 0, nodeButton ("m_btnSoloMuteLR"), centred);
    put (row, 1, 0, nodeButton ("m_btnSoloMuteLRs"), centred);
    put (row, 2, 0, nodeButton ("m_btnSoloMuteLRsr"), centred);
    put (row, 3, 0, nodeButton ("m_btnSoloMuteC2"), centred);
    put (row, 4, 0, nodeButton ("m_btnSoloMuteLFE2"), centred);
    put (row, 5, 0, m_btnLFEEnable, centred);
    // Column 2 holds the LRsr button, so with six inputs it takes no room.
    row.collapseColumn (2, ! eight);

    for (int i = 0; i < 8; ++i)
    {
        // For example, with six inputs, indices 6 and 7 are hidden: columns 12 and 14 collapse
        // with the gaps 11 and 13 before them.
        const bool shown = i < numInputs();
        for (juce::Component* c : { static_cast<juce::Component*> (m_btnIPReadouts.getUnchecked (i)), static_cast<juce::Component*> (m_inputMeters.getUnchecked (i)),
                                    static_cast<juce::Component*> (m_lblSoloMuteIPs.getUnchecked (i)), static_cast<juce::Component*> (m_lblPhaseInvertIPs.getUnchecked (i)) })
            c->setVisible (shown);
        m_gridIPMeters->collapseColumn (2 * i, ! shown);
        // Input 0 has no gap before it, so only later inputs collapse the odd column to their
        // left.
        if (i > 0)
            m_gridIPMeters->collapseColumn (2 * i - 1, ! shown);
    }
    // These names are visited in both layouts, so the rear buttons hide whichever panel holds
    // them.
    for (auto* nodeButton : { &nodeButton ("m_btnSoloMuteLsr"), &nodeButton ("m_btnSoloMuteRsr"), &nodeButton ("m_btnSoloMuteLRsr") })
        nodeButton->setVisible (eight);
    // Without rear surrounds their delays and shelf have nothing to act on.
    for (juce::Component* rear : { static_cast<juce::Component*> (&m_lblDelayLRsr), static_cast<juce::Component*> (&m_dragDelays[2]),
                                   static_cast<juce::Component*> (&m_dragDelays[3]), static_cast<juce::Component*> (&m_lblLRsrFilter),
                                   static_cast<juce::Component*> (&m_btnLRsrFilterOnOff), static_cast<juce::Component*> (&m_dragLRsrFilterCutoff),
                                   static_cast<juce::Component*> (&m_dragLRsrFilterGain) })
        rear->setVisible (eight);
}

// The compact layout has no room for the loudness strip.
void ZephraDownmixEditor::showLoudnessPanel (bool shown)
{
    // Column 1 is the gap and column 2 the panel, so the parameter readout takes the whole width
    // when hidden.
    m_gridReadout->collapseColumn (1, ! shown);
    m_gridReadout->collapseColumn (2, ! shown);
    m_loudnessPanel.setVisible (shown);
}

void ZephraDownmixEditor::layOutCompact()
{
    const bool eight = numInputs() == 8;
    showLoudnessPanel (false);
    // These are passed with false, like the -470 and -148 tracks they replace. Six inputs narrow
    // the trim column from 470 to 388 and widen the other from 148 to 149.
    m_gridCmpt->setColumnSize (1, eight ? 470 : 388, false);
    m_gridCmpt->setColumnSize (3, eight ? 148 : 149, false);
    // Info-bar margins and title columns are retuned for the compact width, depending on the input
    // count.
    m_gridInfo->setColumnSize (0, eight ? 25 : 19, true);
    m_gridInfo->setColumnSize (1, 133, true);
    m_gridInfo->setColumnSize (5, eight ? 149 : 150, true);

    placeTrims (*m_gridCmptPanels[0]);
    auto& outputs = *m_gridCmptPanels[1];
    placeOutputs (outputs);
    put (outputs, 1, 3, *m_gridOPLink, fill, 3);
    put (outputs, 1, 5, *m_gridOPFilters, fill, 3);

    auto& nodes = *m_gridCmptPanels[2];
    put (nodes, 1, 1, nodeButton ("m_btnSoloMuteC1"), centred);
    // Each row is the left, paired and right button of one node pair, and pair p goes into
    // m_gridCmptNodePairs[p].
    const char* const pairs[3][3] = { { "m_btnSoloMuteL", "m_btnSoloMuteLR", "m_btnSoloMuteR" },
                                      { "m_btnSoloMuteLs", "m_btnSoloMuteLRs", "m_btnSoloMuteRs" },
                                      { "m_btnSoloMuteLsr", "m_btnSoloMuteLRsr", "m_btnSoloMuteRsr" } };
    for (int pair = 0; pair < 3; ++pair)
    {
        auto& grid = *m_gridCmptNodePairs[static_cast<size_t> (pair)];
        for (int k = 0; k < 3; ++k)
            put (grid, k, 0, nodeButton (pairs[pair][k]), centred);
        // Pair p spans three columns starting at 3 + 4 * p (3, 7 and 11), so the third pair falls
        // in the columns collapsed for six inputs.
        put (nodes, 3 + 4 * pair, 1, grid, fill, 3);
    }
    m_gridCmptNodePairs[2]->setVisible (eight);
    put (nodes, 15, 1, nodeButton ("m_btnSoloMuteLFE1"), centred);
    // The delay buttons sit under the second pair, using alignment codes 6 and 4 rather than the
    // named constants.
    put (nodes, 7, 3, m_btnEnableDelay, 6);
    put (nodes, 9, 3, m_btnSeekDelay, 4);
    put (nodes, 15, 3, m_btnLFEEnable, centred);
    // Same columns as the trim strips: with six inputs the LRsr pair and its gaps take no room.
    for (int column = 11; column <= 14; ++column)
        nodes.collapseColumn (column, ! eight);

    auto& monitor = *m_gridCmptPanels[3];
    put (monitor, 1, 1, m_lblCmptSoloMuteOP1, centred);
    put (monitor, 3, 1, m_lblCmptSoloMuteOP2, centred);
    put (monitor, 1, 3, m_btnMonitorSurround);
    put (monitor, 3, 3, m_btnMonitorDownmix);
    for (auto* nodeButton : { &nodeButton ("m_btnSoloMuteLsr"), &nodeButton ("m_btnSoloMuteRsr"), &nodeButton ("m_btnSoloMuteLRsr") })
        nodeButton->setVisible (eight);
}

void ZephraDownmixEditor::restoreOwnSizes()
{
    // A cell smaller than its component clips it for good: give the placed controls their sizes
    // back, then lay every grid out again around them.
    for (auto* node : m_btnSoloMuteNodes)
        node->setSize (33, 33);
    // These circle labels are placed centred, so they need their own size to show.
    for (auto* circle : { &m_lblCmptSoloMuteOP1, &m_lblCmptSoloMuteOP2 })
        circle->setSize (33, 33);
    m_btnLFEEnable.setSize (40, 18);
    m_btnEnableDelay.setSize (50, 20);
    m_btnSeekDelay.setSize (50, 20);
    for (auto* link : { &m_btnMSLink, &m_btnOPLink, &m_btnHazeLink })
        link->setSize (28, 16);
    // markDirty comes before layout so each grid recomputes its cells with the sizes just set,
    // including the grids that are not currently shown.
    for (auto* grid : m_grids)
    {
        grid->markDirty();
        grid->layout();
    }
}

// Linear search by component name. An unknown name quietly returns the first node button without
// asserting, so a misspelt name places that button instead.
TsJuceCircleButton& ZephraDownmixEditor::nodeButton (const char* name)
{
    for (auto* button : m_btnSoloMuteNodes)
        if (button->getName() == name)
            return *button;
    return *m_btnSoloMuteNodes.getUnchecked (0);
}
