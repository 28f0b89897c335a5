#include "AllocationCounting.h"
#include "ProcessorTestSupport.h"
#include "dsp/downmix/DownmixParameterIndex.h"
#include "framework/processor/TsJuceLogger.h"
#include "link/HiveComLocation.h"
#include "link/TsSharedLibrary.h"
#include "link/receiver/ZephraReceiveProcessor.h"

#include <cstdlib>
#include <thread>

using namespace zephra::test;

namespace
{
namespace Idx = DownmixParameterIndex;

// Points the plug-ins' common files folder at a temporary one holding the given library (or none).
struct CommonFilesFolder
{
    explicit CommonFilesFolder (const char* library = nullptr)
    {
        folder.getChildFile (HiveComLocation::makerFolder).createDirectory();
        if (library != nullptr)
            juce::File (library).createSymbolicLink (folder.getChildFile (HiveComLocation::makerFolder)
                                                         .getChildFile (HiveComLocation::libraryName), true);
        setenv (HiveComLocation::commonFilesVariable, folder.getFullPathName().toRawUTF8(), 1);
    }
    ~CommonFilesFolder()
    {
        unsetenv (HiveComLocation::commonFilesVariable);
        folder.deleteRecursively();
    }

    juce::File folder = juce::File::createTempFile ("zephra-common-files");
};

struct LinkTest : testing::Test
{
    CommonFilesFolder common { ZEPHRA_HIVECOM_LIBRARY };
    // Keeps one manager for the whole test, also while no instance lives.
    std::unique_ptr<TsSharedLibrary> loaded = TsSharedLibrary::open (ZEPHRA_HIVECOM_LIBRARY);
};

auto makeReceiver()
{
    auto receiver = std::make_unique<ZephraReceiveProcessor>();
    receiver->prepareToPlay (48000.0, 512);
    return receiver;
}

void tick (ZephraDownmixProcessor& processor)
{
    static_cast<juce::Timer&> (processor).timerCallback();
}

// One block of silence: the audio ran since the last list change.
void runBlock (ZephraDownmixProcessor& processor)
{
    juce::AudioBuffer<float> block (8, 512);
    juce::MidiBuffer midi;
    block.clear();
    processor.processBlock (block, midi);
}

hivecom::InstanceInfo infoOf (hivecom::IHive& asking, int id)
{
    hivecom::InstanceInfo info;
    asking.getManager()->getInstanceInfo (&info, id);
    return info;
}

int linkCount (hivecom::IHive& asking, int id)
{
    std::array<int, hivecom::maxInstances> ids {};
    return asking.getManager()->getLinkedInstances (ids.data(), id);
}

struct PlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        return info;
    }
    bool playing = true;
};
} // namespace

TEST_F (LinkTest, DownmixersListEachReceiverOnceAndAreNamedByTheirNumber)
{
    auto first = makeProcessor();
    auto second = makeProcessor();
    auto receiver = makeReceiver();

    const juce::StringArray expected { "Not Connected", juce::String (receiver->getHiveName()) };
    for (auto* processor : { first.get(), second.get() })
    {
        EXPECT_EQ (processor->getReceiverNames(), expected);
        EXPECT_EQ (processor->getSelectedReceiverPosition(), 0);
    }
    EXPECT_EQ (second->getInstanceNumber(), first->getInstanceNumber() + 1);
    EXPECT_STREQ (infoOf (*first, second->getUniqueId()).name, ("Downmixer " + std::to_string (second->getInstanceNumber())).c_str());
    EXPECT_EQ (infoOf (*first, second->getUniqueId()).kind, hivecom::fourCharCode ('D', 'N', 'M', 'X'));

    // A receiver that leaves leaves the lists.
    receiver.reset();
    EXPECT_EQ (first->getReceiverNames(), juce::StringArray { "Not Connected" });
}

TEST_F (LinkTest, NotConnectedUnlinksAndALaterChangeMayAutoLinkAgain)
{
    auto processor = makeProcessor();
    auto receiver = makeReceiver();
    // The receiver's arrival was announced: once audio has run, the next tick links it.
    tick (*processor);
    EXPECT_EQ (processor->getSendSelector(), hivecom::noInstance);
    runBlock (*processor);
    tick (*processor);
    EXPECT_EQ (processor->getSendSelector(), receiver->getUniqueId());
    EXPECT_EQ (linkCount (*processor, receiver->getUniqueId()), 1);

    processor->takeLinkStateChanged();
    processor->selectReceiver (0);
    EXPECT_EQ (processor->getSendSelector(), hivecom::noInstance);
    EXPECT_EQ (linkCount (*processor, receiver->getUniqueId()), 0);
    EXPECT_TRUE (processor->takeLinkStateChanged());

    // No change announced: audio and ticks leave the choice alone.
    runBlock (*processor);
    tick (*processor);
    EXPECT_EQ (processor->getSendSelector(), hivecom::noInstance);

    auto another = makeReceiver(); // announced
    tick (*processor);             // no audio since: nothing yet
    EXPECT_EQ (processor->getSendSelector(), hivecom::noInstance);
    runBlock (*processor);
    tick (*processor);
    EXPECT_EQ (processor->getSendSelector(), receiver->getUniqueId());
}

