#include "GlTestSupport.h"

#include "framework/editor/TsJuceOglGridComponent.h"

#include <gtest/gtest.h>

#include <future>

namespace
{
constexpr juce::uint32 red = 0xffff0000, green = 0xff00ff00, blue = 0xff0000ff;

// Holds the render thread inside its first render until released.
class BlockingPanel : public GlTestPanel
{
public:
    BlockingPanel() : GlTestPanel (blue) {}

    void render (double elapsedMs) override
    {
        GlTestPanel::render (elapsedMs);
        if (m_blocked.exchange (true))
            return;
        entered.signal();
        release.wait (10000);
    }

    juce::WaitableEvent entered, release;

private:
    std::atomic<bool> m_blocked { false };
};

// A 2 x 2 grid of 50-pixel cells in a 100 x 100 window.
struct GridWindow
{
    GridWindow()
    {
        onMessageThread ([this] {
            editor = std::make_unique<GlTestEditor> (100, 100);
            grid = &editor->add (std::make_unique<TsJuceOglGridComponent>());
            grid->setTrackCounts (2, 2);
            grid->setBounds (0, 0, 100, 100);
            grid->setAutoLayout (true);
        });
    }

    ~GridWindow()
    {
        onMessageThread ([this] { editor.reset(); });
    }

    std::unique_ptr<GlTestEditor> editor;
    TsJuceOglGridComponent* grid = nullptr;
};
} // namespace

TEST (OglGrid, DrawsBackgroundThenDrawablesThenComponentsAndNothingHidden)
{
    GridWindow window;
    onMessageThread ([&] {
        window.grid->setBackground (new GlTestPanel (red), true, true);
        window.grid->setDrawable (0, 0, new GlTestPanel (green), true, true);
        window.grid->setDrawable (1, 1, new GlTestPanel (green), true, false);
        auto* component = new GlTestPanel (blue);
        window.grid->setOwnsComponents (true);
        window.grid->setComponent (1, 0, component);
        // A component over a drawable hides it.
        window.grid->setDrawable (1, 0, new GlTestPanel (green), true, true);
        window.editor->show();
    });

    const auto frame = window.editor->captureFrame();
    ASSERT_TRUE (frame.isValid());
    EXPECT_EQ (frame.getPixelAt (25, 25), juce::Colour (green));
    EXPECT_EQ (frame.getPixelAt (75, 25), juce::Colour (blue));
    EXPECT_EQ (frame.getPixelAt (75, 75), juce::Colour (red)) << "a hidden drawable was drawn";
    EXPECT_EQ (frame.getPixelAt (25, 75), juce::Colour (red));
    EXPECT_EQ (window.editor->getFirstGlError(), 0u);
}

TEST (OglGrid, OutlinesCellsWhenAsked)
{
    GridWindow window;
    onMessageThread ([&] {
        window.grid->setSpan (0, 1, 2, 1);
        window.grid->setShowCellOutlines (true);
        window.editor->show();
    });

    const auto frame = window.editor->captureFrame();
    ASSERT_TRUE (frame.isValid());
    const auto black = juce::Colour (0xff000000);
    EXPECT_NE (frame.getPixelAt (0, 25), black);
    EXPECT_NE (frame.getPixelAt (49, 25), black);
    EXPECT_NE (frame.getPixelAt (50, 99), black);
    EXPECT_NE (frame.getPixelAt (0, 75), frame.getPixelAt (0, 25)) << "a spanning cell is outlined in its own colour";
    EXPECT_EQ (frame.getPixelAt (25, 25), black);
}

TEST (OglGrid, HandsItsOwnerToWhatItPlacesAndHolds)
{
    GridWindow window;
    GlTestPanel placed (red), drawable (red), background (red), later (red);
    onMessageThread ([&] {
        window.grid->setComponent (0, 0, &placed);
        window.grid->setDrawable (1, 0, &drawable, false, true);
        window.grid->setBackground (&background, false, true);
    });
    for (auto* user : { &placed, &drawable, &background })
        EXPECT_EQ (user->getOwner(), window.editor.get());

    onMessageThread ([&] {
        window.grid->setOwner (nullptr);
        window.grid->setComponent (1, 1, &later);
    });
    for (auto* user : { &placed, &drawable, &background, &later })
        EXPECT_EQ (user->getOwner(), nullptr);

    onMessageThread ([&] { window.grid->setOwner (window.editor.get()); });
    EXPECT_EQ (later.getOwner(), window.editor.get());
    onMessageThread ([&] {
        window.grid->setComponent (0, 0, nullptr);
        window.grid->setComponent (1, 1, nullptr);
        window.grid->setDrawable (1, 0, nullptr, false, false);
        window.grid->setBackground (nullptr, false, false);
    });
}

TEST (OglGrid, StructuralChangesAndLayoutWaitForAFrameDrawingTheGrid)
{
    GridWindow window;
    auto* blocking = new BlockingPanel();
    onMessageThread ([&] {
        window.grid->setDrawable (0, 0, blocking, true, true);
        window.editor->show();
    });
    ASSERT_TRUE (blocking->entered.wait (10000));

    struct Change
    {
        const char* name;
        std::function<void (TsJuceOglGridComponent&)> apply;
    };
    const Change changes[] { { "layout", [] (auto& grid) { grid.setRowSize (0, 30, true); } },
                             { "insertRow", [] (auto& grid) { grid.insertRow (2); } },
                             { "setComponent", [] (auto& grid) { grid.setComponent (1, 1, nullptr); } } };
    std::vector<std::future<void>> pending;
    for (const auto& change : changes)
    {
        pending.push_back (std::async (std::launch::async, [&window, &change] { change.apply (*window.grid); }));
        EXPECT_EQ (pending.back().wait_for (std::chrono::milliseconds (50)), std::future_status::timeout)
            << change.name << " ran while a frame was inside the grid";
    }
    blocking->release.signal();
    for (auto& change : pending)
        EXPECT_EQ (change.wait_for (std::chrono::seconds (5)), std::future_status::ready);
}

TEST (OglGrid, GlidesToTheNewLayoutFrameByFrame)
{
    // Records the widths the glide gives it, on the message thread.
    struct WidthLog : GlTestPanel
    {
        WidthLog() : GlTestPanel (blue) {}
        void resized() override { widths.push_back (getWidth()); }
        std::vector<int> widths;
    };

    GridWindow window;
    WidthLog panel;
    onMessageThread ([&] {
        window.grid->setComponent (0, 0, &panel);
        window.grid->setAnimation (true, TsJuceGridGlide::both, 1, false);
        window.editor->show();
    });
    ASSERT_TRUE (window.editor->waitForFrames (2));

    onMessageThread ([&] {
        panel.widths.clear();
        window.grid->setColumnSize (0, 20, true);
    });
    bool arrived = false;
    for (int attempt = 0; attempt < 200 && ! arrived; ++attempt)
    {
        window.editor->waitForFrames (1);
        onMessageThread ([&] { arrived = panel.getBounds() == juce::Rectangle<int> (0, 0, 20, 50); });
    }
    EXPECT_TRUE (arrived);

    onMessageThread ([&] {
        window.grid->setComponent (0, 0, nullptr);
        EXPECT_GT (panel.widths.size(), 3u) << "jumped instead of gliding";
        EXPECT_TRUE (std::is_sorted (panel.widths.rbegin(), panel.widths.rend()));
    });
}
