/*
 * Maps the names a user sees onto preset files and folders below a user base and an installed
 * base, and lists, creates, copies, renames, moves and deletes them. Names pass through
 * TsPresetNames::escape on the way to disk and through getDisplayName on the way back. Lookups
 * compare display names, so files in the older "%" form are still found. The class holds only the
 * two bases and the installed list, and rereads the disk on each call. New files and moves go
 * through TsSafeFiles, and a taken name is answered with a numbered one from copyPreset or
 * moveToFreeName.
 */
#include "TsPresetLibrary.h"
#include "TsPresetFile.h"
#include "TsPresetNames.h"
#include "TsSafeFiles.h"

#include <filesystem>

namespace
{
// Numbered names are tried this far; a folder holding all of them gets nothing more.
constexpr int largestNumberSuffix = 9999;
enum class Kind { folders, presets };

// Read with the standard library: names that are not UTF-8 (possible on Linux) are unsafe in a
// juce::String, and such entries are not ours anyway. Hidden entries are left out.
juce::Array<juce::File> visibleChildren (const juce::File& folder, Kind kind)
{
    juce::Array<juce::File> children;
    std::error_code failure;
    // An error from opening or advancing the iterator ends the listing with whatever was found so
    // far.
    for (std::filesystem::directory_iterator entry (folder.getFullPathName().toStdString(), failure), end; ! failure && entry != end;
         entry.increment (failure))
    {
        const auto name = entry->path().filename().string();
        const bool wanted = kind == Kind::folders ? entry->is_directory (failure)
                                                  : entry->is_regular_file (failure) && entry->path().extension() == TsPresetFile::extension;
        if (wanted && ! name.empty() && name[0] != '.' && juce::CharPointer_UTF8::isValidString (name.c_str(), static_cast<int> (name.size())))
            children.add (folder.getChildFile (juce::String::fromUTF8 (name.c_str(), static_cast<int> (name.size()))));
    }
    // Entries come in the order the file system yields them; callers that show them sort them.
    return children;
}

// Appends a space and the number to the stem's full path, then the extension: stem ".../Lead" and
// number 2 give ".../Lead 2" plus the extension, or just ".../Lead 2" with the empty extension
// used for folders.
juce::File numbered (const juce::File& stem, int number, const juce::String& extension)
{
    return juce::File (stem.getFullPathName() + " " + juce::String (number) + extension);
}
} // namespace

juce::String TsPresetLibrary::getDisplayName (const juce::File& file)
{
    // Folders keep their whole file name and files lose their extension; isDirectory reads the
    // disk, so a path that does not exist is handled as a file.
    return TsPresetNames::unescape (file.isDirectory() ? file.getFileName() : file.getFileNameWithoutExtension());
}

TsPresetLibrary::TsPresetLibrary (const juce::File& user, const juce::File& installedFolders, const juce::Array<InstalledFolder>& declared)
    : userBase (user), installedBase (installedFolders), installed (declared)
{
}

bool TsPresetLibrary::isInstalledFolder (const juce::String& folder) const
{
    return std::any_of (installed.begin(), installed.end(), [&] (const InstalledFolder& f) { return f.name == folder; });
}

bool TsPresetLibrary::isSelectableFolder (const juce::String& folder) const
{
    // Only an installed folder declared not selectable fails; user folders and unknown names count
    // as selectable.
    return std::none_of (installed.begin(), installed.end(), [&] (const InstalledFolder& f) { return f.name == folder && ! f.selectable; });
}

bool TsPresetLibrary::isUserFolderName (const juce::String& folder) const
{
    return ! isInstalledFolder (folder) && TsPresetNames::isUsable (folder);
}

