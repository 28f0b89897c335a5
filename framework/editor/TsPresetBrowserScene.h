#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// What a preset panel shows: its geometry, lists and texts as the message thread last laid them out.
// Drawing and hit testing both place everything through this one description, so a click lands on
// what was drawn there.
struct TsPresetBrowserScene
{
    static constexpr int maxDialogButtons = 8;
    static constexpr int menuBoxWidth = 15;

    // Each colour channel multiplied by 1 / (1 + amount); alpha kept.
    static juce::uint32 darken (juce::uint32 argb, float amount) noexcept;

    // Geometry, in panel pixels.
    int fontSize = 12, rowHeight = 15, textHeight = 13, textPadding = 2, gap = 5, columnGap = 15;
    int leftMargin = 10, rightEdge = 10, top = 10, bottomLimit = 10, numberWidth = 1, itemWidth = 215;
    int rowsPerColumn = 0, columnsPerPage = 1, pageCount = 1, page = 0;
    juce::Point<int> listOrigin;
    juce::Rectangle<int> next, previous, close, setDefault;

    // The visible items in list order.
    juce::StringArray items;
    // Each item's number, 1-based and two digits at least, while numbers are shown.
    juce::StringArray numbers;
    int currentItem = -1;
    bool showNumbers = true, showClose = true, showSetDefault = false;
    // Whether an item under the pointer offers the "..." menu.
    bool itemsHaveMenu = false;
    juce::uint32 highlight = 0xc8c4bc1c, textColour = 0xffffffff;

    // The folder column of the file panel.
    bool showFolders = false;
    juce::StringArray folders;
    int installedFolders = 0, selectedFolder = 0, folderColumnWidth = 120;
    int folderRowsPerPage = 0, folderRowsShown = 0, folderPageCount = 1, folderPage = 0;
    juce::Array<bool> folderSelectable;
    juce::Rectangle<int> folderNext, folderPrevious, newFolder, folderSetDefault, save;
    bool showSaveText = false;

    // A dialog replaces the lists while its mode is not 0.
    int dialogMode = 0;
    juce::String dialogMessage;
    juce::Rectangle<int> messageLine;
    juce::StringArray dialogButtons;
    std::array<juce::Rectangle<int>, maxDialogButtons> dialogButtonBoxes;

    int itemsPerPage() const noexcept { return rowsPerColumn * columnsPerPage; }
    // Item `index`'s box while it is on the current page, otherwise empty.
    juce::Rectangle<int> itemBox (int index) const noexcept;
    // The item drawn under the point, or -1.
    int itemAt (juce::Point<int> point) const noexcept;

    bool isUserFolder (int folder) const noexcept { return folder >= installedFolders && folder < folders.size(); }
    // Folder `folder`'s row while it is on the current folder page, otherwise empty.
    juce::Rectangle<int> folderBox (int folder) const noexcept;
    int folderColumnRight() const noexcept { return leftMargin + columnGap + folderColumnWidth + gap; }
};
