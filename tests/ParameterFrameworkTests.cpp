#include "ProcessorTestSupport.h"
#include "framework/processor/TsMachineStore.h"

#include <thread>

using namespace zephra::test;

namespace
{
struct ParameterFramework : ::testing::Test
{
    void SetUp() override
    {
        processor = makeProcessor();
        processor->addListener (&host);
    }
    void TearDown() override { processor->removeListener (&host); }

    // The editor's calling contract for a user gesture on one control.
    void userDrags (int index, std::initializer_list<float> values)
    {
        processor->beginEditorGesture (index, "m_dragTest");
        for (const float value : values)
            processor->setParameterInternal (index, value, true, false, false, true);
        processor->endEditorGesture (index);
    }

    std::unique_ptr<ZephraDownmixProcessor> processor;
    HostNotifications host;
};
} // namespace

TEST_F (ParameterFramework, RepeatedValueIsDroppedOnlyOnTheUndoablePath)
{
    const float current = processor->getParameterValue (Index::trimC);
    auto& record = processor->getParamRecord (Index::trimC);

    record.setChanged (false);
    processor->setParameterInternal (Index::trimC, current, true, false, false, true);
    processor->setParameterInternal (Index::trimC, current + 0.000005f, true, false, false, true); // inside the threshold
    EXPECT_FALSE (record.hasChanged());
    EXPECT_TRUE (host.changed.isEmpty());
    EXPECT_FALSE (processor->canUndo());
    EXPECT_EQ (processor->getParameterValue (Index::trimC), current);

    processor->setParameterInternal (Index::trimC, current, true, false, false, false);
    EXPECT_TRUE (record.hasChanged());
    EXPECT_EQ (host.changed, juce::Array<int> ({ Index::trimC }));
    EXPECT_FALSE (processor->canUndo());

    // A forced write goes through the history even when equal.
    processor->setParameterInternal (Index::trimC, current, true, true, false, true);
    EXPECT_TRUE (processor->canUndo());
}

TEST_F (ParameterFramework, StoresClampAndMirrorIntoTheCurrentProgram)
{
    processor->setParameterInternal (Index::trimC, 1.7f, false, false, false, true);
    EXPECT_EQ (processor->getParameterValue (Index::trimC), 1.0f);
    EXPECT_EQ (processor->getCurrentProgramSlot().get (Index::trimC), 1.0f);
    EXPECT_EQ (processor->getLastChangedParameter(), Index::trimC);
    EXPECT_EQ (processor->getParamRecord (Index::trimC).getPrevious(), minus3DbLevel);

    processor->setParameterInternal (Index::trimC, -3.0f, false, false, false, false);
    EXPECT_EQ (processor->getParameterValue (Index::trimC), 0.0f);
}

TEST_F (ParameterFramework, UndoAndRedoActionsFireOnlyOnExactlyOne)
{
    userDrags (Index::trimMid, { 0.2f, 0.4f, 0.7f });
    host.changed.clear();

    processor->setParameterInternal (Index::undo, 0.5f, true, false, false, true);
    EXPECT_EQ (processor->getParameterValue (Index::trimMid), 0.7f);

    processor->setParameterInternal (Index::undo, 1.0f, true, false, false, true);
    EXPECT_EQ (processor->getParameterValue (Index::trimMid), zeroDbLevel); // the whole drag is one step
    EXPECT_TRUE (host.changed.contains (Index::trimMid));                // and the host hears of it

    processor->setParameterInternal (Index::redo, 1.0f, true, false, false, true);
    EXPECT_EQ (processor->getParameterValue (Index::trimMid), 0.7f);
}

TEST_F (ParameterFramework, ABSwapsOnZeroOrOneAndCopiesOnOne)
{
    processor->setParameterInternal (Index::aToB, 1.0f, true, false, false, true);
    processor->setParameterInternal (Index::trimC, 0.1f, true, false, false, true);

    processor->setParameterInternal (Index::ab, 1.0f, true, false, false, true);
    EXPECT_EQ (processor->getParameterValue (Index::trimC), minus3DbLevel); // B holds the copy from before
    processor->setParameterInternal (Index::ab, 0.5f, true, false, false, true);
    EXPECT_EQ (processor->getParameterValue (Index::trimC), minus3DbLevel); // 0.5 only stores
    EXPECT_EQ (processor->getParameterValue (Index::ab), 0.5f);
    processor->setParameterInternal (Index::ab, 0.0f, true, false, false, true);
    EXPECT_EQ (processor->getParameterValue (Index::trimC), 0.1f);
    EXPECT_EQ (processor->getResetSnapshot().get (Index::trimC), 0.1f);
}

TEST_F (ParameterFramework, PersistentValuesReachTheStoreOnlyWhenChanged)
{
    auto& store = getMachineStore();
    const std::string subKey = "Tessaly Audio\\ZephraDownmix_1";

    // Another program's value in the store; an equal write from us must not replace it.
    store.writeFloat (subKey, "LockColours", 0.7f);
    processor->setParameterInternal (Index::lockColours, 0.0f, true, false, false, true);
    EXPECT_EQ (store.readFloat (subKey, "LockColours", -1.0f), 0.7f);

    processor->setParameterInternal (Index::lockColours, 1.0f, true, false, false, true);
    EXPECT_EQ (store.readFloat (subKey, "LockColours", -1.0f), 1.0f);

    // A new instance starts from the stored value.
    EXPECT_EQ (makeProcessor()->getParameterValue (Index::lockColours), 1.0f);
    processor->setParameterInternal (Index::lockColours, 0.0f, true, false, false, true);
}

