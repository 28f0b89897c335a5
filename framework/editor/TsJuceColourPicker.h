#pragma once

#include "framework/editor/TsJuceButton.h"

#include <vector>

// A grid of colour swatches; a click in column c and row r chooses palette entry
// rowTable[r] * 36 + columnTable[c], held as the entry / 1000.
class TsJuceColourPicker : public TsJuceButton
{
public:
    static constexpr int entriesPerPaletteRow = 36;

    explicit TsJuceColourPicker (const juce::String& componentName);

    const char* getTypeName() const override { return "TsJuceColourPicker"; }

    // [message thread] Waits for the render thread to leave the control.
    void setGrid (juce::Point<int> offset, juce::Point<int> cellSize, std::vector<int> rowTable, std::vector<int> columnTable);

    // Palette entry e: a hue per column of the palette row, lighter rows first.
    static juce::uint32 paletteColour (int entry) noexcept;
    // The entry under a point, or -1 outside the grid.
    int entryAt (juce::Point<float> position) const noexcept;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    void render (double elapsedMs) override;

private:
    juce::Point<int> m_offset, m_cellSize { 12, 12 };
    std::vector<int> m_rowTable, m_columnTable;
};
