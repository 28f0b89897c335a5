#include "EditorTestSupport.h"
#include "framework/editor/TsJuceGridAlignment.h"
#include "framework/editor/TsJuceGridComponent.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
using Rect = juce::Rectangle<int>;

// A grid of the given counts and size that lays out only when asked.
std::unique_ptr<TsJuceGridComponent> makeManualGrid (int columns, int rows, int width, int height)
{
    auto grid = std::make_unique<TsJuceGridComponent>();
    grid->setTrackCounts (columns, rows);
    grid->setSize (width, height);
    return grid;
}

// The same, laid out on every change.
std::unique_ptr<TsJuceGridComponent> makeGrid (int columns, int rows, int width, int height)
{
    auto grid = makeManualGrid (columns, rows, width, height);
    grid->setAutoLayout (true);
    return grid;
}

std::unique_ptr<juce::Component> makeComponent (int width, int height)
{
    auto component = std::make_unique<juce::Component>();
    component->setSize (width, height);
    return component;
}

// ---------------------------------------------------------------------------------------------------
// Track sizing

struct TrackSpec
{
    int size;
    bool fixed = false;
    int minimum = -1;
    int maximum = -1;
    bool collapsed = false;
};

struct SizingCase
{
    const char* name;
    std::vector<TrackSpec> tracks;
    int length;
    int gap;
    int mode;
    std::vector<int> expectedStarts;
    std::vector<int> expectedSizes;
};

TEST (GridTrackSizing, SharesLimitsGapsAndModes)
{
    const std::vector<SizingCase> cases {
        { "weights 279:91 in 441 deal the last pixel to the second", { { 279 }, { 91 } }, 441, 0, 4, { 0, 332 }, { 332, 109 } },
        { "a share of 30 below a minimum of 50", { { 10, false, 50 }, { 45 }, { 45 } }, 300, 0, 4, { 0, 50, 175 }, { 50, 125, 125 } },
        { "a share above its maximum gives the excess away", { { 100, false, -1, 50 }, { 100 }, { 100 } }, 300, 0, 4, { 0, 50, 175 }, { 50, 125, 125 } },
        { "no gap before a track of size 0", { { 100 }, { 0 }, { 100 } }, 210, 10, 4, { 0, 100, 110 }, { 100, 0, 100 } },
        { "a collapsed track takes nothing and no gap", { { 100 }, { 100, true, -1, -1, true }, { 100 } }, 210, 10, 4, { 0, 100, 110 }, { 100, 0, 100 } },
        { "fixed tracks take their pixels first", { { 50, true }, { 100 }, { 300 } }, 450, 0, 4, { 0, 50, 150 }, { 50, 100, 300 } },
        { "mode 4 fills the length exactly", { { 1 }, { 1 }, { 1 } }, 100, 0, 4, { 0, 33, 66 }, { 33, 33, 34 } },
        { "mode 1 leaves the last pixels at the end", { { 1 }, { 1 }, { 1 } }, 100, 0, 1, { 0, 33, 66 }, { 33, 33, 33 } },
        { "mode 0 pushes the tracks to the far edge", { { 100, true } }, 300, 0, 0, { 200 }, { 100 } },
        { "mode 5 centres the tracks", { { 100, true } }, 300, 0, 5, { 100 }, { 100 } },
        { "mode 3 starts at the near edge", { { 100, true } }, 300, 0, 3, { 0 }, { 100 } },
        { "no room left gives proportional tracks nothing", { { 200, true }, { 100 } }, 100, 0, 0, { 0, 200 }, { 200, 0 } },
        { "a minimum that uses up the length", { { 1, false, 120 }, { 1 } }, 100, 0, 4, { 0, 120 }, { 120, 0 } },
    };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.name);
        TsJuceGridAxis axis;
        axis.gap = test.gap;
        axis.mode = test.mode;
        for (const auto& spec : test.tracks)
        {
            TsJuceGridTrack track;
            track.size = spec.size;
            track.fixed = spec.fixed;
            track.minimum = spec.minimum;
            track.maximum = spec.maximum;
            track.collapsed = spec.collapsed;
            axis.tracks.push_back (track);
        }

        const auto starts = axis.layOut (test.length);

        std::vector<int> sizes;
        for (const auto& track : axis.tracks)
            sizes.push_back (track.computed);
        EXPECT_EQ (starts, test.expectedStarts);
        EXPECT_EQ (sizes, test.expectedSizes);
    }
}

