// Preset names on disk, the ".nap" file format and the folder operations, on a temporary folder.
#include "framework/processor/TsPresetFile.h"
#include "framework/processor/TsPresetLibrary.h"
#include "framework/processor/TsPresetNames.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>

namespace juce
{
// Lets GoogleTest print a juce::File as its full path in failure messages instead of as raw bytes.
inline void PrintTo (const File& file, std::ostream* out) { *out << file.getFullPathName(); }
} // namespace juce

namespace
{
// Holds a uniquely named path in the temporary directory as a directory for one test. The
// constructor creates it, and the destructor removes it with all its contents.
struct TemporaryFolder
{
    TemporaryFolder() { folder.createDirectory(); }
    ~TemporaryFolder() { folder.deleteRecursively(); }
    juce::File folder { juce::File::createTempFile ("zephra-presets") };
};

// Gives the registry path, the version, then the parameter names and their defaults in index
// order: Routing 0.099, TrimMSC 0.5, LsDelay 0.25. The read tests expect these defaults for
// missing or unreadable values.
TsPresetFile::Schema makeSchema()
{
    return { "ZephraDownmix_1", "1.0.2.0", { "Routing", "TrimMSC", "LsDelay" }, { 0.099f, 0.5f, 0.25f } };
}

void writeText (const juce::File& file, const juce::String& text)
{
    // Creates the parent first, so presets can be placed in folders the library has not made yet.
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (text));
}

juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (file.getFileName());
    // Sorted, so the result does not depend on the order in which the file system returns entries.
    names.sort (false);
    return names;
}

// User folders below base/user, the installed ones below base/installed.
struct Library : TemporaryFolder, testing::Test
{
    // Declared after the TemporaryFolder base and before library, so both bases already name paths
    // inside the temporary folder when the library is built from them. Only Installed is an
    // installed folder.
    juce::File user = folder.getChildFile ("user"), installedBase = folder.getChildFile ("installed");
    TsPresetLibrary library { user, installedBase, { { "Installed", true } } };

    // fileName is the name as stored on disk, which lets tests place escaped or older-form names
    // directly; the folder is created as needed.
    juce::File preset (const juce::String& folderName, const juce::String& fileName, const juce::String& text = "x")
    {
        const auto file = user.getChildFile (folderName).getChildFile (fileName + ".nap");
        writeText (file, text);
        return file;
    }
};
} // namespace

TEST (PresetNames, EscapeAndUnescape)
{
    struct Case
    {
        const char* name;
        const char* onDisk;
        const char* shown;
    };
    // Reserved characters become & plus two hex digits, and '#' and non-ASCII characters are
    // dropped. An already escaped name is left alone, and unescape also reads the % form. Each
    // case checks the on-disk name and what a round trip shows.
    const Case cases[] = {
        { "Drums (live)/Dry", "Drums &28live&29&2FDry", "Drums (live)/Dry" },
        { "A\\B|C", "A&5CB&7CC", "A\\B|C" },
        { "Mix #1 caf\xc3\xa9", "Mix 1 caf", "Mix 1 caf" },
        { "Drums &28live&29", "Drums &28live&29", "Drums (live)" }, // escaping twice changes nothing
        { "Old %28copy%29", "Old %28copy%29", "Old (copy)" },       // the older form is read
    };
    for (const auto& c : cases)
    {
        const auto name = juce::String::fromUTF8 (c.name);
        EXPECT_EQ (TsPresetNames::escape (name), c.onDisk) << c.name;
        EXPECT_EQ (TsPresetNames::unescape (TsPresetNames::escape (name)), c.shown) << c.name;
    }

    // Empty, hidden, the folder itself or its parent.
    for (const char* unusable : { "", "#", "..", ".", ".hidden", "../x", "\xc3\xa9" })
        EXPECT_FALSE (TsPresetNames::isUsable (juce::String::fromUTF8 (unusable))) << unusable;
    // Unusable names are those that escape to nothing or to a name starting with a dot, such as
    // "../x", which escapes to "..&2Fx". A slash inside a name is escaped, so "a/../b" and "/"
    // stay single usable names.
    for (const char* usable : { "a/../b", "a..b", "/" })
        EXPECT_TRUE (TsPresetNames::isUsable (usable)) << usable;
}

