/*
 * Lays out and draws a paged list of the processor's programs with page, set-default and close
 * buttons, and turns clicks into program changes. Message-thread work writes m_scene through
 * computeGeometry; publish then swaps a copy into m_drawn under m_drawnLock, which render holds
 * while drawing, so a frame only ever sees a whole published scene. Layout reruns on resize,
 * option change and open, and after a pick or page step. Hover is kept as a code, an item index of
 * 0 or more or a named button code, found by findTarget against m_scene; a click acts on that
 * code, so mouseDown refreshes it first.
 */
#include "framework/editor/TsJucePresetBrowser.h"

#include "framework/editor/TsOglComponent.h"
#include "framework/processor/TsJuceProcessorBase.h"
#include "framework/processor/TsSelector.h"

const juce::String TsJucePresetBrowser::Texts::next ("Next"), TsJucePresetBrowser::Texts::previous ("Previous"),
    TsJucePresetBrowser::Texts::close ("Close"), TsJucePresetBrowser::Texts::save ("Save"),
    TsJucePresetBrowser::Texts::setDefault ("Set current as default"), TsJucePresetBrowser::Texts::newFolder ("+"),
    TsJucePresetBrowser::Texts::menu ("...");

TsJucePresetBrowser::TsJucePresetBrowser (const juce::String& componentName) : TsJuceControlWithHelpers (componentName)
{
    // The browser draws its own hover, so the base readout and highlight are turned off.
    setReadoutOnHover (false);
    setHoverHighlight (false);
}

void TsJucePresetBrowser::setOptions (const Options& options)
{
    m_options = options;
    layOut();
}

void TsJucePresetBrowser::setHighlightColour (juce::uint32 argb)
{
    // The colour only affects drawing, so the scene is published without a new layout.
    m_scene.highlight = argb;
    publish();
}

void TsJucePresetBrowser::open()
{
    m_bOpen = true;
    // The gesture begun here is ended by close, so each open needs a matching close.
    beginGesture();
    layOut();
}

void TsJucePresetBrowser::close()
{
    m_bOpen = false;
    clearHover();
    endGesture();
}

void TsJucePresetBrowser::requestClose()
{
    // With no callback set the request is dropped.
    if (m_closeRequest != nullptr)
        m_closeRequest();
}

void TsJucePresetBrowser::resized()
{
    layOut();
}

void TsJucePresetBrowser::layOut()
{
    computeGeometry();
    publish();
}

void TsJucePresetBrowser::publish()
{
    // The copy is made, and the replaced one freed, outside the lock the render thread takes.
    auto copy = m_scene;
    {
        const juce::ScopedLock swapping (m_drawnLock);
        std::swap (m_drawn, copy);
    }
    // The render thread picks up the new scene on its next frame.
    markForRepaint();
}

int TsJucePresetBrowser::textWidth (const juce::String& text) const
{
    if (auto* surface = getSurface())
        if (auto* font = surface->getFont (getFontSize()))
            return font->getTextWidth (text);
    // Without a surface or font, width is half the font size per character: "Save" at size 14
    // gives 28.
    return text.length() * getFontSize() / 2;
}

int TsJucePresetBrowser::stepPage (int page, int step, int pageCount) noexcept
{
    // The page stays in range: 3 pages, page 2, step +1 stays 2; with no pages it is 0.
    return juce::jlimit (0, std::max (0, pageCount - 1), page + step);
}

//==============================================================================
juce::String TsJucePresetBrowser::itemText (int index) const
{
    // No processor or an index out of range shows the placeholder text.
    if (m_pProcessor == nullptr || ! juce::isPositiveAndBelow (index, m_pProcessor->getNumPrograms()))
        return "ERROR";
    return m_pProcessor->getProgramName (index);
}

