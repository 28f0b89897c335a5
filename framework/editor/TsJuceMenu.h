#pragma once

#include "framework/editor/TsJuceButton.h"
#include "framework/editor/TsJuceModalBackground.h"
#include "framework/editor/TsVersionQuery.h"

#include <array>
#include <atomic>
#include <optional>
#include <memory>

class TsJuceEditorBase;
class TsJuceMenu;

// One screen of the menu: it fills the menu with items when shown.
class TsJuceMenuScreen
{
public:
    virtual ~TsJuceMenuScreen() = default;
    virtual void build (TsJuceMenu& menu) = 0;
    // The width, the header, then the screen's own items.
    virtual void show (TsJuceMenu& menu);
};

// The in-editor menu: a panel over the darkened editor showing one screen at a time. Every item is
// an ordinary button on the editor's surface, reused from screen to screen.
class TsJuceMenu : private TsJuceControl::Listener, private juce::Timer
{
public:
    static constexpr int maxItems = 50;
    static constexpr int defaultItemWidth = 300;
    static constexpr int smallFontSize = 11, normalFontSize = 12, largeFontSize = 18;
    static constexpr int textLineHeight = 13, buttonHeight = 17, sectionGap = 19;
    static constexpr juce::uint32 textColour = 0xffc8c8c8, buttonTextColour = 0xffffffff;
    static constexpr const char* itemProperty = "menu_item";

    explicit TsJuceMenu (TsJuceEditorBase& editor);
    ~TsJuceMenu() override;

    // [message thread] Shows the main menu, or hides everything; nothing when unchanged.
    void setMenuShown (bool shown);
    // [message thread] The same a moment later, from the message loop: safe while the caller holds
    // the surface's render lock (the editor's GUI update does). With reopen, a shown menu closes and
    // opens again, laid out anew.
    void setMenuShownSoon (bool shown, bool reopen = false);
    // [any thread]
    bool isShown() const noexcept { return m_bShown.load (std::memory_order_relaxed); }

    void showScreen (std::unique_ptr<TsJuceMenuScreen> screen);
    // While a screen builds: the screen shown once it is built.
    void setPendingScreen (std::unique_ptr<TsJuceMenuScreen> screen) { m_pending = std::move (screen); }
    // From any message-thread callback: the screen shown a moment later, after the caller returned.
    void showScreenSoon (std::unique_ptr<TsJuceMenuScreen> screen);

    // The versions answer of the maker's server, delivered while the asking screen is still shown
    // (empty when the server could not be asked or did not answer in time).
    void askVersionServer (std::function<void (const juce::String&)> answered);

    // Items, placed at the layout cursor.
    TsJuceButton& addTextLine (const juce::String& text, int height = textLineHeight, int fontSize = normalFontSize);
    TsJuceButton& addSmallTextLine (const juce::String& text) { return addTextLine (text, textLineHeight, smallFontSize); }
    void addParagraph (const juce::String& text);
    TsJuceButton& addButton (const juce::String& text);
    TsJuceButton& addScreenButton (const juce::String& text, std::unique_ptr<TsJuceMenuScreen> screen);
    enum class Placement { firstOfPair = 0, secondOfPair = 1, ownRow = 2 };
    void addOption (const juce::String& text, int parameterIndex, Placement placement);
    void addHeader();
    void skip (int pixels) noexcept { m_cursor += pixels; }

    void setItemWidth (int width) noexcept { s_itemWidth = width; }
    int getItemWidth() const noexcept;
    int getCursor() const noexcept { return m_cursor; }
    int getItemsInUse() const noexcept { return m_itemsInUse; }
    TsJuceButton& getItem (int index) noexcept { return *m_items[static_cast<size_t> (index)]; }
    TsJuceEditorBase& getEditor() noexcept { return m_editor; }
    const TsJuceModalBackground& getBackground() const noexcept { return m_background; }
    // The widest a wrapped paragraph line may be.
    int getParagraphWidth() const noexcept;

private:
    TsJuceButton& takeItem();
    void clearItems();
    void fitItems();
    int textWidth (const juce::String& text, int fontSize) const;
    int editorCentre() const noexcept;

    void controlValueChanged (TsJuceControl& control) override;
    void controlGestureStarted (TsJuceControl&) override {}
    void controlGestureEnded (TsJuceControl&) override {}
    void timerCallback() override;

    TsJuceEditorBase& m_editor;
    TsJuceModalBackground m_background;
    std::array<std::unique_ptr<TsJuceButton>, maxItems> m_items;
    std::array<std::unique_ptr<TsJuceMenuScreen>, maxItems> m_attachedScreens;
    std::unique_ptr<TsJuceMenuScreen> m_current, m_pending, m_timedPending;
    std::optional<bool> m_wantedShown;
    bool m_bReopen = false;
    // Drawn from its image: the pool's items carry background colours.
    TsJuceButton m_logo { "Menu logo" };
    TsVersionQuery m_versionQuery;
    int m_screenSerial = 0;
    int m_itemsInUse = 0;
    int m_cursor = 0;
    std::atomic<bool> m_bShown { false };
    bool m_bOnSurface = false;
    // One width for every menu of the process.
    static inline int s_itemWidth = defaultItemWidth;
};
