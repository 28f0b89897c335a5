#include "TsJuceGridComponent.h"
#include "TsJuceGridAlignment.h"

#include <tuple>

namespace
{
bool isIndex (int index, size_t count) { return index >= 0 && static_cast<size_t> (index) < count; }
bool isInsertionIndex (int index, size_t count) { return index >= 0 && static_cast<size_t> (index) <= count; }
int noLimitBelowOne (int limit) { return limit > 0 ? limit : -1; }

template <typename Element>
auto at (std::vector<Element>& elements, int index) { return elements.begin() + static_cast<std::ptrdiff_t> (index); }

const juce::Colour cellOutline { 0x8000c0ff };
const juce::Colour spanningCellOutline { 0xc0ff8000 };
} // namespace

TsJuceGridComponent::TsJuceGridComponent()
{
    addComponentListener (this);
}

TsJuceGridComponent::~TsJuceGridComponent()
{
    removeComponentListener (this);
    for (auto& row : cells)
        for (auto& cell : row)
            discardCell (cell);
    discard (background);
}

void TsJuceGridComponent::componentMovedOrResized (juce::Component& component, bool, bool)
{
    if (&component == this)
        markDirty();
}

// A component the grid does not own may be deleted elsewhere while it sits in a cell.
void TsJuceGridComponent::componentBeingDeleted (juce::Component& component)
{
    giveUp (component);
    for (auto& row : cells)
        for (auto& cell : row)
            if (cell.drawable.get() == &component)
                forget (cell.drawable);
}

bool TsJuceGridComponent::insertRow (int index)
{
    if (! isInsertionIndex (index, rows.tracks.size()))
        return false;
    rows.tracks.insert (at (rows.tracks, index), TsJuceGridTrack {});
    cells.insert (at (cells, index), std::vector<TsJuceGridCell> (columns.tracks.size()));
    markDirty();
    return true;
}

bool TsJuceGridComponent::insertColumn (int index)
{
    if (! isInsertionIndex (index, columns.tracks.size()))
        return false;
    columns.tracks.insert (at (columns.tracks, index), TsJuceGridTrack {});
    for (auto& row : cells)
        row.insert (at (row, index), TsJuceGridCell {});
    markDirty();
    return true;
}

bool TsJuceGridComponent::removeRow (int index)
{
    if (! isIndex (index, rows.tracks.size()))
        return false;
    for (auto& cell : cells[static_cast<size_t> (index)])
        discardCell (cell);
    cells.erase (at (cells, index));
    rows.tracks.erase (at (rows.tracks, index));
    markDirty();
    return true;
}

bool TsJuceGridComponent::removeColumn (int index)
{
    if (! isIndex (index, columns.tracks.size()))
        return false;
    for (auto& row : cells)
    {
        discardCell (row[static_cast<size_t> (index)]);
        row.erase (at (row, index));
    }
    columns.tracks.erase (at (columns.tracks, index));
    markDirty();
    return true;
}

bool TsJuceGridComponent::setComponent (int column, int row, juce::Component* component)
{
    auto* cell = cellAt (column, row);
    if (cell == nullptr || ! canHold (component))
        return false;
    if (cell->component.get() == component)
        return true;

    // Ownership travels with a component taken from a grid that owned it, so it is never leaked.
    const bool owned = (component != nullptr && ownedByPreviousGrid (*component)) || ownsComponents;
    cell->componentGlide.stop();
    replace (cell->component, component, owned);
    if (component != nullptr)
        addAndMakeVisible (component);
    markDirty();
    return true;
}

juce::Component* TsJuceGridComponent::getComponent (int column, int row) const
{
    const auto* cell = cellAt (column, row);
    return cell != nullptr ? cell->component.get() : nullptr;
}

bool TsJuceGridComponent::setDrawable (int column, int row, juce::Component* drawable, bool owned, bool visible)
{
    auto* cell = cellAt (column, row);
    if (cell == nullptr)
        return false;
    if (cell->drawable.get() != drawable)
        cell->drawableGlide.stop();
    replace (cell->drawable, drawable, owned);
    if (drawable != nullptr)
        drawable->setVisible (visible);
    markDirty();
    return true;
}