void TsJucePresetBrowser::computeRows()
{
    auto& s = m_scene;
    const int f = getFontSize();
    s.fontSize = f;
    // A font size of 16 gives rows of 16 + 4 + 2 = 22, text 18 high, and a list top of 22 + 5 + 16
    // = 43.
    s.rowHeight = f + f / 4 + 2;
    s.textHeight = f + 2;
    s.leftMargin = f;
    s.rightEdge = getWidth() - f;
    s.top = s.rowHeight + 5 + f;
    // One row is kept free at the bottom for the set-default and close buttons.
    s.bottomLimit = getHeight() - 5 - s.rowHeight;
    s.showNumbers = m_options.showNumbers;
    s.showSetDefault = m_options.showSetDefault;
    // The number column is sized for at least two digits, matching the "%02i" numbers; 150 items
    // size it for "150".
    s.numberWidth = s.showNumbers ? textWidth (juce::String (std::max (s.items.size(), 10))) : 0;
}

void TsJucePresetBrowser::computePages (int rows)
{
    auto& s = m_scene;
    s.rowsPerColumn = std::max (0, rows);
    // Columns that fit the width, at least 1; the inner max guards against a zero item width.
    s.columnsPerPage = std::max (1, (s.rightEdge - s.listOrigin.x) / std::max (1, s.itemWidth));
    // A panel too small for one row shows no rows, on one page.
    const int perPage = s.itemsPerPage();
    // Ceiling division: 25 items at 10 per page give 3 pages.
    s.pageCount = perPage > 0 ? std::max (1, (s.items.size() + perPage - 1) / perPage) : 1;
    // A shrinking list pulls the current page back into range.
    s.page = juce::jlimit (0, s.pageCount - 1, s.page);
    s.numbers.clearQuick();
    // Numbers are 1-based and zero-padded: "01", "02", and so on.
    for (int i = 0; s.showNumbers && i < s.items.size(); ++i)
        s.numbers.add (juce::String::formatted ("%02i", i + 1));
}

void TsJucePresetBrowser::placeItemPageButtons()
{
    auto& s = m_scene;
    const auto button = [&] (const juce::String& text, int x) {
        const int width = textWidth (text) + 2 * s.textPadding;
        // Page buttons sit one row above the list top.
        return juce::Rectangle<int> (x, s.top - s.rowHeight, width, s.textHeight);
    };
    const bool paged = s.pageCount > 1;
    // Previous sits at the list's left edge, unless on the first page; Next is right-aligned in
    // the first column, unless on the last page.
    s.previous = paged && s.page > 0 ? button (Texts::previous, s.listOrigin.x) : juce::Rectangle<int>();
    const int nextWidth = textWidth (Texts::next) + 2 * s.textPadding;
    s.next = paged && s.page < s.pageCount - 1 ? button (Texts::next, s.listOrigin.x + s.itemWidth - nextWidth) : juce::Rectangle<int>();
}

void TsJucePresetBrowser::computeGeometry()
{
    auto& s = m_scene;
    s.items.clearQuick();
    // No processor means no items and no current item (-1).
    const int count = m_pProcessor != nullptr ? m_pProcessor->getNumPrograms() : 0;
    // Program slots carry no flags of their own: any mask but none shows them.
    for (int i = 0; i < count && m_options.itemMask != 0; ++i)
        s.items.add (itemText (i));
    s.currentItem = m_pProcessor != nullptr ? m_pProcessor->getCurrentProgram() : -1;
    computeRows();

    int widest = 0;
    for (const auto& item : s.items)
        widest = std::max (widest, textWidth (item));
    // The item width is capped at the usable width and holds the text, gap, number column and
    // column gap.
    s.itemWidth = std::min (s.rightEdge - s.leftMargin, widest + s.gap + s.numberWidth + s.columnGap);
    s.listOrigin = { s.leftMargin, s.top };

    const int closeWidth = textWidth (Texts::close) + 2 * s.textPadding;
    s.close = s.showClose ? juce::Rectangle<int> (s.rightEdge - closeWidth, s.bottomLimit, closeWidth, s.textHeight) : juce::Rectangle<int>();
    // Rows left for items: height 300 at font 16 gives bottomLimit 273, (273 - 43) / 22 = 10, less
    // 1 for set-default, 9.
    int rows = (s.bottomLimit - s.top) / s.rowHeight - (s.showSetDefault ? 1 : 0);
    s.setDefault = {};
    if (s.showSetDefault)
    {
        s.setDefault = { s.leftMargin, s.bottomLimit, textWidth (Texts::setDefault) + 2 * s.textPadding, s.textHeight };
        // A set-default button reaching within 3 px of the close button moves up one row, costing
        // the list another row.
        if (! s.close.isEmpty() && s.setDefault.getRight() >= s.close.getX() - 3)
        {
            --rows;
            s.setDefault.translate (0, -s.rowHeight);
        }
    }
    computePages (rows);
    placeItemPageButtons();
}

