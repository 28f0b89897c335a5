// The preset files of TsJuceProcessorBase: loading, stepping, saving, the modified check, the
// start-up default and the migration of the default older versions kept in the machine store.
#include "TsJuceProcessorBase.h"
#include "TsMachineStore.h"

namespace
{
// Name of the start-up default preset: setCurrentAsDefault writes it with an empty folder
// reference, and startPresetLibrary looks it up in the empty folder.
const juce::String defaultPresetName { "Default" };
const juce::String legacyDefaultPrefix { "TJDEFAULT " };
// Passed as the default to readFloat, so a result exactly equal to it means the legacy value is
// not in the store at all.
constexpr float legacyValueAbsent = -100000000.0f;
// Differences up to this size count as unchanged in isPresetModified; for example, a baseline of
// 0.5 and a slot value of 0.5000004 differ by 4e-7, so the preset is not modified.
constexpr float modifiedTolerance = 0.000001f;

// Returns an empty string when the stored bytes are not valid UTF-8, so callers treat bad text the
// same as a missing value.
juce::String readStoreText (TsMachineStore& store, const std::string& subKey, const char* valueName)
{
    const auto text = store.readString (subKey, valueName);
    return juce::CharPointer_UTF8::isValidString (text.c_str(), static_cast<int> (text.size())) ? juce::String::fromUTF8 (text.c_str())
                                                                                               : juce::String();
}
} // namespace

// Rebuilt on every call, so folders declared with declareInstalledPresetFolder appear the next
// time it is asked for. When no install folder is set, the installed base is the same folder as
// the user base.
TsPresetLibrary TsJuceProcessorBase::getPresetLibrary()
{
    const auto withLayout = [this] (const juce::File& base)
    {
        // A trailing separator is added before getLayoutSuffix sees the path, and whatever it
        // returns is used as the folder.
        return juce::File (getLayoutSuffix (base.getFullPathName() + juce::File::getSeparatorString()));
    };
    const auto userBase = TsJuceEnvironment::getUserApplicationDataFolder()
                              .getChildFile (TsJuceEnvironment::makerName)
                              .getChildFile ("Presets")
                              .getChildFile (getRegistryKeyName());
    const auto installedBase = environment->getInstallFolder().isNotEmpty() ? environment->getInstallFolderPath ("Presets") : userBase;
    return { withLayout (userBase), withLayout (installedBase), installedPresetFolders };
}

void TsJuceProcessorBase::declareInstalledPresetFolder (const juce::String& name, bool selectable)
{
    // Duplicate names are not checked; each call adds one more entry.
    installedPresetFolders.add ({ name, selectable });
}

TsPresetFile::Schema TsJuceProcessorBase::getPresetSchema()
{
    // Keys and defaults are added in parameter index order, so entry i of each belongs to host
    // parameter i; the same schema is used for reading and for writing.
    TsPresetFile::Schema schema { getRegistryKeyName(), getProductVersion(), {}, {} };
    for (int index = 0; index < numHostParameters; ++index)
    {
        schema.keys.add (getParamRecord (index).key);
        schema.defaults.push_back (getParamRecord (index).defaultValue);
    }
    return schema;
}

//==============================================================================
bool TsJuceProcessorBase::loadPresetFile (const juce::String& folder, const juce::String& name)
{
    // Falls back in three steps: the named file, else the first file of that folder, else the
    // first file of the first folder. juce::Array returns an empty juce::File for index 0 of an
    // empty list, which is what the checks compare against.
    const auto library = getPresetLibrary();
    auto file = library.findPresetFile (folder, name);
    if (file == juce::File())
        file = library.listPresetFiles (folder)[0];
    if (file == juce::File())
        return loadFirstPresetOfFirstFolder (library);
    return loadFromFile (library, folder, file, true);
}

// Moves through the current folder with wrap-around. For example, with 5 files and the current one
// at 4, step 1 gives (4+1+5)%5 = 0, and step -1 from 0 gives 4. If the current name is not in the
// list, the first file is loaded.
bool TsJuceProcessorBase::stepPreset (int step)
{
    // During an undo or redo the restored values come only from the recorded actions.
    if (isPerformingUndoRedo())
        return false;

    const auto library = getPresetLibrary();
    const auto folder = getPresetFolderName();
    const auto files = library.listPresetFiles (folder);
    if (files.isEmpty())
        return loadFirstPresetOfFirstFolder (library);

    const auto name = getPresetFileName();
    int current = -1;
    // Stops at the first match, so two files with the same display name always resolve to the
    // earlier one.
    for (int entry = 0; entry < files.size() && current < 0; ++entry)
        if (TsPresetLibrary::getDisplayName (files[entry]) == name)
            current = entry;

    const int next = current < 0 ? 0 : (current + step + files.size()) % files.size();
    return loadFromFile (library, folder, files[next], true);
}

