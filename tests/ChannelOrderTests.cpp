/*
 * Tests channel-order handling. It covers TsJuceChannelUser's static channel mapping and naming,
 * TsChannelOrderCorrector's reordering of a block from one order to another, and how the processor
 * resolves its routing selector from wrapper type, bus layout and per-width defaults. It also
 * checks how the processor reads frame rate, play state and sample position from the host's play
 * head. Labelled blocks carry each channel's index + 1, so any move shows up as a changed value.
 * Some tests reset stored defaults at the end, because a fresh processor reads them back.
 */
#include "ProcessorTestSupport.h"
#include "framework/processor/TsChannelOrderCorrector.h"

using namespace zephra::test;

TEST (ChannelOrders, MapChannelAndNames)
{
    // mapChannel takes a position in order from and returns the position of the same channel in
    // order to. An order, target or position outside the table gives 0; positions past the ordered
    // ones map to themselves.
    struct Case { int position, from, to, expected; };
    const Case cases[] = {
        { 1, 0, 1, 2 },  // Film's second channel is C
        { 2, 1, 0, 1 },  // and C sits second in Film
        { 4, 9, 1, 6 },  // NM's fifth channel is Lsr
        { 7, 3, 1, 3 },  // DTS1 ends with LFE
        { 8, 7, 2, 8 },  // spare positions map to themselves
        { 3, 12, 1, 0 }, // an order outside the table reads as L
        { 3, 1, -1, 0 }, // so does a target outside it
        { 11, 1, 4, 0 }, // and a position outside
    };
    for (const auto& c : cases)
        EXPECT_EQ (TsJuceChannelUser::mapChannel (c.position, c.from, c.to), c.expected)
            << c.position << " from " << c.from << " to " << c.to;

    // getChannelName takes an order and a position. A position past the table reads as X.
    EXPECT_STREQ (TsJuceChannelUser::getChannelName (0, 1), "C");
    EXPECT_STREQ (TsJuceChannelUser::getChannelName (9, 6), "Ls");
    EXPECT_STREQ (TsJuceChannelUser::getChannelName (1, 9), "Rtm");
    EXPECT_STREQ (TsJuceChannelUser::getChannelName (1, 12), "X");
}

// Fills every channel with its own index + 1 so that moves are visible.
static juce::AudioBuffer<float> labelledBlock (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), static_cast<float> (channel + 1), numSamples);
    return buffer;
}

TEST (ChannelOrders, CorrectorMovesHostPositionsToInternalPositions)
{
    TsChannelOrderCorrector corrector;
    // Prepares for blocks of up to 16 samples.
    corrector.prepare (16);

    // Film host, ITU selected: what the host had second (C in Film) is the selected order's R.
    auto block = labelledBlock (6, 16);
    corrector.apply (block, 0, 1);
    // Output channel c holds the label of the host channel moved into it. For example, output 3
    // holds 5, which came from host channel 4.
    const float expectedFilmToItu[] = { 1, 3, 2, 5, 6, 4 };
    for (int channel = 0; channel < 6; ++channel)
        EXPECT_EQ (block.getSample (channel, 7), expectedFilmToItu[channel]) << channel;

    // The same order on both sides leaves the block alone; channels past eight are never touched.
    auto wide = labelledBlock (10, 16);
    corrector.apply (wide, 9, 9);
    // Even with differing orders, channels 8 and 9 keep their labels 9 and 10.
    corrector.apply (wide, 9, 4);
    EXPECT_EQ (wide.getSample (8, 3), 9.0f);
    EXPECT_EQ (wide.getSample (9, 3), 10.0f);
}

