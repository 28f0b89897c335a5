#pragma once

#include "framework/editor/TsJuceControlWithHelpers.h"
#include "framework/editor/TsPresetBrowserScene.h"

#include <functional>

class TsJuceProcessorBase;

// A paged list of the processor's program slots over the editor. It lays itself out on the message
// thread and hands the render thread a copy of what to draw (TsPresetBrowserScene), swapped in under
// a short lock; the pointer's target is one hover code that every click acts on.
class TsJucePresetBrowser : public TsJuceControlWithHelpers
{
public:
    // Hover codes: 0..n-1 are items in list order.
    static constexpr int nothing = -1, itemNext = -997, itemPrevious = -998, programSetDefault = -999, closeText = -1000;
    static constexpr int firstFolderRow = -1987, folderPrevious = -1988, folderNext = -1989, fileSetDefault = -1990,
                         newFolder = -1991, firstDialogButton = -1998, saveText = -2000;
    static constexpr juce::uint32 defaultHighlight = 0xc8c4bc1c;

    struct Options
    {
        bool closeAfterChoice = false;
        bool showSetDefault = false;
        int reserved = 0;
        int valueCount = 3000;
        int itemMask = -1;
        bool showNumbers = true;
        bool nameFollowsProgram = true;
    };

    // The drawn buttons' texts, made once so that drawing allocates nothing.
    struct Texts
    {
        static const juce::String next, previous, close, save, setDefault, newFolder, menu;
    };

    explicit TsJucePresetBrowser (const juce::String& componentName);

    const char* getTypeName() const override { return "TsJucePresetBrowser"; }

    // [message thread] Without a processor every click does nothing.
    void setProcessor (TsJuceProcessorBase* processor) noexcept { m_pProcessor = processor; }
    TsJuceProcessorBase* getProcessor() const noexcept { return m_pProcessor; }
    void setOptions (const Options& options);
    const Options& getOptions() const noexcept { return m_options; }
    void setHighlightColour (juce::uint32 argb);
    // Called when a click asks for the pop-up to close.
    void setCloseRequest (std::function<void()> request) { m_closeRequest = std::move (request); }

    // [message thread]
    virtual void open();
    virtual void close();
    bool isOpen() const noexcept { return m_bOpen; }
    // Lays the panel out again now.
    void layOut();

    int getHoverCode() const noexcept { return m_hoverCode.load (std::memory_order_relaxed); }
    bool isPointerInMenuBox() const noexcept { return m_bInMenuBox.load (std::memory_order_relaxed); }
    // What the panel shows, as last laid out [message thread].
    const TsPresetBrowserScene& getScene() const noexcept { return m_scene; }
    // Where a hover code's target is drawn, empty while it is not shown [message thread].
    juce::Rectangle<int> getBoundsOfCode (int code) const;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void resized() override;

    void render (double elapsedMs) override;

protected:
    // The pointer's target at a point of the panel, and whether it lies in the "..." box.
    struct Hit
    {
        int code = nothing;
        bool inMenuBox = false;
    };
    virtual Hit findTarget (juce::Point<int> point) const;
    // [message thread] Acts on the hover code; true asks for the pop-up to close.
    virtual bool click();
    // "ERROR" for an index without a program slot.
    juce::String itemText (int index) const;
    // Fills the list and the geometry of m_scene from the options and the panel's size.
    virtual void computeGeometry();

    // [message thread] Hands the render thread a copy of m_scene.
    void publish();
    void requestClose();
    void clearHover() noexcept;
    int textWidth (const juce::String& text) const;
    // The first steps of every geometry: row and text heights, margins, the number column.
    void computeRows();
    // Columns and pages of the item list, from its origin and the rows each column holds.
    void computePages (int rows);
    // The text buttons of the item list's pages.
    void placeItemPageButtons();
    // Item or folder page changed by `step`, kept within the pages.
    static int stepPage (int page, int step, int pageCount) noexcept;

    // [render thread]
    virtual void drawScene (const TsPresetBrowserScene& scene);
    void drawItems (const TsPresetBrowserScene& scene);
    void drawTextButton (const TsPresetBrowserScene& scene, const juce::String& text, juce::Rectangle<int> box, int code,
                         bool highlightAllowed, juce::uint32 argb);
    void drawTextAt (const TsPresetBrowserScene& scene, juce::Rectangle<int> box, const juce::String& text, juce::uint32 argb,
                     TsOglJustification justification);
    void fillBox (juce::Rectangle<int> box, juce::uint32 argb);
    // The "..." box at the right end of the row under the pointer.
    void drawMenuBox (const TsPresetBrowserScene& scene, juce::Rectangle<int> hovered);

    TsPresetBrowserScene m_scene;
    Options m_options;

private:
    juce::CriticalSection m_drawnLock;
    TsPresetBrowserScene m_drawn;
    TsJuceProcessorBase* m_pProcessor = nullptr;
    std::function<void()> m_closeRequest;
    std::atomic<int> m_hoverCode { nothing };
    std::atomic<bool> m_bInMenuBox { false };
    bool m_bOpen = false;
};
