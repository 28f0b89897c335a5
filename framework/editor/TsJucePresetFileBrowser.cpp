/*
 * Turns the program-slot list into a browser of preset files: a folder column, the selected
 * folder's presets, a name field for the current program, a feedback line, optional image buttons
 * and dialogs for actions on one preset or folder. refreshLists reloads folders and presets from
 * the processor's library into m_scene, computeGeometry places everything from it, and the render
 * thread draws a published copy, either the list or the current dialog. click turns hover codes
 * into direct actions or into a dialog mode, whose buttons run an action and then return to the
 * list view. open starts a timer that keeps the name field following the program name, and close
 * stops it.
 */
#include "framework/editor/TsJucePresetFileBrowser.h"

#include "framework/editor/TsOglComponent.h"
#include "framework/editor/TsPresetDialogs.h"
#include "framework/processor/TsJuceProcessorBase.h"
#include "framework/processor/TsSelector.h"

namespace
{
// The name field checks the program name ten times a second.
constexpr int nameFollowPeriodMs = 100;
// Indexed by slot (which), so the order of these texts follows the ImageButton values.
const char* const imageButtonTexts[] = { "Close", "Save", "Cancel" };

size_t slot (TsJucePresetFileBrowser::ImageButton which) noexcept
{
    return static_cast<size_t> (which);
}
} // namespace

TsJucePresetFileBrowser::TsJucePresetFileBrowser (const juce::String& componentName) : TsJucePresetBrowser (componentName)
{
    // Used by the "Browse" action.
    m_openFolder = [] (const TsPresetLibrary& library, const juce::String& folder) { return library.openFolder (folder); };
    // The feedback button acts as a plain text line: no background, no hover highlight.
    m_btnFeedback.setBackgroundColour (0, TsJuceButton::allStates);
    m_btnFeedback.setHoverHighlight (false);
    m_btnFeedback.setReadoutOnHover (false);
    // Each child reports to this panel (controlValueChanged, controlGestureStarted) and is added
    // without being shown.
    for (auto* child : std::initializer_list<TsJuceControl*> { &m_textEditPresetName, &m_textEditDialog, &m_btnFeedback })
    {
        child->addListener (*this);
        child->setReadoutOnHover (false);
        addChildComponent (*child);
    }
}

TsJucePresetFileBrowser::~TsJucePresetFileBrowser()
{
    // No follow tick may run while the panel is being destroyed.
    stopTimer();
}

void TsJucePresetFileBrowser::setOwner (TsOglEditor* editor)
{
    TsJucePresetBrowser::setOwner (editor);
    m_textEditPresetName.setOwner (editor);
    m_textEditDialog.setOwner (editor);
    m_btnFeedback.setOwner (editor);
    for (auto& button : m_imageButtons)
        if (button != nullptr)
            button->setOwner (editor);
}

//==============================================================================
void TsJucePresetFileBrowser::setImageButton (ImageButton which, const juce::Image& image)
{
    // A button set again replaces the old one, which leaves the children before it is destroyed.
    auto& button = m_imageButtons[slot (which)];
    changeOglTree (getSurface(), [&] {
        if (button != nullptr)
            removeChildComponent (button.get());
        // Added last: the image buttons lie above the panel's other children.
        button = std::make_unique<TsJuceScalableButton> (imageButtonTexts[slot (which)], image);
        button->setText (imageButtonTexts[slot (which)], TsJuceButton::allStates);
        button->setFontSize (getFontSize());
        button->setMomentary (true);
        button->setReadoutOnHover (false);
        button->addListener (*this);
        addChildComponent (*button);
    });
    // The new button is shown only once it is placed and the list view is shown
    // (showListControls).
    button->setOwner (getOwner());
    layOut();
}

void TsJucePresetFileBrowser::placeImageButton (ImageButton which, juce::Point<int> topLeft)
{
    // A button counts as present only when it was both made and placed; see hasImageButton.
    m_imagePositions[slot (which)] = topLeft;
    m_imagePlaced[slot (which)] = true;
    layOut();
}

TsJuceScalableButton* TsJucePresetFileBrowser::getImageButton (ImageButton which) const noexcept
{
    return m_imageButtons[slot (which)].get();
}

