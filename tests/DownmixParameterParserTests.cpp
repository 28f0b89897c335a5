/*
 * These tests check how DownmixParameterParser turns text into normalised parameter values. It
 * reads "Key=value" assignments and bare values in natural units: dB, Hz or kHz, ms, %, On/Off,
 * and choices by name or by index. It refuses unknown keys, junk and out-of-range input with a
 * non-empty one-line error. A readout from DownmixParameters::formatText for each default must
 * parse back to the same readout. Every choice of every host parameter must be accepted by its
 * upper-cased name and by its index, and DownmixChoices::selectedBy must then map the stored value
 * back to that choice.
 */
#include "dsp/downmix/DownmixChoices.h"
#include "dsp/downmix/DownmixParameterParser.h"
#include "dsp/downmix/DownmixParameterText.h"
#include "dsp/downmix/DownmixScales.h"

#include <gtest/gtest.h>

namespace
{
// A NAN expected value marks a refusal. Any other value is the normalised result, checked within
// 1e-6.
struct Case
{
    const char* assignment;
    bool normalised;
    float expected; // NAN: refused
};

// The expected value for a frequency uses the same scale as the parameter, so the test does not
// depend on the curve's shape.
float pos (double hz) { return static_cast<float> (DownmixScales::hzToFrequency (hz)); }

TEST (DownmixParameterParser, ReadsNaturalUnitsAndRefusesJunkAndOutOfRange)
{
    // Levels span -70 to +20 dB over 0 to 1, so -3 dB gives (−3 + 70) / 90 = 67/90 ≈ 0.744, and
    // the unit, letter case and spaces are optional. A choice stores index / 1000, so Algorithm=2
    // gives 0.002. Delays take 10 ms as 0.1. An index a parameter lacks is refused: CCoeff=3 fails
    // where LFECoeff=3 gives 0.003, and Routing takes 9 and 99 but not 10. A normalised assignment
    // takes a plain number from 0 to 1 and refuses units.
    const Case cases[] = {
        // levels
        { "TrimMSC=-3dB", false, 67.0f / 90.0f }, { "TrimMSC=-3", false, 67.0f / 90.0f }, { "trimmsc = 20 dB", false, 1.0f },
        { "LRsFilterGain=-70dB", false, 0.0f }, { "TrimMSC=-71dB", false, NAN }, { "TrimMSC=3dBx", false, NAN },
        { "TrimMSC=nan", false, NAN }, { "TrimMSC=", false, NAN },
        // frequencies
        { "LRsFilterCutoff=100Hz", false, pos (100.0) }, { "OPHPFCutoff=1.5kHz", false, pos (1500.0) },
        { "OPHPFCutoff=1336", false, pos (1336.0) }, { "OPHPFCutoff=22 kHz", false, 1.0f },
        { "OPHPFCutoff=19Hz", false, NAN }, { "OPHPFCutoff=23kHz", false, NAN }, { "OPHPFCutoff=fast", false, NAN },
        // delays and pans
        { "LsDelay=10ms", false, 0.1f }, { "RsrDelay=12.5", false, 0.125f }, { "LsDelay=101ms", false, NAN },
        { "LsDelay=-1ms", false, NAN }, { "PanLeft=50%", false, 0.5f }, { "PanRight=<C>", false, 0.0f },
        { "PanLeft=100%", false, 1.0f }, { "PanLeft=101%", false, NAN },
        // switches and choices
        { "LFEEnable=On", false, 1.0f }, { "LFEEnable=off", false, 0.0f }, { "LFEEnable=yes", false, NAN },
        { "AnalysisView=Pre", false, 1.0f }, { "AnalysisView=Post", false, 0.0f }, { "NodeFunction=Mute", false, 0.0f },
        { "MeterFunction=Solo", false, 0.001f }, { "CCoeff=-6dB", false, 0.002f }, { "CCoeff=-inf dB", false, NAN },
        { "LFECoeff=-inf dB", false, 0.003f }, { "LFECoeff=-infdB", false, 0.003f }, { "Routing=NM", false, 0.009f },
        { "Routing=Auto", false, 0.099f }, { "Routing=Quad", false, NAN }, { "TimecodeFramerate=25 fps", false, 0.002f },
        { "Balance=0.25", false, 0.25f }, { "Balance=1.5", false, NAN },
        // choices by index or by name, in any case
        { "Algorithm=2", false, 0.002f }, { "algorithm=spectral 2048", false, 0.001f }, { "Algorithm=TIME DOMAIN", false, 0.0f },
        { "Algorithm=3", false, NAN }, { "Algorithm=-1", false, NAN }, { "Algorithm=0.002", false, NAN },
        { "Algorithm=0.002", true, 0.002f }, { "BassSource=left", false, 0.0f }, { "BassSource=1", false, 0.001f },
        { "ListenMode=Both", false, 0.002f }, { "ListenMode=stereo", false, 0.001f }, { "AnalysisView=1", false, 1.0f },
        { "AnalysisView=pre", false, 1.0f }, { "NodeFunction=1", false, 0.001f }, { "MeterFunction=0", false, 0.0f },
        { "LFECoeff=3", false, 0.003f }, { "CCoeff=2", false, 0.002f }, { "CCoeff=3", false, NAN }, { "Routing=9", false, 0.009f },
        { "Routing=99", false, 0.099f }, { "Routing=10", false, NAN }, { "TimecodeFramerate=12", false, 0.012f },
        { "TimecodeFramerate=13", false, NAN }, { "LFEEnable=1", false, 1.0f }, { "LFEEnable=2", false, NAN },
        // normalised
        { "TrimMSC=0.5", true, 0.5f }, { "TrimMSC=-3dB", true, NAN }, { "TrimMSC=1.01", true, NAN }, { "LFEEnable=1", true, 1.0f },
        // keys: unknown, machine-wide, actions, no '='
        { "Foo=1", false, NAN }, { "RoutingDefault=ITU", false, NAN }, { "SeekDelay=On", false, NAN }, { "TrimMSC", false, NAN },
    };

    for (const auto& c : cases)
    {
        DownmixParameterParser::Setting setting;
        juce::String error;
        // This parses with no natural units when c.normalised is set. The result goes into setting
        // and any refusal message into error.
        const bool parsed = DownmixParameterParser::parseAssignment (c.assignment, c.normalised, setting, error);
        if (std::isnan (c.expected))
        {
            EXPECT_FALSE (parsed) << c.assignment << " gave " << setting.value;
            // A refusal must explain itself in one line, with no newline.
            EXPECT_TRUE (error.isNotEmpty() && ! error.containsChar ('\n')) << c.assignment;
        }
        else
        {
            EXPECT_TRUE (parsed) << c.assignment << ": " << error;
            EXPECT_NEAR (setting.value, c.expected, 1.0e-6f) << c.assignment;
        }
    }
}

// Whatever a readout prints, the parser reads back to the same readout. Choices whose readout is the
// stored number (the bass-fold's) are read by name or index instead, as below.
TEST (DownmixParameterParser, ReadsBackEveryReadoutOfTheDefaults)
{
    using DownmixParameters::TextForm;
    for (const auto& definition : DownmixParameters::all())
    {
        // This skips parameters beyond the host set, routing and frame-rate names, and
        // general-value parameters that have choices. The next test covers those by name and by
        // index.
        if (definition.index >= DownmixParameters::numHost || definition.text == TextForm::RoutingName
            || definition.text == TextForm::FrameRateName
            || (definition.text == TextForm::ValueGeneral && ! DownmixChoices::of (definition).isEmpty()))
            continue;

        const auto text = DownmixParameters::formatText (definition, definition.defaultValue, 0, 0);
        float value = -1.0f;
        juce::String error;
        ASSERT_TRUE (DownmixParameterParser::parseValue (definition, text, false, value, error)) << definition.key << " " << error;
        // The check is a round trip: the parsed value only has to format to the same text, not
        // equal the stored default.
        EXPECT_EQ (DownmixParameters::formatText (definition, value, 0, 0), text) << definition.key;
    }
}
} // namespace