juce::Rectangle<int> TsJucePresetBrowser::getBoundsOfCode (int code) const
{
    const auto& s = m_scene;
    if (code >= 0)
        return s.itemBox (code);
    if (code >= firstFolderRow && code < closeText)
        return s.folderBox (code - firstFolderRow);
    // Dialog buttons have boxes only while a dialog mode is on.
    if (s.dialogMode != 0 && code >= firstDialogButton && code < firstDialogButton + TsPresetBrowserScene::maxDialogButtons)
        return s.dialogButtonBoxes[static_cast<size_t> (code - firstDialogButton)];
    switch (code)
    {
        case itemNext: return s.next;
        case itemPrevious: return s.previous;
        case programSetDefault: return s.setDefault;
        case closeText: return s.close;
        case folderPrevious: return s.folderPrevious;
        case folderNext: return s.folderNext;
        case fileSetDefault: return s.folderSetDefault;
        case newFolder: return s.newFolder;
        // The save box counts only while the save text is shown.
        case saveText: return s.showSaveText ? s.save : juce::Rectangle<int>();
        default: return {};
    }
}

//==============================================================================
TsJucePresetBrowser::Hit TsJucePresetBrowser::findTarget (juce::Point<int> point) const
{
    const auto& s = m_scene;
    // Items are tested before buttons, so an item overlapping a button wins.
    if (const int item = s.itemAt (point); item >= 0)
        return { item, false };
    // Only these four buttons are hit-tested; folder and dialog codes never become the hover here.
    for (const int code : { closeText, programSetDefault, itemNext, itemPrevious })
        if (getBoundsOfCode (code).contains (point))
            return { code, false };
    return {};
}

void TsJucePresetBrowser::mouseMove (const juce::MouseEvent& e)
{
    const auto hit = findTarget (e.getPosition());
    m_hoverCode = hit.code;
    m_bInMenuBox = hit.inMenuBox;
    // A repaint on every move, since the hover highlight is drawn each frame.
    markForRepaint();
}

void TsJucePresetBrowser::mouseExit (const juce::MouseEvent& e)
{
    TsJuceControlWithHelpers::mouseExit (e);
    clearHover();
}

void TsJucePresetBrowser::clearHover() noexcept
{
    m_hoverCode = nothing;
    m_bInMenuBox = false;
}

void TsJucePresetBrowser::mouseDown (const juce::MouseEvent& e)
{
    if (interceptMouseDown (e) || isDisabled())
        return;
    // Refreshing the hover from the press point lets a press with no prior move still hit its
    // target.
    mouseMove (e);
    // Closing is left to the close callback and happens only when click asks for it.
    if (click() && m_pProcessor != nullptr)
        requestClose();
}

bool TsJucePresetBrowser::click()
{
    auto* processor = m_pProcessor;
    if (processor == nullptr)
        return false;

    const int code = getHoverCode();
    if (code >= 0)
    {
        // Only the program slots exist; any other index selects the first.
        processor->setCurrentProgram (code < processor->getNumPrograms() ? code : 0);
        processor->setGuiStale (true);
        // The control's value carries the chosen index in the selector's encoding.
        setValue (TsSelector::toValue (code), true);
        // Relaying out moves the current-item highlight to the new program.
        layOut();
        // Whether a pick closes the browser comes from the options.
        return m_options.closeAfterChoice;
    }
    switch (code)
    {
        // Setting the default always asks to close.
        case programSetDefault: processor->setCurrentAsDefault(); return true;
        case itemNext:
        case itemPrevious:
            // Page steps are clamped, so Next on the last page stays there.
            m_scene.page = stepPage (m_scene.page, code == itemNext ? 1 : -1, m_scene.pageCount);
            layOut();
            return false;
        case closeText: return true;
        default: return false;
    }
}

