#include "framework/editor/TsJuceMenu.h"

#include "framework/editor/TsHotlink.h"
#include "framework/editor/TsJuceEditorBase.h"
#include "framework/editor/TsJuceMenuScreens.h"
#include "framework/editor/TsMakerLogo.h"

namespace
{
constexpr int logoSize = 48;
constexpr int textGap = 3;
constexpr int optionToggleWidth = 30;
constexpr juce::uint32 buttonOffColour = 0x64ff8040, buttonOnColour = 0xffff8040;
} // namespace

void TsJuceMenuScreen::show (TsJuceMenu& menu)
{
    menu.setItemWidth (TsJuceMenu::defaultItemWidth);
    menu.addHeader();
    build (menu);
}

TsJuceMenu::TsJuceMenu (TsJuceEditorBase& editor) : m_editor (editor)
{
    for (int i = 0; i < maxItems; ++i)
    {
        auto& item = m_items[static_cast<size_t> (i)];
        item = std::make_unique<TsJuceButton> ("ButtonItem" + juce::String (i));
        item->getProperties().set (itemProperty, i);
        item->setName ("Menu item " + juce::String (i));
        item->addListener (*this);
        item->setVisible (false);
    }
    m_logo.setStateImage (makeMakerLogo (logoSize), 0);
    m_logo.setInterceptsMouseClicks (false, false);
    m_logo.setHoverHighlight (false);
    m_logo.setVisible (false);
}

TsJuceMenu::~TsJuceMenu()
{
    stopTimer();
}

void TsJuceMenu::setMenuShown (bool shown)
{
    if (shown == isShown())
        return;
    m_bShown.store (shown, std::memory_order_relaxed);
    m_background.layOut (m_editor.getLocalBounds());
    if (! m_bOnSurface)
    {
        // Added once, after every control: the menu draws over all of them.
        m_editor.addHiddenControl (m_background.getShade());
        m_editor.addHiddenControl (m_background.getPanelButton());
        m_editor.addHiddenControl (m_logo);
        for (auto& item : m_items)
            m_editor.addHiddenControl (*item);
        m_bOnSurface = true;
    }
    {
        const TsOglComponent::ScopedTreeChange changing (*m_editor.getOglSurface());
        m_background.getShade().setVisible (shown);
        m_background.getPanelButton().setVisible (shown);
        m_background.getShade().toFront (false);
        m_background.getPanelButton().toFront (false);
        m_logo.toFront (false);
        for (auto& item : m_items)
            item->toFront (false);
    }
    if (shown)
        showScreen (makeMainMenuScreen());
    else
        clearItems();
}

void TsJuceMenu::showScreen (std::unique_ptr<TsJuceMenuScreen> screen)
{
    // Items move and change while the render thread is out of the tree.
    const TsOglComponent::ScopedTreeChange changing (*m_editor.getOglSurface());
    while (screen != nullptr)
    {
        clearItems();
        ++m_screenSerial;
        m_current = std::move (screen);
        m_cursor = m_background.getPanel().getY() + 15;
        m_current->show (*this);
        fitItems();
        screen = std::move (m_pending);
    }
}

void TsJuceMenu::showScreenSoon (std::unique_ptr<TsJuceMenuScreen> screen)
{
    m_timedPending = std::move (screen);
    startTimer (1);
}

void TsJuceMenu::setMenuShownSoon (bool shown, bool reopen)
{
    m_wantedShown = shown;
    m_bReopen = m_bReopen || reopen;
    startTimer (1);
}

void TsJuceMenu::timerCallback()
{
    stopTimer();
    if (const auto wanted = std::exchange (m_wantedShown, std::nullopt))
    {
        if (std::exchange (m_bReopen, false))
            setMenuShown (false);
        setMenuShown (*wanted);
    }
    if (isShown() && m_timedPending != nullptr)
        showScreen (std::move (m_timedPending));
}