TEST (ChannelOrders, ProcessBlockCorrectsOnlyWhenOrdersDiffer)
{
    juce::MidiBuffer midi;

    auto aax = makeProcessor<PassThroughProcessor> (juce::AudioProcessor::wrapperType_AAX, Set::create5point1());
    setSelector (*aax, Index::routing, 1); // ITU on a host whose own order is Film
    aax->prepareToPlay (48000.0, 32);
    auto block = labelledBlock (6, 32);
    aax->processBlock (block, midi);
    // Under AAX, routing 1 differs from the host's order, so processBlock reorders channels 1 and
    // 2.
    EXPECT_EQ (block.getSample (1, 0), 3.0f);
    EXPECT_EQ (block.getSample (2, 0), 2.0f);

    auto vst3 = makeProcessor<PassThroughProcessor> (juce::AudioProcessor::wrapperType_VST3, Set::create5point1());
    setSelector (*vst3, Index::routing, 1); // ITU is the host's own order
    vst3->prepareToPlay (48000.0, 32);
    auto unchanged = labelledBlock (6, 32);
    // Under VST3, routing 1 is the host's order, so every channel keeps its label.
    vst3->processBlock (unchanged, midi);
    for (int channel = 0; channel < 6; ++channel)
        EXPECT_EQ (unchanged.getSample (channel, 31), static_cast<float> (channel + 1));
}

TEST (ChannelOrders, RoutingResolutionAndFallbacks)
{
    struct Case
    {
        const char* label;
        Wrapper wrapper;
        Set input;
        // routing is written last, after both width defaults. The case checks the resolved order
        // and also what the routing selector holds afterwards. Case 99 is kept as stored, while
        // 100 is replaced by the resolved code.
        int routing, sixDefault, eightDefault;
        int expectedOrder, expectedStoredRouting;
    };
    const auto vst3 = juce::AudioProcessor::wrapperType_VST3;
    const Case cases[] = {
        { "Auto on 7.1 VST3", vst3, Set::create7point1(), 99, 100, 100, 9, 99 },
        { "unchosen on 7.1 VST3", vst3, Set::create7point1(), 100, 100, 100, 9, 9 },
        { "six-channel code on 7.1 takes the 7.1 default", vst3, Set::create7point1(), 2, 100, 5, 5, 5 },
        { "a wrong-width default is ignored", vst3, Set::create7point1(), 100, 100, 1, 9, 9 },
        { "unchosen on 5.1 takes the 5.1 default", vst3, Set::create5point1(), 100, 2, 100, 2, 2 },
        { "eight-channel code on 5.1 VST3", vst3, Set::create5point1(), 7, 100, 100, 1, 1 },
        { "a fitting code stays", vst3, Set::create7point1(), 4, 100, 100, 4, 4 },
        { "undefined wrapper on 7.1", juce::AudioProcessor::wrapperType_Undefined, Set::create7point1(), 100, 100, 100, 3, 3 },
        { "AAX on 7.1 SDDS", juce::AudioProcessor::wrapperType_AAX, Set::create7point1SDDS(), 100, 100, 100, 7, 7 },
        { "AAX on 7.1", juce::AudioProcessor::wrapperType_AAX, Set::create7point1(), 100, 100, 100, 3, 3 },
        { "AAX on 5.1", juce::AudioProcessor::wrapperType_AAX, Set::create5point1(), 100, 100, 100, 0, 0 },
        { "AudioUnit on 5.1", juce::AudioProcessor::wrapperType_AudioUnit, Set::create5point1(), 100, 100, 100, 2, 2 },
        { "LV2 on 7.1", juce::AudioProcessor::wrapperType_LV2, Set::create7point1(), 100, 100, 100, 3, 3 },
        { "LV2 on 5.1", juce::AudioProcessor::wrapperType_LV2, Set::create5point1(), 100, 100, 100, 1, 1 },
    };

    for (const auto& c : cases)
    {
        auto processor = makeProcessor (c.wrapper, c.input);
        setSelector (*processor, Index::routingDefault, c.sixDefault);
        setSelector (*processor, Index::routingDefault71, c.eightDefault);
        setSelector (*processor, Index::routing, c.routing);

        EXPECT_EQ (processor->getChannelOrder(), c.expectedOrder) << c.label;
        EXPECT_EQ (getSelector (*processor, Index::routing), c.expectedStoredRouting) << c.label;
    }
}

