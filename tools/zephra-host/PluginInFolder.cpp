/*
 * Finds the single plug-in in a folder and creates instances of exactly that copy. find sorts the
 * folder's contents into VST3 bundles, LV2 bundles and VST2 libraries, refuses unless exactly one
 * kind is present, and hands that list to findVst3, findLv2 or findVst2, which fill in the
 * description and either the format or the library that createInstance uses later. For LV2, a
 * ShadowHome points HOME at a temporary folder of links while JUCE's LV2 hosting is created and
 * lives as long as the object; createInstance then checks the dynamic loader's list for the
 * declared binary. VST2 goes through Vst2Instance instead of a JUCE format.
 */
#include "PluginInFolder.h"
#include "Lv2Bundles.h"
#include "Vst2Instance.h"

#include <cstdlib>
#include <link.h>
#include <optional>
#include <string>

namespace
{
// Either the folder itself, when it carries the extension, or its immediate subfolders with that
// extension, without recursion. Example: build/ holding A.vst3/ and B.vst3/ gives both; A.vst3/
// given directly gives only itself.
juce::Array<juce::File> bundlesIn (const juce::File& folder, const juce::String& extension)
{
    if (folder.hasFileExtension (extension))
        return { folder };
    return folder.findChildFiles (juce::File::findDirectories, false, "*" + extension);
}

// VST2 libraries: the file itself, or those directly in a folder that is no bundle (bundles hold
// their own libraries).
juce::Array<juce::File> librariesIn (const juce::File& folder)
{
    if (folder.existsAsFile() && folder.hasFileExtension (".so"))
        return { folder };
    // A bundle given directly yields no VST2 libraries even when it holds .so files, so one VST3
    // or LV2 bundle is never counted as two formats.
    if (folder.hasFileExtension (".vst3;.lv2"))
        return {};
    return folder.findChildFiles (juce::File::findFiles, false, "*.so");
}

// Resolves symlinks and relative parts so two spellings of one file compare equal; realpath
// allocates with malloc, hence free as the deleter, and an empty string stands for a path that
// does not resolve.
std::string canonicalPath (const char* path)
{
    const std::unique_ptr<char, decltype (&free)> resolved (realpath (path, nullptr), free);
    return resolved != nullptr ? resolved.get() : "";
}

// Walks every object the dynamic loader has mapped and compares canonical paths, so a library
// reached through the ShadowHome links or any other symlink still matches its target.
bool isLoadedLibrary (const juce::File& library)
{
    struct Search
    {
        std::string wanted;
        bool found = false;
    } search { canonicalPath (library.getFullPathName().toRawUTF8()) };
    // Without this, an unresolvable path would match any loader entry whose own path also fails to
    // resolve, since both give an empty string.
    if (search.wanted.empty())
        return false;

    dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* data)
    {
        auto& s = *static_cast<Search*> (data);
        // The main program's entry has an empty name and is skipped; returning 1 stops the walk at
        // the first match, so found stays true.
        s.found = info->dlpi_name != nullptr && *info->dlpi_name != 0 && canonicalPath (info->dlpi_name) == s.wanted;
        return s.found ? 1 : 0;
    }, &search);
    return search.found;
}

// Sets an environment variable for the life of the object.
class ScopedEnvironmentValue
{
public:
    // The old value is copied into a std::string because the pointer getenv returns may be
    // overwritten by the setenv that follows.
    ScopedEnvironmentValue (const char* name, const juce::String& value) : name (name)
    {
        if (const char* old = std::getenv (name))
            previous = old;
        setenv (name, value.toRawUTF8(), 1);
    }

    // Restores the prior state exactly: a variable that was absent is removed again instead of
    // being left set.
    ~ScopedEnvironmentValue()
    {
        if (previous.has_value())
            setenv (name, previous->c_str(), 1);
        else
            unsetenv (name);
    }

    ScopedEnvironmentValue (const ScopedEnvironmentValue&) = delete;
    ScopedEnvironmentValue& operator= (const ScopedEnvironmentValue&) = delete;

private:
    const char* name;
    std::optional<std::string> previous;
};
} // namespace

// JUCE's LV2 hosting loads the user's and the system's LV2 folders when it is created, the user's
// "~/.lv2" first, and lilv keeps the first copy of a URI it meets. While it is created, HOME names a
// temporary folder whose ".lv2" links only to the bundles given, so those are the copies it keeps.
class PluginInFolder::ShadowHome
{
public:
    // getNonexistentChildFile picks a name not yet in use under the temp folder; each bundle
    // becomes a symlink of the same name inside .lv2.
    explicit ShadowHome (const juce::Array<juce::File>& bundles)
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zephra-host-home-", ""))
    {
        const auto lv2 = folder.getChildFile (".lv2");
        lv2.createDirectory();
        for (const auto& bundle : bundles)
            bundle.createSymbolicLink (lv2.getChildFile (bundle.getFileName()), true);
    }

    // The folder stays while the hosting lives: lilv reads the bundles' files when it needs them.
    ~ShadowHome() { folder.deleteRecursively(); }

