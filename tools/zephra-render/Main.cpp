/*
 * Command-line entry of zephra-render: it parses the arguments, answers version, help and
 * parameter-list requests at once, and otherwise folds one file or hands a batch to BatchRender
 * with renderFile as its per-file step. renderFile opens the input (spooling standard input to a
 * file first) and configures a DownmixRenderJob from the file's width, rate and channel mask. It
 * then opens the atomic writer, may seek delays and save a preset, renders and judges clipping,
 * and only then commits the output and reports peaks, loudness and the optional report. Deviations
 * keep the output but change the status returned to the shell.
 */
#include "BatchRender.h"
#include "DownmixRenderJob.h"
#include "RenderReport.h"
#include "../common/AudioFileIO.h"
#include "../common/IntegerSamples.h"
#include "../common/SourceFileInfo.h"
#include "link/HiveCom.h"

#include <iostream>

namespace
{
// Prints the reason on standard error under the tool's name and passes the status through, so a
// caller can return it as the exit code.
int refuse (const juce::String& reason, int status)
{
    std::cerr << "zephra-render: " << reason << "\n";
    return status;
}

juce::String outputName (const RenderRequest& request)
{
    // Output sent to a pipe has no path, so messages name standard output instead.
    return request.outputToPipe ? juce::String ("standard output") : request.output.getFullPathName();
}

// A 24-bit output that clips is refused unless the user allowed it; then it is a deviation.
RenderResult judgeClipping (const RenderRequest& request, const IntegerSamples& written, const RenderOutput& say)
{
    // An empty result is the done status, which renderFile treats as nothing to report.
    if (written.clippedSamples() == 0)
        return {};
    // The -1000 floor keeps a zero peak finite; a peak of 1.12 before clipping reads 0.98 dBFS,
    // shown to two decimals.
    const auto what = juce::String (written.clippedSamples()) + " samples beyond full scale (peak "
                      + juce::String (juce::Decibels::gainToDecibels (written.peakBeforeClipping(), -1000.0f), 2) + " dBFS) clip in a 24-bit file";
    // renderFile returns this failure before writer.commit, which is how the message's "nothing
    // written" holds.
    if (! request.allowClipping)
        return RenderResult::failure (what + "; nothing written: lower the level (--true-peak-limit with --match-loudness or "
                                             "--target-loudness, or output trims such as TrimOP0=-1dB TrimOP1=-1dB), write --float, or give --allow-clipping");
    // Allowed clipping still lets the file be committed, but the run ends as deviated rather than
    // done.
    say.warning (what + " (written, as --allow-clipping asks)");
    return { RenderResult::deviated, {} };
}

// Folds one file, start to end.
RenderResult renderFile (const RenderRequest& request, const RenderOutput& say)
{
    // Checked before anything is opened; pipes are skipped because there is no file on that side
    // to compare.
    if (! request.inputFromPipe && ! request.outputToPipe && AudioFileIO::isSameFile (request.input, request.output))
        return RenderResult::failure ("output is the input file: " + request.output.getFullPathName());
    // A mistyped name must not turn an audio file into a preset.
    if (request.savedPreset != juce::File() && ! request.savedPreset.hasFileExtension (TsPresetFile::extension))
        return RenderResult::failure ("a preset file name ends in .nap: " + request.savedPreset.getFullPathName());
    // The report folder is checked up front, so a long render is not spent on a report that cannot
    // be written.
    juce::String error;
    if (request.report != juce::File() && ! AudioFileIO::checkWritableFolder (request.report.getParentDirectory(), error))
        return RenderResult::failure ("cannot write the report: " + error);

    AudioFileIO::SpooledInput spooled;
    // The reader needs a file, so standard input is spooled first; spooled is declared before
    // reader and therefore outlives it.
    if (request.inputFromPipe && ! spooled.spool (error))
        return RenderResult::failure (error);
    const auto input = request.inputFromPipe ? spooled.getFile() : request.input;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto reader = AudioFileIO::openReader (formats, input, error);
    if (reader == nullptr)
        return RenderResult::failure (request.inputFromPipe ? error.upToLastOccurrenceOf (": ", false, false) + " (standard input)" : error);
    const auto source = SourceFileInfo::read (input);

    DownmixRenderJob job (request);
    // configure must come before writer.open, because the output width comes from the job: 2
    // channels when monitoring the downmix, else the file's width.
    if (! job.configure (static_cast<int> (reader->numChannels), reader->sampleRate, source.channelMask, error))
        return RenderResult::failure (error);

    AudioFileIO::AtomicWriter writer;
    // The output is committed only at the end; every earlier return, clipping refusal included,
    // skips commit.
    if (! writer.open (request.output, request.outputToPipe,
                       { reader->sampleRate, job.getOutputChannels(), request.floatOutput, source.bext, source.ixml }, error))
        return RenderResult::failure (error);

    say.detail (job.describeRouting());
    for (const auto& warning : job.getWarnings())
        say.warning (warning);
    RenderResult result;
    if (request.seekDelay)
    {
        // The seek runs before the render because render() uses the delays it keeps.
        say.note (job.seekDelays (*reader));
        // Asked to measure every surround delay, the render goes on without the ones it could not.
        juce::StringArray missed;
        for (const auto& outcome : job.getSeekOutcomes())
            if (! outcome.found)
                missed.add (outcome.channel);
        // Unfound channels do not stop the render; they only turn the status to deviated.
        if (! missed.isEmpty())
        {
            say.warning ("the delay seek did not find " + missed.joinIntoString (", ") + "; they keep the delay they were given (0 ms by default)");
            result.status = RenderResult::deviated;
        }
    }
    // Saved after the seek, so the preset holds the settings render() will use, found delays
    // included.
    if (request.savedPreset != juce::File())
    {
        if (! job.savePreset (request.savedPreset, error))
            return RenderResult::failure (error);
        say.detail ("saved preset " + request.savedPreset.getFullPathName());
    }

    try
    {
        // say.note receives the line that tells the loudness gain; any std::exception thrown while
        // rendering becomes an ordinary failure instead of ending the process.
        if (! job.render (*reader, writer.writer(), say.note, error))
            return RenderResult::failure (error);
    }
    catch (const std::exception& failure)
    {
        return RenderResult::failure (failure.what());
    }

    // Clipping can only be judged after the written pass has counted it, and must be judged before
    // commit so a refusal writes nothing.
    if (const auto clipping = judgeClipping (request, job.getIntegerSamples(), say); clipping.status != RenderResult::done)
    {
        if (clipping.status == RenderResult::failed)
            return clipping;
        result.status = clipping.status;
    }
    if (! writer.commit (error))
        return RenderResult::failure (error);

    say.detail (job.describePeaks());
    // The full loudness lines print only when loudness was asked for; the summary and a missed
    // target are reported whenever the job measured.
    if (const auto& loudness = job.getLoudness(); loudness.has_value())
    {
        if (request.loudnessWanted)
            for (const auto& line : loudness->describe())
                say.detail (line);
        say.summary ("output " + loudnessText (loudness->output.integrated) + " LUFS, delta " + loudnessText (loudness->delta(), true) + " LU");
        if (const auto missed = loudness->describeMissedTarget(); missed.isNotEmpty())
        {
            say.warning (missed);
            result.status = RenderResult::deviated;
        }
    }
    if (request.report != juce::File())
    {
        // The report is built from the finished job, so it is written only after the output is
        // committed.
        if (! RenderReport::write (request.report, RenderReport::build (request, job), error))
            return RenderResult::failure (error);
        say.detail ("wrote report " + request.report.getFullPathName());
    }
    say.detail ("wrote " + outputName (request));
    return result;
}

int renderOne (const RenderRequest& request)
{
    // With the audio on standard output, every message goes to standard error.
    auto& messages = request.outputToPipe ? std::cerr : std::cout;
    // Both print and warn flush with std::endl, keeping lines in order when standard error and
    // standard output share a terminal.
    const auto print = [&messages] (const juce::String& line) { messages << line << std::endl; };
    const auto warn = [] (const juce::String& line) { std::cerr << "zephra-render: warning: " << line << std::endl; };
    // The callbacks fill RenderOutput in its declared order: two print, one discards its line, and
    // warnings always go to standard error.
    const auto result = renderFile (request, { print, print, [] (const juce::String&) {}, warn });
    // Only a failure prints its reason; done and deviated return their status directly as the exit
    // code.
    return result.status == RenderResult::failed ? refuse (result.reason, result.status) : result.status;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    RenderRequest request;
    juce::String error;
    // Parse errors exit with the usage status before any JUCE setup.
    if (! RenderCommandLine::parse (arguments, request, error))
        return refuse (error, RenderResult::usageError);
    if (request.versionWanted)
    {
        std::cout << "zephra-render " << RenderCommandLine::version() << "\n";
        return 0;
    }
    // Help takes precedence when both help and the parameter list are asked for.
    if (request.helpWanted || request.parameterListWanted)
    {
        std::cout << (request.helpWanted ? RenderCommandLine::usage() : RenderCommandLine::parameterList());
        return 0;
    }

    // The processor runs timers and posts messages; it needs a message manager even without a loop.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    // A file render has no other instances to link with.
    hivecom::IHive::stayUnlinked();
    // A batch renders each file through the same renderFile as a single run, so every check above
    // applies per file.
    if (request.isBatch())
        return BatchRender::run (request, renderFile);
    return renderOne (request);
}