void TsJuceGridComponent::setBackground (juce::Component* component, bool owned, bool visible)
{
    if (! canHold (component))
        return;
    if (component != nullptr && background.get() != component)
        owned = ownedByPreviousGrid (*component) || owned;
    replace (background, component, owned);
    if (component != nullptr)
    {
        addChildComponent (component, 0);
        component->setVisible (visible);
    }
    markDirty();
}

bool TsJuceGridComponent::setSpan (int column, int row, int columnSpan, int rowSpan)
{
    auto* cell = cellAt (column, row);
    if (cell == nullptr || columnSpan < 1 || rowSpan < 1 || column + columnSpan > getNumColumns()
        || row + rowSpan > getNumRows())
        return false;
    return update (std::tie (cell->columnSpan, cell->rowSpan), std::make_tuple (columnSpan, rowSpan));
}

bool TsJuceGridComponent::resetSpans (int column, int row, int numColumns, int numRows)
{
    const auto block = juce::Rectangle<int> (column, row, numColumns, numRows)
                           .getIntersection ({ 0, 0, getNumColumns(), getNumRows() });
    if (block.isEmpty())
        return false;
    for (int r = block.getY(); r < block.getBottom(); ++r)
        for (int c = block.getX(); c < block.getRight(); ++c)
            setSpan (c, r, 1, 1);
    return true;
}

bool TsJuceGridComponent::setRowSize (int index, int size, bool fixed)
{
    return size >= 0 && editTrack (rows, index, [=] (auto& track) { track.size = size; track.fixed = fixed; });
}

bool TsJuceGridComponent::setColumnSize (int index, int size, bool fixed)
{
    return size >= 0 && editTrack (columns, index, [=] (auto& track) { track.size = size; track.fixed = fixed; });
}

bool TsJuceGridComponent::setRowLimits (int index, int minimum, int maximum)
{
    return editTrack (rows, index, [=] (auto& track) { track.minimum = noLimitBelowOne (minimum); track.maximum = noLimitBelowOne (maximum); });
}

bool TsJuceGridComponent::setColumnLimits (int index, int minimum, int maximum)
{
    return editTrack (columns, index, [=] (auto& track) { track.minimum = noLimitBelowOne (minimum); track.maximum = noLimitBelowOne (maximum); });
}

bool TsJuceGridComponent::setRowAlignment (int index, int code)
{
    return TsJuceGridAlignment::isKnown (code) && editTrack (rows, index, [=] (auto& track) { track.alignment = code; });
}

bool TsJuceGridComponent::setColumnAlignment (int index, int code)
{
    return TsJuceGridAlignment::isKnown (code) && editTrack (columns, index, [=] (auto& track) { track.alignment = code; });
}

bool TsJuceGridComponent::collapseRow (int index, bool collapsed)
{
    return editTrack (rows, index, [=] (auto& track) { track.collapsed = collapsed; });
}

bool TsJuceGridComponent::collapseColumn (int index, bool collapsed)
{
    return editTrack (columns, index, [=] (auto& track) { track.collapsed = collapsed; });
}

bool TsJuceGridComponent::setCellAlignment (int column, int row, int code)
{
    auto* cell = cellAt (column, row);
    return cell != nullptr && TsJuceGridAlignment::isKnown (code) && update (std::tie (cell->alignment), std::make_tuple (code));
}

bool TsJuceGridComponent::setGaps (int columnGap, int rowGap)
{
    return columnGap >= 0 && rowGap >= 0 && update (std::tie (columns.gap, rows.gap), std::make_tuple (columnGap, rowGap));
}

bool TsJuceGridComponent::setDefaultAlignment (int code)
{
    return TsJuceGridAlignment::isKnown (code) && update (std::tie (defaultAlignment), std::make_tuple (code));
}

bool TsJuceGridComponent::setDistributionModes (int rowMode, int columnMode)
{
    const auto isMode = [] (int mode) { return mode >= 0 && mode <= TsJuceGridAxis::lastMode; };
    return isMode (rowMode) && isMode (columnMode)
        && update (std::tie (rows.mode, columns.mode), std::make_tuple (rowMode, columnMode));
}