TEST (PresetFile, WritesTheDocumentAndReadsItBackExactly)
{
    TemporaryFolder temporary;
    const auto file = temporary.folder.getChildFile ("Mix.nap");
    const auto schema = makeSchema();

    TsPresetFile written ("User", "Mix");
    written.getValues().set (0, 0.1f);
    written.getValues().set (1, 1.0f / 3.0f);
    written.getValues().set (2, 0.0f);
    ASSERT_TRUE (written.write (file, schema, {}));
    // write leaves only the final file in the folder.
    EXPECT_EQ (namesIn (temporary.folder), juce::StringArray ({ "Mix.nap" })); // no temporary file left

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text;
    const auto document = juce::parseXML (text);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getTagName(), "TessalyAudioPreset");
    EXPECT_EQ (document->getStringAttribute ("RegistryPath"), "ZephraDownmix_1");
    EXPECT_EQ (document->getStringAttribute ("Version"), "1.0.2.0");
    // The float nearest 1/3 is written with all its decimal digits, which is what lets the read
    // below compare with EXPECT_EQ rather than with a tolerance.
    EXPECT_EQ (document->getChildByName ("Parameters")->getStringAttribute ("TrimMSC"), "0.3333333432674407959");
    ASSERT_NE (document->getChildByName ("SpecificData"), nullptr);

    TsPresetFile read ("User", "Mix");
    ASSERT_TRUE (read.read (file, schema));
    for (int index = 0; index < 3; ++index)
    {
        EXPECT_EQ (read.getValues().get (index), written.getValues().get (index));
        // getPresentValue returns the stored value for every attribute that was present in the
        // file.
        EXPECT_EQ (read.getPresentValue (index), written.getValues().get (index));
    }
}

TEST (PresetFile, MissingAndUnreadableValuesTakeTheDefaultAndCountAsAbsent)
{
    TemporaryFolder temporary;
    const auto file = temporary.folder.getChildFile ("Odd.nap");
    juce::String many;
    // Adds 5000 attributes the schema does not know, X0 to X4999, which the reader has to skip.
    for (int i = 0; i < 5000; ++i)
        many << " X" << i << "=\"0.5\"";
    writeText (file, "<TessalyAudioPreset><Parameters" + many + " TrimMSC=\"nan\" LsDelay=\"7\" LsDelay=\"0.1\"/>"
                     "<SpecificData><Link id=\"4\"/></SpecificData></TessalyAudioPreset>");

    TsPresetFile preset ("User", "Odd");
    ASSERT_TRUE (preset.read (file, makeSchema()));
    // Routing has no attribute, so it takes its schema default and getPresentValue gives -1.
    EXPECT_EQ (preset.getValues().get (0), 0.099f); // missing
    EXPECT_EQ (preset.getPresentValue (0), -1.0f);
    EXPECT_EQ (preset.getValues().get (1), 0.5f); // not a number
    EXPECT_EQ (preset.getPresentValue (1), -1.0f);
    // The first LsDelay, 7, is read and clamped to 1; the later 0.1 is ignored.
    EXPECT_EQ (preset.getValues().get (2), 1.0f); // clamped; the first of repeated attributes counts
    // The content of SpecificData is kept as XML text.
    EXPECT_EQ (preset.getProductData(), "<Link id=\"4\"/>");
}

TEST (PresetFile, ProductDataWithTextBeforeNestedElementsReads)
{
    TemporaryFolder temporary;
    const auto file = temporary.folder.getChildFile ("Mixed.nap");
    // Covers text before a nested element. The result must parse again and match the original,
    // with attributes in the same order.
    const juce::String data = "<Link>note<a id=\"1\"><b/></a></Link>";
    writeText (file, "<TessalyAudioPreset><Parameters/><SpecificData>" + data + "</SpecificData></TessalyAudioPreset>");

    TsPresetFile preset ("User", "Mixed");
    ASSERT_TRUE (preset.read (file, makeSchema()));
    const auto read = juce::parseXML (preset.getProductData());
    ASSERT_NE (read, nullptr) << preset.getProductData();
    EXPECT_TRUE (read->isEquivalentTo (juce::parseXML (data).get(), false)) << preset.getProductData();
}

TEST (PresetFile, ForeignOrBrokenFilesLoadNothing)
{
    TemporaryFolder temporary;
    const auto file = temporary.folder.getChildFile ("Bad.nap");
    const auto valid = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TessalyAudioPreset><Parameters TrimMSC=\"0.2\"/></TessalyAudioPreset>");
    // The contents are: empty, truncated, not XML, a foreign root, a DOCTYPE with an entity, 5000
    // unclosed elements, a processing instruction followed by text, and character references cut
    // off at the end of the file.
    const juce::String contents[] = {
        "", valid.substring (0, valid.length() / 2), "not xml at all", "<MYPLUGINSETTINGS/>",
        "<!DOCTYPE x [<!ENTITY a \"aaaa\">]><TessalyAudioPreset/>", juce::String::repeatedString ("<a>", 5000),
        valid.replace ("<Parameters", "<?x?>text<Parameters"), // JUCE's parser would never return
        "<TessalyAudioPreset>&#x4", "<TessalyAudioPreset><Parameters TrimMSC=\"&#x4", // and read past the end
    };
    for (const auto& text : contents)
    {
        writeText (file, text);
        TsPresetFile preset ("User", "Bad");
        // Each one must fail and leave the preset marked as not loaded.
        EXPECT_FALSE (preset.read (file, makeSchema())) << text.substring (0, 40);
        EXPECT_FALSE (preset.isLoaded());
    }
    // A file that does not exist fails the same way.
    TsPresetFile missing ("User", "Missing");
    EXPECT_FALSE (missing.read (temporary.folder.getChildFile ("Missing.nap"), makeSchema()));
}

