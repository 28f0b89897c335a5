/*
 * Tests the processor's undo history through the same entry points real use takes. These are
 * editor gestures bracketed by beginEditorGesture and endEditorGesture, presses of the undo and
 * redo indices, and host writes through setParameter from the message thread and from a second
 * thread. Each fixture test gets a fresh processor from makeProcessor in SetUp, except the hook
 * test, which builds its own FollowingProcessor and clears its history first. The cases fix what
 * joins a step, what is never recorded, what a preset-restoring press brings back, and how many
 * steps survive the size limit.
 */
#include "ProcessorTestSupport.h"

#include <thread>

using namespace zephra::test;

namespace
{
// A product whose change hook writes a follower through the undoable path, as linked controls do.
struct FollowingProcessor : ZephraDownmixProcessor
{
    void handleParameterChange (int index) override
    {
        // Only a trimC change moves the follower, so the follower's own write does not trigger the
        // hook again; trimC 0.2 gives trimSide 0.8.
        if (index == Index::trimC)
            setParameterInternal (Index::trimSide, 1.0f - getParameterValue (Index::trimC), true, false, false, true);
    }
};

struct UndoHistory : ::testing::Test
{
    void SetUp() override { processor = makeProcessor(); }

    // Every value written between the two gesture calls is expected to form one undo step, so {
    // 0.2f, 0.3f } undoes in one press back to the value held before the gesture.
    void userSets (TsJuceProcessorBase& target, int index, std::initializer_list<float> values)
    {
        target.beginEditorGesture (index, "m_dragTest");
        for (const float value : values)
            target.setParameterInternal (index, value, true, false, false, true);
        target.endEditorGesture (index);
    }

    // A button press is modelled as 1 then 0 on the same index.
    void press (TsJuceProcessorBase& target, int index)
    {
        target.setParameterInternal (index, 1.0f, true, false, false, true);
        target.setParameterInternal (index, 0.0f, true, false, false, true);
    }

    std::unique_ptr<ZephraDownmixProcessor> processor;
};
} // namespace

TEST_F (UndoHistory, AutomationBetweenTwoGesturesJoinsTheFirstStep)
{
    userSets (*processor, Index::trimC, { 0.2f, 0.3f });
    processor->setParameter (Index::trimMid, 0.1f);                                     // host, message thread
    // The thread is joined at once, so the write has finished before the next gesture starts.
    std::thread ([this] { processor->setParameter (Index::shelfCutoff, 0.9f); }).join(); // host, audio thread
    userSets (*processor, Index::trimSide, { 0.6f });

    // The first undo takes back only the last gesture; trimC keeps the 0.3 it ended its own
    // gesture with.
    press (*processor, Index::undo);
    EXPECT_EQ (processor->getParameterValue (Index::trimSide), zeroDbLevel);
    EXPECT_EQ (processor->getParameterValue (Index::trimC), 0.3f);

    // The second undo also reverts both host writes, which shows they were recorded in the first
    // step and not as steps of their own.
    press (*processor, Index::undo);
    EXPECT_EQ (processor->getParameterValue (Index::trimC), minus3DbLevel);
    EXPECT_EQ (processor->getParameterValue (Index::trimMid), zeroDbLevel);
    EXPECT_NE (processor->getParameterValue (Index::shelfCutoff), 0.9f);
    EXPECT_FALSE (processor->canUndo());

    // One redo brings back the first step with its joined automation but not the trimSide gesture,
    // which needs a second redo.
    press (*processor, Index::redo);
    EXPECT_EQ (processor->getParameterValue (Index::trimC), 0.3f);
    EXPECT_EQ (processor->getParameterValue (Index::shelfCutoff), 0.9f);
    EXPECT_EQ (processor->getParameterValue (Index::trimSide), zeroDbLevel);
}