bool TsJuceGridComponent::setAutoLayout (bool shouldLayOutAtOnce)
{
    return update (std::tie (autoLayout), std::make_tuple (shouldLayOutAtOnce));
}

bool TsJuceGridComponent::setOwnsComponents (bool shouldOwn)
{
    ownsComponents = shouldOwn;
    return true;
}

bool TsJuceGridComponent::setAnimation (bool on, int axes, int speed, bool clampToGrid)
{
    if (axes < TsJuceGridGlide::horizontal || axes > TsJuceGridGlide::both || speed < 0)
        return false;
    return update (std::tie (animation.on, animation.axes, animation.speed, animation.clampToGrid),
                   std::make_tuple (on, axes, speed, clampToGrid));
}

bool TsJuceGridComponent::setShowCellOutlines (bool shouldShow)
{
    if (showCellOutlines != shouldShow)
    {
        showCellOutlines = shouldShow;
        repaint();
    }
    return true;
}

bool TsJuceGridComponent::setTrackCounts (int numColumns, int numRows)
{
    if (numColumns < 0 || numRows < 0)
        return false;
    while (getNumColumns() < numColumns) insertColumn (getNumColumns());
    while (getNumColumns() > numColumns) removeColumn (getNumColumns() - 1);
    while (getNumRows() < numRows) insertRow (getNumRows());
    while (getNumRows() > numRows) removeRow (getNumRows() - 1);
    markDirty();
    return true;
}

juce::Rectangle<int> TsJuceGridComponent::getCellBounds (int column, int row) const
{
    const auto* cell = cellAt (column, row);
    return cell != nullptr ? cell->bounds : juce::Rectangle<int> {};
}

void TsJuceGridComponent::markDirty()
{
    dirty = true;
    if (autoLayout)
        layout();
}

void TsJuceGridComponent::layout()
{
    if (! dirty)
        return;
    dirty = false;

    laidOutArea = getLocalBounds();
    if (background != nullptr)
        background->setBounds (laidOutArea);

    const auto rowStarts = rows.layOut (getHeight());
    const auto columnStarts = columns.layOut (getWidth());
    for (int r = 0; r < getNumRows(); ++r)
    {
        for (int c = 0; c < getNumColumns(); ++c)
        {
            auto& cell = cells[static_cast<size_t> (r)][static_cast<size_t> (c)];
            cell.bounds = { columnStarts[static_cast<size_t> (c)], rowStarts[static_cast<size_t> (r)],
                            columns.spanLength (columnStarts, c, cell.columnSpan),
                            rows.spanLength (rowStarts, r, cell.rowSpan) };
            const auto code = alignmentOf (cell, c, r);
            if (cell.component != nullptr)
                place (*cell.component, cell.componentGlide, code, cell.bounds);
            if (cell.drawable != nullptr)
                place (*cell.drawable, cell.drawableGlide, code, cell.bounds);
        }
    }
    if (showCellOutlines)
        repaint();
}

bool TsJuceGridComponent::advanceAnimation()
{
    const auto smoothing = TsJuceGridGlide::smoothingForSpeed (animation.speed);
    bool anyMoving = false;
    for (auto& row : cells)
    {
        for (auto& cell : row)
        {
            glide (cell.componentGlide, smoothing);
            glide (cell.drawableGlide, smoothing);
            anyMoving = anyMoving || cell.componentGlide.isMoving() || cell.drawableGlide.isMoving();
        }
    }
    return anyMoving;
}

void TsJuceGridComponent::paintOverChildren (juce::Graphics& g)
{
    if (! showCellOutlines)
        return;
    for (const auto& row : cells)
    {
        for (const auto& cell : row)
        {
            g.setColour (cell.columnSpan > 1 || cell.rowSpan > 1 ? spanningCellOutline : cellOutline);
            g.drawRect (cell.bounds);
        }
    }
}

TsJuceGridCell* TsJuceGridComponent::cellAt (int column, int row)
{
    return isIndex (row, cells.size()) && isIndex (column, columns.tracks.size())
             ? &cells[static_cast<size_t> (row)][static_cast<size_t> (column)]
             : nullptr;
}