bool TsJucePresetFileBrowser::hasImageButton (ImageButton which) const noexcept
{
    // A made but unplaced button changes neither the layout nor the drawn text buttons.
    return m_imageButtons[slot (which)] != nullptr && m_imagePlaced[slot (which)];
}

void TsJucePresetFileBrowser::setFolderColumnMinimumWidth (int width)
{
    // Negative widths count as 0.
    m_nFolderMinimumWidth = std::max (0, width);
    layOut();
}

void TsJucePresetFileBrowser::setArrangement (int arrangement)
{
    // Only arrangement 1 reserves room for the folder column left of the item list; other values
    // start the list at the left margin.
    m_nArrangement = arrangement;
    layOut();
}

void TsJucePresetFileBrowser::setFolderColumnShown (bool shown)
{
    m_bShowFolders = shown;
    layOut();
}

//==============================================================================
void TsJucePresetFileBrowser::open()
{
    // Every opening returns to the list view and reloads the lists, so files changed while closed
    // show up.
    TsJucePresetBrowser::open();
    setDialogMode (TsPresetDialogs::listView, false);
    refreshLists();
    startTimer (nameFollowPeriodMs);
}

void TsJucePresetFileBrowser::close()
{
    // Only the name field and the image buttons are hidden here before the base class closes.
    stopTimer();
    changeOglTree (getSurface(), [this] {
        m_textEditPresetName.setVisible (false);
        for (auto& button : m_imageButtons)
            if (button != nullptr)
                button->setVisible (false);
    });
    TsJucePresetBrowser::close();
}

TsPresetLibrary TsJucePresetFileBrowser::getLibrary() const
{
    // Precondition: a processor is set.
    return getProcessor()->getPresetLibrary();
}

juce::String TsJucePresetFileBrowser::getFolderReference() const
{
    return getLibrary().getFolderReferenceName (getSelectedFolderName());
}

bool TsJucePresetFileBrowser::isFolderWritable() const
{
    // Without a processor a folder counts as writable; installed folders are read-only, so their
    // presets get no "..." menu and Save is hidden.
    return getProcessor() == nullptr || ! getLibrary().isInstalledFolder (getSelectedFolderName());
}

void TsJucePresetFileBrowser::refreshLists()
{
    auto* processor = getProcessor();
    if (processor == nullptr)
        return;

    const auto library = getLibrary();
    auto& s = m_scene;
    // The selection follows its folder when others join or leave the list before it.
    const auto selected = getSelectedFolderName();
    s.folders = library.listFolders();
    if (const int index = s.folders.indexOf (selected); index >= 0)
        s.selectedFolder = index;
    // drawFolderColumn treats folder indices below this count as installed ones.
    s.installedFolders = 0;
    s.folderSelectable.clearQuick();
    for (const auto& folder : s.folders)
    {
        s.installedFolders += library.isInstalledFolder (folder) ? 1 : 0;
        s.folderSelectable.add (library.isSelectableFolder (folder));
    }
    // An empty folder list gives 0.
    s.selectedFolder = juce::jlimit (0, std::max (0, s.folders.size() - 1), s.selectedFolder);
    s.items = library.listPresets (getSelectedFolderName());
    // Only presets of writable folders offer the "..." menu.
    s.itemsHaveMenu = isFolderWritable();
    // The current item is found in the new list before the name follows and the layout runs.
    updateCurrentItem();
    followProgramName();
    // While a dialog is up the list controls stay hidden.
    if (s.dialogMode == TsPresetDialogs::listView)
        showListControls (true);
    layOut();
}

void TsJucePresetFileBrowser::updateCurrentItem()
{
    auto* processor = getProcessor();
    // The current preset is marked only when it lies in the shown folder; indexOf gives -1 when
    // its file is not listed.
    const bool inFolder = processor != nullptr && processor->getPresetFolderName() == getFolderReference();
    m_scene.currentItem = inFolder ? m_scene.items.indexOf (processor->getPresetFileName()) : -1;
}

void TsJucePresetFileBrowser::followProgramName()
{
    auto* processor = getProcessor();
    if (processor == nullptr || ! m_options.nameFollowsProgram)
        return;
    const auto name = processor->getProgramName (processor->getCurrentProgram());
    // Written only when it differs, so an unchanged name causes no update each tick.
    if (name != m_textEditPresetName.getText())
        m_textEditPresetName.setText (name);
}