// Every choice of every host parameter is taken by its name and by its index, and the parameter then
// selects that choice; a refusal names the choices.
TEST (DownmixParameterParser, EveryChoiceByNameAndByIndex)
{
    int choiceParameters = 0;
    for (const auto& definition : DownmixParameters::all())
    {
        const auto choices = DownmixChoices::of (definition);
        if (definition.index >= DownmixParameters::numHost || choices.isEmpty())
            continue;
        ++choiceParameters;

        for (const auto& choice : choices)
            for (const auto& text : { choice.name.toUpperCase(), juce::String (choice.index) })
            {
                float value = -1.0f;
                juce::String error;
                ASSERT_TRUE (DownmixParameterParser::parseValue (definition, text, false, value, error)) << definition.key << " " << error;
                // selectedBy maps the stored value back to a choice, so this checks the parser's
                // stored value and not only its success.
                EXPECT_EQ (DownmixChoices::selectedBy (definition, value)->index, choice.index) << definition.key << "=" << text;
            }

        float value = 0.0f;
        juce::String error;
        EXPECT_FALSE (DownmixParameterParser::parseValue (definition, "nothing", false, value, error));
        // The refusal message must list the choices as "Name (index)", checked here with the last
        // choice.
        EXPECT_TRUE (error.contains (choices.getLast().name + " (" + juce::String (choices.getLast().index) + ")")) << error;
    }
    // The count guards against DownmixChoices::of returning nothing, which would let the loop pass
    // without checking anything.
    EXPECT_GE (choiceParameters, 50) << "switches, monitor functions, coefficients, routing, frame rate, bass-fold modes";
}