const TsJuceGridCell* TsJuceGridComponent::cellAt (int column, int row) const
{
    return const_cast<TsJuceGridComponent*> (this)->cellAt (column, row);
}

template <typename Fields, typename Values>
bool TsJuceGridComponent::update (Fields fields, const Values& values)
{
    if (fields != values)
    {
        fields = values;
        markDirty();
    }
    return true;
}

bool TsJuceGridComponent::editTrack (TsJuceGridAxis& axis, int index, const std::function<void (TsJuceGridTrack&)>& edit)
{
    if (! isIndex (index, axis.tracks.size()))
        return false;
    auto& track = axis.tracks[static_cast<size_t> (index)];
    auto edited = track;
    edit (edited);
    if (! edited.requestsSameAs (track))
    {
        track = edited;
        markDirty();
    }
    return true;
}

void TsJuceGridComponent::hold (Held& slot, juce::Component& component, bool owned)
{
    component.addComponentListener (this);
    slot.set (&component, owned);
}

void TsJuceGridComponent::forget (Held& slot)
{
    if (slot == nullptr)
        return;
    slot->removeComponentListener (this);
    if (slot->getParentComponent() == this)
        removeChildComponent (slot.get());
    slot.release();
}

void TsJuceGridComponent::discard (Held& slot)
{
    auto* component = slot.get();
    const bool owned = slot.willDeleteObject();
    forget (slot);
    if (owned)
        delete component;
}

void TsJuceGridComponent::replace (Held& slot, juce::Component* component, bool owned)
{
    if (slot.get() != component)
    {
        discard (slot);
        if (component != nullptr)
            hold (slot, *component, owned);
    }
    else if (component != nullptr)
    {
        slot.set (component, owned);
    }
}

void TsJuceGridComponent::discardCell (TsJuceGridCell& cell)
{
    discard (cell.component);
    discard (cell.drawable);
}

bool TsJuceGridComponent::giveUp (juce::Component& component)
{
    const auto release = [this] (Held& slot)
    {
        const bool owned = slot.willDeleteObject();
        forget (slot);
        markDirty();
        return owned;
    };
    if (background.get() == &component)
        return release (background);
    for (auto& row : cells)
    {
        for (auto& cell : row)
        {
            if (cell.component.get() == &component)
            {
                cell.componentGlide.stop();
                return release (cell.component);
            }
        }
    }
    return false;
}

bool TsJuceGridComponent::canHold (const juce::Component* component) const
{
    return component == nullptr || (component != this && ! component->isParentOf (this));
}

bool TsJuceGridComponent::ownedByPreviousGrid (juce::Component& component)
{
    auto* previousGrid = dynamic_cast<TsJuceGridComponent*> (component.getParentComponent());
    return previousGrid != nullptr && previousGrid->giveUp (component);
}

int TsJuceGridComponent::alignmentOf (const TsJuceGridCell& cell, int column, int row) const
{
    for (const int code : { cell.alignment, columns.tracks[static_cast<size_t> (column)].alignment,
                            rows.tracks[static_cast<size_t> (row)].alignment })
        if (code != TsJuceGridAlignment::none)
            return code;
    return defaultAlignment;
}

void TsJuceGridComponent::place (juce::Component& component, TsJuceGridGlide& glide, int code,
                                 juce::Rectangle<int> cellBounds)
{
    const auto target = TsJuceGridAlignment::place (code, cellBounds, component.getWidth(), component.getHeight());
    // A component with no area yet has nothing to glide from.
    if (animation.on && ! component.getBounds().isEmpty())
    {
        glide.moveTo (component, target);
        return;
    }
    glide.stop();
    component.setBounds (target);
}

void TsJuceGridComponent::glide (TsJuceGridGlide& glide, float smoothing)
{
    if (const auto shown = glide.step (smoothing, animation.axes))
        (new ResizeMessage (glide.getComponent(), animation.clampToGrid ? shown->constrainedWithin (laidOutArea) : *shown))->post();
}
