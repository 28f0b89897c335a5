// The host's state block, program slots' persistence and the parameter-map version check of
// TsJuceProcessorBase.
#include "TsJuceProcessorBase.h"
#include "TsSelector.h"
#include "TsStateBlock.h"
#include "TsJuceWarningDisplay.h"
#include "TsValueText.h"

#include <array>
#include <vector>

namespace
{
// These tags and attribute names are what saved sessions contain; readStateDocument looks for the
// same names, so changing them stops older state blocks from being read.
const juce::Identifier rootTag { "MYPLUGINSETTINGS" };
const juce::Identifier currentPresetAttribute { "CURRENTPRESET" };
const juce::Identifier carriedThroughAttribute { "LOADEDFROMPREV" };
const juce::Identifier presetDataTag { "PRESETDATA" };
const juce::Identifier folderNameAttribute { "FOLDERNAME" };
const juce::Identifier fileNameAttribute { "FILENAME" };
const juce::Identifier presetNameAttribute { "PRESETNAME" };
const juce::String slotTagPrefix { "PRESET" };

// MemoryBlock's base-64 form starts with the byte count, which its decoder allocates unchecked.
bool decodeCarriedThrough (const juce::String& text, juce::MemoryBlock& destination)
{
    // The text has the form "count.base64". The count must be 1 to 10 digits and no more than
    // three quarters of the encoded length plus 3. For example, 8 encoded characters allow at most
    // 9 bytes, so a count of 100 is rejected before any allocation.
    const auto count = text.upToFirstOccurrenceOf (".", false, false);
    const auto encoded = text.fromFirstOccurrenceOf (".", false, false);
    if (count.isEmpty() || count.length() > 10 || ! count.containsOnly ("0123456789"))
        return false;
    if (count.getLargeIntValue() > static_cast<juce::int64> (encoded.length()) * 3 / 4 + 3)
        return false;

    // Decoding goes into a local block, so the destination changes only if decoding succeeds.
    juce::MemoryBlock decoded;
    if (! decoded.fromBase64Encoding (text))
        return false;
    destination = std::move (decoded);
    return true;
}

// Accepts only the canonical tag written by createStateDocument: "PRESET7" gives 7 when 7 is below
// numSlots. "PRESET07" is rejected because "7" differs from "07", and so are tags with three or
// more digits.
int slotIndexOf (const juce::XmlElement& element, int numSlots)
{
    const auto name = element.getTagName();
    if (! name.startsWith (slotTagPrefix))
        return -1;
    const auto digits = name.substring (slotTagPrefix.length());
    if (digits.isEmpty() || digits.length() > 2 || ! digits.containsOnly ("0123456789"))
        return -1;
    const int slot = digits.getIntValue();
    return slot < numSlots && digits == juce::String (slot) ? slot : -1;
}
} // namespace

//==============================================================================
void TsJuceProcessorBase::getStateInformation (juce::MemoryBlock& destData)
{
    // The block is cleared first, so the result is exactly the state document followed by the
    // product data.
    const juce::ScopedLock stateGuard (stateLock);
    destData.reset();
    TsStateBlock::write (*createStateDocument(), destData);
    appendProductData (destData);
}

// Writes the preset reference, then every program slot with every host parameter as text under its
// key plus the slot's name, the current program, product attributes and, if present, the
// carried-through data in base-64.
std::unique_ptr<juce::XmlElement> TsJuceProcessorBase::createStateDocument()
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);

    auto* presetData = root->createNewChildElement (presetDataTag);
    presetData->setAttribute (folderNameAttribute, presetFolderName);
    presetData->setAttribute (fileNameAttribute, presetFileName);

    for (int slot = 0; slot < numProgramSlots; ++slot)
    {
        const auto& values = getProgramSlot (slot);
        auto* element = root->createNewChildElement (slotTagPrefix + juce::String (slot));
        for (int index = 0; index < numHostParameters; ++index)
            element->setAttribute (getParamRecord (index).key, TsValueText::format (values.get (index)));
        element->setAttribute (presetNameAttribute, values.name);
    }

    root->setAttribute (currentPresetAttribute, currentProgram);
    writeProductAttributes (*root);
    if (hasCarriedThrough)
        root->setAttribute (carriedThroughAttribute, carriedThrough.toBase64Encoding());
    return root;
}

