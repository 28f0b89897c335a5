#include "framework/editor/TsJuceColourPicker.h"

#include "framework/editor/TsOglComponent.h"
#include "framework/processor/TsSelector.h"

TsJuceColourPicker::TsJuceColourPicker (const juce::String& componentName) : TsJuceButton (componentName) {}

void TsJuceColourPicker::setGrid (juce::Point<int> offset, juce::Point<int> cellSize, std::vector<int> rowTable,
                                  std::vector<int> columnTable)
{
    waitUntilNotInRender();
    const juce::SpinLock::ScopedLockType replacing (getTextLock());
    m_offset = offset;
    m_cellSize = { std::max (1, cellSize.x), std::max (1, cellSize.y) };
    m_rowTable = std::move (rowTable);
    m_columnTable = std::move (columnTable);
}

juce::uint32 TsJuceColourPicker::paletteColour (int entry) noexcept
{
    const int column = entry % entriesPerPaletteRow, row = entry / entriesPerPaletteRow;
    // The last column of each row is a grey.
    const float saturation = column == entriesPerPaletteRow - 1 ? 0.0f : 0.8f;
    const float brightness = juce::jlimit (0.1f, 1.0f, 1.0f - 0.04f * static_cast<float> (row));
    return juce::Colour::fromHSV (static_cast<float> (column) / (entriesPerPaletteRow - 1), saturation, brightness, 1.0f).getARGB();
}

int TsJuceColourPicker::entryAt (juce::Point<float> position) const noexcept
{
    const auto local = position.toInt() - m_offset;
    if (local.x < 0 || local.y < 0)
        return -1;
    const auto column = static_cast<size_t> (local.x / m_cellSize.x), row = static_cast<size_t> (local.y / m_cellSize.y);
    if (column >= m_columnTable.size() || row >= m_rowTable.size())
        return -1;
    return m_rowTable[row] * entriesPerPaletteRow + m_columnTable[column];
}

void TsJuceColourPicker::mouseDown (const juce::MouseEvent& e)
{
    if (interceptMouseDown (e) || isDisabled())
        return;
    const int entry = entryAt (e.position);
    if (entry < 0)
        return;
    beginGesture();
    setValue (TsSelector::toValue (entry), true);
    endGesture();
}

void TsJuceColourPicker::mouseUp (const juce::MouseEvent&) {}

void TsJuceColourPicker::render (double)
{
    auto* surface = getSurface();
    fillBounds (getBackgroundColour (0));
    const juce::SpinLock::ScopedLockType reading (getTextLock());
    const int chosen = TsSelector::fromValue (getValue());
    for (size_t r = 0; r < m_rowTable.size(); ++r)
        for (size_t c = 0; c < m_columnTable.size(); ++c)
        {
            const int entry = m_rowTable[r] * entriesPerPaletteRow + m_columnTable[c];
            const juce::Rectangle<int> cell (m_offset.x + static_cast<int> (c) * m_cellSize.x,
                                             m_offset.y + static_cast<int> (r) * m_cellSize.y, m_cellSize.x, m_cellSize.y);
            surface->setColour (withOpacity (paletteColour (entry)));
            surface->fillRect (cell.reduced (1).toFloat());
            if (entry == chosen)
            {
                surface->setColour (withOpacity (0xffffffff));
                surface->drawRectOutline (cell);
            }
        }
}
