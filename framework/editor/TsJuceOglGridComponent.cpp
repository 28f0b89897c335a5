#include "framework/editor/TsJuceOglGridComponent.h"

#include "framework/editor/TsOglComponent.h"

using namespace juce::gl;

namespace
{
constexpr juce::uint32 cellOutline = 0x8000c0ff;
constexpr juce::uint32 spanningCellOutline = 0xc0ff8000;
} // namespace

TsJuceOglGridComponent::StructureLock::StructureLock (TsJuceOglGridComponent& grid, juce::Component* arriving)
    : StructureLock (grid, previousGridOf (grid, arriving), false)
{
}

TsJuceOglGridComponent::StructureLock::StructureLock (TsJuceOglGridComponent& grid, TsJuceOglGridComponent* previous, bool)
    : m_outer (previous != nullptr && ! grid.isParentOf (previous) ? previous->m_lock : grid.m_lock),
      m_inner (previous != nullptr && grid.isParentOf (previous) ? previous->m_lock : grid.m_lock)
{
}

TsJuceOglGridComponent* TsJuceOglGridComponent::StructureLock::previousGridOf (TsJuceOglGridComponent& grid,
                                                                                juce::Component* arriving)
{
    auto* previous = arriving != nullptr ? dynamic_cast<TsJuceOglGridComponent*> (arriving->getParentComponent()) : nullptr;
    return previous != &grid ? previous : nullptr;
}

TsJuceOglGridComponent::~TsJuceOglGridComponent()
{
    // The base's destructor empties the cells; a frame must not be walking them meanwhile.
    const juce::ScopedLock lock (m_lock);
    setTrackCounts (0, 0);
    setBackground (nullptr, false, false);
}

void TsJuceOglGridComponent::setOwner (TsOglEditor* editor)
{
    TsOglChildComponent::setOwner (editor);
    handOwner (getBackground());
    forEachCell ([this] (const TsJuceGridCell& cell) {
        handOwner (cell.component.get());
        handOwner (cell.drawable.get());
    });
}

void TsJuceOglGridComponent::handOwner (juce::Component* component)
{
    if (auto* drawn = dynamic_cast<TsOglComponentUser*> (component))
        drawn->setOwner (getOwner());
}

bool TsJuceOglGridComponent::insertRow (int index)
{
    const juce::ScopedLock lock (m_lock);
    return TsJuceGridComponent::insertRow (index);
}

bool TsJuceOglGridComponent::insertColumn (int index)
{
    const juce::ScopedLock lock (m_lock);
    return TsJuceGridComponent::insertColumn (index);
}

bool TsJuceOglGridComponent::removeRow (int index)
{
    const juce::ScopedLock lock (m_lock);
    return TsJuceGridComponent::removeRow (index);
}

bool TsJuceOglGridComponent::removeColumn (int index)
{
    const juce::ScopedLock lock (m_lock);
    return TsJuceGridComponent::removeColumn (index);
}

bool TsJuceOglGridComponent::setComponent (int column, int row, juce::Component* component)
{
    // Before any lock: the owner change waits for the render thread to leave the component.
    handOwner (component);
    const StructureLock lock (*this, component);
    return TsJuceGridComponent::setComponent (column, row, component);
}

bool TsJuceOglGridComponent::setDrawable (int column, int row, juce::Component* drawable, bool owned, bool visible)
{
    handOwner (drawable);
    const juce::ScopedLock lock (m_lock);
    return TsJuceGridComponent::setDrawable (column, row, drawable, owned, visible);
}

void TsJuceOglGridComponent::setBackground (juce::Component* component, bool owned, bool visible)
{
    handOwner (component);
    const StructureLock lock (*this, component);
    TsJuceGridComponent::setBackground (component, owned, visible);
}

bool TsJuceOglGridComponent::setSpan (int column, int row, int columnSpan, int rowSpan)
{
    const juce::ScopedLock lock (m_lock);
    return TsJuceGridComponent::setSpan (column, row, columnSpan, rowSpan);
}

bool TsJuceOglGridComponent::resetSpans (int column, int row, int columns, int rows)
{
    const juce::ScopedLock lock (m_lock);
    return TsJuceGridComponent::resetSpans (column, row, columns, rows);
}

void TsJuceOglGridComponent::layout()
{
    const juce::ScopedLock lock (m_lock);
    TsJuceGridComponent::layout();
}

bool TsJuceOglGridComponent::setAnimation (bool on, int axes, int speed, bool clampToGrid)
{
    const juce::ScopedLock lock (m_lock);
    return TsJuceGridComponent::setAnimation (on, axes, speed, clampToGrid);
}

bool TsJuceOglGridComponent::setShowCellOutlines (bool shouldShow)
{
    const juce::ScopedLock lock (m_lock);
    return TsJuceGridComponent::setShowCellOutlines (shouldShow);
}

void TsJuceOglGridComponent::componentBeingDeleted (juce::Component& component)
{
    const juce::ScopedLock lock (m_lock);
    TsJuceGridComponent::componentBeingDeleted (component);
}

void TsJuceOglGridComponent::renderTree (double elapsedMs)
{
    auto* surface = getSurface();
    if (surface == nullptr)
        return;

    const juce::ScopedLock lock (m_lock);
    advanceAnimation();
    if (! isVisible())
        return;

    surface->getState().reset();
    glPushMatrix();
    glTranslatef (static_cast<float> (getX()), static_cast<float> (getY()), 0.0f);
    {
        const InRenderScope drawing (*this);
        render (elapsedMs);
    }
    renderCells (elapsedMs);
    if (isShowingCellOutlines() || outlineAllCells)
        renderOutlines();
    glPopMatrix();
}

void TsJuceOglGridComponent::renderCells (double elapsedMs)
{
    const auto drawIfVisible = [elapsedMs] (juce::Component* component) {
        if (auto* drawn = dynamic_cast<TsOglChildComponent*> (component); drawn != nullptr && component->isVisible())
            drawn->renderTree (elapsedMs);
    };

    auto* background = getBackground();
    drawIfVisible (background);
    forEachCell ([&] (const TsJuceGridCell& cell) { drawIfVisible (cell.drawable.get()); });
    for (auto* child : getChildren())
        if (child != background)
            drawIfVisible (child);
}

void TsJuceOglGridComponent::renderOutlines()
{
    auto* surface = getSurface();
    forEachCell ([surface] (const TsJuceGridCell& cell) {
        surface->setColour (cell.columnSpan > 1 || cell.rowSpan > 1 ? spanningCellOutline : cellOutline);
        surface->drawRectOutline (cell.bounds);
    });
}
