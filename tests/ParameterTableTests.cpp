#include "ProcessorTestSupport.h"
#include "dsp/downmix/DownmixParameterTable.h"

using namespace zephra::test;

TEST (ParameterTable, EveryParameterIsCreatedInIndexOrder)
{
    auto processor = makeProcessor();
    const auto& registered = processor->getParameters();
    ASSERT_EQ (registered.size(), 104);

    for (int index = 0; index < 104; ++index)
    {
        const auto* definition = DownmixParameters::find (index);
        ASSERT_NE (definition, nullptr);
        auto* parameter = dynamic_cast<juce::AudioProcessorParameterWithID*> (registered[index]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), juce::String (index));
        EXPECT_EQ (parameter->getDefaultValue(), definition->defaultValue);
        EXPECT_EQ (parameter->getName (100), definition->name);
        // "MaxFreq" is derived from the bass-fold cutoff; the table holds it rounded.
        const float tolerance = std::string (definition->key) == "MaxFreq" ? 0.0001f : 0.0f;
        EXPECT_NEAR (processor->getParameterValue (index), definition->defaultValue, tolerance) << definition->key;
    }

    for (const auto& definition : DownmixParameters::all())
    {
        EXPECT_EQ (processor->getParameterKey (definition.index), definition.key);
        const int expectedIndex = definition.index < DownmixParameters::transientBase ? definition.index : -1;
        EXPECT_EQ (processor->getParameterIndexForKey (definition.key), expectedIndex) << definition.key;
    }

    EXPECT_EQ (processor->getNumPersistentParameters(), 26);
    EXPECT_EQ (processor->getNumTransientParameters(), 16);
    EXPECT_EQ (processor->getParameterKey (9107), "");
    EXPECT_EQ (processor->getParameterKey (500), "");
    EXPECT_EQ (processor->getParameterName (9999), "");
    EXPECT_EQ (processor->getParameterIndexForKey ("NoSuchKey"), -1);
    EXPECT_EQ (processor->getNumPrograms(), 46);
    EXPECT_EQ (processor->getProgramName (45), "Program 46");
}

TEST (ParameterTable, LevelDefaultsReadBackAsExactlyTheirDb)
{
    // Shelf gains, node trims, output trims and meter splits.
    const std::pair<int, float> cases[] = {
        { 23, 0.0f },  { 26, 0.0f },  { 54, -3.0f }, { 55, 0.0f }, { 56, 0.0f }, { 57, -3.0f }, { 58, -3.0f }, { 59, -6.0f },
        { 60, -6.0f }, { 61, 0.0f },  { 62, 0.0f },  { 63, 0.0f }, { 73, 0.0f }, { 74, -8.0f }, { 75, -60.0f },
    };
    for (const auto& [index, db] : cases)
        EXPECT_EQ (DownmixScales::levelToDb (DownmixParameters::find (index)->defaultValue), db) << index;
}