TEST_F (ParameterFramework, FollowersJoinTheUserGestureButHostWritesDoNot)
{
    auto& record = processor->getParamRecord (Index::trimMid);
    record.setTouchedByGui (true);
    processor->beginParameterGesture (Index::trimMid, false, false);
    processor->setParameterInternal (Index::trimMid, 0.5f, true, false, false, true);

    // A consequence written by the product while the user holds the control.
    processor->setParameterInternal (Index::trimSide, 0.4f, true, false, false, true);
    // The same parameter arriving from host automation meanwhile.
    processor->setParameter (Index::shelfCutoff, 0.3f);

    EXPECT_EQ (host.begun, juce::Array<int> ({ Index::trimMid, Index::trimSide }));
    EXPECT_TRUE (host.ended.isEmpty());

    record.setTouchedByGui (false);
    processor->endParameterGesture (Index::trimMid);
    EXPECT_EQ (host.ended, juce::Array<int> ({ Index::trimMid, Index::trimSide }));

    // Without an open user gesture, a consequence opens none.
    processor->setParameterInternal (Index::trimSide, 0.2f, true, false, false, true);
    EXPECT_EQ (host.begun.size(), 2);
}

TEST_F (ParameterFramework, BadIndicesAndValuesAreAbsorbed)
{
    for (const int index : { -1, 104, 2999, 5000 })
    {
        processor->setParameter (index, 0.5f);
        EXPECT_EQ (processor->getParameter (index), 0.0f);
    }

    // Unknown internal indices land on one shared record and reach no real one.
    processor->setParameterInternal (12345, 0.25f, true, false, false, false);
    EXPECT_EQ (&processor->getParamRecord (12345), &processor->getParamRecord (9999));
    EXPECT_EQ (&processor->getParamRecord (9107), &processor->getParamRecord (9107));
    EXPECT_NE (&processor->getParamRecord (10000), &processor->getParamRecord (Index::routing));

    const float before = processor->getParameterValue (Index::trimC);
    processor->setParameter (Index::trimC, std::numeric_limits<float>::quiet_NaN());
    processor->setParameterInternal (Index::trimC, std::numeric_limits<float>::quiet_NaN(), true, true, false, false);
    EXPECT_EQ (processor->getParameterValue (Index::trimC), before);
}

TEST_F (ParameterFramework, KeepApartMovesTheTargetAndEchoesOnlyEditorChanges)
{
    // Meter scale points: no product rule of their own interferes.
    processor->setParameterInternal (73, 0.5f, true, false, false, true);
    processor->setParameterInternal (74, 0.51f, true, false, false, true);

    processor->keepParameterApart (73, 74, true, 0.025f);
    EXPECT_FLOAT_EQ (processor->getParameterValue (74), 0.525f);

    processor->setParameter (73, 0.99f); // from the host: the consequence is not echoed back
    host.changed.clear();
    processor->keepParameterApart (73, 74, true, 0.025f);
    EXPECT_EQ (processor->getParameterValue (74), 1.0f);
    EXPECT_FALSE (host.changed.contains (74));

    processor->keepParameterApart (74, 73, false, 0.025f);
    EXPECT_FLOAT_EQ (processor->getParameterValue (73), 0.975f);
}

TEST_F (ParameterFramework, HostWritesOffTheMessageThreadAreUndoableLater)
{
    std::thread audioThread ([this] { processor->setParameter (Index::trimC, 0.25f); });
    audioThread.join();

    EXPECT_EQ (processor->getParameterValue (Index::trimC), 0.25f); // applied at once
    processor->flushDeferredUndo();
    processor->setParameterInternal (Index::undo, 1.0f, true, false, false, true);
    EXPECT_EQ (processor->getParameterValue (Index::trimC), minus3DbLevel);
    processor->setParameterInternal (Index::redo, 1.0f, true, false, false, true);
    EXPECT_EQ (processor->getParameterValue (Index::trimC), 0.25f);
}

// Host automation from one thread while another processes: meant for ThreadSanitizer.
TEST_F (ParameterFramework, ConcurrentAutomationWhileProcessing)
{
    processor->removeListener (&host); // the recorder is not meant for several threads
    processor->prepareToPlay (48000.0, 128);
    std::atomic<bool> automating { true };

    std::thread automationThread ([&]
    {
        juce::Random random (7);
        for (int write = 0; write < 2000; ++write)
            processor->setParameter (random.nextInt (104), random.nextFloat());
        automating = false;
    });

    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> block (8, 128);
        juce::MidiBuffer midi;
        for (int b = 0; automating || b < 400; ++b)
        {
            block.clear();
            if (b % 50 < 25)
                processor->processBlock (block, midi);
            else
                processor->processBlockBypassed (block, midi);
        }
    });

    while (automating)
        processor->flushDeferredUndo();

    audioThread.join();
    automationThread.join();
    processor->flushDeferredUndo();
    EXPECT_TRUE (processor->canUndo());
}