TEST_F (Library, ListsFoldersInstalledFirstAndCreatesUserWhenThereIsNone)
{
    // With no user folders, the first listing creates User on disk yet lists only the installed
    // folder.
    EXPECT_EQ (library.listFolders(), juce::StringArray ({ "Installed" }));
    EXPECT_TRUE (user.getChildFile ("User").isDirectory());

    for (const char* name : { "beta", "Alpha", "Drums &28live&29", ".hidden" })
        user.getChildFile (name).createDirectory();
    // Installed folders come first. User folders follow in order of shown name, ignoring case,
    // with hidden ones skipped, and User now appears.
    EXPECT_EQ (library.listFolders(), juce::StringArray ({ "Installed", "Alpha", "beta", "Drums (live)", "User" }));
    EXPECT_EQ (library.getFolderPath ("Installed"), installedBase.getChildFile ("Installed"));
    EXPECT_EQ (library.getFolderPath ("Drums (live)"), user.getChildFile ("Drums &28live&29"));
    // The empty name gives the user base itself, and ".." gives an empty File rather than the
    // parent.
    EXPECT_EQ (library.getFolderPath (""), user);
    EXPECT_EQ (library.getFolderPath (".."), juce::File());

    // Deleting the last user folder: the next listing creates an empty "User" again.
    for (const char* name : { "beta", "Alpha", "Drums (live)", "User" })
        EXPECT_TRUE (library.deleteFolder (name)) << name;
    // Listing after every user folder is gone makes an empty User folder again.
    library.listFolders();
    EXPECT_TRUE (user.getChildFile ("User").isDirectory());
    EXPECT_TRUE (library.listPresets ("User").isEmpty());
}

TEST_F (Library, ListsAndFindsPresetsByTheNamesTheyShow)
{
    preset ("User", "Drums &28live&29&2FDry");
    preset ("User", "Old %28copy%29");
    preset ("User", "mix 10");
    preset ("User", "Mix 2");
    preset ("User", ".hidden");
    writeText (user.getChildFile ("User").getChildFile ("notes.txt"), "x");
    // Names that are not UTF-8 are not ours, and would be unsafe as text.
    std::ofstream (user.getChildFile ("User").getFullPathName().toStdString() + "/bad\xff.nap") << "x";
    // A folder whose name is not valid UTF-8, which the folder listing checked below leaves out.
    std::filesystem::create_directory (user.getFullPathName().toStdString() + "/folder\xe2");

    // Shown names are unescaped, and .hidden, notes.txt and the non-UTF-8 file are left out.
    // Numbers sort by value regardless of case, so Mix 2 comes before mix 10.
    EXPECT_EQ (library.listPresets ("User"), juce::StringArray ({ "Drums (live)/Dry", "Mix 2", "mix 10", "Old (copy)" }));
    EXPECT_EQ (library.listFolders(), juce::StringArray ({ "Installed", "User" }));
    // find gives the index in that listing and matches case exactly.
    EXPECT_EQ (library.find ("User", "Old (copy)"), 3);
    EXPECT_EQ (library.find ("User", "old (copy)"), -1);
    // An existing preset keeps its on-disk spelling, even in the older % form, while a new name is
    // escaped. "Mix #3" becomes Mix 3.nap, and "#" escapes to nothing, so it gives no path.
    EXPECT_EQ (library.getPresetPath ("User", "Old (copy)"), user.getChildFile ("User/Old %28copy%29.nap"));
    EXPECT_EQ (library.getPresetPath ("User", "Mix #3"), user.getChildFile ("User/Mix 3.nap"));
    EXPECT_EQ (library.getPresetPath ("User", "#"), juce::File());
}

