#include "RenderCommandLine.h"
#include "dsp/downmix/DownmixChoices.h"
#include "dsp/downmix/DownmixParameterParser.h"
#include "dsp/downmix/DownmixParameterText.h"

namespace RenderCommandLine
{
namespace
{
bool parseMonitor (const juce::String& name, RenderRequest::Monitor& monitor)
{
    using Monitor = RenderRequest::Monitor;
    const std::pair<const char*, Monitor> names[] = { { "input-downmix", Monitor::inputDownmix },
                                                      { "input-surround", Monitor::inputSurround },
                                                      { "output-surround", Monitor::outputSurround },
                                                      { "output-downmix", Monitor::outputDownmix } };
    for (const auto& [text, value] : names)
        if (name == text)
        {
            monitor = value;
            return true;
        }
    return false;
}
} // namespace

bool parse (const juce::StringArray& arguments, RenderRequest& request, juce::String& error)
{
    juce::StringArray operands;
    bool optionsEnded = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        const bool isOption = ! optionsEnded && argument.startsWith ("--");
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
            (operands.size() < 2 ? operands : request.assignments).add (argument);
            continue;
        }

        juce::String value;
        if (argument == "--")
            optionsEnded = true;
        else if (argument == "--help")
            request.helpWanted = true;
        else if (argument == "--list-parameters")
            request.parameterListWanted = true;
        else if (argument == "--seek-delay")
            request.seekDelay = true;
        else if (argument == "--float")
            request.floatOutput = true;
        else if (argument == "--normalised")
            request.normalised = true;
        else if (argument == "--routing")
        {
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

    if (request.helpWanted || request.parameterListWanted)
        return true;

    if (operands.size() < 2)
    {
        error = "expected INPUT and OUTPUT files (see --help)";
        return false;
    }

    const auto here = juce::File::getCurrentWorkingDirectory();
    request.input = here.getChildFile (operands[0]);
    request.output = here.getChildFile (operands[1]);
    return true;
}

juce::String usage()
{
    return "usage: zephra-render [options] INPUT OUTPUT [Key=value ...]\n"
           "Folds a 5.1 (6-channel) or 7.1 (8-channel) WAV, AIFF or FLAC file to stereo through the Zephra Downmix\n"
           "processor. The output has the input's rate and length and is aligned with it (latency removed).\n"
           "\n"
           "options:\n"
           "  --routing NAME   channel order of the input (name or index): Film, ITU, DTS (6 channels), DTS1, DTS2,\n"
           "                   Dolby1, Dolby2, SDDS1, SDDS2, NM (8 channels); default ITU (L,R,C,LFE,Ls,Rs) and DTS2\n"
           "                   (L,R,C,LFE,Ls,Rs,Lsr,Rsr), the order of standard WAV files\n"
           "  --seek-delay     measure the surround delays first and apply them (printed)\n"
           "  --float          write 32-bit float samples (default 24-bit)\n"
           "  --normalised     Key=value values are normalised 0..1 instead of natural units\n"
           "  --monitor FEED   output-downmix (default), output-surround, input-downmix, input-surround;\n"
           "                   the surround feeds are written with the input's channels, in its order\n"
           "  --preset FILE    start from a Zephra Downmix preset (.nap); Key=value settings override it\n"
           "  --save-preset FILE  write the settings of this render as a preset (.nap)\n"
           "  --list-parameters  every Key with its default and the values it takes\n"
           "  --help           this text\n"
           "\n"
           "Key=value sets a parameter by its key, in the units its readout shows: TrimMSC=-3dB,\n"
           "LRsFilterCutoff=1.5kHz, LsDelay=10ms, PanLeft=50%, LFEEnable=On, LFECoeff=-inf dB; a choice by its\n"
           "name or its index: Algorithm=\"Spectral 8192\" or Algorithm=2, NodeFunction=Mute, BassSource=1.\n"
           "Output type follows its extension: .wav, .aif/.aiff or .flac. Progress is shown on a terminal.\n"
           "An input that holds fewer frames than its header declares (a copy cut short) is refused.\n";
}

juce::String parameterList()
{
    using namespace DownmixParameters;
    constexpr int keyWidth = 20, defaultWidth = 14;
    juce::String list = "Key=value, in natural units (or 0..1 with --normalised); a choice by its name or its index.\n\n";
    list << juce::String ("Key").paddedRight (' ', keyWidth) << juce::String ("Default").paddedRight (' ', defaultWidth) << "Values\n";

    for (const auto& definition : all())
    {
        if (definition.index >= numHost)
            continue;
        const auto choice = DownmixChoices::selectedBy (definition, definition.defaultValue);
        const auto defaultText = definition.text == TextForm::RoutingName ? juce::String ("file's order")
                                 : choice.has_value()                      ? choice->name
                                                                            : formatText (definition, definition.defaultValue, 0, 0);
        list << juce::String (definition.key).paddedRight (' ', keyWidth - 1) << " " << defaultText.paddedRight (' ', defaultWidth - 1)
             << " " << DownmixParameterParser::describeValues (definition) << "\n";
    }
    return list;
}
} // namespace RenderCommandLine
