/*
 * Turns the zephra-render argument list into a RenderRequest, and supplies the help, version and
 * parameter-list texts. parse reads the arguments once: it sets flags and option values on the
 * request and sets aside everything that is not an option as an operand. Only after the loop does
 * it check which options go together and hand the operands to takeOperands. Whether the render is
 * a batch is known only once every option has been read, because it depends on --output-dir, so
 * operands cannot be sorted earlier. The monitorNames table is read by both parseMonitor and
 * monitorName, so text and enum map the same way in both directions.
 */
#include "RenderCommandLine.h"
#include "ParameterDescriptions.h"
#include "../common/AudioFileIO.h"
#include "dsp/downmix/DownmixChoices.h"
#include "dsp/downmix/DownmixParameterParser.h"
#include "dsp/downmix/DownmixParameterText.h"

#include <cmath>

namespace RenderCommandLine
{
namespace
{
using Monitor = RenderRequest::Monitor;
// The one table between --monitor's text and the Monitor enum: parseMonitor reads it from text to
// value and monitorName from value to text, so a feed added here is known to both.
const std::pair<const char*, Monitor> monitorNames[] = { { "input-downmix", Monitor::inputDownmix },
                                                         { "input-surround", Monitor::inputSurround },
                                                         { "output-surround", Monitor::outputSurround },
                                                         { "output-downmix", Monitor::outputDownmix } };

// The match is exact and case-sensitive; on no match `monitor` keeps its previous value and the
// result is false.
bool parseMonitor (const juce::String& name, RenderRequest::Monitor& monitor)
{
    for (const auto& [text, value] : monitorNames)
        if (name == text)
        {
            monitor = value;
            return true;
        }
    return false;
}

// Accepts only digits, '.', '+' and '-' with at least one digit among them, so "1e3", "abc", "-"
// and "" all fail; " -23 " passes and yields -23.0 from getDoubleValue on the trimmed text.
bool parseNumber (const juce::String& text, double& number)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.+-") || ! trimmed.containsAnyOf ("0123456789"))
        return false;
    number = trimmed.getDoubleValue();
    return true;
}

// Key=value, as opposed to a file name: a name of letters and digits before the '='.
bool isAssignment (const juce::String& operand)
{
    // The key is the text before the first '='. For "TrimMSC=-3dB" the key "TrimMSC" makes it an
    // assignment; "./a=b.wav" is a file because its key starts with '.', and "a b=1" is a file
    // because of the space.
    const auto key = operand.upToFirstOccurrenceOf ("=", false, false);
    return operand.contains ("=") && key.isNotEmpty() && juce::CharacterFunctions::isLetter (key[0])
           && key.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
}

// Must run after every option is parsed, since isBatch depends on --output-dir. In the single form
// the first two operands are INPUT and OUTPUT; in the batch form each operand is sorted into an
// assignment or an input file.
bool takeOperands (const juce::StringArray& operands, RenderRequest& request, juce::String& error)
{
    // Relative paths are resolved against the working directory at parse time, so the request
    // holds absolute files.
    const auto here = juce::File::getCurrentWorkingDirectory();
    if (! request.isBatch())
    {
        if (operands.size() < 2)
        {
            error = "expected INPUT and OUTPUT files (see --help)";
            return false;
        }
        // "-" sets the pipe flag and leaves the matching File empty, so later code has to test the
        // flag, not the File.
        request.inputFromPipe = AudioFileIO::isStandardStream (operands[0]);
        request.outputToPipe = AudioFileIO::isStandardStream (operands[1]);
        request.input = request.inputFromPipe ? juce::File() : here.getChildFile (operands[0]);
        request.output = request.outputToPipe ? juce::File() : here.getChildFile (operands[1]);
        // In the single form every operand after OUTPUT is taken as an assignment without the
        // isAssignment test.
        for (int i = 2; i < operands.size(); ++i)
            request.assignments.add (operands[i]);
        return true;
    }

    // Assignments and input files may be interleaved; each list keeps the order in which its items
    // were given.
    for (const auto& operand : operands)
    {
        if (isAssignment (operand))
            request.assignments.add (operand);
        else if (AudioFileIO::isStandardStream (operand))
        {
            // A pipe is refused in a batch, because every input there needs a file name to be
            // written under in the output folder.
            error = "with --output-dir, every INPUT is a file: '-' (standard input) goes with one INPUT and OUTPUT";
            return false;
        }
        else
            request.batchInputs.add (here.getChildFile (operand));
    }
    if (request.batchInputs.isEmpty())
    {
        error = "--output-dir needs at least one INPUT file";
        return false;
    }
    // In a batch, --report names a folder, so a name with a .json extension is refused: "--report
    // out.json" fails, while "--report reports" is accepted.
    if (request.report.hasFileExtension ("json"))
    {
        error = "with --output-dir, --report names a folder for one report per input, not a .json file";
        return false;
    }
    return true;
}

// The first rule that fails sets the message, and the result is read back from `error`, so `error`
// must be empty on entry. truePeakLimitGiven is passed in because truePeakLimit has a default of
// -1, and the request alone cannot tell whether the user gave it.
bool checkCombinations (const RenderRequest& request, bool truePeakLimitGiven, bool jobsGiven, juce::String& error)
{
    if (request.matchLoudness && request.targetLoudness.has_value())
        error = "--match-loudness and --target-loudness exclude each other";
    else if (truePeakLimitGiven && ! request.changesLoudness())
        error = "--true-peak-limit goes with --match-loudness or --target-loudness";
    else if (jobsGiven && ! request.isBatch())
        error = "-j goes with --output-dir";
    else if (request.isBatch() && request.savedPreset != juce::File())
        error = "--save-preset goes with one INPUT and OUTPUT, not with --output-dir";
    return error.isEmpty();
}
} // namespace

