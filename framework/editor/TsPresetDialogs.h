#pragma once

#include <juce_core/juce_core.h>

// The small dialogs of the preset file panel: what each asks and which buttons answer it.
namespace TsPresetDialogs
{
enum Mode
{
    listView = 0,
    confirmDelete = 1,
    newFolderName = 2,
    confirmOverwrite = 3,
    actions = 4,
    newName = 5,
    moveTarget = 6
};

struct Dialog
{
    juce::String message;
    juce::StringArray buttons;
    bool usesTextField = false;
};

// The actions dialog offers a folder fewer buttons than a preset.
Dialog describe (int mode, bool forFolder);
} // namespace TsPresetDialogs