TEST (ParameterTable, TextForms)
{
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    struct Case { int index; float value; const char* text; };
    const Case cases[] = {
        { 22, 0.2298f, "100.0Hz" }, { 22, 0.6f, "1.3kHz" },    { 28, 0.0579f, "30.0Hz" },
        { 23, 0.7444f, "-3.00dB" }, { 54, 0.7444f, "-3.0" },   { 73, 0.6889f, "-8.00" },
        { 35, 0.125f, "12.50ms" },  { 39, 0.005f, "<C>" },     { 39, 0.5f, "50%" },
        { 39, 1.0f, "100%" },       { 3, 0.0f, "Off" },        { 3, 0.3f, "On" },
        { 67, 0.001f, "Solo" },     { 68, 0.9f, "Solo" },      { 68, 0.0f, "Mute" },
        { 71, 0.003f, "-inf dB" },  { 69, 0.003f, "-6dB" },    { 70, 0.001f, "-3dB" },
        { 102, 1.0f, "Pre" },       { 102, 0.0f, "Post" },     { 2, 0.001f, "1" },
        { 76, 0.328f, "0.33" },     { 88, 0.2148f, "0.2148" }, { 96, 1.0f, "1" },
        { 9000, 0.1f, "" },         { 1, 0.002f, "25 fps" },   { 1, 0.5f, "30 fps" },
        { 0, 0.099f, "NM" },        { 0, 0.004f, "DTS2" },     { 0, 0.001f, "NM" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (processor->getParameterTextForValue (c.index, c.value), c.text) << c.index << " at " << c.value;

    // The routing text names the order in force, which depends on the bus.
    auto surround51 = makeProcessor (juce::AudioProcessor::wrapperType_AAX, Set::create5point1());
    EXPECT_EQ (surround51->getParameterTextForValue (0, 0.099f), "Film");
    EXPECT_EQ (surround51->getParameterText (71), "-inf dB");
}

TEST (ParameterTable, StepsAndFlags)
{
    auto processor = makeProcessor();
    const int continuous = juce::AudioProcessor::getDefaultNumParameterSteps();
    struct Case { int index, steps; bool automatable, meta, excluded, readout; };
    const Case cases[] = {
        { 0, continuous, false, false, true, false },
        { 3, 2, true, false, false, true },
        { 22, continuous, true, false, false, true },
        { 34, 2, true, false, true, true },
        { 39, 101, true, true, false, true },
        { 67, continuous, false, true, false, false },
        { 88, 2000, false, true, true, true },
        { 103, 3, false, false, true, true },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (processor->getParameterNumSteps (c.index), c.steps) << c.index;
        EXPECT_EQ (processor->isParameterAutomatable (c.index), c.automatable) << c.index;
        EXPECT_EQ (processor->isMetaParameter (c.index), c.meta) << c.index;
        EXPECT_EQ (processor->isParameterExcludedFromPresets (c.index), c.excluded) << c.index;
        EXPECT_EQ (processor->showsParameterReadout (c.index), c.readout) << c.index;
        EXPECT_EQ (processor->getParameters()[c.index]->isAutomatable(), c.automatable) << c.index;
    }
}

TEST (ParameterTable, LayoutsAndSuffixes)
{
    using Layout = juce::AudioProcessor::BusesLayout;
    auto processor = makeProcessor();
    struct Case { Set input, output; bool accepted; };
    const Case cases[] = {
        { Set::create7point1(), Set::stereo(), true },          { Set::create7point1(), Set::create7point1SDDS(), true },
        { Set::create7point1SDDS(), Set::stereo(), true },      { Set::create7point1SDDS(), Set::create7point1(), true },
        { Set::create5point1(), Set::stereo(), true },          { Set::create5point1(), Set::create5point1(), true },
        { Set::stereo(), Set::stereo(), false },                { Set::create5point1(), Set::create7point1(), false },
        { Set::create7point1(), Set::create5point1(), false },  { Set::create7point0(), Set::stereo(), false },
        { Set::create5point1(), Set::mono(), false },
    };
    for (const auto& c : cases)
    {
        Layout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor->checkBusesLayoutSupported (layout), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }

    EXPECT_EQ (makeProcessor()->getLayoutSuffix ("Presets/"), "Presets/7.1");
    EXPECT_EQ (makeProcessor ({}, Set::create5point1())->getLayoutSuffix ("Presets/"), "Presets/5.1");
}

TEST (ParameterTable, Vst2OffersSurroundInAndStereoOut)
{
    // A VST2 host takes the largest accepted channel counts for its track; surround requests come
    // without a speaker arrangement (unnamed channels).
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_VST);
    EXPECT_EQ (processor->getBus (true, 0)->getMaxSupportedChannels (64), 8);
    EXPECT_EQ (processor->getBus (false, 0)->getMaxSupportedChannels (64), 2);

    struct Case { Set input, output; bool accepted; };
    const Case cases[] = {
        { Set::create7point1(), Set::stereo(), true },            { Set::create5point1(), Set::stereo(), true },
        { Set::discreteChannels (6), Set::stereo(), true },       { Set::discreteChannels (8), Set::stereo(), true },
        { Set::create7point1(), Set::create7point1(), false },    { Set::create5point1(), Set::create5point1(), false },
        { Set::discreteChannels (8), Set::discreteChannels (8), false }, { Set::discreteChannels (7), Set::stereo(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor->checkBusesLayoutSupported (layout), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }
}

#ifdef ZEPHRA_LV2_DESCRIPTION
namespace
{
// One statement of the generated Turtle: the text from "subject\n" to the next " .\n".
juce::String statementOf (const juce::String& turtle, const juce::String& subject)
{
    const int start = turtle.indexOf (subject + "\n");
    return start < 0 ? juce::String() : turtle.substring (start, turtle.indexOf (start, " .\n"));
}

// The value of "predicate value ;" within a statement; NaN when it is not there.
double valueOf (const juce::String& statement, const juce::String& predicate)
{
    const int at = statement.indexOf (predicate + " ");
    return at < 0 ? std::nan ("") : statement.substring (at + predicate.length() + 1).upToFirstOccurrenceOf (" ", false, false).getDoubleValue();
}

// The port block whose lv2:symbol is `symbol`.
juce::String portOf (const juce::String& turtle, const juce::String& symbol)
{
    const int at = turtle.indexOf ("lv2:symbol \"" + symbol + "\"");
    return at < 0 ? juce::String() : turtle.substring (turtle.substring (0, at).lastIndexOf ("["), turtle.indexOf (at, "]"));
}
} // namespace

TEST (ParameterTable, TheLv2DescriptionDeclaresTheTablesDefaultsAndRanges)
{
    // What LV2 hosts read before they run the plug-in: every property's label, default and range, and
    // the host-bypass port's default, must be the table's.
    const auto turtle = juce::File (ZEPHRA_LV2_DESCRIPTION).loadFileAsString();
    ASSERT_TRUE (turtle.isNotEmpty()) << ZEPHRA_LV2_DESCRIPTION;

    for (int index = 0; index < DownmixParameters::numHost; ++index)
    {
        const auto* definition = DownmixParameters::find (index);
        const auto statement = statementOf (turtle, "plug:p" + juce::String (index).paddedLeft ('0', 3));
        ASSERT_TRUE (statement.contains ("a lv2:Parameter ;")) << "no property for " << definition->key;
        EXPECT_TRUE (statement.contains ("rdfs:label \"" + juce::String (definition->name) + "\"")) << statement;
        // Written with six significant digits.
        EXPECT_NEAR (valueOf (statement, "lv2:default"), definition->defaultValue, 1.0e-6) << definition->key;
        EXPECT_EQ (valueOf (statement, "lv2:minimum"), 0.0) << definition->key;
        EXPECT_EQ (valueOf (statement, "lv2:maximum"), 1.0) << definition->key;
    }

    const auto* bypass = DownmixParameters::find (3);
    EXPECT_EQ (valueOf (portOf (turtle, "enabled"), "lv2:default"), 1.0 - bypass->defaultValue);
    EXPECT_EQ (valueOf (portOf (turtle, "freeWheeling"), "lv2:default"), 0.0);
}
#endif