TEST_F (LinkTest, AutoLinkTakesTheFirstReceiverWithoutLinksAndOnlyOnAStereoOutput)
{
    auto first = makeProcessor();
    auto second = makeProcessor();
    auto surround = makeProcessor (juce::AudioProcessor::wrapperType_Undefined, Set::create7point1(), Set::create7point1());
    auto taken = makeReceiver();
    auto free = makeReceiver();

    first->selectReceiver (1);
    for (auto* processor : { second.get(), surround.get() })
    {
        processor->prepareToPlay (48000.0, 512);
        runBlock (*processor);
        tick (*processor);
    }
    EXPECT_EQ (second->getSendSelector(), free->getUniqueId());
    EXPECT_EQ (second->getSelectedReceiverPosition(), 2);
    EXPECT_EQ (surround->getSendSelector(), hivecom::noInstance);

    // The receiver goes: the sender is told and links nothing.
    free.reset();
    EXPECT_EQ (second->getSendSelector(), hivecom::noInstance);
    EXPECT_EQ (second->getSelectedReceiverPosition(), 0);
}

TEST_F (LinkTest, EachStopOfTheTransportIsReportedOnce)
{
    auto processor = makeProcessor();
    PlayHead playHead;
    processor->setPlayHead (&playHead);
    processor->prepareToPlay (48000.0, 512);
    const auto stops = [&] { return infoOf (*processor, processor->getUniqueId()).transportStops; };

    for (const bool playing : { true, false, false, true, false })
    {
        playHead.playing = playing;
        runBlock (*processor);
        tick (*processor);
        tick (*processor);
    }
    EXPECT_EQ (stops(), 2);

    // A host without position information counts as playing.
    processor->setPlayHead (nullptr);
    runBlock (*processor);
    tick (*processor);
    playHead.playing = false;
    processor->setPlayHead (&playHead);
    runBlock (*processor);
    tick (*processor);
    EXPECT_EQ (stops(), 3);
}

TEST_F (LinkTest, SessionRestoresTheMembershipAndRelinksWhenTheReceiverReturns)
{
    juce::MemoryBlock senderState, receiverState;
    int savedSender = 0, savedReceiver = 0;
    {
        auto processor = makeProcessor();
        auto receiver = makeReceiver();
        processor->selectReceiver (1);
        processor->getStateInformation (senderState);
        receiver->getStateInformation (receiverState);
        savedSender = processor->getUniqueId();
        savedReceiver = receiver->getUniqueId();

        juce::XmlElement root ("R");
        processor->writeProductAttributes (root);
        EXPECT_EQ (root.getIntAttribute ("UNIQUEID"), savedSender);
        EXPECT_EQ (root.getIntAttribute ("SENDSELECTOR"), savedReceiver);
        EXPECT_EQ (root.getIntAttribute ("NUMOFLINKEDCONNECTIONS"), 1);
        EXPECT_EQ (root.getIntAttribute ("LINKEDID0"), savedReceiver);
        EXPECT_GE (root.getIntAttribute ("NUMOFCONNECTIONS"), 2);
        EXPECT_EQ (root.getStringAttribute ("HIVENAME"), "Downmixer " + juce::String (processor->getInstanceNumber()));
    }

    // A new session: fresh instances get fresh ids; the sender is restored before its receiver exists
    // under its old id, and links once the receiver has its id back.
    auto processor = makeProcessor();
    auto receiver = makeReceiver();
    ASSERT_NE (receiver->getUniqueId(), savedReceiver);
    processor->setStateInformation (senderState.getData(), static_cast<int> (senderState.getSize()));
    EXPECT_EQ (processor->getUniqueId(), savedSender);
    EXPECT_EQ (processor->getSendSelector(), hivecom::noInstance);
    juce::XmlElement saved ("R");
    processor->writeProductAttributes (saved);
    EXPECT_EQ (saved.getIntAttribute ("SENDSELECTOR"), savedReceiver) << "saved again before the receiver is back";

    receiver->setStateInformation (receiverState.getData(), static_cast<int> (receiverState.getSize()));
    EXPECT_EQ (receiver->getUniqueId(), savedReceiver);
    EXPECT_EQ (processor->getSendSelector(), savedReceiver);
    EXPECT_EQ (processor->getSelectedReceiverPosition(), 1);
    EXPECT_EQ (linkCount (*processor, savedReceiver), 1);
}