// A repeated option overrides its earlier value. An option that fails returns at once, so the
// request may already be partly filled.
bool parse (const juce::StringArray& arguments, RenderRequest& request, juce::String& error)
{
    juce::StringArray operands;
    bool optionsEnded = false, truePeakLimitGiven = false, jobsGiven = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        // Only "-j" and "-h" are single-dash options, so a lone "-" (a pipe) stays an operand.
        // After "--", every argument is an operand, even one that starts with "--".
        const bool isOption = ! optionsEnded && (argument.startsWith ("--") || argument == "-j" || argument == "-h");
        // Takes the next argument as the value and advances `i` past it, so the value is never
        // read as an option: "--report --float" names a report file called "--float".
        const auto optionValue = [&] (juce::String& value)
        {
            if (i + 1 >= arguments.size())
            {
                error = argument + " needs a value";
                return false;
            }
            value = arguments[++i];
            return true;
        };

        if (! isOption)
        {
            operands.add (argument);
            continue;
        }

        juce::String value;
        // "--" itself only ends the options and is not added as an operand.
        if (argument == "--")
            optionsEnded = true;
        else if (argument == "--help" || argument == "-h")
            request.helpWanted = true;
        else if (argument == "--version")
            request.versionWanted = true;
        else if (argument == "--allow-clipping")
            request.allowClipping = true;
        else if (argument == "--list-parameters")
            request.parameterListWanted = true;
        else if (argument == "--seek-delay")
            request.seekDelay = true;
        else if (argument == "--float")
            request.floatOutput = true;
        else if (argument == "--normalised")
            request.normalised = true;
        else if (argument == "--loudness")
            request.loudnessWanted = true;
        else if (argument == "--match-loudness")
            request.matchLoudness = true;
        else if (argument == "--target-loudness" || argument == "--true-peak-limit")
        {
            // For example, "--target-loudness -23" is within -60..0 and is kept; "-70" gets the
            // range message; "loud" gets the not-a-number message.
            double number = 0.0;
            if (! optionValue (value))
                return false;
            if (! parseNumber (value, number))
            {
                error = argument + " takes a number (" + (argument == "--true-peak-limit" ? "dBTP" : "LUFS") + "), not '" + value + "'";
                return false;
            }
            const bool target = argument == "--target-loudness";
            const double lowest = target ? lowestTarget : lowestTruePeakLimit, highest = target ? highestTarget : highestTruePeakLimit;
            if (number < lowest || number > highest)
            {
                // juce::String (x, 0) prints no decimals, so the message reads "-60 to 0 LUFS" or
                // "-20 to 0 dBTP", taken from the constants in the header.
                error = argument + " takes " + juce::String (lowest, 0) + " to " + juce::String (highest, 0) + (target ? " LUFS" : " dBTP")
                      + ", not " + value;
                return false;
            }
            if (target)
                request.targetLoudness = number;
            else
            {
                request.truePeakLimit = number;
                truePeakLimitGiven = true;
            }
        }
        else if (argument == "-j" || argument == "--jobs")
        {
            double number = 0.0;
            if (! optionValue (value))
                return false;
            // Jobs must be a whole number from 1 to 256: "4" is accepted, "2.5" fails the floor
            // test, and "0" and "300" fail the bounds.
            if (! parseNumber (value, number) || number < 1.0 || number != std::floor (number) || number > 256.0)
            {
                error = argument + " takes a number of jobs from 1 to 256, not '" + value + "'";
                return false;
            }
            request.jobs = static_cast<int> (number);
            jobsGiven = true;
        }
        else if (argument == "--report" || argument == "--output-dir")
        {
            if (! optionValue (value))
                return false;
            (argument == "--report" ? request.report : request.outputFolder) = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        }
        else if (argument == "--routing")
        {
            // The routing name is stored as given; it is not checked here.
            if (! optionValue (request.routingName))
                return false;
        }
        else if (argument == "--preset" || argument == "--save-preset")
        {
            if (! optionValue (value))
                return false;
            (argument == "--preset" ? request.preset : request.savedPreset) = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        }
        else if (argument == "--monitor")
        {
            if (! optionValue (value))
                return false;
            // parseMonitor leaves the default in place on failure, but this branch returns false
            // before that matters.
            if (! parseMonitor (value, request.monitor))
            {
                error = "unknown monitor '" + value + "' (input-downmix, input-surround, output-surround, output-downmix)";
                return false;
            }
        }
        else
        {
            error = "unknown option " + argument + " (see --help)";
            return false;
        }
    }

    // Help, parameter list and version need no files, so "zephra-render --help" succeeds without
    // operands and skips the combination checks.
    if (request.helpWanted || request.parameterListWanted || request.versionWanted)
        return true;

    // Combinations are checked first; because && short-circuits, an operand error is reported only
    // when the options themselves go together.
    return checkCombinations (request, truePeakLimitGiven, jobsGiven, error) && takeOperands (operands, request, error);
}

