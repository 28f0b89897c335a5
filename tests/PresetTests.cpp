// The processor's preset files: load, save, step, the modified check, the session restore, the
// start-up default and the migration of an older default, all below the temporary home of the run.
#include "ProcessorTestSupport.h"
#include "framework/processor/TsMachineStore.h"

using namespace zephra::test;

namespace
{
constexpr int monitorInOut = 32, presetNext = 9105, presetPrev = 9106;
const std::string productKey = "Tessaly Audio\\ZephraDownmix_1";

// Resolves below the user application-data folder, which the test main points into a temporary
// HOME, so SetUp and TearDown can delete this tree whole.
juce::File presetRoot()
{
    return TsJuceEnvironment::getUserApplicationDataFolder().getChildFile ("Tessaly Audio/Presets");
}

// Takes the value to 1 and back to 0, as a momentary button is pressed and let go, so it rests at
// 0 before the next press.
void press (TsJuceProcessorBase& processor, int index)
{
    setQuietly (processor, index, 1.0f);
    setQuietly (processor, index, 0.0f);
}

// Every test starts without presets and leaves none behind for the other suites.
struct Presets : testing::Test
{
    // The tree is deleted before the processor is built because construction loads any Default.nap
    // it finds, as NewInstancesStartWithTheDefaultWithoutAReference shows. The User folder is made
    // here because savePreset refuses a folder that does not exist.
    void SetUp() override
    {
        presetRoot().deleteRecursively();
        processor = makeProcessor();
        library = std::make_unique<TsPresetLibrary> (processor->getPresetLibrary());
        library->createFolder ("User");
    }
    void TearDown() override
    {
        processor.reset();
        presetRoot().deleteRecursively();
    }

    // Saves the live values with trimC set to `trim`.
    void save (const juce::String& folder, const juce::String& name, float trim)
    {
        // Made here so that a test may save into any folder name; savePreset itself refuses a
        // missing folder.
        library->createFolder (folder);
        setQuietly (*processor, Index::trimC, trim);
        // A fatal assertion inside this helper returns only from the helper, and the calling test
        // carries on.
        ASSERT_TRUE (processor->savePreset (folder, name)) << name;
    }

    // Joins folder and file as the tests compare them, for example "User/Mix" after save ("User",
    // "Mix", …).
    juce::String reference() const { return processor->getPresetFolderName() + "/" + processor->getPresetFileName(); }

    std::unique_ptr<ZephraDownmixProcessor> processor;
    std::unique_ptr<TsPresetLibrary> library;
};
} // namespace

TEST_F (Presets, FoldersFollowTheBusWidth)
{
    struct WidthProcessor : ZephraDownmixProcessor
    {
        int getRoutingChannelCount() override { return width; }
        int width = 8;
    };
    const auto base = presetRoot().getChildFile ("ZephraDownmix_1");
    // The folder follows the reported width: 8 gives 7.1, 6 and 2 both give 5.1, and 4 gives the
    // empty child, which is the base folder itself.
    for (const auto& [width, folder] : { std::pair { 8, "7.1" }, { 6, "5.1" }, { 2, "5.1" }, { 4, "" } })
    {
        WidthProcessor sized;
        sized.width = width;
        EXPECT_EQ (sized.getPresetLibrary().getUserBase(), base.getChildFile (folder)) << width;
    }
    // A real processor on a 5.1 input bus lands in the same folder as a reported width of 6.
    EXPECT_EQ (makeProcessor (Wrapper::wrapperType_Undefined, Set::create5point1())->getPresetLibrary().getUserBase(), base.getChildFile ("5.1"));

    // With an install folder the installed presets live below it.
    auto& store = getMachineStore();
    const auto installFolder = presetRoot().getChildFile ("Program Files");
    store.writeString (productKey, "Install Folder", installFolder.getFullPathName().toStdString());
    // The same processor follows the stored value as it changes, so the install folder is read
    // from the store on each call.
    EXPECT_EQ (processor->getPresetLibrary().getFolderPath ("Installed"), installFolder.getChildFile ("Presets/7.1/Installed"));
    // Removed again so that later tests see the default installed path.
    store.deleteValue (productKey, "Install Folder");
    EXPECT_EQ (processor->getPresetLibrary().getFolderPath ("Installed"), base.getChildFile ("7.1/Installed"));
}