bool TsJuceProcessorBase::loadFirstPresetOfFirstFolder (const TsPresetLibrary& library)
{
    const auto folder = library.listFolders()[0];
    const auto file = library.listPresetFiles (folder)[0];
    // Returns false on an empty library without touching any state.
    return file != juce::File() && loadFromFile (library, folder, file, true);
}

// If the file cannot be read against the schema, loadPreset is never called and the processor
// keeps its values.
bool TsJuceProcessorBase::loadFromFile (const TsPresetLibrary& library, const juce::String& folder, const juce::File& file, bool remember)
{
    TsPresetFile preset (library.getFolderReferenceName (folder), TsPresetLibrary::getDisplayName (file));
    return preset.read (file, getPresetSchema()) && loadPreset (preset, remember);
}

// Order matters here: product data is read before parameters, the slot is copied from the
// parameters that were just applied, and listeners and the modified baseline see the final values.
bool TsJuceProcessorBase::loadPreset (const TsPresetFile& preset, bool remember)
{
    if (! preset.isLoaded())
        return false;
    if (const auto& unreadable = preset.getUnreadableValues(); ! unreadable.isEmpty())
        juce::Logger::writeToLog ("preset '" + preset.getDisplayName() + "': unreadable values left at their defaults: "
                                  + unreadable.joinIntoString (", "));

    // Held until the function returns, so the slot, the reference and the baseline change
    // together.
    const juce::ScopedLock stateGuard (stateLock);
    if (const auto& data = preset.getProductData(); data.isNotEmpty())
        readProductData (data.toRawUTF8(), data.getNumBytesAsUTF8());

    applyParameterValues (preset.getValues(), true);

    // The slot takes its values from the parameters after they are applied, not from the file, so
    // it holds what the processor actually uses.
    auto& slot = getCurrentProgramSlot();
    copyParameterValues (slot);
    slot.name = preset.getDisplayName();
    updateHostDisplay();

    for (int index = 0; index < numHostParameters; ++index)
        sendParamChangeMessageToListeners (index, getParameterValue (index));

    // startPresetLibrary passes false, so the Default file is loaded without becoming the current
    // preset reference.
    if (remember)
        setCurrentPresetReference (preset.getFolderName(), preset.getDisplayName());

    // Indices that are skipped keep their earlier baseline, so they never make the preset look
    // modified because of this load.
    for (int index = 0; index < numHostParameters; ++index)
        if (index != wellKnown.ab && index != wellKnown.skipped && ! isParameterExcludedFromPresets (index))
            modifiedBaseline.set (index, preset.getPresentValue (index));

    setGuiStale (true);
    return true;
}

// Compares the current slot with the baseline set by the last load or save. A baseline at or below
// -1 turns the check off for that parameter. For example, a baseline of 0.25 against 0.26 reports
// modified.
bool TsJuceProcessorBase::isPresetModified()
{
    const auto& slot = getCurrentProgramSlot();
    for (int index = 0; index < numHostParameters; ++index)
    {
        const float baseline = modifiedBaseline.get (index);
        if (baseline > -1.0f && ! isParameterExcludedFromPresets (index) && isParameterCheckedForModification (index)
            && std::abs (slot.get (index) - baseline) > modifiedTolerance)
            return true;
    }
    return false;
}

//==============================================================================
bool TsJuceProcessorBase::writePreset (const TsPresetFile& preset, const juce::File& file)
{
    // Product data is serialised into a memory block and handed to the preset file as text,
    // alongside the parameter values.
    juce::MemoryBlock productData;
    appendProductData (productData);
    return preset.write (file, getPresetSchema(), productData.toString());
}

bool TsJuceProcessorBase::savePreset (const juce::String& folder, const juce::String& name)
{
    const auto library = getPresetLibrary();
    const auto file = library.getPresetPath (folder, name);
    // Never creates folders: a missing parent directory makes the save fail before anything is
    // written.
    if (file == juce::File() || ! file.getParentDirectory().isDirectory())
        return false;

    // The reference names the preset as it will be listed, so a session finds it again.
    TsPresetFile preset (library.getFolderReferenceName (folder), TsPresetLibrary::getDisplayName (file));
    copyParameterValues (preset.getValues());
    if (! writePreset (preset, file))
        return false;

    // State changes only after a successful write, so a failed save leaves the name, the reference
    // and the baseline as they were.
    const juce::ScopedLock stateGuard (stateLock);
    // After a save the baseline equals the saved values, so isPresetModified reports false until a
    // parameter changes.
    modifiedBaseline.copyFrom (preset.getValues());
    getCurrentProgramSlot().name = preset.getDisplayName();
    updateHostDisplay();
    setCurrentPresetReference (preset.getFolderName(), preset.getDisplayName());
    setGuiStale (true);
    return true;
}

bool TsJuceProcessorBase::setCurrentAsDefault()
{
    const auto library = getPresetLibrary();
    // Creates the user folder first, because this default is written there even before any preset
    // has been saved.
    library.getUserBase().createDirectory();
    TsPresetFile preset ({}, defaultPresetName);
    copyParameterValues (preset.getValues());
    // Does not change the current reference, the slot name or the modified baseline.
    return writePreset (preset, library.getDefaultPresetPath());
}

