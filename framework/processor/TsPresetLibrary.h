#pragma once

#include <juce_core/juce_core.h>

// The preset folders on disk: user folders below the user base, and the folders the product
// installs, which live below the installed base and are read-only here. Names are given as the
// user sees them; nothing is cached, every call looks at the disk.
class TsPresetLibrary
{
public:
    struct InstalledFolder
    {
        juce::String name;
        bool selectable = true; // a panel may open it
    };

    TsPresetLibrary (const juce::File& userBase, const juce::File& installedBase, const juce::Array<InstalledFolder>& installed);

    // A preset's or folder's name as the user sees it.
    static juce::String getDisplayName (const juce::File& presetFileOrFolder);

    const juce::File& getUserBase() const noexcept { return userBase; }
    const juce::File& getInstalledBase() const noexcept { return installedBase; }
    bool isInstalledFolder (const juce::String& folder) const;
    bool isSelectableFolder (const juce::String& folder) const;

    // The folder's path: an installed folder below the installed base, the empty name the user base
    // itself, any other name the user folder it names. File() for a name that cannot be a folder.
    juce::File getFolderPath (const juce::String& folder) const;
    // The folder's name as a preset reference keeps it: as it is spelled on disk.
    juce::String getFolderReferenceName (const juce::String& folder) const;

    // Installed folders first, in their declared order, then the user folders sorted. With no user
    // folder at all, "User" is created for the next listing.
    juce::StringArray listFolders() const;
    // Sorted by name, as the user sees them.
    juce::Array<juce::File> listPresetFiles (const juce::String& folder) const;
    juce::StringArray listPresets (const juce::String& folder) const;
    // The listed entry whose name equals `name`, or -1.
    int find (const juce::String& folder, const juce::String& name) const;
    juce::File findPresetFile (const juce::String& folder, const juce::String& name) const;
    // Where a preset of that name is saved; File() when the name or the folder cannot hold one.
    juce::File getPresetPath (const juce::String& folder, const juce::String& name) const;
    juce::File getDefaultPresetPath() const;

    bool createFolder (const juce::String& name) const;
    bool deleteFolder (const juce::String& name) const;
    bool deletePreset (const juce::String& folder, const juce::String& name) const;
    // Each returns the new file or folder, or File() when nothing was done. An existing target is
    // never replaced: the result then gets the first free " n" suffix.
    juce::File copyPreset (const juce::String& folder, const juce::String& name) const;
    juce::File renamePreset (const juce::String& folder, const juce::String& name, const juce::String& newName) const;
    juce::File movePreset (const juce::String& folder, const juce::String& name, const juce::String& targetFolder) const;
    juce::File renameFolder (const juce::String& name, const juce::String& newName) const;

    // Shows the folder in the system's file browser.
    bool openFolder (const juce::String& folder) const;

private:
    bool isUserFolderName (const juce::String& folder) const;
    juce::File moveToFreeName (const juce::File& source, const juce::File& target, const juce::File& numberedStem) const;

    juce::File userBase, installedBase;
    juce::Array<InstalledFolder> installed;
};
