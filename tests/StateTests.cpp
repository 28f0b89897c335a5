#include "ProcessorTestSupport.h"

#include <atomic>
#include <thread>

using namespace zephra::test;

namespace
{
struct WarnedProcessor : ZephraDownmixProcessor
{
    void showNewerSessionWarning (const juce::String&, const juce::String& message) override
    {
        ++warnings;
        lastWarning = message;
    }
    static inline std::atomic<int> warnings { 0 };
    static inline juce::String lastWarning;
};

juce::MemoryBlock saveState (TsJuceProcessorBase& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void loadState (TsJuceProcessorBase& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

juce::String documentText (const juce::MemoryBlock& block)
{
    const auto length = juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + 4);
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, static_cast<int> (length));
}

juce::MemoryBlock blockFromText (const juce::String& text)
{
    juce::MemoryBlock block;
    block.append ("VC2!", 4);
    const auto utf8 = text.toUTF8();
    const auto length = static_cast<juce::uint32> (utf8.sizeInBytes() - 1);
    const auto lengthWord = juce::ByteOrder::swapIfBigEndian (length);
    block.append (&lengthWord, 4);
    block.append (utf8.getAddress(), length + 1);
    return block;
}

// The document a processor saves, edited by `edit`.
juce::MemoryBlock editedState (TsJuceProcessorBase& processor, const std::function<void (juce::XmlElement&)>& edit)
{
    auto document = juce::parseXML (documentText (saveState (processor)));
    edit (*document);
    return blockFromText (document->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
}

std::vector<float> liveValues (TsJuceProcessorBase& processor)
{
    std::vector<float> values;
    for (int index = 0; index < processor.getNumHostParameters(); ++index)
        values.push_back (processor.getParameterValue (index));
    return values;
}
} // namespace

TEST (StateBlock, WrapsOneLineOfXmlInTheMagicAndLengthWord)
{
    auto processor = makeProcessor();
    const auto block = saveState (*processor);
    const auto* bytes = static_cast<const char*> (block.getData());

    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = documentText (block);
    EXPECT_TRUE (text.startsWith ("<MYPLUGINSETTINGS CURRENTPRESET=\"0\" SENDSELECTOR=\"-1\"><PRESETDATA FOLDERNAME=\"\" FILENAME=\"\"/><PRESET0 Routing=")) << text.substring (0, 160);
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_TRUE (text.contains ("TrimMSC=\"0.74444442987442016602\""));
    EXPECT_TRUE (text.contains ("PRESETNAME=\"Program 46\"/></MYPLUGINSETTINGS>"));
}

TEST (StateBlock, RoundTripRestoresEverySlotTheCurrentProgramAndTheCarriedBlock)
{
    auto source = makeProcessor();
    juce::Random random (3);
    for (int slot = 0; slot < 46; ++slot)
        for (int index = 0; index < source->getNumHostParameters(); ++index)
            source->getProgramSlot (slot).set (index, random.nextFloat());
    source->changeProgramName (7, "Seven");
    source->setCurrentProgram (7);
    source->restorePresetReference ("Factory%20Sets", "Wide Room");

    const juce::String carried = juce::MemoryBlock ("\x01\x02 older build\xff", 15).toBase64Encoding();
    const auto block = editedState (*source, [&] (juce::XmlElement& root) { root.setAttribute ("LOADEDFROMPREV", carried); });

    auto target = makeProcessor();
    const float liveTrim = target->getParameterValue (Index::trimC);
    target->getProgramSlot (7).set (Index::trimC, liveTrim + 0.000005f); // within the undo threshold of the live value
    loadState (*target, block);

    EXPECT_EQ (target->getCurrentProgram(), 7);
    for (int slot = 0; slot < 46; ++slot)
        for (int index = 0; index < target->getNumHostParameters(); ++index)
            ASSERT_EQ (target->getProgramSlot (slot).get (index), source->getProgramSlot (slot).get (index)) << slot << "/" << index;
    EXPECT_EQ (liveValues (*target), liveValues (*source));
    EXPECT_EQ (target->getPresetFolderName(), "Factory%20Sets");
    EXPECT_EQ (target->getPresetFileName(), "Wide Room");

    const auto saved = documentText (saveState (*target));
    EXPECT_TRUE (saved.contains ("SENDSELECTOR=\"-1\" LOADEDFROMPREV=\"" + carried + "\"><PRESETDATA"));
    EXPECT_EQ (saveState (*target), saveState (*target)); // never cached, always the same
}

TEST (StateBlock, LoadedValuesAreClampedAndUnreadableOnesTakeTheDefault)
{
    auto processor = makeProcessor();
    const auto block = editedState (*processor, [] (juce::XmlElement& root)
    {
        auto* slot = root.getChildByName ("PRESET0");
        slot->setAttribute ("TrimMSC", "7.5");
        slot->setAttribute ("TrimMSL", "nan");
        slot->setAttribute ("TrimMSR", "-inf");
        slot->removeAttribute ("LRsFilterCutoff");
        root.setAttribute ("CURRENTPRESET", "4000000000");
    });

    processor->setParameterInternal (Index::shelfCutoff, 0.9f, true, false, false, true);
    loadState (*processor, block);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (processor->getParameterValue (Index::trimC), 1.0f);
    EXPECT_EQ (processor->getParameterValue (Index::trimMid), zeroDbLevel);
    EXPECT_EQ (processor->getParameterValue (Index::trimSide), zeroDbLevel);
    EXPECT_EQ (processor->getParameterValue (Index::shelfCutoff), 0.2298f);
}

TEST (StateBlock, BadBlocksChangeNothing)
{
    auto processor = makeProcessor();
    processor->setParameterInternal (Index::trimC, 0.3f, true, false, false, true);
    const auto valid = saveState (*processor);
    const auto validText = documentText (valid);
    processor->setParameterInternal (Index::trimC, 0.6f, true, false, false, true);
    const auto before = liveValues (*processor);

    juce::String deep;
    for (int level = 0; level < 100000; ++level)
        deep << "<a>";
    auto invalidUtf8 = blockFromText ("<MYPLUGINSETTINGS><PRESET0 TrimMSC=\"0.1\" X=\"??\"/></MYPLUGINSETTINGS>");
    const auto badByteAt = static_cast<size_t> (documentText (invalidUtf8).indexOf ("??")) + 8;
    static_cast<juce::uint8*> (invalidUtf8.getData())[badByteAt] = 0xc3;
    static_cast<juce::uint8*> (invalidUtf8.getData())[badByteAt + 1] = 0x28;

    juce::MemoryBlock hugeLength (valid);
    static_cast<juce::uint8*> (hugeLength.getData())[7] = 0x7f;

    struct Case { const char* label; juce::MemoryBlock block; };
    const std::vector<Case> cases {
        { "empty", {} },
        { "magic only", juce::MemoryBlock ("VC2!", 4) },
        { "zero length", juce::MemoryBlock ("VC2!\0\0\0\0\0", 9) },
        { "truncated", juce::MemoryBlock (valid.getData(), valid.getSize() / 2) },
        { "foreign", juce::MemoryBlock ("<MYPLUGINSETTINGS CURRENTPRESET=\"0\"/>", 37) },
        { "other root", blockFromText (validText.replace ("MYPLUGINSETTINGS", "OTHERSETTINGS")) },
        { "invalid utf-8", invalidUtf8 },
        { "deep nesting", blockFromText ("<MYPLUGINSETTINGS>" + deep) },
        { "entity declaration", blockFromText ("<!DOCTYPE a [<!ENTITY x \"0.1\">]><MYPLUGINSETTINGS><PRESET0 TrimMSC=\"&x;\"/></MYPLUGINSETTINGS>") },
        { "instruction among the elements", blockFromText (validText.replace ("<PRESET0", "<?x?>text<PRESET0")) },
    };

    for (const auto& c : cases)
    {
        processor->setStateInformation (c.block.getData(), static_cast<int> (c.block.getSize()));
        EXPECT_EQ (liveValues (*processor), before) << c.label;
    }

    // A length word beyond the block is clipped to the bytes present: the document still loads.
    loadState (*processor, hugeLength);
    EXPECT_EQ (processor->getParameterValue (Index::trimC), 0.3f);
}

TEST (StateBlock, SessionVersionIsCheckedAfterLoading)
{
    auto processor = std::make_unique<WarnedProcessor>();
    const auto withoutVersion = editedState (*processor, [] (juce::XmlElement& root)
    {
        for (auto* slot : root.getChildIterator())
            slot->removeAttribute ("ParamMapVersion");
    });
    const auto newer = editedState (*processor, [] (juce::XmlElement& root)
    {
        for (auto* slot : root.getChildIterator())
            if (slot->hasAttribute ("ParamMapVersion"))
                slot->setAttribute ("ParamMapVersion", 0.002);
    });

    loadState (*processor, withoutVersion);
    EXPECT_FALSE (processor->isSessionVersionPresent());
    processor->checkParamMapVersionCompatibility();
    EXPECT_TRUE (processor->isSessionVersionPresent());
    EXPECT_EQ (getSelector (*processor, 2), 1);
    EXPECT_TRUE (processor->isPersistentVersionPresent());
    EXPECT_EQ (getSelector (*processor, 9003), 1);

    auto second = std::make_unique<WarnedProcessor>();
    for (auto* instance : { processor.get(), second.get() })
    {
        loadState (*instance, newer);
        instance->checkParamMapVersionCompatibility();
        instance->checkParamMapVersionCompatibility();
        EXPECT_EQ (getSelector (*instance, 2), 2);
        EXPECT_TRUE (documentText (saveState (*instance)).contains ("ParamMapVersion=\"0.0020000000949949026108\""));
    }
    EXPECT_EQ (WarnedProcessor::warnings.load(), 1);
    EXPECT_EQ (WarnedProcessor::lastWarning, " This session was saved with a newer version of ZephraDownmix than the one you have installed."
                                             "You may lose session data if saving out with this plugin.  Please update to the latest version. ");
}

// The audio thread never takes the state lock: blocks keep flowing while a host thread loads.
TEST (StateBlock, LoadingWhileAudioRunsNeverStopsTheAudioThread)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 256);
    const auto block = saveState (*processor);

    std::atomic<bool> loading { true };
    std::atomic<int> blocksDuringLoads { 0 };
    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> buffer (8, 256);
        juce::MidiBuffer midi;
        while (loading)
        {
            buffer.clear();
            processor->processBlock (buffer, midi);
            ++blocksDuringLoads;
        }
    });

    std::thread hostThread ([&]
    {
        for (int load = 0; load < 20; ++load)
            loadState (*processor, block);
        loading = false;
    });
    hostThread.join();
    audioThread.join();
    processor->flushDeferredUndo();
    EXPECT_GT (blocksDuringLoads.load(), 0);
}