void TsJucePresetFileBrowser::timerCallback()
{
    followProgramName();
}

//==============================================================================
void TsJucePresetFileBrowser::computeGeometry()
{
    auto& s = m_scene;
    // computeRows comes first: everything below uses its row and text heights and margins.
    computeRows();
    s.showFolders = m_bShowFolders;
    // The drawn Close text appears only when no Close image button is placed.
    s.showClose = ! hasImageButton (ImageButton::close);

    int widestFolder = 0;
    for (const auto& folder : s.folders)
        widestFolder = std::max (widestFolder, textWidth (folder));
    s.folderColumnWidth = std::max (m_nFolderMinimumWidth, widestFolder);
    // A placed Save image button moves the list down; a placed Close image button caps the bottom
    // at its top edge.
    if (hasImageButton (ImageButton::save))
        s.top = imageButtonsTop;
    if (hasImageButton (ImageButton::close))
        s.bottomLimit = m_imagePositions[slot (ImageButton::close)].y;

    // The folder list gets at most a third of the height less the top, and no more than its
    // folders plus two rows: height 600, top 40, row 20 and 5 folders give min (160, 140) = 140,
    // so 7 rows a page.
    const int folderListHeight = std::min (getHeight() / 3 - s.top, (s.folders.size() + 2) * s.rowHeight);
    s.folderRowsPerPage = std::max (0, folderListHeight / s.rowHeight);

    int widestItem = 0;
    for (const auto& item : s.items)
        widestItem = std::max (widestItem, textWidth (item));
    // Each item column holds the widest name plus gap, number column and column gap, but never
    // more than the panel's width.
    s.itemWidth = std::min (s.rightEdge - s.leftMargin, widestItem + s.gap + s.numberWidth + s.columnGap);
    const int folderReserve = s.showFolders && m_nArrangement == 1 ? s.folderColumnRight() - s.leftMargin + s.gap : 0;
    s.listOrigin = { s.leftMargin + folderReserve, s.top };
    // Rows per column from the free height, one less when the Set-default line sits under the list
    // without a folder column: bottom 500, top 40, row 20 give 23 rows, or 22.
    computePages ((s.bottomLimit - s.top) / s.rowHeight - (s.showSetDefault && ! s.showFolders ? 1 : 0));
    placeItemPageButtons();

    // Folder pages, and the folder rows that fit above the bottom.
    const int folders = s.folders.size(), perPage = s.folderRowsPerPage;
    // Rounded up: 11 folders at 5 a page give 3 pages; no rows per page or no folders give one
    // page.
    s.folderPageCount = perPage > 0 ? std::max (1, (folders + perPage - 1) / perPage) : 1;
    s.folderPage = juce::jlimit (0, s.folderPageCount - 1, s.folderPage);
    // The last page shows the rest: 11 - 2 * 5 = 1 row on page 2.
    s.folderRowsShown = juce::jlimit (0, perPage, folders - s.folderPage * perPage);
    // Rows are dropped until the last one starts at least three rows above the bottom, leaving the
    // new-folder and Set-default lines clear of the bottom line.
    while (s.folderRowsShown > 0 && s.top + (s.folderRowsShown - 1) * s.rowHeight > s.bottomLimit - 3 * s.rowHeight)
        --s.folderRowsShown;

    const auto textButton = [&] (const juce::String& text, int x, int y) {
        return juce::Rectangle<int> (x, y, textWidth (text) + 2 * s.textPadding, s.textHeight);
    };
    const bool folderPaged = s.showFolders && s.folderPageCount >= 2;
    // The folder page buttons sit one row above the list, Previous at the left and Next at the
    // column's right edge, each only while there is a page that way.
    const int above = s.top - s.rowHeight;
    s.folderPrevious = folderPaged && s.folderPage > 0 ? textButton (Texts::previous, s.leftMargin, above) : juce::Rectangle<int>();
    s.folderNext = folderPaged && s.folderPage < s.folderPageCount - 1
                       ? textButton (Texts::next, s.folderColumnRight() - textWidth (Texts::next) - 2 * s.textPadding, above)
                       : juce::Rectangle<int>();
    // The new-folder line follows the last shown folder row, the Set-default text one row below
    // it.
    const int plusY = s.top + s.folderRowsShown * s.rowHeight;
    s.newFolder = s.showFolders ? juce::Rectangle<int> (s.leftMargin, plusY, s.folderColumnRight() - s.leftMargin, s.textHeight)
                                : juce::Rectangle<int>();
    s.folderSetDefault = s.showFolders && s.showSetDefault ? textButton (Texts::setDefault, s.leftMargin, plusY + s.rowHeight)
                                                            : juce::Rectangle<int>();

    // Close is right-aligned on the bottom line; Save lies left of it even when Close is hidden,
    // and its box also sizes the image buttons in placeChildren.
    const auto closeText = textButton (Texts::close, s.rightEdge - textWidth (Texts::close) - 2 * s.textPadding, s.bottomLimit);
    s.close = s.showClose ? closeText : juce::Rectangle<int>();
    s.save = closeText.translated (-closeText.getWidth() - s.gap, 0);
    s.showSaveText = ! hasImageButton (ImageButton::save) && isFolderWritable() && s.dialogMode == TsPresetDialogs::listView;
    // The base class's Set-default box is not used; the folder column's own takes its place.
    s.setDefault = {};
    // Dialog and children come last because they read the top, the bottom and the Save box
    // computed above.
    placeDialog();
    placeChildren();
}