void TsJuceMenu::askVersionServer (std::function<void (const juce::String&)> answered)
{
    const int askingScreen = m_screenSerial;
    const auto address = TsHotlink::makeUrl (m_editor.getProcessorBase().getEnvironment(), TsHotlink::versionsLink);
    m_versionQuery.start (address, [this, askingScreen, answered = std::move (answered)] (const juce::String& answer) {
        if (isShown() && askingScreen == m_screenSerial)
            answered (answer);
    });
}

void TsJuceMenu::clearItems()
{
    m_current.reset();
    for (int i = 0; i < m_itemsInUse; ++i)
    {
        auto& item = *m_items[static_cast<size_t> (i)];
        item.setVisible (false);
        item.bind (TsJuceControl::noParameter, m_editor);
        item.setValue (0.0f, false);
    }
    m_logo.setVisible (false);
    for (auto& screen : m_attachedScreens)
        screen.reset();
    m_itemsInUse = 0;
}

TsJuceButton& TsJuceMenu::takeItem()
{
    // Every screen of this product needs far fewer; a longer one reuses the last item.
    auto& item = *m_items[static_cast<size_t> (std::min (m_itemsInUse, maxItems - 1))];
    m_itemsInUse = std::min (m_itemsInUse + 1, maxItems);
    item.setBackgroundColour (0, TsJuceButton::allStates);
    item.setTextColour (textColour, TsJuceButton::allStates);
    item.setFontSize (normalFontSize);
    item.setAlignment (0);
    item.setHoverHighlight (false);
    item.setVisible (true);
    return item;
}

int TsJuceMenu::getItemWidth() const noexcept
{
    return std::min (s_itemWidth, m_editor.getWidth());
}

int TsJuceMenu::editorCentre() const noexcept
{
    return m_editor.getWidth() / 2;
}

int TsJuceMenu::textWidth (const juce::String& text, int fontSize) const
{
    const auto* font = m_editor.getOglSurface()->getFont (fontSize);
    return font != nullptr ? font->getTextWidth (text) : 0;
}

int TsJuceMenu::getParagraphWidth() const noexcept
{
    return std::min (m_editor.getWidth(), TsJuceModalBackground::panelWidth) - 40;
}

TsJuceButton& TsJuceMenu::addTextLine (const juce::String& text, int height, int fontSize)
{
    auto& item = takeItem();
    const int width = getItemWidth();
    item.setBounds (editorCentre() - width / 2, m_cursor, width, height);
    item.setText (text, TsJuceButton::allStates);
    item.setFontSize (fontSize);
    item.setInterceptsMouseClicks (false, false);
    m_cursor += height + textGap;
    return item;
}

void TsJuceMenu::addParagraph (const juce::String& text)
{
    if (text.containsChar ('\n'))
    {
        for (const auto& part : juce::StringArray::fromLines (text))
            addParagraph (part);
        return;
    }
    const int limit = getParagraphWidth();
    juce::String line;
    for (const auto& word : juce::StringArray::fromTokens (text, " ", {}))
    {
        const auto joined = line.isEmpty() ? word : line + " " + word;
        if (line.isNotEmpty() && textWidth (joined, normalFontSize) > limit)
        {
            addTextLine (line);
            line = word;
        }
        else
        {
            line = joined;
        }
    }
    addTextLine (line);
}

TsJuceButton& TsJuceMenu::addButton (const juce::String& text)
{
    auto& item = addTextLine (text, buttonHeight);
    const int width = textWidth (text, normalFontSize) + 10;
    item.setBounds (editorCentre() - width / 2, item.getY(), width, buttonHeight);
    item.setBackgroundColour (buttonOffColour, 0);
    item.setBackgroundColour (buttonOnColour, 1);
    item.setTextColour (buttonTextColour, TsJuceButton::allStates);
    item.setHoverHighlight (true);
    item.setInterceptsMouseClicks (true, false);
    m_cursor = item.getY() + 20;
    return item;
}

TsJuceButton& TsJuceMenu::addScreenButton (const juce::String& text, std::unique_ptr<TsJuceMenuScreen> screen)
{
    auto& item = addButton (text);
    m_attachedScreens[static_cast<size_t> (static_cast<int> (item.getProperties()[itemProperty]))] = std::move (screen);
    return item;
}