TEST (ChannelOrders, UserChosenRoutingBecomesTheDefaultForItsWidth)
{
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3, Set::create7point1());
    setSelector (*processor, Index::routingDefault71, 100);

    // From host automation (no user gesture): no new default.
    processor->setParameter (Index::routing, TsSelector::toValue (6));
    EXPECT_EQ (getSelector (*processor, Index::routingDefault71), 100);

    // From the editor: the user's pick is remembered for 7.1 buses, here and in the store.
    processor->getParamRecord (Index::routing).setTouchedByGui (true);
    // The editor path with the touched-by-GUI flag set stores the pick as the default for 7.1
    // buses.
    processor->setParameterInternal (Index::routing, TsSelector::toValue (5), true, false, false, true);
    processor->getParamRecord (Index::routing).setTouchedByGui (false);
    EXPECT_EQ (getSelector (*processor, Index::routingDefault71), 5);

    auto next = makeProcessor (juce::AudioProcessor::wrapperType_VST3, Set::create7point1());
    // A new processor reads the stored default and resolves its order from it.
    EXPECT_EQ (getSelector (*next, Index::routingDefault71), 5);
    EXPECT_EQ (next->getChannelOrder(), 5);
    // Clears the stored default again, since later processors would otherwise read 5.
    setSelector (*next, Index::routingDefault71, 100);
}

// A play head that reports what the test sets.
struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return position; }
    // Left empty, it models a play head that cannot report a position.
    juce::Optional<PositionInfo> position;
};

// One silent 7.1 block with the given play head (or none).
static void processOneBlock (ZephraDownmixProcessor& processor, juce::AudioPlayHead* playHead)
{
    // The play head is set before prepare, and one silent 8-channel block is processed so the
    // processor reads it.
    processor.setPlayHead (playHead);
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> block (8, 64);
    block.clear();
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
}

TEST (ChannelOrders, FrameRateFollowsAPlayingHost)
{
    using FR = juce::AudioPlayHead::FrameRateType;
    struct Case { FR rate; bool playing; int expectedCode; };
    const Case cases[] = {
        { FR::fps25, true, 2 },       { FR::fps25, false, 6 },      { FR::fps24, true, 1 },
        { FR::fps2997, true, 4 },     { FR::fps2997drop, true, 3 }, { FR::fps30drop, true, 5 },
        { FR::fps23976, true, 6 },    { FR::fps60, true, 6 },
    };

    for (const auto& c : cases)
    {
        auto processor = makeProcessor();
        FakePlayHead playHead;
        juce::AudioPlayHead::PositionInfo info;
        info.setIsPlaying (c.playing);
        info.setTimeInSamples (48000);
        info.setFrameRate (c.rate);
        playHead.position = info;
        processOneBlock (*processor, &playHead);

        EXPECT_EQ (processor->getTimecodeFrameRate(), c.expectedCode) << static_cast<int> (c.rate) << " playing " << c.playing;
        EXPECT_EQ (processor->isHostPlaying(), c.playing);
        EXPECT_EQ (processor->getBlockStartSample(), c.playing ? 48000 : 0);
    }

    // No play head, or one that cannot say: nothing changes and nothing breaks.
    auto processor = makeProcessor();
    FakePlayHead silentHead;
    processOneBlock (*processor, &silentHead);
    processOneBlock (*processor, nullptr);
    // A head with no position, or no head at all, leaves the code at its fallback of 6.
    EXPECT_EQ (processor->getTimecodeFrameRate(), 6);
}

TEST (ChannelOrders, OutOfRangeFrameRateFallsBackToTheStoredDefault)
{
    auto processor = makeProcessor();
    setSelector (*processor, 9002, 2);
    // Code 40 is out of range, so the timecode selector takes the value held at index 9002, here
    // 2.
    setSelector (*processor, Index::timecode, 40);
    EXPECT_EQ (processor->getTimecodeFrameRate(), 2);
    EXPECT_EQ (getSelector (*processor, Index::timecode), 2);

    setSelector (*processor, 9002, 77);
    setSelector (*processor, Index::timecode, 40);
    // When that stored value is also out of range (77), the code falls back to 6.
    EXPECT_EQ (processor->getTimecodeFrameRate(), 6);
    // Restores the stored value to 6 for later processors.
    setSelector (*processor, 9002, 6);
}