    std::unique_ptr<juce::AudioPluginFormat> createLv2Hosting() const
    {
        // HOME reverts when this scope ends, right after the hosting is constructed and before it
        // is returned.
        const ScopedEnvironmentValue home ("HOME", folder.getFullPathName());
        return std::make_unique<juce::LV2PluginFormat>();
    }

private:
    juce::File folder;
};

PluginInFolder::~PluginInFolder() = default;

// Rejects a missing folder, then a folder with no plug-in or with more than one format, before any
// plug-in code runs. Example: one .vst3 bundle beside one .so library gives kinds 2 and is
// refused.
std::unique_ptr<PluginInFolder> PluginInFolder::find (const juce::File& folder, juce::String& error)
{
    if (! folder.exists())
    {
        error = "no such folder: " + folder.getFullPathName();
        return nullptr;
    }

    const auto vst3 = bundlesIn (folder, ".vst3"), lv2 = bundlesIn (folder, ".lv2"), vst2 = librariesIn (folder);
    const int kinds = (vst3.isEmpty() ? 0 : 1) + (lv2.isEmpty() ? 0 : 1) + (vst2.isEmpty() ? 0 : 1);
    if (kinds != 1)
    {
        error = (kinds == 0 ? "no .vst3 or .lv2 bundle and no VST2 library in " : "plug-ins of more than one format in ")
                + folder.getFullPathName();
        return nullptr;
    }

    // The private constructor rules out make_unique here.
    std::unique_ptr<PluginInFolder> found (new PluginInFolder());
    const bool ok = ! vst3.isEmpty() ? found->findVst3 (vst3, error) : ! lv2.isEmpty() ? found->findLv2 (lv2, error) : found->findVst2 (vst2, error);
    return ok ? std::move (found) : nullptr;
}

// Each bundle is scanned, and the total over all bundles must be exactly one class; the error
// lists every class found with its path so the extra one can be told apart.
bool PluginInFolder::findVst3 (const juce::Array<juce::File>& bundles, juce::String& error)
{
    format = std::make_unique<juce::VST3PluginFormat>();
    juce::OwnedArray<juce::PluginDescription> types;
    for (const auto& bundle : bundles)
        format->findAllTypesForFile (types, bundle.getFullPathName());

    if (types.size() != 1)
    {
        juce::StringArray names;
        for (const auto* type : types)
            names.add (type->name + " (" + type->fileOrIdentifier + ")");
        error = juce::String (types.size()) + " VST3 plug-ins where one is expected: " + names.joinIntoString (", ");
        return false;
    }
    description = *types[0];
    return true;
}

// The plug-ins are counted from the bundles' own declarations before any hosting is built, so a
// folder declaring two URIs is refused without creating a shadow home.
bool PluginInFolder::findLv2 (const juce::Array<juce::File>& bundles, juce::String& error)
{
    const auto declared = Lv2Bundles::declaredBy (bundles);
    if (declared.size() != 1)
    {
        juce::StringArray uris;
        for (const auto& plugin : declared)
            uris.add (plugin.uri);
        error = juce::String (declared.size()) + " LV2 plug-ins where one is expected: " + uris.joinIntoString (", ");
        return false;
    }

    // Members are destroyed in reverse order of declaration, so format goes before shadowHome and
    // the linked folder outlives the hosting that reads from it.
    shadowHome = std::make_unique<ShadowHome> (bundles);
    format = shadowHome->createLv2Hosting();
    juce::OwnedArray<juce::PluginDescription> types;
    format->findAllTypesForFile (types, declared[0].uri);
    if (types.isEmpty())
    {
        error = "JUCE's LV2 hosting does not list " + declared[0].uri;
        return false;
    }
    description = *types[0];
    // Kept so createInstance can confirm this library, not another copy, was the one loaded.
    binary = declared[0].binary;
    return true;
}

// Nothing from the library is loaded here, so the description holds only the format name, the file
// name without extension as name, and the path.
bool PluginInFolder::findVst2 (const juce::Array<juce::File>& libraries, juce::String& error)
{
    if (libraries.size() != 1)
    {
        error = juce::String (libraries.size()) + " VST2 libraries where one is expected in " + libraries[0].getParentDirectory().getFullPathName();
        return false;
    }
    vst2Library = libraries[0];
    description.pluginFormatName = "VST";
    description.name = vst2Library.getFileNameWithoutExtension();
    description.fileOrIdentifier = vst2Library.getFullPathName();
    return true;
}

// A set vst2Library selects Vst2Instance; otherwise the stored JUCE format builds the instance.
// binary is empty for VST3, so the loaded-library check applies to LV2 only, and an LV2 instance
// is dropped when a copy other than the declared binary got loaded.
std::unique_ptr<juce::AudioPluginInstance> PluginInFolder::createInstance (double sampleRate, int blockSize, juce::String& error)
{
    if (vst2Library != juce::File())
    {
        auto instance = Vst2Instance::load (vst2Library, error);
        if (instance != nullptr)
            instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
        return instance;
    }
    auto instance = format->createInstanceFromDescription (description, sampleRate, blockSize, error);
    if (instance != nullptr && binary != juce::File() && ! isLoadedLibrary (binary))
    {
        error = "another copy of " + description.fileOrIdentifier + " was loaded instead of " + binary.getFullPathName();
        return nullptr;
    }
    return instance;
}