void TsJucePresetFileBrowser::placeChildren()
{
    const auto& s = m_scene;
    // The name field is centred near the top, at most nameFieldWidth wide, narrower on a small
    // panel.
    const int nameWidth = std::min (nameFieldWidth, getWidth() - 2 * s.leftMargin);
    m_textEditPresetName.setBounds ((getWidth() - nameWidth) / 2, 8, nameWidth, s.rowHeight + 4);
    m_textEditPresetName.setFontSize (s.fontSize);
    m_textEditDialog.setFontSize (s.fontSize);
    m_btnFeedback.setFontSize (s.fontSize);

    // The image buttons take the size of the drawn "Save" grown by 5 pixels on every side.
    const auto imageArea = s.save.expanded (5);
    for (size_t i = 0; i < m_imageButtons.size(); ++i)
        if (m_imageButtons[i] != nullptr)
            m_imageButtons[i]->setBounds (imageArea.withPosition (m_imagePositions[i]));

    // The feedback line runs from the Close image button's top, or the bottom line, down to the
    // panel's bottom.
    const int feedbackTop = hasImageButton (ImageButton::close) ? m_imagePositions[slot (ImageButton::close)].y : s.bottomLimit;
    // Drawn text buttons on the bottom line stay clickable beside the feedback line.
    const int feedbackRight = hasImageButton (ImageButton::close) ? getWidth() : s.save.getX() - s.gap;
    // The clamps keep the bounds non-negative on a panel that is too narrow or short.
    m_btnFeedback.setBounds (0, feedbackTop, std::max (0, feedbackRight), std::max (0, getHeight() - feedbackTop));
}

void TsJucePresetFileBrowser::placeDialog()
{
    auto& s = m_scene;
    // Message and buttons depend on the mode and on whether the target is a folder.
    const auto dialog = TsPresetDialogs::describe (s.dialogMode, isTargetFolder());
    s.dialogMessage = dialog.message;
    s.dialogButtons = dialog.buttons;
    s.messageLine = { 0, s.top, getWidth(), s.textHeight };
    // The field is never wider than the panel less 10 pixels.
    const int fieldWidth = std::min (m_nDialogFieldWidth, std::max (0, getWidth() - 10));
    const juce::Rectangle<int> field ((getWidth() - fieldWidth) / 2, s.top + 2 * s.rowHeight, fieldWidth, s.textHeight);
    m_textEditDialog.setBounds (field);
    // Buttons start two rows below the field, or below the message line when no field is used: top
    // 40 and row 20 put the field at 80 and the first button at 120, or at 80 without a field.
    const int firstY = (dialog.usesTextField ? field.getY() : s.messageLine.getY()) + 2 * s.rowHeight;
    // Boxes past the mode's button count are emptied, so no box from an earlier dialog stays hit
    // or drawn.
    for (size_t i = 0; i < s.dialogButtonBoxes.size(); ++i)
        s.dialogButtonBoxes[i] = static_cast<int> (i) < s.dialogButtons.size()
                                     ? juce::Rectangle<int> ((getWidth() - dialogButtonWidth) / 2, firstY + static_cast<int> (i) * s.rowHeight,
                                                             dialogButtonWidth, s.textHeight)
                                     : juce::Rectangle<int>();
}