juce::File TsPresetLibrary::getFolderPath (const juce::String& folder) const
{
    // Installed names are checked first, so a user folder spelled like an installed one is never
    // reached through this method.
    if (isInstalledFolder (folder))
        return installedBase.getChildFile (folder);
    if (folder.isEmpty())
        return userBase;
    if (! TsPresetNames::isUsable (folder))
        return {};

    const auto path = userBase.getChildFile (TsPresetNames::escape (folder));
    if (path.isDirectory())
        return path;

    // Folders named in the older "%" form are found by the name they show.
    const auto shown = TsPresetNames::unescape (folder);
    for (const auto& candidate : visibleChildren (userBase, Kind::folders))
        if (getDisplayName (candidate) == shown)
            return candidate;
    // Nothing matched: the escaped path is returned although it does not exist yet, so callers
    // that need a folder check isDirectory.
    return path;
}

juce::String TsPresetLibrary::getFolderReferenceName (const juce::String& folder) const
{
    if (isInstalledFolder (folder) || folder.isEmpty())
        return folder;
    const auto path = getFolderPath (folder);
    // Gives the spelling found on disk, which can be the older "%" form; File() comes only from an
    // unusable name, whose escaped form is returned instead.
    return path != juce::File() ? path.getFileName() : TsPresetNames::escape (folder);
}

juce::StringArray TsPresetLibrary::listFolders() const
{
    juce::StringArray names;
    for (const auto& folder : visibleChildren (userBase, Kind::folders))
        names.add (getDisplayName (folder));

    // The new "User" folder is not added to this result; it appears from the next call on.
    if (names.isEmpty())
        createFolder ("User");

    names.sortNatural();
    // Each installed name is removed wherever sorting put it, together with any user folder
    // showing the same name, and reinserted at its declared index, so installed folders lead even
    // when absent from disk.
    for (int position = 0; position < installed.size(); ++position)
    {
        names.removeString (installed[position].name);
        names.insert (position, installed[position].name);
    }
    return names;
}

juce::Array<juce::File> TsPresetLibrary::listPresetFiles (const juce::String& folder) const
{
    const auto path = getFolderPath (folder);
    if (! path.isDirectory())
        return {};

    auto files = visibleChildren (path, Kind::presets);
    // Natural order compares digit runs by value, so "Preset 2" sorts before "Preset 10".
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        return getDisplayName (a).compareNatural (getDisplayName (b)) < 0;
    });
    return files;
}

juce::StringArray TsPresetLibrary::listPresets (const juce::String& folder) const
{
    juce::StringArray names;
    for (const auto& file : listPresetFiles (folder))
        names.add (getDisplayName (file));
    return names;
}

int TsPresetLibrary::find (const juce::String& folder, const juce::String& name) const
{
    return listPresets (folder).indexOf (name);
}

juce::File TsPresetLibrary::findPresetFile (const juce::String& folder, const juce::String& name) const
{
    for (const auto& file : listPresetFiles (folder))
        if (getDisplayName (file) == name)
            return file;
    return {};
}

juce::File TsPresetLibrary::getPresetPath (const juce::String& folder, const juce::String& name) const
{
    const auto path = getFolderPath (folder);
    if (path == juce::File() || ! TsPresetNames::isUsable (name))
        return {};
    // A file of that name in the older "%" form is the one the user sees, so it is the one replaced.
    const auto existing = findPresetFile (folder, name);
    // A new file gets the escaped name plus the preset extension, so "A/B" is saved as "A&2FB"
    // with that extension.
    return existing != juce::File() ? existing : path.getChildFile (TsPresetNames::escape (name) + TsPresetFile::extension);
}

juce::File TsPresetLibrary::getDefaultPresetPath() const
{
    return userBase.getChildFile (juce::String ("Default") + TsPresetFile::extension);
}

bool TsPresetLibrary::createFolder (const juce::String& name) const
{
    if (! isUserFolderName (name))
        return false;
    const auto path = userBase.getChildFile (TsPresetNames::escape (name));
    // The result of createDirectory is not used; success means the folder exists afterwards, so an
    // existing folder also gives true.
    path.createDirectory();
    return path.isDirectory();
}