void TsJuceProcessorBase::setStateInformation (const void* data, int sizeInBytes)
{
    const juce::ScopedLock stateGuard (stateLock);
    // A negative size is treated as zero.
    const auto contents = TsStateBlock::read (data, static_cast<size_t> (std::max (0, sizeInBytes)));

    if (contents.hasMagic)
    {
        // Reset before the slots are read; each readProgramSlot call overwrites it, so the last
        // slot element read decides the final value.
        sessionVersionPresent.store (false, std::memory_order_relaxed);
        if (contents.document != nullptr && contents.document->hasTagName (rootTag.toString()))
            readStateDocument (*contents.document);
    }

    // Product data is read whether or not the block had the magic marker.
    readProductData (contents.productData, contents.productDataSize);
}

void TsJuceProcessorBase::readStateDocument (const juce::XmlElement& root)
{
    if (const auto* presetData = root.getChildByName (presetDataTag))
    {
        const auto folderName = presetData->getStringAttribute (folderNameAttribute);
        const auto fileName = presetData->getStringAttribute (fileNameAttribute);
        // Before the slots: the stored values win over the file's, the file stays the reference.
        if (folderName.isNotEmpty() && fileName.isNotEmpty())
            restorePresetReference (folderName, fileName);
    }

    // If two parameters share a key, the higher index wins, because set overwrites the earlier
    // entry.
    juce::HashMap<juce::String, int> indexByKey;
    for (int index = 0; index < numHostParameters; ++index)
        indexByKey.set (getParamRecord (index).key, index);

    // Only the first element for each slot number is read; later duplicates are skipped.
    std::array<bool, numProgramSlots> slotSeen {};
    for (const auto* element : root.getChildIterator())
    {
        const int slot = slotIndexOf (*element, numProgramSlots);
        if (slot < 0 || slotSeen[static_cast<size_t> (slot)])
            continue;
        slotSeen[static_cast<size_t> (slot)] = true;
        readProgramSlot (*element, getProgramSlot (slot), indexByKey);
    }

    const int program = root.getIntAttribute (currentPresetAttribute, 0);
    // A current program outside 0 to numProgramSlots-1 falls back to slot 0.
    currentProgram = program >= 0 && program < numProgramSlots ? program : 0;
    applyParameterValues (getCurrentProgramSlot(), false);

    readProductAttributes (root);

    // If decoding fails, the earlier carried-through data and flag are kept.
    if (root.hasAttribute (carriedThroughAttribute.toString())
        && decodeCarriedThrough (root.getStringAttribute (carriedThroughAttribute), carriedThrough))
        hasCarriedThrough = true;

    setGuiStale (true);
}

// Fills every host parameter of the slot. Unknown attributes are ignored, and values that are
// missing or cannot be parsed become the parameter's default.
void TsJuceProcessorBase::readProgramSlot (const juce::XmlElement& element, TsParameterValueSet& slot,
                                           const juce::HashMap<juce::String, int>& indexByKey)
{
    std::vector<bool> found (static_cast<size_t> (numHostParameters), false);
    for (int attribute = 0; attribute < element.getNumAttributes(); ++attribute)
    {
        const auto key = element.getAttributeName (attribute);
        if (! indexByKey.contains (key))
            continue;
        const int index = indexByKey[key];
        if (found[static_cast<size_t> (index)])
            continue; // the first of repeated attributes counts, as for a lookup by name
        found[static_cast<size_t> (index)] = true;
        slot.set (index, TsValueText::parse (element.getAttributeValue (attribute)).value_or (getParamRecord (index).defaultValue));
    }

    for (int index = 0; index < numHostParameters; ++index)
        if (! found[static_cast<size_t> (index)])
            slot.set (index, getParamRecord (index).defaultValue);

    // True only when the session version is a host parameter and this slot element actually had
    // its attribute.
    sessionVersionPresent.store (isHostParameter (wellKnown.sessionVersion) && found[static_cast<size_t> (wellKnown.sessionVersion)],
                                 std::memory_order_relaxed);
}