//==============================================================================
TsJucePresetBrowser::Hit TsJucePresetFileBrowser::findTarget (juce::Point<int> point) const
{
    const auto& s = m_scene;
    Hit hit;
    // Later matches overwrite earlier ones, so the order of these checks decides which code wins
    // where boxes overlap.
    if (getBoundsOfCode (saveText).contains (point))
        hit.code = saveText;
    for (int i = 0; i < s.dialogButtons.size(); ++i)
        if (s.dialogButtonBoxes[static_cast<size_t> (i)].contains (point))
            hit.code = firstDialogButton + i;
    // Outside the list view nothing but these two checks can give a target.
    if (s.dialogMode != TsPresetDialogs::listView)
        return hit;

    // An item row wins; otherwise the Close and page texts are tried.
    if (const int item = s.itemAt (point); item >= 0)
        hit.code = item;
    else
        for (const int code : { closeText, itemNext, itemPrevious })
            if (getBoundsOfCode (code).contains (point))
            {
                hit.code = code;
                break;
            }

    // Folder-column targets override any item hit; a folder row counts only where nothing else was
    // hit, and maps to a folder index across pages: page 1, 5 rows a page, row 2 give
    // firstFolderRow + 7.
    if (s.newFolder.contains (point))
        hit.code = newFolder;
    else if (s.folderSetDefault.contains (point))
        hit.code = fileSetDefault;
    else if (s.showFolders && s.folderNext.contains (point))
        hit.code = folderNext;
    else if (s.showFolders && s.folderPrevious.contains (point))
        hit.code = folderPrevious;
    else if (hit.code == nothing && s.showFolders && point.x > s.leftMargin && point.x < s.folderColumnRight() && point.y >= s.top)
        if (const int row = (point.y - s.top) / s.rowHeight; row < s.folderRowsShown)
            hit.code = firstFolderRow + s.folderPage * s.folderRowsPerPage + row;

    // Presets of writable folders and user folders offer the "..." menu.
    const bool folderRow = hit.code >= firstFolderRow && hit.code < closeText;
    const bool withMenu = (hit.code >= 0 && s.itemsHaveMenu) || (folderRow && s.isUserFolder (hit.code - firstFolderRow));
    // The "..." box is the rightmost menuBoxWidth pixels of the target's box.
    hit.inMenuBox = withMenu && getBoundsOfCode (hit.code).removeFromRight (TsPresetBrowserScene::menuBoxWidth).contains (point);
    return hit;
}

bool TsJucePresetFileBrowser::click()
{
    if (getProcessor() == nullptr)
        return false;

    auto& s = m_scene;
    const int code = getHoverCode();
    // In a dialog only its buttons act, and such a click never closes the pop-up.
    if (s.dialogMode != TsPresetDialogs::listView)
    {
        if (code >= firstDialogButton && code < firstDialogButton + TsPresetBrowserScene::maxDialogButtons)
            dialogButtonClicked (code - firstDialogButton);
        return false;
    }
    // A "..." click remembers its target, an item index or a folder code, and opens the actions
    // dialog.
    if (isPointerInMenuBox())
    {
        m_nDialogTarget = code;
        setDialogMode (TsPresetDialogs::actions, false);
        return false;
    }
    if (code >= 0)
    {
        loadPreset (code);
        // The pop-up closes after a choice only when the options ask for it.
        return m_options.closeAfterChoice;
    }
    if (code >= firstFolderRow && code < closeText)
    {
        selectFolder (code - firstFolderRow);
        return false;
    }
    switch (code)
    {
        case saveText: saveFlow(); break;
        case newFolder: setDialogMode (TsPresetDialogs::newFolderName, true); break;
        case fileSetDefault:
            // The feedback is set before the default changes, and the lists are reloaded
            // afterwards.
            setFeedback (defaultChanged);
            getProcessor()->setCurrentAsDefault();
            refreshLists();
            break;
        case folderNext:
        case folderPrevious:
            // stepPage keeps the page within 0..pageCount-1.
            s.folderPage = stepPage (s.folderPage, code == folderNext ? 1 : -1, s.folderPageCount);
            layOut();
            break;
        case itemNext:
        case itemPrevious:
            s.page = stepPage (s.page, code == itemNext ? 1 : -1, s.pageCount);
            layOut();
            break;
        case closeText: return true;
        default: break;
    }
    return false;
}