TEST_F (UndoHistory, RoutingIsUndoableOnlyFromTheEditor)
{
    // A host write to routing on a fresh processor leaves nothing to undo, while the same change
    // through an editor gesture is undoable.
    processor->setParameter (Index::routing, TsSelector::toValue (3));
    EXPECT_EQ (getSelector (*processor, Index::routing), 3);
    EXPECT_FALSE (processor->canUndo());

    userSets (*processor, Index::routing, { TsSelector::toValue (9) });
    EXPECT_TRUE (processor->canUndo());
    press (*processor, Index::undo);
    EXPECT_EQ (getSelector (*processor, Index::routing), 3);
}

TEST_F (UndoHistory, ResetToPresetRestoresEveryHostParameterIncludingExcludedOnes)
{
    TsParameterValueSet preset;
    processor->copyParameterValues (preset);
    preset.set (Index::trimC, 0.25f);
    // Applying the edited set makes trimC 0.25 the value the later press is expected to restore.
    processor->applyParameterValues (preset, true);

    ASSERT_TRUE (processor->isParameterExcludedFromPresets (Index::timecode));
    const float timecodeLoaded = processor->getParameterValue (Index::timecode);
    userSets (*processor, Index::trimC, { 0.9f });
    userSets (*processor, Index::timecode, { TsSelector::toValue (2) });

    // After this press both the user's trimC and the user's timecode change must be gone, even
    // though timecode is excluded from presets.
    press (*processor, 9109);
    EXPECT_EQ (processor->getParameterValue (Index::trimC), 0.25f);
    EXPECT_EQ (processor->getParameterValue (Index::timecode), timecodeLoaded);
}

TEST_F (UndoHistory, WritesFromChangeHooksDuringUndoAreNotRecorded)
{
    auto following = std::make_unique<FollowingProcessor>();
    // The processor is built directly here rather than through makeProcessor, so its history is
    // cleared to start from nothing.
    following->clearUndoHistory();
    const float sideBefore = following->getParameterValue (Index::trimSide);
    userSets (*following, Index::trimC, { 0.2f });
    // FLOAT_EQ because the hook computes 1.0f - 0.2f, which need not equal 0.8f exactly.
    EXPECT_FLOAT_EQ (following->getParameterValue (Index::trimSide), 0.8f);

    press (*following, Index::undo);
    EXPECT_EQ (following->getParameterValue (Index::trimC), minus3DbLevel);
    // Undoing trimC runs the hook again; trimSide must end at its recorded earlier value, and
    // canUndo staying false shows the hook's write made no new step.
    EXPECT_EQ (following->getParameterValue (Index::trimSide), sideBefore); // from the recorded action
    EXPECT_FALSE (following->canUndo());

    press (*following, Index::redo);
    EXPECT_EQ (following->getParameterValue (Index::trimC), 0.2f);
    EXPECT_FLOAT_EQ (following->getParameterValue (Index::trimSide), 0.8f);
}

TEST_F (UndoHistory, KeepsAtLeastThirtyStepsAndDropsTheOldestBeyondTheUnitLimit)
{
    // Each pass writes different values than the one before, since (step + index) % 7 changes with
    // every step, so every write is a real change.
    for (int step = 0; step < 40; ++step)
    {
        // The gesture is opened on trimC but all 100 writes inside it join the same step.
        processor->beginEditorGesture (Index::trimC, "m_dragTest");
        // 100 actions of 10 units each: 40 steps hold 40000 units.
        for (int index = 4; index < 104; ++index)
            processor->setParameterInternal (index, static_cast<float> ((step + index) % 7) / 7.0f + 0.01f, true, false, false, true);
        processor->endEditorGesture (Index::trimC);
    }

    // Undo is pressed until nothing is left; 30 surviving steps of 100 actions at 10 units each
    // hold 30000 units, and the 10 oldest steps have been dropped.
    int steps = 0;
    while (processor->canUndo())
    {
        press (*processor, Index::undo);
        ++steps;
    }
    EXPECT_EQ (steps, 30);
}
