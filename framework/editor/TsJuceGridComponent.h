#pragma once

#include "TsJuceGridCell.h"
#include "TsJuceGridTrack.h"

#include <functional>
#include <vector>

// Divides its bounds into rows and columns and places one component in each cell. Tracks are fixed in
// pixels or proportional weights with optional limits, so the cells reflow whenever the grid's size
// changes. Built with auto-layout off; once it is on, every change and every resize lays the grid out.
// All operations but advanceAnimation run on the message thread.
class TsJuceGridComponent : public virtual juce::Component,
                            public juce::ComponentListener
{
public:
    TsJuceGridComponent();
    ~TsJuceGridComponent() override;

    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component& component) override;

    // Indices 0..count; the new track and its cells have the defaults.
    virtual bool insertRow (int index);
    virtual bool insertColumn (int index);
    // Deletes the owned components and drawables of the track and takes the others off the grid.
    virtual bool removeRow (int index);
    virtual bool removeColumn (int index);
    // A component taken from a cell of another grid (or of this one) leaves that cell empty; the
    // cell's previous component is deleted if owned, otherwise taken off the grid. Null empties the cell.
    virtual bool setComponent (int column, int row, juce::Component* component);
    virtual juce::Component* getComponent (int column, int row) const;
    // Drawn at the cell's place by whoever draws the grid, never a child, so it gets no mouse events.
    virtual bool setDrawable (int column, int row, juce::Component* drawable, bool owned, bool visible);
    // Sized to the whole grid, behind the cells.
    virtual void setBackground (juce::Component* component, bool owned, bool visible);
    // Refused unless both spans are at least 1 and the block fits in the grid. Cells under a span keep
    // their own rectangles; a span cut short by a removed track ends at the grid's edge.
    virtual bool setSpan (int column, int row, int columnSpan, int rowSpan);
    // Every cell of the block, clipped to the grid, back to 1 x 1.
    virtual bool resetSpans (int column, int row, int columns, int rows);

    // Setters answer false for indices or values out of range and true otherwise, doing nothing when
    // given what is already stored.
    bool setRowSize (int index, int size, bool fixed);
    bool setColumnSize (int index, int size, bool fixed);
    // For proportional tracks; 0 or less: no limit.
    bool setRowLimits (int index, int minimum, int maximum);
    bool setColumnLimits (int index, int minimum, int maximum);
    bool setRowAlignment (int index, int code);
    bool setColumnAlignment (int index, int code);
    bool collapseRow (int index, bool collapsed = true);
    bool collapseColumn (int index, bool collapsed = true);
    bool setCellAlignment (int column, int row, int code);
    bool setGaps (int columnGap, int rowGap);
    bool setDefaultAlignment (int code);
    bool setDistributionModes (int rowMode, int columnMode);
    bool setAutoLayout (bool shouldLayOutAtOnce);
    // Components set from now on are deleted by the grid.
    bool setOwnsComponents (bool shouldOwn);
    // Axes as TsJuceGridGlide::Axes; speed 0 glides smoothly, 1 quicker, anything higher jumps.
    virtual bool setAnimation (bool on, int axes, int speed, bool clampToGrid);
    virtual bool setShowCellOutlines (bool shouldShow);

    // Adds or removes tracks at the end until the counts are reached.
    bool setTrackCounts (int columns, int rows);
    int getNumColumns() const noexcept { return static_cast<int> (columns.tracks.size()); }
    int getNumRows() const noexcept { return static_cast<int> (rows.tracks.size()); }

    // Empty outside the grid.
    juce::Rectangle<int> getCellBounds (int column, int row) const;

    void markDirty();
    // Lays out only when something changed since the last layout.
    virtual void layout();

    // [render thread, under the owner's lock] Moves every gliding component one frame on and posts its
    // bounds to the message thread; answers whether anything still glides.
    bool advanceAnimation();

    void paintOverChildren (juce::Graphics& g) override;

protected:
    juce::Component* getBackground() const noexcept { return background.get(); }
    bool isShowingCellOutlines() const noexcept { return showCellOutlines; }
    template <typename Visit>
    void forEachCell (Visit visit) const
    {
        for (const auto& row : cells)
            for (const auto& cell : row)
                visit (cell);
    }

private:
    using Held = juce::OptionalScopedPointer<juce::Component>;

    struct Animation
    {
        bool on = false;
        int axes = TsJuceGridGlide::both;
        int speed = 0;
        bool clampToGrid = false;
    };

    TsJuceGridAxis rows, columns;
    std::vector<std::vector<TsJuceGridCell>> cells; // [row][column]
    int defaultAlignment = 10;
    bool ownsComponents = false;
    bool dirty = false;
    bool autoLayout = false;
    Held background;
    Animation animation;
    juce::Rectangle<int> laidOutArea;
    bool showCellOutlines = false;

    TsJuceGridCell* cellAt (int column, int row);
    const TsJuceGridCell* cellAt (int column, int row) const;
    template <typename Fields, typename Values>
    bool update (Fields fields, const Values& values);
    bool editTrack (TsJuceGridAxis& axis, int index, const std::function<void (TsJuceGridTrack&)>& edit);

    void hold (Held& slot, juce::Component& component, bool owned);
    void forget (Held& slot);
    void discard (Held& slot);
    // Deletes the owned component the new one replaces.
    void replace (Held& slot, juce::Component* component, bool owned);
    void discardCell (TsJuceGridCell& cell);
    // Neither the grid itself nor one of its ancestors.
    bool canHold (const juce::Component* component) const;
    // Empties the cell or background holding the component and answers whether the grid owned it.
    bool giveUp (juce::Component& component);
    static bool ownedByPreviousGrid (juce::Component& component);

    int alignmentOf (const TsJuceGridCell& cell, int column, int row) const;
    void place (juce::Component& component, TsJuceGridGlide& glide, int code, juce::Rectangle<int> cellBounds);
    void glide (TsJuceGridGlide& glide, float smoothing);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TsJuceGridComponent)
};