// Returns an empty string for a value that is not in the table.
juce::String monitorName (RenderRequest::Monitor monitor)
{
    for (const auto& [text, value] : monitorNames)
        if (value == monitor)
            return text;
    return {};
}

juce::String version()
{
    // The version string comes from the build's plug-in version macro.
    return JucePlugin_VersionString;
}

juce::String usage()
{
    // The ranges named here (-60 to 0 LUFS, -20 to 0 dBTP, default -1, 1 to 256 jobs where given)
    // match the constants and checks that parse applies.
    return "usage: zephra-render [options] INPUT OUTPUT [Key=value ...]\n"
           "Folds a 5.1 (6-channel) or 7.1 (8-channel) WAV, RF64, AIFF or FLAC file to stereo through the Zephra Downmix\n"
           "processor. The output has the input's rate and length and is aligned with it (latency removed).\n"
           "INPUT - reads a WAV stream from standard input; OUTPUT - writes a WAV to standard output (the messages\n"
           "then go to standard error). The input type is told by its content, the output type by its extension.\n"
           "\n"
           "options:\n"
           "  --routing NAME   channel order of the input (name or index): Film, ITU, DTS (6 channels), DTS1, DTS2,\n"
           "                   Dolby1, Dolby2, SDDS1, SDDS2, NM (8 channels). Without it a WAV or FLAC file's channel\n"
           "                   mask decides (0x3F or 0x60F: ITU; 0x63F: NM, rears before sides; other layouts are\n"
           "                   refused); files without a mask are read as ITU (L,R,C,LFE,Ls,Rs) or DTS2\n"
           "                   (L,R,C,LFE,Ls,Rs,Lsr,Rsr). Given against the mask, --routing wins with a warning\n"
           "  --seek-delay     measure the surround delays first and apply them (printed)\n"
           "  --float          write 32-bit float samples (default 24-bit integer, rounded to the nearest step, no dither)\n"
           "  --allow-clipping write a 24-bit output even where it clips (a warning and exit status 3); without it such\n"
           "                   an output is refused and nothing is written\n"
           "  --normalised     Key=value values are normalised 0..1 instead of natural units\n"
           "  --monitor FEED   output-downmix (default), output-surround, input-downmix, input-surround; the surround\n"
           "                   feeds are written as L,R,C,LFE,Ls,Rs (5.1) or L,R,C,LFE,Lsr,Rsr,Ls,Rs (7.1), the order\n"
           "                   their WAV channel mask (0x60F, 0x63F) names\n"
           "  --preset FILE    start from a Zephra Downmix preset (.nap); Key=value settings override it\n"
           "  --save-preset FILE  write the settings of this render as a preset (.nap)\n"
           "  --list-parameters  every Key with its default, the values it takes and what it does\n"
           "  --version        the tool's version\n"
           "  -h, --help       this text\n"
           "\n"
           "loudness (ITU-R BS.1770-4 / EBU R 128; integrated loudness, loudness range (EBU Tech 3342) and momentary\n"
           "and short-term loudness by libebur128; true peak by our own meter, 4x oversampled below 96 kHz, 2x below\n"
           "192 kHz, none above):\n"
           "  --loudness       print integrated loudness, loudness range, maximum momentary and short-term loudness\n"
           "                   and true peak per channel of input and output, their delta and the output's\n"
           "                   phase correlation; the output's figures are those of the written file\n"
           "  --report FILE    write those figures, the settings, the delays found and the peaks as JSON\n"
           "  --match-loudness give the output the input's integrated loudness\n"
           "  --target-loudness LUFS  give the output this integrated loudness (-60 to 0)\n"
           "  --true-peak-limit dBTP  with either: the gain never lifts the output's true peak above this\n"
           "                   (-20 to 0, default -1); a lower gain is applied, nothing is limited, and the missed\n"
           "                   target is a warning with exit status 3\n"
           "\n"
           "batch: zephra-render [options] --output-dir DIR INPUT... [Key=value ...]\n"
           "  --output-dir DIR each INPUT is written to DIR under its own file name; one line per file\n"
           "  -j N, --jobs N   files rendered at once (default: one per core)\n"
           "  --report FOLDER  in a batch, one report per input: FOLDER/<input file name>.json\n"
           "\n"
           "Key=value sets a parameter by its key, in the units its readout shows: TrimMSC=-3dB,\n"
           "LRsFilterCutoff=1.5kHz, LsDelay=10ms, PanLeft=50%, LFEEnable=On, LFECoeff=-inf dB; a choice by its\n"
           "name or its index: Algorithm=\"Spectral 8192\" or Algorithm=2, NodeFunction=Mute, BassSource=1.\n"
           "Output type follows its extension: .wav, .aif/.aiff or .flac. Progress is shown on a terminal.\n"
           "An input that holds fewer frames than its header declares (a copy cut short) is refused.\n"
           "A WAV output keeps the input's Broadcast WAV (bext) and iXML chunks.\n"
           "\n"
           "exit status: 0 done as asked; 1 a file could not be read or written (or would clip; nothing written);\n"
           "2 usage error; 3 written with a deviation to look at (loudness target missed, clipping allowed).\n"
           "In a batch: the worst of its files.\n";
}

