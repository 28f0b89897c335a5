#pragma once

#include "framework/editor/TsJuceGridComponent.h"
#include "framework/editor/TsOglChildComponent.h"

// The grid the render loop draws: background, then the cells' drawables, then the placed components,
// then (when asked) the cell outlines. Layout writes the glide targets the render thread reads, so
// every structural change and every layout holds the grid's lock, and so does each frame of the grid.
// Components it places that are drawn with OpenGL get the grid's owner editor.
class TsJuceOglGridComponent : public TsOglChildComponent, public TsJuceGridComponent
{
public:
    // Framework-wide developer switch: outlines on every OpenGL grid.
    static constexpr bool outlineAllCells = false;

    ~TsJuceOglGridComponent() override;

    // [message thread] Also hands the editor to every OpenGL component the grid holds.
    void setOwner (TsOglEditor* editor) override;

    bool insertRow (int index) override;
    bool insertColumn (int index) override;
    bool removeRow (int index) override;
    bool removeColumn (int index) override;
    bool setComponent (int column, int row, juce::Component* component) override;
    bool setDrawable (int column, int row, juce::Component* drawable, bool owned, bool visible) override;
    void setBackground (juce::Component* component, bool owned, bool visible) override;
    bool setSpan (int column, int row, int columnSpan, int rowSpan) override;
    bool resetSpans (int column, int row, int columns, int rows) override;
    void layout() override;
    bool setAnimation (bool on, int axes, int speed, bool clampToGrid) override;
    bool setShowCellOutlines (bool shouldShow) override;
    void componentBeingDeleted (juce::Component& component) override;

    // [render thread]
    void renderTree (double elapsedMs) override;
    const char* getTypeName() const override { return "TsJuceOglGridComponent"; }

private:
    // Locks this grid and, for a component taken from another OpenGL grid, that one too: the outer
    // grid first, as the render thread takes them.
    class StructureLock
    {
    public:
        StructureLock (TsJuceOglGridComponent& grid, juce::Component* arriving);

    private:
        StructureLock (TsJuceOglGridComponent& grid, TsJuceOglGridComponent* previous, bool);
        static TsJuceOglGridComponent* previousGridOf (TsJuceOglGridComponent& grid, juce::Component* arriving);

        juce::ScopedLock m_outer, m_inner;
    };

    void handOwner (juce::Component* component);
    void renderCells (double elapsedMs);
    void renderOutlines();

    juce::CriticalSection m_lock;
};