TEST_F (Presets, SaveAndLoadRestoreValuesReferenceAndTheModifiedCheck)
{
    save ("User", "Mix", 0.3f);
    EXPECT_EQ (reference(), "User/Mix");
    EXPECT_EQ (processor->getCurrentProgramSlot().name, "Mix");
    EXPECT_FALSE (processor->isPresetModified());

    setQuietly (*processor, Index::trimC, 0.6f);
    // The monitor index is left out of presets, so the load below keeps it at 0.
    setQuietly (*processor, monitorInOut, 0.0f); // kept out of presets
    EXPECT_TRUE (processor->isPresetModified());

    // The renamed slot is overwritten by the loaded file's name.
    processor->changeProgramName (0, "edited");
    ASSERT_TRUE (processor->loadPresetFile ("User", "Mix"));
    EXPECT_EQ (processor->getParameterValue (Index::trimC), 0.3f);
    EXPECT_EQ (processor->getParameterValue (monitorInOut), 0.0f);
    EXPECT_EQ (processor->getCurrentProgramSlot().name, "Mix");
    EXPECT_FALSE (processor->isPresetModified());
    EXPECT_TRUE (processor->canUndo()); // a load is undoable

    // Saving onto the same name replaces the file; the name shown is the one on disk.
    save ("User", "Mix", 0.4f);
    // '#' is dropped from the name, so the file and the reference read "Mix 2", and a name made of
    // "#" alone leaves nothing to save.
    save ("User", "Mix #2", 0.5f);
    EXPECT_EQ (reference(), "User/Mix 2");
    // Both saves under "Mix" left a single file, and the list comes back in name order.
    EXPECT_EQ (library->listPresets ("User"), juce::StringArray ({ "Mix", "Mix 2" }));
    ASSERT_TRUE (processor->loadPresetFile ("User", "Mix"));
    EXPECT_EQ (processor->getParameterValue (Index::trimC), 0.4f);

    EXPECT_FALSE (processor->savePreset ("Missing", "Mix")); // a missing folder is not created
    EXPECT_FALSE (processor->savePreset ("User", "#"));
}

TEST_F (Presets, AParameterTheFileLacksTakesItsDefaultAndIsNotCompared)
{
    save ("User", "Partial", 0.3f);
    const auto file = library->findPresetFile ("User", "Partial");
    // Renaming the attribute leaves the file with no trimC value, since TrimMSC is the name under
    // which trimC is written.
    file.replaceWithText (file.loadFileAsString().replace ("TrimMSC=", "Unknown="));

    ASSERT_TRUE (processor->loadPresetFile ("User", "Partial"));
    EXPECT_EQ (processor->getParameterValue (Index::trimC), processor->getParamRecord (Index::trimC).defaultValue);
    setQuietly (*processor, Index::trimC, 0.9f);
    // trimC is absent from the file, so changing it does not count as a modification; trimMid is
    // in the file and does count.
    EXPECT_FALSE (processor->isPresetModified());
    setQuietly (*processor, Index::trimMid, 0.9f);
    EXPECT_TRUE (processor->isPresetModified());

    // A value that cannot be read takes its default too, and is named so that it can be reported.
    save ("User", "Unreadable", 0.3f);
    const auto unreadableFile = library->findPresetFile ("User", "Unreadable");
    const auto text = unreadableFile.loadFileAsString();
    // Takes the text between the quotes after TrimMSC= so that the exact written value can be
    // replaced with "abc".
    const auto written = text.fromFirstOccurrenceOf ("TrimMSC=\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    unreadableFile.replaceWithText (text.replace ("TrimMSC=\"" + written + "\"", "TrimMSC=\"abc\""));
    // Reading the file into a TsPresetFile directly lets the test see which attributes could not
    // be parsed while the read as a whole still succeeds.
    TsPresetFile preset ("User", "Unreadable");
    ASSERT_TRUE (preset.read (unreadableFile, processor->getPresetSchema()));
    EXPECT_EQ (preset.getUnreadableValues(), juce::StringArray ({ "TrimMSC=\"abc\"" }));
    ASSERT_TRUE (processor->loadPreset (preset, false));
    EXPECT_EQ (processor->getParameterValue (Index::trimC), processor->getParamRecord (Index::trimC).defaultValue);

    // A broken file changes nothing.
    setQuietly (*processor, Index::trimC, 0.9f);
    // Truncated XML: the load fails, and trimC keeps the 0.9 set just before.
    file.replaceWithText ("<TessalyAudioPreset><Parameters TrimMSC=");
    EXPECT_FALSE (processor->loadPresetFile ("User", "Partial"));
    EXPECT_EQ (processor->getParameterValue (Index::trimC), 0.9f);
}