TEST (GridLayout, CellsFollowTracksGapsAndSpans)
{
    auto grid = makeGrid (3, 2, 320, 441);
    grid->setRowSize (0, 279, false);
    grid->setRowSize (1, 91, false);
    grid->setColumnSize (0, 100, true);
    grid->setGaps (10, 0);
    grid->setSpan (1, 1, 2, 1);

    EXPECT_EQ (grid->getCellBounds (0, 0), Rect (0, 0, 100, 332));
    EXPECT_EQ (grid->getCellBounds (1, 0), Rect (110, 0, 100, 332));
    EXPECT_EQ (grid->getCellBounds (2, 0), Rect (220, 0, 100, 332));
    EXPECT_EQ (grid->getCellBounds (1, 1), Rect (110, 332, 210, 109));

    // A span that no longer fits after a column went away ends at the grid's edge.
    grid->removeColumn (2);
    EXPECT_EQ (grid->getCellBounds (1, 1), Rect (110, 332, 210, 109));

    // Resizing the grid reflows it.
    grid->setSize (210, 370);
    EXPECT_EQ (grid->getCellBounds (1, 0), Rect (110, 0, 100, 279));
}

TEST (GridLayout, InsertedAndRemovedTracksShiftTheCellsAfterThem)
{
    auto grid = makeGrid (2, 2, 200, 200);
    auto component = makeComponent (10, 10);
    grid->setComponent (1, 1, component.get());

    grid->insertColumn (0);
    grid->insertRow (1);
    EXPECT_EQ (grid->getComponent (2, 2), component.get());
    grid->removeColumn (0);
    grid->removeRow (0);
    EXPECT_EQ (grid->getComponent (1, 1), component.get());
    EXPECT_EQ (component->getBounds(), Rect (100, 100, 100, 100));
}

// ---------------------------------------------------------------------------------------------------
// Alignment

TEST (GridAlignment, EveryCodePlacesTheComponentInItsCell)
{
    const Rect cell (10, 20, 101, 51);
    const int cw = 30, ch = 10;
    const int centre = 10 + 50 - 15, right = 10 + 101 - 30, middle = 20 + 25 - 5, bottom = 20 + 51 - 10;
    const std::vector<std::pair<int, Rect>> expected {
        { 0, {} },
        { 1, { 10, 20, cw, ch } },         { 2, { centre, 20, cw, ch } },     { 3, { right, 20, cw, ch } },
        { 4, { 10, middle, cw, ch } },     { 5, { centre, middle, cw, ch } }, { 6, { right, middle, cw, ch } },
        { 7, { 10, bottom, cw, ch } },     { 8, { centre, bottom, cw, ch } }, { 9, { right, bottom, cw, ch } },
        { 10, cell },
        { 11, { 10, 20, 101, ch } },       { 12, { 10, middle, 101, ch } },   { 13, { 10, bottom, 101, ch } },
        { 14, { 10, 20, cw, 51 } },        { 15, { centre, 20, cw, 51 } },    { 16, { right, 20, cw, 51 } },
        { 17, {} },                        { -1, {} },
    };
    for (const auto& [code, rect] : expected)
        EXPECT_EQ (TsJuceGridAlignment::place (code, cell, cw, ch), rect) << "code " << code;
}

TEST (GridAlignment, CellThenColumnThenRowThenGridDefault)
{
    auto grid = makeGrid (2, 2, 200, 200);
    grid->setRowAlignment (1, 9);
    grid->setColumnAlignment (1, 5);
    grid->setCellAlignment (1, 1, 1);
    std::vector<std::unique_ptr<juce::Component>> components;
    for (int i = 0; i < 4; ++i)
    {
        components.push_back (makeComponent (20, 10));
        grid->setComponent (i % 2, i / 2, components.back().get());
    }

    EXPECT_EQ (components[0]->getBounds(), Rect (0, 0, 100, 100));   // grid default: fill
    EXPECT_EQ (components[1]->getBounds(), Rect (140, 45, 20, 10));  // column: centre
    EXPECT_EQ (components[2]->getBounds(), Rect (80, 190, 20, 10));  // row: bottom right
    EXPECT_EQ (components[3]->getBounds(), Rect (100, 100, 20, 10)); // cell: top left
}

