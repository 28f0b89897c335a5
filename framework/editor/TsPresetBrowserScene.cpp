#include "framework/editor/TsPresetBrowserScene.h"

juce::uint32 TsPresetBrowserScene::darken (juce::uint32 argb, float amount) noexcept
{
    const auto channel = [&] (int shift) {
        return static_cast<juce::uint32> (static_cast<float> ((argb >> shift) & 0xffu) / (1.0f + amount)) << shift;
    };
    return (argb & 0xff000000u) | channel (16) | channel (8) | channel (0);
}

juce::Rectangle<int> TsPresetBrowserScene::itemBox (int index) const noexcept
{
    const int slot = index - page * itemsPerPage();
    if (rowsPerColumn <= 0 || index >= items.size() || slot < 0 || slot >= itemsPerPage())
        return {};
    return { listOrigin.x + (slot / rowsPerColumn) * itemWidth, listOrigin.y + (slot % rowsPerColumn) * rowHeight, itemWidth,
             textHeight };
}

int TsPresetBrowserScene::itemAt (juce::Point<int> point) const noexcept
{
    if (rowsPerColumn <= 0 || itemWidth <= 0 || point.x < listOrigin.x || point.y <= listOrigin.y)
        return -1;
    const int column = (point.x - listOrigin.x) / itemWidth, row = (point.y - listOrigin.y) / rowHeight;
    if (row >= rowsPerColumn || column >= columnsPerPage)
        return -1;
    const int index = row + rowsPerColumn * (column + page * columnsPerPage);
    return index < items.size() ? index : -1;
}

juce::Rectangle<int> TsPresetBrowserScene::folderBox (int folder) const noexcept
{
    const int row = folder - folderPage * folderRowsPerPage;
    if (! showFolders || row < 0 || row >= folderRowsShown || folder >= folders.size())
        return {};
    return { leftMargin, top + row * rowHeight, folderColumnRight() - leftMargin, textHeight };
}