TEST_F (Presets, NextAndPreviousWrapWithinTheFolderAndFallBack)
{
    save ("User", "A", 0.1f);
    save ("User", "B", 0.2f);
    save ("User", "C", 0.3f);

    // After the three saves the reference is User/C, so Next wraps to the first preset, A, and
    // Previous from A wraps to C.
    press (*processor, presetNext);
    EXPECT_EQ (reference(), "User/A");
    EXPECT_EQ (processor->getParameterValue (Index::trimC), 0.1f);
    press (*processor, presetPrev);
    EXPECT_EQ (reference(), "User/C");
    press (*processor, presetPrev);
    EXPECT_EQ (reference(), "User/B");

    // A name that is not in the folder makes Next start from the folder's first preset.
    processor->setCurrentPresetReference ("User", "Unknown");
    press (*processor, presetNext);
    EXPECT_EQ (reference(), "User/A");

    // An empty folder falls back to the first preset of the first folder, the installed one.
    library->createFolder ("Empty");
    processor->setCurrentPresetReference ("Empty", "A");
    press (*processor, presetNext);
    // With both the empty folder and the installed folder empty, the press changes nothing, not
    // even the reference.
    EXPECT_EQ (reference(), "Empty/A"); // the installed folder is empty: nothing to load
    library->getFolderPath ("Installed").createDirectory();
    save ("Installed", "Factory", 0.7f);
    processor->setCurrentPresetReference ("Empty", "A");
    press (*processor, presetNext);
    EXPECT_EQ (reference(), "Installed/Factory");
    EXPECT_EQ (processor->getParameterValue (Index::trimC), 0.7f);
}

TEST_F (Presets, SessionRestoreLoadsTheNamedFileOrTheFirstOfItsFolder)
{
    save ("User", "A", 0.1f);
    save ("User", "B", 0.2f);
    setQuietly (*processor, Index::trimMid, 0.8f);
    juce::MemoryBlock state;
    processor->getStateInformation (state);

    auto restored = makeProcessor();
    restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_EQ (restored->getPresetFolderName() + "/" + restored->getPresetFileName(), "User/B");
    EXPECT_EQ (restored->getCurrentProgramSlot().name, "B");
    // The saved state held the reference User/B and a trimMid of 0.8, which B's file lacks, so the
    // restored instance differs from its file.
    EXPECT_TRUE (restored->isPresetModified()); // the session's values win over the file's

    // With B gone, the restore falls back to A, yet every parameter still takes the session's
    // value rather than A's.
    library->deletePreset ("User", "B");
    restored = makeProcessor();
    restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_EQ (restored->getPresetFolderName() + "/" + restored->getPresetFileName(), "User/A");
    for (int index = 0; index < processor->getNumHostParameters(); ++index)
        ASSERT_EQ (restored->getParameterValue (index), processor->getParameterValue (index)) << index;
}