void TsJuceMenu::addOption (const juce::String& text, int parameterIndex, Placement placement)
{
    const int c = getItemWidth(), m = editorCentre();
    if (placement == Placement::firstOfPair)
        m_cursor += 10;
    // The second of a pair sits on the row of the first.
    const int row = placement == Placement::secondOfPair ? m_cursor - textLineHeight - textGap : m_cursor;

    auto& label = takeItem();
    label.setText (text, TsJuceButton::allStates);
    label.setInterceptsMouseClicks (false, false);
    auto& toggle = takeItem();
    toggle.setText ("Off", 0);
    toggle.setText ("On", 1);
    toggle.setBackgroundColour (buttonOffColour, 0);
    toggle.setBackgroundColour (buttonOnColour, 1);
    toggle.setHoverHighlight (true);
    toggle.setInterceptsMouseClicks (true, false);
    switch (placement)
    {
        case Placement::ownRow:
            label.setBounds (m - c / 2, row, c / 2 - 5, textLineHeight);
            toggle.setBounds (m, row, optionToggleWidth, textLineHeight);
            break;
        case Placement::firstOfPair:
            label.setBounds (m - c / 2 - 35, row, c / 2 - 5, textLineHeight);
            toggle.setBounds (m - 35, row, optionToggleWidth, textLineHeight);
            break;
        case Placement::secondOfPair:
        {
            const int labelWidth = textWidth (text, normalFontSize);
            label.setBounds (m + 5, row, labelWidth, textLineHeight);
            toggle.setBounds (m + 5 + labelWidth, row, optionToggleWidth, textLineHeight);
            break;
        }
    }
    label.setAlignment (TsJuceButton::right);
    toggle.bind (parameterIndex, m_editor);
    if (placement != Placement::secondOfPair)
        m_cursor = row + textLineHeight + textGap;
}

void TsJuceMenu::addHeader()
{
    const auto title = juce::String (TsJuceEnvironment::makerName) + " " + m_editor.getProcessorBase().getEnvironment().getProduct().shortName;
    const int titleWidth = textWidth (title, largeFontSize);
    const int top = m_cursor;

    auto& logo = m_logo;
    logo.setVisible (true);
    auto& titleLine = addTextLine (title, largeFontSize + 4, largeFontSize);
    titleLine.setTextColour (0xffffffff, TsJuceButton::allStates);

    if (logoSize + titleWidth + 5 < m_editor.getWidth())
    {
        const int left = editorCentre() - (logoSize + 5 + titleWidth) / 2;
        logo.setBounds (left, top, logoSize, logoSize);
        titleLine.setBounds (left + logoSize + 5, top + (logoSize - titleLine.getHeight()) / 2, titleWidth, titleLine.getHeight());
        m_cursor = top + logoSize + textGap;
    }
    else
    {
        logo.setBounds (editorCentre() - logoSize / 2, top, logoSize, logoSize);
        titleLine.setBounds (editorCentre() - titleWidth / 2, top + logoSize + textGap, titleWidth, titleLine.getHeight());
        m_cursor = top + logoSize + 16;
    }
    m_cursor += 10;
}

void TsJuceMenu::fitItems()
{
    const int bottom = m_background.getPanel().getBottom();
    if (m_cursor <= bottom)
        return;
    const auto squeeze = [&] (juce::Component& item) { item.setTopLeftPosition (item.getX(), item.getY() * (bottom - 5) / m_cursor); };
    for (int i = 0; i < m_itemsInUse; ++i)
        squeeze (*m_items[static_cast<size_t> (i)]);
    if (m_logo.isVisible())
        squeeze (m_logo);
}

void TsJuceMenu::controlValueChanged (TsJuceControl& control)
{
    const int index = control.getProperties()[itemProperty];
    if (! juce::isPositiveAndBelow (index, maxItems))
        return;
    if (auto screen = std::move (m_attachedScreens[static_cast<size_t> (index)]))
        showScreenSoon (std::move (screen));
}