//==============================================================================
void TsJucePresetBrowser::render (double)
{
    if (getSurface() == nullptr)
        return;
    // The lock is held for the whole draw so publish cannot swap the scene mid-frame.
    const juce::ScopedLock reading (m_drawnLock);
    drawScene (m_drawn);
}

void TsJucePresetBrowser::drawScene (const TsPresetBrowserScene& scene)
{
    drawItems (scene);
    if (scene.showSetDefault)
        drawTextButton (scene, Texts::setDefault, scene.setDefault, programSetDefault, true, scene.textColour);
}

void TsJucePresetBrowser::fillBox (juce::Rectangle<int> box, juce::uint32 argb)
{
    auto* surface = getSurface();
    surface->setColour (withOpacity (argb));
    surface->fillRect (box.toFloat());
}

void TsJucePresetBrowser::drawTextAt (const TsPresetBrowserScene& scene, juce::Rectangle<int> box, const juce::String& text,
                                      juce::uint32 argb, TsOglJustification justification)
{
    auto* surface = getSurface();
    surface->setColour (withOpacity (argb));
    surface->drawText (scene.fontSize, box, text, justification);
}

void TsJucePresetBrowser::drawTextButton (const TsPresetBrowserScene& scene, const juce::String& text, juce::Rectangle<int> box,
                                          int code, bool highlightAllowed, juce::uint32 argb)
{
    if (box.isEmpty())
        return;
    if (highlightAllowed && getHoverCode() == code)
        fillBox (box, scene.highlight);
    drawTextAt (scene, box, text, argb, TsOglJustification::centred);
}

void TsJucePresetBrowser::drawItems (const TsPresetBrowserScene& scene)
{
    const int hover = getHoverCode();
    // Only the current page is drawn: page 1 at 9 items per page draws indices 9 to 17.
    const int first = scene.page * scene.itemsPerPage();
    for (int index = first; index < first + scene.itemsPerPage() && index < scene.items.size(); ++index)
    {
        const auto box = scene.itemBox (index);
        // The current item gets a darker highlight, and the hovered item is filled over it at full
        // highlight.
        if (index == scene.currentItem)
            fillBox (box, TsPresetBrowserScene::darken (scene.highlight, 0.4f));
        if (index == hover)
            fillBox (box, scene.highlight);
        auto text = box.reduced (scene.textPadding, 0);
        if (scene.showNumbers)
        {
            // Numbers are right-aligned in a fixed-width column so the names line up.
            drawTextAt (scene, text.removeFromLeft (scene.numberWidth), scene.numbers[index], scene.textColour,
                        TsOglJustification::right);
            text.removeFromLeft (scene.gap);
        }
        drawTextAt (scene, text, scene.items[index], scene.textColour, TsOglJustification::left);
    }
    drawTextButton (scene, Texts::next, scene.next, itemNext, true, scene.textColour);
    drawTextButton (scene, Texts::previous, scene.previous, itemPrevious, true, scene.textColour);
    drawTextButton (scene, Texts::close, scene.close, closeText, true, scene.textColour);

    // The "..." box sits at the right end of the item under the pointer.
    if (hover >= 0 && scene.itemsHaveMenu && ! scene.itemBox (hover).isEmpty())
        drawMenuBox (scene, scene.itemBox (hover));
}

void TsJucePresetBrowser::drawMenuBox (const TsPresetBrowserScene& scene, juce::Rectangle<int> hovered)
{
    const auto box = hovered.removeFromRight (TsPresetBrowserScene::menuBoxWidth);
    fillBox (box, isPointerInMenuBox() ? TsPresetBrowserScene::darken (scene.highlight, 0.4f) : scene.highlight);
    drawTextAt (scene, box, Texts::menu, scene.textColour, TsOglJustification::centred);
}