TEST_F (Presets, RenameMoveAndFolderRenameKeepTheReference)
{
    save ("User", "A", 0.1f);
    // The rename returns the new file, named with the .nap extension.
    EXPECT_EQ (processor->renamePreset ("User", "A", "Lead"), library->getFolderPath ("User").getChildFile ("Lead.nap"));
    EXPECT_EQ (reference(), "User/Lead");
    library->createFolder ("Live");
    processor->movePreset ("User", "Lead", "Live");
    EXPECT_EQ (reference(), "Live/Lead");
    processor->renamePresetFolder ("Live", "Stage (B)");
    // The parentheses in a folder name are stored as '&' followed by their hex code, and the
    // reference keeps that stored form.
    EXPECT_EQ (reference(), "Stage &28B&29/Lead");
    EXPECT_TRUE (processor->loadPresetFile (processor->getPresetFolderName(), "Lead"));
    EXPECT_EQ (reference(), "Stage &28B&29/Lead");
}

TEST_F (Presets, NewInstancesStartWithTheDefaultWithoutAReference)
{
    save ("User", "Mine", 0.35f);
    // Writes Default.nap in the user base; the current reference stays as it was.
    ASSERT_TRUE (processor->setCurrentAsDefault());
    EXPECT_EQ (reference(), "User/Mine");
    EXPECT_TRUE (library->getUserBase().getChildFile ("Default.nap").existsAsFile());

    // A new instance takes the values of Default.nap but no reference, is not marked modified and
    // starts with nothing to undo.
    const auto fresh = makeProcessor();
    EXPECT_EQ (fresh->getParameterValue (Index::trimC), 0.35f);
    EXPECT_EQ (fresh->getPresetFolderName(), "");
    EXPECT_EQ (fresh->getPresetFileName(), "");
    EXPECT_FALSE (fresh->isPresetModified());
    EXPECT_FALSE (fresh->canUndo());
}

TEST_F (Presets, AnOlderDefaultInTheMachineStoreBecomesTheDefaultPreset)
{
    auto& store = getMachineStore();
    // Legacy keys are "TJDEFAULT " followed by the parameter's name.
    const auto legacy = [&] (int index) { return "TJDEFAULT " + processor->getParameterName (index).toStdString(); };
    store.writeFloat (productKey, legacy (Index::trimC), 0.25f);
    // An out-of-range 7.0 comes through the migration clamped to 1.0.
    store.writeFloat (productKey, legacy (Index::trimMid), 7.0f);
    store.writeString (productKey, "TJDEFAULT_PRESET_FOLDER", "User");
    store.writeString (productKey, "TJDEFAULT_PRESET_FILE", "Old Mix");

    const auto migrated = makeProcessor();
    EXPECT_EQ (migrated->getParameterValue (Index::trimC), 0.25f);
    EXPECT_EQ (migrated->getParameterValue (Index::trimMid), 1.0f);
    EXPECT_EQ (migrated->getPresetFolderName() + "/" + migrated->getPresetFileName(), "User/Old Mix");
    // The per-parameter values are removed once migrated, so the read falls back to -1, while the
    // folder and file strings stay and are deleted at the end of the test.
    EXPECT_EQ (store.readFloat (productKey, legacy (Index::trimC), -1.0f), -1.0f);
    EXPECT_EQ (store.readString (productKey, "TJDEFAULT_PRESET_FILE"), "Old Mix");

    const auto next = makeProcessor();
    EXPECT_EQ (next->getParameterValue (Index::trimC), 0.25f); // now from Default.nap
    EXPECT_EQ (next->getPresetFileName(), "");

    store.deleteValue (productKey, "TJDEFAULT_PRESET_FOLDER");
    store.deleteValue (productKey, "TJDEFAULT_PRESET_FILE");
}