// loadPresetFile loads with remember set, so the reference may end up naming a fallback file if
// the named one is missing.
void TsJuceProcessorBase::restorePresetReference (const juce::String& folderName, const juce::String& fileName)
{
    setCurrentPresetReference (folderName, fileName);
    loadPresetFile (folderName, fileName);
}

juce::String TsJuceProcessorBase::getPresetFolderName() const
{
    const juce::ScopedLock stateGuard (stateLock);
    return presetFolderName;
}

juce::String TsJuceProcessorBase::getPresetFileName() const
{
    const juce::ScopedLock stateGuard (stateLock);
    return presetFileName;
}

void TsJuceProcessorBase::setCurrentPresetReference (const juce::String& folderName, const juce::String& fileName)
{
    const juce::ScopedLock stateGuard (stateLock);
    presetFolderName = folderName;
    presetFileName = fileName;
}

//==============================================================================
namespace
{
// Shared by every instance in the process, so the newer-session warning appears at most once per
// process.
std::atomic<bool> newerSessionWarned { false };
} // namespace

// A store with no version value gets version 1 written into the parameter, and the flag is then
// marked present so this happens only once per load.
int TsJuceProcessorBase::bringToCodeVersion (int index, std::atomic<bool>& versionPresent)
{
    // Stores made before versioning began are version 1.
    if (! versionPresent.load (std::memory_order_relaxed))
    {
        setParameterInternal (index, TsSelector::toValue (1), true, false, false, true);
        versionPresent.store (true, std::memory_order_relaxed);
    }
    return TsSelector::fromValue (getParameterValue (index));
}

void TsJuceProcessorBase::checkParamMapVersionCompatibility()
{
    const int persistentCode = getPersistentCodeVersion();
    // Persistent upgrades run one step at a time; for example, loaded 2 and code 4 call
    // upgradePersistent(2) then upgradePersistent(3). A newer persistent version passes without
    // any warning.
    const int persistentLoaded = bringToCodeVersion (wellKnown.persistentVersion, persistentVersionPresent);
    if (persistentLoaded < persistentCode)
    {
        for (int version = persistentLoaded; version < persistentCode; ++version)
            upgradePersistent (version);
        // The stored version is capped at 1000.
        setParameterInternal (wellKnown.persistentVersion, TsSelector::toValue (std::min (persistentCode, 1000)), true, false, false, true);
    }

    const int sessionCode = getSessionCodeVersion();
    const int sessionLoaded = bringToCodeVersion (wellKnown.sessionVersion, sessionVersionPresent);
    if (sessionLoaded == sessionCode)
        return;

    juce::Logger::writeToLog ("TsJuceEditorBase::checkParamMapVersionCompatibility: nLoadingInVersion=" + juce::String (sessionLoaded)
                              + ", nCodeVersion=" + juce::String (sessionCode));
    if (sessionLoaded < sessionCode)
    {
        for (int version = sessionLoaded; version < sessionCode; ++version)
            upgradeSession (version);
        setParameterInternal (wellKnown.sessionVersion, TsSelector::toValue (std::min (sessionCode, 1000)), true, false, false, true);
        return;
    }

    // Reached only when the session is newer than the code, and exchange makes sure only the first
    // such load shows the warning.
    if (! newerSessionWarned.exchange (true))
        showNewerSessionWarning ("WARNING", " This session was saved with a newer version of " + getEnvironment().getProduct().shortName
                                                + " than the one you have installed." + "You may lose session data if saving out with this plugin. "
                                                + " Please update to the latest version. ");
}

void TsJuceProcessorBase::showNewerSessionWarning (const juce::String& title, const juce::String& message)
{
    // Uses the active editor when it implements TsJuceWarningDisplay; otherwise the warning only
    // goes to the log.
    if (auto* display = dynamic_cast<TsJuceWarningDisplay*> (getActiveEditor()))
        display->showWarning (title, message);
    else
        juce::Logger::writeToLog (title + ": " + message);
}
