// The preset panel of the product editor, clicked through the window on a preset folder of its own.
// Its screens are golden images like the editor's (see EditorScreenTests.cpp for regenerating).
#include "ControlTestSupport.h"
#include "EditorScreenGolden.h"
#include "ProductEditorSupport.h"

#include "framework/editor/TsPresetDialogs.h"

#include <gtest/gtest.h>

using namespace zephra::test;

namespace juce
{
// Lets GoogleTest print a StringArray as a brace list in failure messages.
inline void PrintTo (const StringArray& names, std::ostream* out) { *out << "{ " << names.joinIntoString (", ") << " }"; }
} // namespace juce

namespace
{
// Index of the parameter whose value tells presets apart. A preset is saved with one value, then
// checked after loading or overwriting.
constexpr int trim = 54;
using Panel = TsJucePresetFileBrowser;
using ImageButton = Panel::ImageButton;

// The user's preset folders live below HOME (in ~/.config): each test gets an empty home.
struct ScopedHome
{
    // Remembers the previous HOME, if there was one, and points HOME at a new empty folder. The
    // destructor restores it, or unsets it when nothing was remembered, then deletes the folder.
    ScopedHome()
    {
        folder.createDirectory();
        if (const char* old = getenv ("HOME"))
            previous = old;
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedHome()
    {
        previous.isEmpty() ? unsetenv ("HOME") : setenv ("HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }
    juce::File folder { juce::File::createTempFile ("zephra-panel-home") };
    juce::String previous;
};

// home is declared before open, so HOME already points at the empty folder while the product
// editor and its processor are built. HOME is restored only after they are gone.
struct PresetPanel : testing::Test
{
    ScopedHome home;
    OpenProductEditor open;
    juce::StringArray openedFolders;

    PresetPanel()
    {
        onMessageThread ([&] {
            // Browse goes to this opener, which records the folder name instead of opening
            // anything and reports success.
            panel().setFolderOpener ([this] (const TsPresetLibrary&, const juce::String& folder) {
                openedFolders.add (folder);
                return true;
            });
        });
    }

    TsJucePresetBrowserTriggerButton& trigger() { return open.editor->getPresetBrowserTrigger(); }
    Panel& panel() { return *trigger().getFileBrowser(); }
    TsPresetLibrary library() { return open.processor->getPresetLibrary(); }

    // [message thread] A preset holding `value` for the trim.
    void savePreset (const juce::String& folder, const juce::String& name, float value)
    {
        // createFolder refuses installed names, so the directory is also made directly. This is
        // how the tests put factory presets into Installed.
        library().createFolder (folder);
        library().getFolderPath (folder).createDirectory();
        // Sets the trim on the processor directly, so the saved file holds value.
        setQuietly (*open.processor, trim, value);
        ASSERT_TRUE (open.processor->savePreset (folder, name)) << name;
    }

    float savedValue (const juce::String& folder, const juce::String& name)
    {
        TsPresetFile preset (folder, name);
        // Uses EXPECT rather than ASSERT because this helper returns a value.
        EXPECT_TRUE (preset.read (library().findPresetFile (folder, name), open.processor->getPresetSchema())) << name;
        return preset.getValues().get (trim);
    }

    juce::Point<float> inWindow (juce::Component& component, juce::Rectangle<int> area)
    {
        // Clicks go through the editor window, so the area is mapped into editor coordinates and
        // its centre is taken.
        return open.editor->getLocalArea (&component, area).getCentre().toFloat();
    }

    void clickAt (juce::Point<float> at)
    {
        onMessageThread ([&] { Mouse (*open.editor).click (at); });
    }

    void openPanel()
    {
        clickAt (inWindow (trigger(), trigger().getLocalBounds()));
        ASSERT_TRUE (trigger().isPopUpOpen());
    }

    // A click on whatever the panel shows for the hover code.
    void clickCode (int code)
    {
        juce::Rectangle<int> box;
        // The box is read on the message thread. An empty box means the panel shows nothing for
        // that code, and the helper stops before clicking.
        onMessageThread ([&] { box = panel().getBoundsOfCode (code); });
        ASSERT_FALSE (box.isEmpty()) << "nothing shown for code " << code;
        clickAt (inWindow (panel(), box));
    }

    // A click on the "..." box of an item or folder row.
    void clickMenuOf (int code)
    {
        juce::Rectangle<int> box;
        // Takes the rightmost menuBoxWidth pixels of the row. Unlike clickCode there is no
        // emptiness check, so tests can also click where a row offers no menu.
        onMessageThread ([&] { box = panel().getBoundsOfCode (code).removeFromRight (TsPresetBrowserScene::menuBoxWidth); });
        clickAt (inWindow (panel(), box));
    }

    void clickDialogButton (const juce::String& text)
    {
        int index = -1;
        // Dialog buttons have consecutive codes from firstDialogButton, in the order of
        // dialogButtons.
        onMessageThread ([&] { index = panel().getScene().dialogButtons.indexOf (text); });
        ASSERT_GE (index, 0) << "no dialog button " << text;
        clickCode (Panel::firstDialogButton + index);
    }

    void clickImageButton (ImageButton which)
    {
        auto& button = *panel().getImageButton (which);
        clickAt (inWindow (button, button.getLocalBounds()));
    }

    // Pages the folder column to the folder's page.
    void showFolder (const juce::String& name)
    {
        int wanted = 0, page = 0;
        onMessageThread ([&] {
            const auto& scene = panel().getScene();
            // Page = folder index / rows per page, with a divisor of at least 1 so nothing divides
            // by zero when no row fits. Index 12 with 10 rows is page 1. An unknown name gives -1
            // / rows = 0 by truncation, so page 0.
            wanted = scene.folders.indexOf (name) / std::max (1, scene.folderRowsPerPage);
            page = scene.folderPage;
        });
        // Steps one page per click towards the wanted page. The current page is tracked locally,
        // not read again from the scene.
        for (; page != wanted; page += wanted > page ? 1 : -1)
            clickCode (wanted > page ? Panel::folderNext : Panel::folderPrevious);
    }

    void clickFolder (const juce::String& name)
    {
        showFolder (name);
        clickCode (folderCode (name));
    }

    // A row's hover code is its index in items, and folder rows start at firstFolderRow. A missing
    // name gives -1, or firstFolderRow - 1 for a folder.
    int itemCode (const juce::String& name) { return panel().getScene().items.indexOf (name); }
    int folderCode (const juce::String& name) { return Panel::firstFolderRow + panel().getScene().folders.indexOf (name); }

    void checkScreen (const juce::String& name)
    {
        // Refreshes the editor before capturing, so the frame shows the latest state.
        open.refresh();
        screens::checkAgainstGolden (open.captureFrame(), name);
    }

    void enterDialogText (const juce::String& text)
    {
        // Hands the text to the dialog field as if the user had typed and confirmed it.
        onMessageThread ([&] { panel().getDialogField().modalTextEntered (text); });
    }
};

// The panel takes the editor's bounds less 30 on each side, and the trigger's close button is
// hidden while the panel is open. (5, 5) lies in that margin, so the click lands on the background
// and closes both.
TEST_F (PresetPanel, OpensInTheEditorsFrameAndClosesOnTheBackgroundOrItsCloseButton)
{
    openPanel();
    onMessageThread ([&] {
        EXPECT_EQ (panel().getBounds(), open.editor->getLocalBounds().reduced (30));
        EXPECT_FALSE (trigger().getCloseButton().isVisible());
        EXPECT_TRUE (panel().isOpen());
        EXPECT_EQ (panel().getScene().folders[0], "Installed");
    });
    clickAt ({ 5.0f, 5.0f });
    EXPECT_FALSE (trigger().isPopUpOpen());
    EXPECT_FALSE (panel().isOpen());

    openPanel();
    clickImageButton (ImageButton::close);
    EXPECT_FALSE (trigger().isPopUpOpen());
}

// Saves Preset 01 to Preset 25 in one folder.
TEST_F (PresetPanel, TwentyFivePresetsFillThreePagesOfTen)
{
    onMessageThread ([&] {
        for (int i = 1; i <= 25; ++i)
            savePreset ("Many", juce::String::formatted ("Preset %02i", i), 0.5f);
    });
    openPanel();
    onMessageThread ([&] {
        // A frame that holds one column of ten rows.
        trigger().setFrameBounds ({ 30, 30, 300, 285 });
        panel().placeImageButton (ImageButton::close, { 240, 246 });
    });
    clickFolder ("Many");
    onMessageThread ([&] { ASSERT_EQ (panel().getScene().itemsPerPage(), 10); });

    // The pages hold items 0 to 9, 10 to 19 and 20 to 24. Previous and next boxes exist only where
    // there is a page to go to, and the items just before and after a page have no box.
    const struct { bool previous, next; int first, last; } pages[] { { false, true, 0, 9 }, { true, true, 10, 19 }, { true, false, 20, 24 } };
    for (const auto& page : pages)
    {
        onMessageThread ([&] {
            const auto& scene = panel().getScene();
            EXPECT_EQ (scene.pageCount, 3);
            EXPECT_EQ (! scene.previous.isEmpty(), page.previous) << "page from " << page.first;
            EXPECT_EQ (! scene.next.isEmpty(), page.next) << "page from " << page.first;
            EXPECT_FALSE (scene.itemBox (page.first).isEmpty());
            EXPECT_FALSE (scene.itemBox (page.last).isEmpty());
            EXPECT_TRUE (scene.itemBox (page.last + 1).isEmpty());
            EXPECT_TRUE (scene.itemBox (page.first - 1).isEmpty());
        });
        if (page.next)
            clickCode (Panel::itemNext);
    }
    // From the last page, previous goes back to page 1.
    clickCode (Panel::itemPrevious);
    onMessageThread ([&] { EXPECT_EQ (panel().getScene().page, 1); });
}

TEST_F (PresetPanel, AChosenPresetLoadsStaysOpenAndIsMarkedCurrent)
{
    onMessageThread ([&] {
        savePreset ("User", "Bright", 0.75f);
        savePreset ("User", "Dark", 0.25f);
        setQuietly (*open.processor, trim, 0.5f);
    });
    openPanel();
    clickFolder ("User");
    // Choosing a preset loads it but leaves the panel open, marks its row current and puts its
    // name in the name field.
    clickCode (itemCode ("Bright"));
    onMessageThread ([&] {
        EXPECT_FLOAT_EQ (open.processor->getParameterValue (trim), 0.75f);
        EXPECT_EQ (open.processor->getPresetFileName(), "Bright");
        EXPECT_TRUE (trigger().isPopUpOpen());
        EXPECT_EQ (panel().getScene().currentItem, itemCode ("Bright"));
        EXPECT_EQ (panel().getNameField().getText(), "Bright");
    });

    // A file that does not read loads nothing and leaves the panel's value.
    onMessageThread ([&] { ASSERT_TRUE (library().getFolderPath ("User").getChildFile ("Broken.nap").replaceWithText ("not a preset")); });
    // Rebuilds the lists, so the file written outside the panel shows up as an item.
    onMessageThread ([&] { panel().refreshLists(); });
    const float chosen = panel().getValue();
    // A file that does not read changes neither the processor, nor the panel's value, nor the
    // current file name.
    clickCode (itemCode ("Broken"));
    onMessageThread ([&] {
        EXPECT_FLOAT_EQ (open.processor->getParameterValue (trim), 0.75f);
        EXPECT_FLOAT_EQ (panel().getValue(), chosen);
        EXPECT_EQ (open.processor->getPresetFileName(), "Bright");
    });

    // The name field renames the current program and makes it the current preset of the folder.
    onMessageThread ([&] { panel().getNameField().modalTextEntered ("Brighter"); });
    // A name typed into the name field goes to both the current program and the current preset
    // file.
    EXPECT_EQ (open.processor->getProgramName (open.processor->getCurrentProgram()), "Brighter");
    EXPECT_EQ (open.processor->getPresetFileName(), "Brighter");
}

TEST_F (PresetPanel, SavingOntoAnExistingPresetAsksFirst)
{
    // Each round sets the trim to 0.75 and saves onto Mix. "No - cancel" keeps the 0.25 on disk,
    // and "Yes" writes 0.75; either answer returns to the list.
    const struct { const char* answer; float expected; } cases[] { { "No - cancel", 0.25f }, { "Yes", 0.75f } };
    onMessageThread ([&] { savePreset ("User", "Mix", 0.25f); });
    openPanel();
    clickFolder ("User");
    for (const auto& c : cases)
    {
        onMessageThread ([&] { setQuietly (*open.processor, trim, 0.75f); });
        clickImageButton (ImageButton::save);
        onMessageThread ([&] {
            EXPECT_EQ (panel().getDialogMode(), TsPresetDialogs::confirmOverwrite);
            EXPECT_EQ (panel().getScene().dialogMessage, "Overwrite existing preset?");
        });
        clickDialogButton (c.answer);
        onMessageThread ([&] {
            EXPECT_EQ (panel().getDialogMode(), TsPresetDialogs::listView);
            EXPECT_FLOAT_EQ (savedValue ("User", "Mix"), c.expected) << c.answer;
        });
    }
}

TEST_F (PresetPanel, AnEmptyNameIsRefusedWithAMessageThatAClickClears)
{
    onMessageThread ([&] {
        library().createFolder ("User");
        // Empties the current program's name, so saving has no name to use.
        open.processor->changeProgramName (open.processor->getCurrentProgram(), {});
    });
    openPanel();
    clickFolder ("User");
    clickImageButton (ImageButton::save);
    onMessageThread ([&] {
        EXPECT_EQ (panel().getFeedbackLine().getText (0), "Error: empty preset name");
        EXPECT_TRUE (library().listPresets ("User").isEmpty());
    });
    auto& line = panel().getFeedbackLine();
    // A click on the start of the feedback line clears the message.
    clickAt (inWindow (line, line.getLocalBounds().removeFromLeft (20)));
    EXPECT_EQ (panel().getFeedbackLine().getText (0), "");
}

TEST_F (PresetPanel, TheMenuOfAPresetAndOfAFolderOffersTheirActions)
{
    onMessageThread ([&] { savePreset ("User", "Mix", 0.5f); });
    openPanel();
    clickFolder ("User");
    // A preset's menu has six actions; a folder's has four, without Move and Copy. Each round ends
    // with Browse, which reaches the opener set up in the fixture.
    const struct { bool folder; juce::StringArray buttons; } cases[] {
        { false, { "Delete", "Rename", "Move", "Copy", "Browse", "Cancel" } },
        { true, { "Delete", "Rename", "Browse", "Cancel" } },
    };
    for (const auto& c : cases)
    {
        clickMenuOf (c.folder ? folderCode ("User") : itemCode ("Mix"));
        onMessageThread ([&] {
            EXPECT_EQ (panel().getDialogMode(), TsPresetDialogs::actions);
            EXPECT_EQ (panel().getScene().dialogButtons, c.buttons);
        });
        clickDialogButton ("Browse");
    }
    // Both Browse clicks name the User folder: once as the preset's folder and once as the folder
    // itself.
    EXPECT_EQ (openedFolders, juce::StringArray ({ "User", "User" }));
}

TEST_F (PresetPanel, RenameMoveCopyAndDeleteGoThroughTheLibrary)
{
    onMessageThread ([&] {
        savePreset ("User", "A", 0.5f);
        savePreset ("User", "B", 0.5f);
        savePreset ("Mine", "C", 0.5f);
    });
    openPanel();
    clickFolder ("User");

    // Renamed onto an existing name, the preset takes the first free number.
    clickMenuOf (itemCode ("A"));
    clickDialogButton ("Rename");
    // The rename dialog starts from the preset's current name.
    onMessageThread ([&] { EXPECT_EQ (panel().getDialogField().getText(), "A"); });
    enterDialogText ("B");
    clickDialogButton ("Ok");
    EXPECT_EQ (library().listPresets ("User"), juce::StringArray ({ "A 1", "B" }));

    clickMenuOf (itemCode ("B"));
    // Copy needs no dialog and takes the first free number, B 1.
    clickDialogButton ("Copy");
    EXPECT_EQ (library().listPresets ("User"), juce::StringArray ({ "A 1", "B", "B 1" }));

    // Moved to a folder that does not exist yet, which is made.
    clickMenuOf (itemCode ("A 1"));
    clickDialogButton ("Move");
    enterDialogText ("Fresh");
    clickDialogButton ("Ok");
    EXPECT_EQ (library().listPresets ("Fresh"), juce::StringArray ({ "A 1" }));
    onMessageThread ([&] { EXPECT_TRUE (panel().getScene().folders.contains ("Fresh")); });

    clickMenuOf (itemCode ("B 1"));
    clickDialogButton ("Delete");
    // Delete asks first. "No - cancel" keeps B 1, and the second round, answered "Yes", removes
    // it.
    clickDialogButton ("No - cancel");
    clickMenuOf (itemCode ("B 1"));
    clickDialogButton ("Delete");
    clickDialogButton ("Yes");
    EXPECT_EQ (library().listPresets ("User"), juce::StringArray ({ "B" }));

    // A folder is not renamed to "Installed"; to another name it is.
    for (const char* name : { "Installed", "Yours" })
    {
        showFolder ("Mine");
        clickMenuOf (folderCode ("Mine"));
        clickDialogButton ("Rename");
        enterDialogText (name);
        clickDialogButton ("Ok");
    }
    // The first rename left Mine as it was, and the second made it Yours; installed folders are
    // still listed first.
    onMessageThread ([&] { EXPECT_EQ (panel().getScene().folders, juce::StringArray ({ "Installed", "Fresh", "User", "Yours" })); });
    EXPECT_EQ (library().listPresets ("Yours"), juce::StringArray ({ "C" }));
}

TEST_F (PresetPanel, NewFolderNeedsANameAndInstalledFoldersAreReadOnly)
{
    onMessageThread ([&] { savePreset ("Installed", "Factory", 0.5f); });
    openPanel();
    for (const char* name : { "", "Drums" })
    {
        // Each round opens the new-folder dialog. The empty name adds nothing, and Drums is
        // created.
        clickCode (Panel::newFolder);
        onMessageThread ([&] { EXPECT_EQ (panel().getScene().dialogMessage, "Please enter the new folder name"); });
        enterDialogText (name);
        clickDialogButton ("Ok");
    }
    onMessageThread ([&] { EXPECT_EQ (panel().getScene().folders, juce::StringArray ({ "Installed", "Drums" })); });

    clickFolder ("Installed");
    onMessageThread ([&] {
        // An installed folder hides the save button, and the button returns once a user folder is
        // chosen.
        EXPECT_FALSE (panel().getImageButton (ImageButton::save)->isVisible());
        EXPECT_EQ (panel().getScene().items, juce::StringArray ({ "Factory" }));
    });
    // Neither the installed preset nor its folder offers the "..." menu.
    for (const int code : { itemCode ("Factory"), folderCode ("Installed") })
    {
        // Clicking where the menu box would be leaves the panel in the list view.
        clickMenuOf (code);
        onMessageThread ([&] { EXPECT_EQ (panel().getDialogMode(), TsPresetDialogs::listView) << code; });
    }
    clickFolder ("Drums");
    onMessageThread ([&] { EXPECT_TRUE (panel().getImageButton (ImageButton::save)->isVisible()); });
}

TEST_F (PresetPanel, APanelTooSmallForARowShowsNoRowsAndStillDraws)
{
    onMessageThread ([&] { savePreset ("User", "Mix", 0.5f); });
    openPanel();
    // As the editor places the panel's buttons for its size.
    onMessageThread ([&] {
        // A 120 x 60 frame leaves no room for a row. The scene then has no rows per column and one
        // page, and the panel must still render frames.
        trigger().setFrameBounds ({ 30, 30, 120, 60 });
        panel().placeImageButton (ImageButton::close, { 60, 21 });
        panel().placeImageButton (ImageButton::save, { 60, 14 });
    });
    onMessageThread ([&] {
        EXPECT_EQ (panel().getScene().rowsPerColumn, 0);
        EXPECT_EQ (panel().getScene().pageCount, 1);
    });
    EXPECT_TRUE (open.waitForFrames (3));
}

TEST_F (PresetPanel, SetCurrentAsDefaultWritesTheDefaultPresetWithoutAMessageOutsideProTools)
{
    onMessageThread ([&] { setQuietly (*open.processor, trim, 0.625f); });
    openPanel();
    // The feedback code records the change, while the feedback line shows no text.
    clickCode (Panel::fileSetDefault);
    onMessageThread ([&] {
        EXPECT_EQ (panel().getFeedback(), Panel::defaultChanged);
        EXPECT_EQ (panel().getFeedbackLine().getText (0), "");
    });
    TsPresetFile preset ({}, "Default");
    // The default preset on disk holds the trim value set before the click.
    ASSERT_TRUE (preset.read (library().getDefaultPresetPath(), open.processor->getPresetSchema()));
    EXPECT_FLOAT_EQ (preset.getValues().get (trim), 0.625f);
}

// The editor's own name box reports what was typed: the current preset's file takes the name.
TEST_F (PresetPanel, TheEditorsNameBoxRenamesTheCurrentPreset)
{
    onMessageThread ([&] {
        savePreset ("User", "Mix", 0.5f);
        // Finds the editor's preset-name text box by its control name. Text entered there renames
        // the current preset's file from Mix to Mixed.
        auto* box = dynamic_cast<TsJuceTextEdit*> (open.editor->findControl ("m_textEditPresetName"));
        ASSERT_NE (box, nullptr);
        box->modalTextEntered ("Mixed");
    });
    EXPECT_EQ (library().listPresets ("User"), juce::StringArray ({ "Mixed" }));
    EXPECT_EQ (open.processor->getPresetFileName(), "Mixed");
}

// The panel for products without preset files lists the program slots.
TEST (ProgramSlotPanel, AClickMakesTheSlotCurrentAndCloseClosesThePopUp)
{
    onMessageThread ([] {
        // This panel lists the processor's program slots rather than preset files.
        ZephraDownmixProcessor processor;
        TsJucePresetBrowser panel ("TsJucePresetBrowsers");
        panel.setProcessor (&processor);
        bool closeRequested = false;
        panel.setCloseRequest ([&] { closeRequested = true; });
        panel.setBounds (0, 0, 400, 200);
        panel.open();
        const auto& scene = panel.getScene();
        ASSERT_EQ (scene.items.size(), TsJuceProcessorBase::numProgramSlots);
        // The last page must hold at least one item, so pageCount is no larger than the slots
        // need.
        EXPECT_EQ (scene.itemsPerPage() * (scene.pageCount - 1) < scene.items.size(), true);

        // Moves the pointer onto the box before pressing, as a real click would.
        const auto clickOn = [&] (juce::Rectangle<int> box) {
            panel.mouseMove (mouseEventAt (panel, box.getCentre().toFloat()));
            panel.mouseDown (mouseEventAt (panel, box.getCentre().toFloat()));
        };
        clickOn (scene.itemBox (3));
        EXPECT_EQ (processor.getCurrentProgram(), 3);
        // Slot 3 becomes the current program, and the panel's value becomes 3 / 1000.
        EXPECT_FLOAT_EQ (panel.getValue(), 0.003f);
        EXPECT_EQ (panel.getScene().currentItem, 3);
        EXPECT_FALSE (closeRequested);
        clickOn (scene.close);
        // The close box calls the close request set above.
        EXPECT_TRUE (closeRequested);
        panel.close();
    });
}

// The panel over the advanced editor, in the list and with a dialog open.
TEST_F (PresetPanel, ScreensMatchTheirGoldenImages)
{
    onMessageThread ([&] {
        // Saves one installed preset, five user presets and an empty Drums folder, so both columns
        // have content.
        savePreset ("Installed", "Factory Wide", 0.5f);
        for (const char* name : { "Film Mix", "Music Wide", "Dialogue Focus", "Broadcast", "Night Mode" })
            savePreset ("User", name, 0.5f);
        library().createFolder ("Drums");
    });
    openPanel();
    clickFolder ("User");
    clickCode (itemCode ("Music Wide"));
    // The pointer rests on another preset: its hover and the current preset's mark both show.
    juce::Rectangle<int> box;
    onMessageThread ([&] { box = panel().getBoundsOfCode (itemCode ("Broadcast")); });
    // Moves the pointer, without clicking, onto the left 20 pixels of the Broadcast row, so that
    // row shows as hovered.
    onMessageThread ([&] { Mouse (*open.editor).send (inWindow (panel(), box.withWidth (20)), {}); });
    checkScreen ("presets-7.1");

    clickMenuOf (itemCode ("Broadcast"));
    clickDialogButton ("Rename");
    // Captures the rename dialog open over the same list.
    checkScreen ("presets-dialog-7.1");
}
} // namespace
