/*
 * Builds the JSON report of one render from its RenderRequest and the finished DownmixRenderJob,
 * and writes it to a file. build gathers the settings, the delay-seek outcomes, per-channel input
 * and output peaks, the sample format with its clipping count, and the loudness object that
 * RenderLoudness supplies. A field that does not apply to a render is set to null rather than left
 * out, so every report carries the same keys. write serialises the tree and reports failure
 * through its error string.
 */
#include "RenderReport.h"
#include "dsp/downmix/DownmixVocabulary.h"
#include "framework/processor/TsSafeFiles.h"

#include <cmath>

namespace RenderReport
{
namespace
{
using Object = juce::DynamicObject;

juce::var peakObject (const juce::Array<float>& peaks, const std::function<juce::String (int)>& nameOf)
{
    auto object = std::make_unique<Object>();
    for (int channel = 0; channel < peaks.size(); ++channel)
    {
        // Converts a linear peak to dB with two decimals, e.g. 0.5 gives -6.02. A zero peak has no
        // finite dB value, so it is stored as null.
        const double dB = peaks[channel] > 0.0f ? std::round (20.0 * std::log10 (peaks[channel]) * 100.0) / 100.0 : 0.0;
        object->setProperty (nameOf (channel), peaks[channel] > 0.0f ? juce::var (dB) : juce::var());
    }
    return object.release();
}

juce::var settingsObject (const RenderRequest& request, const DownmixRenderJob& job)
{
    auto settings = std::make_unique<Object>();
    // The routing reported is the order the job used, whether it came from --routing or from the
    // file; routingSource records which.
    settings->setProperty ("routing", DownmixVocabulary::routingDescription (job.getRoutingOrder()));
    settings->setProperty ("routingSource", job.getRoutingSource());
    settings->setProperty ("monitor", RenderCommandLine::monitorName (request.monitor));
    settings->setProperty ("seekDelay", request.seekDelay);
    settings->setProperty ("floatOutput", request.floatOutput);
    settings->setProperty ("normalised", request.normalised);
    settings->setProperty ("preset", request.preset == juce::File() ? juce::var() : juce::var (request.preset.getFullPathName()));
    juce::Array<juce::var> assignments;
    for (const auto& assignment : request.assignments)
        assignments.add (assignment);
    settings->setProperty ("parameters", assignments);
    settings->setProperty ("matchLoudness", request.matchLoudness);
    settings->setProperty ("targetLoudness", request.targetLoudness.has_value() ? juce::var (*request.targetLoudness) : juce::var());
    // The true-peak limit applies only when loudness is changed, so otherwise it is null, even
    // though the request carries its default of -1.
    settings->setProperty ("truePeakLimit", request.changesLoudness() ? juce::var (request.truePeakLimit) : juce::var());
    settings->setProperty ("allowClipping", request.allowClipping);
    auto changed = std::make_unique<Object>();
    // Only the settings that differ from their defaults, copied key by key into their own object.
    const auto nonDefault = job.nonDefaultSettings();
    for (const auto& key : nonDefault.getAllKeys())
        changed->setProperty (key, nonDefault[key]);
    settings->setProperty ("nonDefault", changed.release());
    return settings.release();
}
juce::var delaysArray (const juce::Array<DelaySeekOutcome>& outcomes)
{
    juce::Array<juce::var> delays;
    for (const auto& outcome : outcomes)
    {
        auto delay = std::make_unique<Object>();
        delay->setProperty ("channel", outcome.channel);
        delay->setProperty ("found", outcome.found);
        // Milliseconds are null where no delay was found; a found delay is rounded to two
        // decimals.
        delay->setProperty ("milliseconds", outcome.found ? juce::var (std::round (outcome.milliseconds * 100.0) / 100.0) : juce::var());
        delay->setProperty ("searchedMilliseconds", outcome.searchedMilliseconds());
        delay->setProperty ("result", outcome.describeResult());
        delays.add (delay.release());
    }
    return delays;
}
} // namespace

juce::var build (const RenderRequest& request, const DownmixRenderJob& job)
{
    auto report = std::make_unique<Object>();
    report->setProperty ("schema", "zephra-render-report");
    // The report format's version, separate from the tool's version under "tool".
    report->setProperty ("version", 2);
    report->setProperty ("tool", "zephra-render " + RenderCommandLine::version());
    // ISO 8601 with divider characters.
    report->setProperty ("time", juce::Time::getCurrentTime().toISO8601 (true));
    // "-" stands where the input or output was a pipe and has no path.
    report->setProperty ("input", request.inputFromPipe ? juce::String ("-") : request.input.getFullPathName());
    report->setProperty ("output", request.outputToPipe ? juce::String ("-") : request.output.getFullPathName());
    report->setProperty ("settings", settingsObject (request, job));

    report->setProperty ("delays", delaysArray (job.getSeekOutcomes()));

    const auto fileChannel = [&job] (int position) { return job.fileChannelName (position); };
    const auto outputChannel = [&job] (int channel) { return job.outputChannelName (channel); };
    auto peaks = std::make_unique<Object>();
    peaks->setProperty ("input", peakObject (job.getStreaming().inputPeaks, fileChannel));
    peaks->setProperty ("output", peakObject (job.getStreaming().outputPeaks, outputChannel));
    report->setProperty ("peaks", peaks.release());

    auto written = std::make_unique<Object>();
    written->setProperty ("sampleFormat", request.floatOutput ? "32-bit float" : "24-bit integer");
    // Clipped samples are counted only for the 24-bit integer output; a float output cannot clip
    // when written, so the count is null.
    written->setProperty ("clippedSamples", request.floatOutput ? juce::var() : juce::var (job.getIntegerSamples().clippedSamples()));
    report->setProperty ("written", written.release());

    report->setProperty ("loudness", job.getLoudness().has_value() ? job.getLoudness()->toJson() : juce::var());
    return report.release();
}

bool write (const juce::File& file, const juce::var& report, juce::String& error)
{
    // Multi-line JSON with at most six decimal places, ending in a newline.
    const auto text = juce::JSON::toString (report, false, 6) + "\n";
    // The text is passed as its UTF-8 bytes; a false result from replaceWith becomes the error
    // message below.
    if (TsSafeFiles::replaceWith (file, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8())))
        return true;
    error = "cannot write the report " + file.getFullPathName();
    return false;
}
} // namespace RenderReport