//==============================================================================
juce::File TsJuceProcessorBase::relocatePreset (const juce::String& folder, const juce::String& name, const juce::String& targetFolder,
                                                const std::function<juce::File (const TsPresetLibrary&)>& relocate)
{
    // Whether the preset is the current one is decided before the library moves it, because
    // afterwards the old name no longer matches.
    const auto library = getPresetLibrary();
    // The stored reference holds the folder's reference name, so the comparison uses that form and
    // not the raw folder argument.
    const bool current = getPresetFolderName() == library.getFolderReferenceName (folder) && getPresetFileName() == name;
    const auto relocated = relocate (library);
    // An empty file from the relocation step means it failed, and then nothing else changes.
    if (current && relocated != juce::File())
    {
        const juce::ScopedLock stateGuard (stateLock);
        // The new name is taken from the file the library returns, not from the requested name.
        const auto newName = TsPresetLibrary::getDisplayName (relocated);
        setCurrentPresetReference (library.getFolderReferenceName (targetFolder), newName);
        getCurrentProgramSlot().name = newName;
        updateHostDisplay();
        setGuiStale (true);
    }
    return relocated;
}

juce::File TsJuceProcessorBase::renamePreset (const juce::String& folder, const juce::String& name, const juce::String& newName)
{
    // Renaming is a relocation into the same folder.
    return relocatePreset (folder, name, folder, [&] (const TsPresetLibrary& library) { return library.renamePreset (folder, name, newName); });
}

juce::File TsJuceProcessorBase::movePreset (const juce::String& folder, const juce::String& name, const juce::String& targetFolder)
{
    return relocatePreset (folder, name, targetFolder,
                           [&] (const TsPresetLibrary& library) { return library.movePreset (folder, name, targetFolder); });
}

juce::File TsJuceProcessorBase::renamePresetFolder (const juce::String& name, const juce::String& newName)
{
    const auto library = getPresetLibrary();
    // Only the folder part of the reference follows the rename; the file name and the slot name
    // stay as they are.
    const bool current = getPresetFolderName() == library.getFolderReferenceName (name);
    const auto renamed = library.renameFolder (name, newName);
    if (current && renamed != juce::File())
        setCurrentPresetReference (renamed.getFileName(), getPresetFileName());
    return renamed;
}

//==============================================================================
void TsJuceProcessorBase::startPresetLibrary()
{
    juce::Logger::writeToLog ("Using preset file system");
    // The flag is set before anything is loaded.
    presetFilesInUse = true;

    auto& slot = getCurrentProgramSlot();
    // The slot and the parameters are made to agree, and the baseline is taken from them, so the
    // starting state does not count as modified.
    copyParameterValues (slot);
    applyParameterValues (slot, false);
    modifiedBaseline.copyFrom (slot);

    // Runs before the Default lookup, so a default migrated from the store is written as a file
    // and then loaded straight away.
    migrateRegistryDefault();

    const auto library = getPresetLibrary();
    const auto defaultFile = library.findPresetFile ({}, defaultPresetName);
    if (defaultFile != juce::File())
        loadFromFile (library, {}, defaultFile, false);

    // A new instance starts with its own values, not with steps that lead back to the table's.
    clearUndoHistory();
}

// Reads old per-parameter default values from the machine store, applies those found, restores the
// old preset name and reference, then writes them as the Default file. The store entries are
// deleted only after the file has been written.
void TsJuceProcessorBase::migrateRegistryDefault()
{
    auto& store = getMachineStore();
    const auto subKey = getRegistrySubKey().toStdString();
    // The store key is the prefix plus the parameter name; for example, a parameter named Gain is
    // read as "TJDEFAULT Gain".
    const auto legacyName = [&] (int index) { return (legacyDefaultPrefix + getParameterName (index)).toStdString(); };

    bool found = false;
    for (int index = 0; index < numHostParameters; ++index)
    {
        const float stored = store.readFloat (subKey, legacyName (index), legacyValueAbsent);
        if (stored == legacyValueAbsent)
            continue;
        found = true;
        setParameterInternal (index, stored, true, false, false, true);
    }
    // If no legacy value exists, no file is written and the store is left untouched.
    if (! found)
        return;

    // Text that is missing or not valid UTF-8 comes back empty, and then the name and reference
    // are left alone.
    const auto file = readStoreText (store, subKey, "TJDEFAULT_PRESET_FILE");
    if (file.isNotEmpty())
    {
        getCurrentProgramSlot().name = file;
        updateHostDisplay();
        setCurrentPresetReference (readStoreText (store, subKey, "TJDEFAULT_PRESET_FOLDER"), file);
    }

    // The old values go only once the new default holds them.
    if (! setCurrentAsDefault())
        return;
    // Reached only after the default has been written, so a failed write leaves the values in
    // place to be migrated on the next start.
    for (int index = 0; index < numHostParameters; ++index)
        store.deleteValue (subKey, legacyName (index));
}