TEST_F (Library, CopyRenameAndMoveNeverReplaceAFile)
{
    preset ("User", "Mix", "mix");
    // Each copy takes the first free number after the name and keeps the contents.
    EXPECT_EQ (library.copyPreset ("User", "Mix"), user.getChildFile ("User/Mix 1.nap"));
    EXPECT_EQ (library.copyPreset ("User", "Mix"), user.getChildFile ("User/Mix 2.nap"));
    EXPECT_EQ (user.getChildFile ("User/Mix 2.nap").loadFileAsString(), "mix");

    preset ("User", "A", "a");
    preset ("User", "B", "b");
    preset ("User", "A 1", "a1");
    // Renaming A onto the existing B numbers the preset after its own name. A 1 is taken, so it
    // becomes A 2, and neither B nor A 1 is touched.
    EXPECT_EQ (library.renamePreset ("User", "A", "B"), user.getChildFile ("User/A 2.nap"));
    EXPECT_EQ (user.getChildFile ("User/B.nap").loadFileAsString(), "b");
    EXPECT_EQ (user.getChildFile ("User/A 1.nap").loadFileAsString(), "a1");
    EXPECT_EQ (user.getChildFile ("User/A 2.nap").loadFileAsString(), "a");
    EXPECT_FALSE (user.getChildFile ("User/A.nap").exists());

    // Moving onto a name the target folder holds numbers it there.
    preset ("Other", "B", "other b");
    // Moving numbers the preset after its own name in the target folder, and a target folder that
    // does not exist is created.
    EXPECT_EQ (library.movePreset ("User", "B", "Other"), user.getChildFile ("Other/B 1.nap"));
    EXPECT_EQ (user.getChildFile ("Other/B.nap").loadFileAsString(), "other b");
    EXPECT_FALSE (user.getChildFile ("User/B.nap").exists());
    EXPECT_EQ (library.movePreset ("Other", "B 1", "New"), user.getChildFile ("New/B 1.nap")); // folder created

    // Names that would leave the folder are refused; nothing outside is touched.
    writeText (folder.getChildFile ("outside.nap"), "keep");
    EXPECT_EQ (library.renamePreset ("User", "Mix", ".."), juce::File());
    EXPECT_EQ (library.movePreset ("User", "Mix", ".."), juce::File());
    // "../../outside" escapes to a name starting with a dot and is refused. With a leading x, the
    // slashes are escaped into one file name inside User.
    EXPECT_EQ (library.renamePreset ("User", "Mix", "../../outside"), juce::File());
    EXPECT_EQ (library.renamePreset ("User", "Mix", "x/../../outside"), user.getChildFile ("User/x&2F..&2F..&2Foutside.nap"));
    // The folder ".." is refused, so outside.nap keeps its text.
    EXPECT_FALSE (library.deletePreset ("..", "outside"));
    EXPECT_EQ (folder.getChildFile ("outside.nap").loadFileAsString(), "keep");
}

TEST_F (Library, FolderOperationsRefuseInstalledFoldersAndUnusableNames)
{
    const auto installed = installedBase.getChildFile ("Installed");
    writeText (installed.getChildFile ("Factory.nap"), "factory");
    user.getChildFile ("Mine").createDirectory();

    // Every change to an installed folder or its presets is refused, and no user folder may be
    // renamed to an installed name.
    EXPECT_FALSE (library.createFolder ("Installed"));
    EXPECT_FALSE (library.deleteFolder ("Installed"));
    EXPECT_FALSE (library.deletePreset ("Installed", "Factory"));
    EXPECT_EQ (library.renamePreset ("Installed", "Factory", "Gone"), juce::File());
    EXPECT_EQ (library.movePreset ("Installed", "Factory", "Mine"), juce::File());
    EXPECT_EQ (library.renameFolder ("Mine", "Installed"), juce::File());
    EXPECT_EQ (library.renameFolder ("Installed", "Mine 2"), juce::File());
    EXPECT_TRUE (installed.getChildFile ("Factory.nap").existsAsFile());

    // Names that are empty, made only of dots or escape to nothing are refused for both
    // operations. Deleting "" must not take the user base with it, which the line after the loop
    // checks.
    for (const char* name : { "", ".", "..", "#" })
    {
        EXPECT_FALSE (library.createFolder (name)) << name;
        EXPECT_FALSE (library.deleteFolder (name)) << name;
    }
    EXPECT_TRUE (user.isDirectory());
    // A slash in a folder name is escaped into one folder, Live&2FSet.
    EXPECT_TRUE (library.createFolder ("Live/Set"));
    EXPECT_TRUE (user.getChildFile ("Live&2FSet").isDirectory());

    // A folder renamed onto an existing one is numbered after itself and keeps its presets.
    writeText (user.getChildFile ("Live&2FSet/P.nap"), "p");
    // Renaming onto Mine numbers the folder after its own name and carries its presets along; Mine
    // is left as it was.
    EXPECT_EQ (library.renameFolder ("Live/Set", "Mine"), user.getChildFile ("Live&2FSet 1"));
    EXPECT_TRUE (user.getChildFile ("Live&2FSet 1/P.nap").existsAsFile());
    EXPECT_TRUE (user.getChildFile ("Mine").isDirectory());
}