TEST (GridAlignment, NoAlignmentCollapsesTheComponentAtTheOrigin)
{
    auto grid = makeGrid (2, 2, 200, 200);
    grid->setDefaultAlignment (0);
    auto component = makeComponent (20, 10);
    grid->setComponent (1, 1, component.get());
    EXPECT_EQ (component->getBounds(), Rect());
}

// ---------------------------------------------------------------------------------------------------
// Components, drawables, background and ownership

TEST (GridComponents, MovingToAnotherGridEmptiesTheFirstCellAndKeepsOwnership)
{
    auto first = makeGrid (2, 1, 100, 100);
    auto second = makeGrid (1, 1, 100, 100);
    first->setOwnsComponents (true);
    auto* component = new juce::Component();
    juce::Component::SafePointer<juce::Component> watch (component);
    first->setComponent (1, 0, component);

    ASSERT_TRUE (second->setComponent (0, 0, component));
    EXPECT_EQ (first->getComponent (1, 0), nullptr);
    EXPECT_EQ (second->getComponent (0, 0), component);
    EXPECT_EQ (component->getParentComponent(), second.get());

    first.reset();
    EXPECT_NE (watch, nullptr) << "the first grid gave the component up";
    second.reset();
    EXPECT_EQ (watch, nullptr) << "the second grid took over the first one's ownership";
}

TEST (GridComponents, MovingWithinTheGridEmptiesTheOldCell)
{
    auto grid = makeGrid (2, 1, 100, 100);
    auto component = makeComponent (10, 10);
    grid->setComponent (0, 0, component.get());
    grid->setComponent (1, 0, component.get());
    EXPECT_EQ (grid->getComponent (0, 0), nullptr);
    EXPECT_EQ (component->getBounds(), Rect (50, 0, 50, 100));
}

TEST (GridComponents, OwnedOnesAreDeletedOthersOnlyTakenOff)
{
    auto grid = makeGrid (2, 2, 100, 100);
    auto kept = makeComponent (10, 10);
    grid->setComponent (0, 0, kept.get());
    grid->setOwnsComponents (true);
    auto* owned = new juce::Component();
    auto* ownedDrawable = new juce::Component();
    juce::Component::SafePointer<juce::Component> ownedWatch (owned), drawableWatch (ownedDrawable);
    grid->setComponent (1, 0, owned);
    grid->setDrawable (1, 0, ownedDrawable, true, true);

    EXPECT_TRUE (grid->setComponent (1, 0, owned)) << "setting the same component again keeps it";
    EXPECT_NE (ownedWatch, nullptr);

    grid->removeRow (0);
    EXPECT_EQ (ownedWatch, nullptr);
    EXPECT_EQ (drawableWatch, nullptr);
    EXPECT_EQ (kept->getParentComponent(), nullptr);
    EXPECT_EQ (grid->getNumRows(), 1);
}

TEST (GridComponents, AComponentDeletedElsewhereLeavesAnEmptyCell)
{
    auto grid = makeGrid (1, 1, 100, 100);
    auto component = makeComponent (10, 10);
    auto drawable = makeComponent (10, 10);
    grid->setComponent (0, 0, component.get());
    grid->setDrawable (0, 0, drawable.get(), false, true);

    component.reset();
    drawable.reset();
    EXPECT_EQ (grid->getComponent (0, 0), nullptr);
    grid->setSize (50, 50); // lays out the empty cell
    EXPECT_EQ (grid->getCellBounds (0, 0), Rect (0, 0, 50, 50));
}

TEST (GridComponents, DrawableAndBackgroundArePlacedButOnlyTheBackgroundIsAChild)
{
    auto grid = makeGrid (2, 1, 200, 100);
    auto drawable = makeComponent (20, 10);
    auto background = makeComponent (1, 1);
    grid->setCellAlignment (1, 0, 5);
    grid->setDrawable (1, 0, drawable.get(), false, false);
    grid->setBackground (background.get(), false, true);

    EXPECT_EQ (drawable->getBounds(), Rect (140, 45, 20, 10));
    EXPECT_EQ (drawable->getParentComponent(), nullptr);
    EXPECT_FALSE (drawable->isVisible());
    EXPECT_EQ (background->getBounds(), grid->getLocalBounds());
    EXPECT_EQ (grid->getIndexOfChildComponent (background.get()), 0);

    grid->setSize (300, 100);
    EXPECT_EQ (background->getBounds(), grid->getLocalBounds());
}