// One row per listed parameter: key, default and accepted values in padded columns, followed by an
// indented line from ParameterDescriptions. An unknown key gives an empty line there.
juce::String parameterList()
{
    using namespace DownmixParameters;
    constexpr int keyWidth = 20, defaultWidth = 14;
    juce::String list = "Key=value, in natural units (or 0..1 with --normalised); a choice by its name or its index.\n"
                        "Under each key: what it does.\n\n";
    list << juce::String ("Key").paddedRight (' ', keyWidth) << juce::String ("Default").paddedRight (' ', defaultWidth) << "Values\n";

    for (const auto& definition : all())
    {
        // Only definitions whose index is below numHost are listed.
        if (definition.index >= numHost)
            continue;
        // The default is shown as "file's order" for a routing-name parameter, as the choice's
        // name where the default selects a choice, and otherwise as the parameter's formatted
        // text.
        const auto choice = DownmixChoices::selectedBy (definition, definition.defaultValue);
        const auto defaultText = definition.text == TextForm::RoutingName ? juce::String ("file's order")
                                 : choice.has_value()                      ? choice->name
                                                                            : formatText (definition, definition.defaultValue, 0, 0);
        // paddedRight only lengthens text and never cuts it, so padding to width - 1 plus a
        // literal space keeps at least one space between columns even when a key fills its column.
        list << juce::String (definition.key).paddedRight (' ', keyWidth - 1) << " " << defaultText.paddedRight (' ', defaultWidth - 1)
             << " " << DownmixParameterParser::describeValues (definition) << "\n    " << ParameterDescriptions::of (definition.key) << "\n";
    }
    return list;
}
} // namespace RenderCommandLine