void TsJucePresetFileBrowser::selectFolder (int folder)
{
    auto& s = m_scene;
    // Out-of-range and non-selectable folders are ignored.
    if (! juce::isPositiveAndBelow (folder, s.folders.size()) || ! s.folderSelectable[folder])
        return;
    // The item page restarts at 0 only when the folder really changes.
    if (folder != s.selectedFolder)
        s.page = 0;
    s.selectedFolder = folder;
    refreshLists();
}

bool TsJucePresetFileBrowser::loadPreset (int index)
{
    auto* processor = getProcessor();
    if (processor == nullptr || ! juce::isPositiveAndBelow (index, m_scene.items.size()))
        return false;
    const auto library = getLibrary();
    const auto& name = m_scene.items[index];
    TsPresetFile preset (getFolderReference(), name);
    // Both reading the file and loading it into the processor must succeed; otherwise nothing else
    // changes and false is returned.
    if (! preset.read (library.findPresetFile (getSelectedFolderName(), name), processor->getPresetSchema())
        || ! processor->loadPreset (preset, true))
        return false;
    // The control's own value records the chosen index, with notification.
    setValue (TsSelector::toValue (index), true);
    updateCurrentItem();
    followProgramName();
    // The layout is unchanged, so publishing the scene is enough.
    publish();
    return true;
}

void TsJucePresetFileBrowser::saveFlow()
{
    auto* processor = getProcessor();
    // The name comes from the current program, the one the name field edits.
    const auto name = processor->getProgramName (processor->getCurrentProgram());
    if (name.isEmpty())
    {
        setFeedback (emptyName);
        return;
    }
    // An existing file of that name asks for confirmation first; otherwise the preset is saved at
    // once.
    if (getLibrary().getPresetPath (getSelectedFolderName(), name).existsAsFile())
        setDialogMode (TsPresetDialogs::confirmOverwrite, false);
    else
        saveCurrentPreset();
}

void TsJucePresetFileBrowser::saveCurrentPreset()
{
    auto* processor = getProcessor();
    if (processor == nullptr)
        return;
    processor->savePreset (getSelectedFolderName(), processor->getProgramName (processor->getCurrentProgram()));
    // Reloading shows the new file and marks it current when it matches.
    refreshLists();
}

void TsJucePresetFileBrowser::setFeedback (int kind)
{
    m_nFeedback = kind;
    juce::String text;
    // Every kind but defaultChanged uses the error colour.
    juce::uint32 colour = errorColour;
    if (kind == emptyName)
    {
        text = "Error: empty preset name";
    }
    else if (kind == defaultChanged)
    {
        colour = noticeColour;
        // Only for the host type checked here does a default change show text; elsewhere the line
        // is cleared.
        if (getProcessor() != nullptr && getProcessor()->getEnvironment().isProToolsHostType())
            text = "Default preset changed (host restart required)";
    }
    else if (kind != noFeedback)
    {
        // noFeedback, like an unknown kind, leaves the line empty; an unknown kind is also logged.
        juce::Logger::writeToLog ("unknown feedback");
    }
    m_btnFeedback.setTextColour (colour, TsJuceButton::allStates);
    m_btnFeedback.setText (text, TsJuceButton::allStates);
}