// ---------------------------------------------------------------------------------------------------
// Setter answers

TEST (GridSetters, RefuseIndicesAndValuesOutOfRange)
{
    auto grid = makeGrid (2, 2, 100, 100);
    auto component = makeComponent (10, 10);
    const std::vector<std::pair<const char*, std::function<bool()>>> refused {
        { "insertRow past the end", [&] { return grid->insertRow (3); } },
        { "insertColumn before the start", [&] { return grid->insertColumn (-1); } },
        { "removeRow past the end", [&] { return grid->removeRow (2); } },
        { "removeColumn before the start", [&] { return grid->removeColumn (-1); } },
        { "setComponent outside", [&] { return grid->setComponent (2, 0, component.get()); } },
        { "setComponent with the grid itself", [&] { return grid->setComponent (0, 0, grid.get()); } },
        { "setDrawable outside", [&] { return grid->setDrawable (0, 2, component.get(), false, true); } },
        { "setSpan of 0", [&] { return grid->setSpan (0, 0, 0, 1); } },
        { "setSpan beyond the grid", [&] { return grid->setSpan (1, 0, 2, 1); } },
        { "resetSpans outside", [&] { return grid->resetSpans (2, 2, 1, 1); } },
        { "setRowSize outside", [&] { return grid->setRowSize (2, 10, true); } },
        { "setColumnSize negative", [&] { return grid->setColumnSize (0, -1, false); } },
        { "setRowLimits outside", [&] { return grid->setRowLimits (-1, 10, 20); } },
        { "setColumnAlignment unknown code", [&] { return grid->setColumnAlignment (0, 17); } },
        { "collapseColumn outside", [&] { return grid->collapseColumn (2); } },
        { "setCellAlignment outside", [&] { return grid->setCellAlignment (0, 2, 5); } },
        { "setGaps negative", [&] { return grid->setGaps (-1, 0); } },
        { "setDefaultAlignment unknown code", [&] { return grid->setDefaultAlignment (-1); } },
        { "setDistributionModes unknown mode", [&] { return grid->setDistributionModes (4, 6); } },
        { "setAnimation unknown axes", [&] { return grid->setAnimation (true, 3, 0, false); } },
    };
    for (const auto& [name, call] : refused)
        EXPECT_FALSE (call()) << name;
    EXPECT_EQ (grid->getNumColumns(), 2);
    EXPECT_EQ (grid->getNumRows(), 2);
    EXPECT_EQ (grid->getComponent (0, 0), nullptr);
    EXPECT_EQ (grid->getCellBounds (2, 0), Rect());
    EXPECT_EQ (grid->getComponent (-1, 0), nullptr);
}

TEST (GridSetters, StoredValuesAnswerTrueWithoutLayingOut)
{
    auto grid = makeManualGrid (2, 2, 100, 100);
    auto component = makeComponent (10, 10);
    grid->setComponent (0, 0, component.get());
    grid->setGaps (4, 4);
    grid->setSpan (0, 0, 2, 1);
    grid->setCellAlignment (0, 0, 10);
    grid->setRowLimits (0, 10, -1);
    grid->layout();
    const auto laidOut = component->getBounds();

    // Moved by hand: only a layout would put it back.
    component->setBounds (1, 2, 3, 4);
    const std::vector<std::pair<const char*, std::function<bool()>>> unchanged {
        { "setRowSize", [&] { return grid->setRowSize (0, 100, false); } },
        { "setColumnSize", [&] { return grid->setColumnSize (1, 100, false); } },
        { "setRowLimits", [&] { return grid->setRowLimits (0, 10, 0); } },
        { "setColumnAlignment", [&] { return grid->setColumnAlignment (0, 0); } },
        { "collapseRow", [&] { return grid->collapseRow (1, false); } },
        { "setCellAlignment", [&] { return grid->setCellAlignment (0, 0, 10); } },
        { "setGaps", [&] { return grid->setGaps (4, 4); } },
        { "setDefaultAlignment", [&] { return grid->setDefaultAlignment (10); } },
        { "setDistributionModes", [&] { return grid->setDistributionModes (4, 4); } },
        { "setSpan", [&] { return grid->setSpan (0, 0, 2, 1); } },
        { "setComponent", [&] { return grid->setComponent (0, 0, component.get()); } },
        { "setAnimation", [&] { return grid->setAnimation (false, 2, 0, false); } },
    };
    for (const auto& [name, call] : unchanged)
        EXPECT_TRUE (call()) << name;
    grid->layout();
    EXPECT_EQ (component->getBounds(), Rect (1, 2, 3, 4));

    EXPECT_TRUE (grid->setGaps (0, 4));
    grid->layout();
    EXPECT_EQ (component->getBounds(), laidOut) << "a change lays out again";
}

