#include "framework/editor/TsPresetDialogs.h"

namespace TsPresetDialogs
{
Dialog describe (int mode, bool forFolder)
{
    const juce::StringArray confirm { "Yes", "No - cancel" }, enter { "Ok", "Cancel" };
    switch (mode)
    {
        case confirmDelete: return { "Are you sure you want to delete this?", confirm, false };
        case newFolderName: return { "Please enter the new folder name", enter, true };
        case confirmOverwrite: return { "Overwrite existing preset?", confirm, false };
        case actions:
            return { "What would you like to do?",
                     forFolder ? juce::StringArray { "Delete", "Rename", "Browse", "Cancel" }
                               : juce::StringArray { "Delete", "Rename", "Move", "Copy", "Browse", "Cancel" },
                     false };
        case newName: return { "Please enter the new name", enter, true };
        case moveTarget: return { "Please enter the name of the new folder", enter, true };
        default: return {};
    }
}
} // namespace TsPresetDialogs