//==============================================================================
void TsJucePresetFileBrowser::setDialogMode (int mode, bool showTextField)
{
    m_scene.dialogMode = mode;
    // Back in the list view the dialog's target is forgotten.
    if (mode == TsPresetDialogs::listView)
        m_nDialogTarget = nothing;
    if (showTextField)
    {
        // Renaming fills in the current name and widens the field to fit it plus 10 pixels; other
        // text dialogs start empty at the default width.
        const bool renaming = mode == TsPresetDialogs::newName;
        const auto text = renaming ? getTargetName() : juce::String();
        m_nDialogFieldWidth = renaming ? std::max (dialogFieldWidth, textWidth (text) + 10) : dialogFieldWidth;
        m_textEditDialog.setText (text);
    }
    // The hover is cleared so a code from the previous view does not act on the next click.
    clearHover();
    changeOglTree (getSurface(), [&] { m_textEditDialog.setVisible (showTextField); });
    showListControls (mode == TsPresetDialogs::listView);
    layOut();
}

void TsJucePresetFileBrowser::showListControls (bool shown)
{
    // The Save image button is hidden for read-only folders.
    const bool writable = isFolderWritable();
    changeOglTree (getSurface(), [&] {
        m_textEditPresetName.setVisible (shown);
        m_btnFeedback.setVisible (shown);
        for (size_t i = 0; i < m_imageButtons.size(); ++i)
            if (m_imageButtons[i] != nullptr)
                m_imageButtons[i]->setVisible (shown && m_imagePlaced[i] && (i != slot (ImageButton::save) || writable));
    });
}

juce::String TsJucePresetFileBrowser::getTargetName() const
{
    // A target from 0 up is an item index; folder codes go through targetFolder.
    if (isTargetFolder())
        return m_scene.folders[targetFolder()];
    return m_scene.items[m_nDialogTarget];
}

void TsJucePresetFileBrowser::dialogButtonClicked (int button)
{
    const int mode = m_scene.dialogMode;
    const auto label = m_scene.dialogButtons[button];
    // Delete, Rename and Move only open a further dialog; every other button runs its action and
    // returns to the list view.
    if (mode == TsPresetDialogs::actions && label == "Delete")
        return setDialogMode (TsPresetDialogs::confirmDelete, false);
    if (mode == TsPresetDialogs::actions && label == "Rename")
        return setDialogMode (TsPresetDialogs::newName, true);
    if (mode == TsPresetDialogs::actions && label == "Move")
        return setDialogMode (TsPresetDialogs::moveTarget, true);
    runDialogAction (mode, label);
    closeDialog();
}

void TsJucePresetFileBrowser::runDialogAction (int mode, const juce::String& button)
{
    auto* processor = getProcessor();
    const auto library = getLibrary();
    const auto folder = getSelectedFolderName(), target = getTargetName(), text = m_textEditDialog.getText();
    // Ok counts only with text in the field; an empty Ok just closes the dialog.
    const bool yes = button == "Yes", ok = button == "Ok" && text.isNotEmpty();

    if (mode == TsPresetDialogs::actions && button == "Copy")
        library.copyPreset (folder, target);
    else if (mode == TsPresetDialogs::actions && button == "Browse")
        m_openFolder (library, isTargetFolder() ? target : folder);
    else if (mode == TsPresetDialogs::confirmDelete && yes)
        isTargetFolder() ? library.deleteFolder (target) : library.deletePreset (folder, target);
    else if (mode == TsPresetDialogs::newFolderName && ok)
        library.createFolder (text);
    else if (mode == TsPresetDialogs::confirmOverwrite && yes)
        saveCurrentPreset();
    else if (mode == TsPresetDialogs::newName && ok && isTargetFolder())
    {
        // Renaming a folder to an installed folder's name is ignored.
        if (! library.isInstalledFolder (text))
            processor->renamePresetFolder (target, text);
    }
    else if (mode == TsPresetDialogs::newName && ok)
        processor->renamePreset (folder, target, text);
    else if (mode == TsPresetDialogs::moveTarget && ok)
        processor->movePreset (folder, target, text);
}

void TsJucePresetFileBrowser::closeDialog()
{
    // A field widened for renaming goes back to its default width.
    m_nDialogFieldWidth = dialogFieldWidth;
    setDialogMode (TsPresetDialogs::listView, false);
    refreshLists();
}