TEST_F (LinkTest, TheReceiverGetsTheSurroundFeedAsASurroundOutputCarriesItWithoutAllocation)
{
    // The same input through a twin with a surround output shows what a receiver's bus must carry,
    // also when the routing reorders the input.
    auto sender = makeProcessor();
    auto twin = makeProcessor (juce::AudioProcessor::wrapperType_Undefined, Set::create7point1(), Set::create7point1());
    auto receiver = makeReceiver();
    for (auto* processor : { sender.get(), twin.get() })
    {
        setSelector (*processor, Index::routing, 5);
        setQuietly (*processor, Idx::monitorSurroundDownmix, 0.0f);
        processor->prepareToPlay (48000.0, 512);
    }
    sender->selectReceiver (1);
    const int order = sender->getChannelOrder();
    ASSERT_NE (order, TsJuceChannelUser::internalOrder);

    juce::AudioBuffer<float> sent (8, 512), shown (8, 512), received (8, 512);
    juce::MidiBuffer midi;
    int allocations = -1;
    for (int block = 0; block < 12; ++block)
    {
        for (int channel = 0; channel < 8; ++channel)
            juce::FloatVectorOperations::fill (sent.getWritePointer (channel), 0.1f * static_cast<float> (channel + 1), 512);
        shown.makeCopyOf (sent);
        twin->processBlock (shown, midi);

        countedAllocations = 0;
        countAllocationsOnThisThread (true);
        sender->processBlock (sent, midi);
        countAllocationsOnThisThread (false);
        allocations = countedAllocations.load();

        EXPECT_EQ (receiver->getManager()->receiveInstanceAudio (receiver->getUniqueId(), received.getArrayOfWritePointers(), 8, 512), 512);
        EXPECT_EQ (sent.getMagnitude (0, 512), 0.0f) << "the sender itself is silent";
    }
    EXPECT_EQ (allocations, 0);

    ASSERT_GT (shown.getMagnitude (0, 512), 0.0f);
    for (int channel = 0; channel < 8; ++channel)
    {
        EXPECT_EQ (received.getSample (channel, 511), shown.getSample (channel, 511)) << channel;
        EXPECT_EQ (received.getSample (channel, 0), shown.getSample (channel, 0)) << channel;
    }
}

TEST (LinkLibrary, MissingOrBrokenLibraryLeavesTheDownmixerWorking)
{
    struct Case
    {
        const char* library;
        const char* logLine;
    };
    const Case cases[] = {
        { nullptr, "ERROR: loadHiveComLibrary failed" },
        { ZEPHRA_HIVE_STUB_WITHOUT_ENTRY, "HiveComConnectCall NULL" },
        { ZEPHRA_HIVE_STUB_SILENT, "HiveComConnectCall called" },
    };
    for (const auto& c : cases)
    {
        const CommonFilesFolder common (c.library);
        auto processor = makeProcessor();
        const auto log = TsJuceLogger::getProcessLogFile();
        const auto logStart = log.getSize();
        processor->prepareToPlay (48000.0, 512);
        const auto written = log.loadFileAsString().substring (static_cast<int> (logStart));
        EXPECT_TRUE (written.contains ("IHive::ensureHiveComManagerConnected")) << c.logLine;
        EXPECT_TRUE (written.contains (c.logLine)) << c.logLine;

        EXPECT_FALSE (processor->isLinkConnected());
        processor->selectReceiver (1);
        tick (*processor);
        EXPECT_EQ (processor->getReceiverNames(), juce::StringArray { "Not Connected" }) << c.logLine;

        // The downmix plays, and the session still names no send source.
        juce::AudioBuffer<float> block (8, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < 8; ++b)
        {
            for (int channel = 0; channel < 8; ++channel)
                juce::FloatVectorOperations::fill (block.getWritePointer (channel), 0.25f, 512);
            processor->processBlock (block, midi);
        }
        EXPECT_GT (block.getMagnitude (0, 0, 512), 0.1f) << c.logLine;
        juce::XmlElement root ("R");
        processor->writeProductAttributes (root);
        EXPECT_EQ (root.getIntAttribute ("SENDSELECTOR", 0), hivecom::noInstance);
        EXPECT_FALSE (root.hasAttribute ("UNIQUEID"));
    }
}

TEST_F (LinkTest, ReceiversComingAndGoingWhileAudioIsHandedOverConcurrently)
{
    auto sender = makeProcessor();
    setQuietly (*sender, Idx::monitorSurroundDownmix, 0.0f);
    sender->prepareToPlay (48000.0, 256);

    std::atomic<bool> running { true };
    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> block (8, 256);
        juce::MidiBuffer midi;
        while (running.load())
        {
            block.clear();
            sender->processBlock (block, midi);
        }
    });

    for (int round = 0; round < 200; ++round)
    {
        auto receiver = makeReceiver();
        sender->selectReceiver (1);
        juce::AudioBuffer<float> played (8, 256);
        juce::MidiBuffer midi;
        receiver->processBlock (played, midi);
    }
    running = false;
    audioThread.join();
    EXPECT_EQ (sender->getSendSelector(), hivecom::noInstance);
}