bool TsPresetLibrary::deleteFolder (const juce::String& name) const
{
    if (! isUserFolderName (name))
        return false;
    const auto path = getFolderPath (name);
    // Only an existing folder directly inside the user base is ever deleted.
    return path.isDirectory() && path.getParentDirectory() == userBase && path.deleteRecursively();
}

bool TsPresetLibrary::deletePreset (const juce::String& folder, const juce::String& name) const
{
    if (isInstalledFolder (folder))
        return false;
    const auto file = findPresetFile (folder, name);
    return file.existsAsFile() && file.deleteFile();
}

juce::File TsPresetLibrary::copyPreset (const juce::String& folder, const juce::String& name) const
{
    const auto source = findPresetFile (folder, name);
    juce::MemoryBlock bytes;
    if (! source.existsAsFile() || ! source.loadFileAsData (bytes))
        return {};

    // The copy lands beside the source: "Lead" becomes "Lead 1", or "Lead 2" when "Lead 1" exists,
    // up to largestNumberSuffix.
    const auto stem = source.withFileExtension ({});
    for (int number = 1; number <= largestNumberSuffix; ++number)
    {
        const auto target = numbered (stem, number, TsPresetFile::extension);
        // If the name is taken between the exists check and the write, createWith fails and no
        // further number is tried.
        if (! target.exists())
            return TsSafeFiles::createWith (target, bytes) ? target : juce::File();
    }
    return {};
}

juce::File TsPresetLibrary::moveToFreeName (const juce::File& source, const juce::File& target, const juce::File& numberedStem) const
{
    if (target == source)
        return source;
    target.getParentDirectory().createDirectory();
    if (! target.exists())
        return TsSafeFiles::move (source, target) ? target : juce::File();

    // Numbered folders get no extension; numbered files keep the preset extension.
    const juce::String extension = source.isDirectory() ? juce::String() : juce::String (TsPresetFile::extension);
    for (int number = 1; number <= largestNumberSuffix; ++number)
    {
        const auto candidate = numbered (numberedStem, number, extension);
        if (! candidate.exists())
            return TsSafeFiles::move (source, candidate) ? candidate : juce::File();
    }
    return {};
}

juce::File TsPresetLibrary::renamePreset (const juce::String& folder, const juce::String& name, const juce::String& newName) const
{
    const auto source = findPresetFile (folder, name);
    if (isInstalledFolder (folder) || ! source.existsAsFile() || ! TsPresetNames::isUsable (newName))
        return {};
    const auto target = source.getSiblingFile (TsPresetNames::escape (newName) + TsPresetFile::extension);
    // The numbered fallback comes from the old name: renaming "A" to "B" while "B" exists gives "A
    // 1".
    return moveToFreeName (source, target, source.withFileExtension ({}));
}

juce::File TsPresetLibrary::movePreset (const juce::String& folder, const juce::String& name, const juce::String& targetFolder) const
{
    const auto source = findPresetFile (folder, name);
    const auto targetPath = getFolderPath (targetFolder);
    if (isInstalledFolder (folder) || ! source.existsAsFile() || targetPath == juce::File())
        return {};
    // Numbered in the target folder: a name taken there must not keep the preset where it was.
    return moveToFreeName (source, targetPath.getChildFile (source.getFileName()),
                           targetPath.getChildFile (source.getFileNameWithoutExtension()));
}

juce::File TsPresetLibrary::renameFolder (const juce::String& name, const juce::String& newName) const
{
    if (! isUserFolderName (name) || ! isUserFolderName (newName))
        return {};
    const auto source = getFolderPath (name);
    if (! source.isDirectory())
        return {};
    // The fallback is numbered from the old folder name, so renaming "Pads" onto a taken name
    // gives "Pads 1".
    return moveToFreeName (source, source.getSiblingFile (TsPresetNames::escape (newName)), source);
}

bool TsPresetLibrary::openFolder (const juce::String& folder) const
{
    const auto path = getFolderPath (folder);
    return path.isDirectory() && path.startAsProcess();
}