//==============================================================================
void TsJucePresetFileBrowser::controlValueChanged (TsJuceControl& control)
{
    auto* processor = getProcessor();
    if (processor == nullptr)
        return;
    // Editing the name renames the current program and points its preset at the selected folder,
    // so the current item mark can move to a file of that name.
    if (&control == &m_textEditPresetName)
    {
        const auto name = m_textEditPresetName.getText();
        processor->changeProgramName (processor->getCurrentProgram(), name);
        processor->setCurrentPresetReference (getFolderReference(), name);
        updateCurrentItem();
        publish();
        return;
    }
    // The image buttons are momentary; only the press, with a non-zero value, acts and the release
    // does not.
    if (control.getValue() == 0.0f)
        return;
    if (&control == getImageButton (ImageButton::save))
        saveFlow();
    else if (&control == getImageButton (ImageButton::close) || &control == getImageButton (ImageButton::cancel))
        requestClose();
}

void TsJucePresetFileBrowser::controlGestureStarted (TsJuceControl& control)
{
    // Clicking the feedback line clears it.
    if (&control == &m_btnFeedback)
        setFeedback (noFeedback);
}

//==============================================================================
void TsJucePresetFileBrowser::drawScene (const TsPresetBrowserScene& scene)
{
    // A dialog replaces the whole list drawing.
    if (scene.dialogMode != TsPresetDialogs::listView)
    {
        drawDialog (scene);
        return;
    }
    if (scene.showFolders)
        drawFolderColumn (scene);
    if (scene.showSaveText)
        drawTextButton (scene, Texts::save, scene.save, saveText, true, scene.textColour);
    drawItems (scene);
}

void TsJucePresetFileBrowser::drawFolderColumn (const TsPresetBrowserScene& scene)
{
    drawTextButton (scene, Texts::next, scene.folderNext, folderNext, true, scene.textColour);
    drawTextButton (scene, Texts::previous, scene.folderPrevious, folderPrevious, true, scene.textColour);

    const int hover = getHoverCode();
    // Drawing starts at the page's first folder and stops at the first row folderBox gives as
    // empty.
    for (int folder = scene.folderPage * scene.folderRowsPerPage; folder < scene.folders.size(); ++folder)
    {
        const auto box = scene.folderBox (folder);
        if (box.isEmpty())
            break;
        const bool installed = folder < scene.installedFolders, selectable = scene.folderSelectable[folder];
        // The selected folder gets a darker fill; the hover highlight is drawn over it, but only
        // on selectable folders.
        if (folder == scene.selectedFolder)
            fillBox (box, TsPresetBrowserScene::darken (scene.highlight, 0.4f));
        if (hover == firstFolderRow + folder && selectable)
            fillBox (box, scene.highlight);
        // User folders use the text colour, installed selectable ones white, installed
        // unselectable ones the text colour darkened.
        const auto colour = ! installed ? scene.textColour : selectable ? 0xffffffff : TsPresetBrowserScene::darken (scene.textColour, 0.4f);
        drawTextAt (scene, box.reduced (scene.textPadding, 0), scene.folders[folder], colour, TsOglJustification::left);
        // Only a user folder under the pointer shows the "..." box.
        if (hover == firstFolderRow + folder && scene.isUserFolder (folder))
            drawMenuBox (scene, box);
    }
    if (! scene.newFolder.isEmpty())
    {
        if (hover == newFolder)
            fillBox (scene.newFolder, scene.highlight);
        drawTextAt (scene, scene.newFolder.reduced (scene.textPadding, 0), Texts::newFolder, scene.textColour, TsOglJustification::left);
    }
    drawTextButton (scene, Texts::setDefault, scene.folderSetDefault, fileSetDefault, true, scene.textColour);
}

void TsJucePresetFileBrowser::drawDialog (const TsPresetBrowserScene& scene)
{
    drawTextAt (scene, scene.messageLine, scene.dialogMessage, scene.textColour, TsOglJustification::centred);
    const int hover = getHoverCode();
    for (int i = 0; i < scene.dialogButtons.size(); ++i)
    {
        const auto box = scene.dialogButtonBoxes[static_cast<size_t> (i)];
        // The dialog button under the pointer is highlighted; the others use the text field's fill
        // colour.
        fillBox (box, hover == firstDialogButton + i ? scene.highlight : TsJuceTextEdit::fillColour);
        drawTextAt (scene, box, scene.dialogButtons[i], scene.textColour, TsOglJustification::centred);
    }
}