TEST (GridSetters, AutoLayoutLaysOutOnEveryChange)
{
    auto grid = makeManualGrid (2, 1, 200, 100);
    auto component = makeComponent (10, 10);
    grid->setComponent (1, 0, component.get());
    EXPECT_EQ (component->getBounds(), Rect (0, 0, 10, 10)) << "nothing laid out while building";

    grid->setAutoLayout (true);
    EXPECT_EQ (component->getBounds(), Rect (100, 0, 100, 100));
    grid->setColumnSize (0, 50, true);
    EXPECT_EQ (component->getBounds(), Rect (50, 0, 150, 100));
}

// ---------------------------------------------------------------------------------------------------
// Animation

TEST (GridAnimation, ComponentsGlideToTheirCellsThroughPostedMessages)
{
    auto grid = makeGrid (2, 1, 200, 100);
    grid->setAnimation (true, TsJuceGridGlide::both, 0, false);
    auto component = makeComponent (100, 100);
    grid->setComponent (0, 0, component.get());
    EXPECT_EQ (component->getBounds(), Rect (0, 0, 100, 100));

    grid->setComponent (1, 0, component.get());
    EXPECT_EQ (component->getX(), 0) << "waits for the frames";
    EXPECT_TRUE (grid->advanceAnimation());
    deliverPostedMessages();
    EXPECT_EQ (component->getBounds(), Rect (5, 0, 100, 100));

    int frames = 1;
    while (grid->advanceAnimation() && frames < 1000)
        ++frames;
    deliverPostedMessages();
    EXPECT_EQ (component->getBounds(), Rect (100, 0, 100, 100));
    EXPECT_LT (frames, 200);
}

TEST (GridAnimation, AxesSpeedAndClamping)
{
    auto grid = makeGrid (2, 2, 200, 200);
    auto component = makeComponent (100, 100);
    grid->setComponent (0, 0, component.get());

    grid->setAnimation (true, TsJuceGridGlide::vertical, 1, false);
    grid->setComponent (1, 1, component.get());
    grid->advanceAnimation();
    deliverPostedMessages();
    EXPECT_EQ (component->getBounds(), Rect (100, 20, 100, 100)) << "x jumps, y moves a fifth of the way";

    grid->setAnimation (true, TsJuceGridGlide::both, 2, true);
    grid->setCellAlignment (0, 0, 3);
    auto large = makeComponent (150, 150);
    large->setTopLeftPosition (50, 50);
    grid->setComponent (0, 0, large.get());
    EXPECT_FALSE (grid->advanceAnimation()) << "speed 2 arrives in one frame";
    deliverPostedMessages();
    EXPECT_EQ (large->getBounds(), Rect (0, 0, 150, 150)) << "kept inside the grid";
}

TEST (GridAnimation, EmptyComponentsJumpAndDeletedOnesAreLeftAlone)
{
    auto grid = makeGrid (2, 1, 200, 100);
    grid->setAnimation (true, TsJuceGridGlide::both, 0, false);
    auto empty = std::make_unique<juce::Component>();
    grid->setComponent (1, 0, empty.get());
    EXPECT_EQ (empty->getBounds(), Rect (100, 0, 100, 100));

    auto component = makeComponent (100, 100);
    grid->setComponent (0, 0, component.get());
    grid->setComponent (1, 0, component.get());
    grid->advanceAnimation();
    component.reset();
    deliverPostedMessages();
    EXPECT_FALSE (grid->advanceAnimation());
}

TEST (GridAnimation, ResizeMessageSetsBoundsUnlessTheComponentIsGone)
{
    auto component = makeComponent (10, 10);
    ResizeMessage (component.get(), Rect (1, 2, 3, 4)).messageCallback();
    EXPECT_EQ (component->getBounds(), Rect (1, 2, 3, 4));

    ResizeMessage late (component.get(), Rect (5, 6, 7, 8));
    component.reset();
    late.messageCallback();
}
} // namespace
