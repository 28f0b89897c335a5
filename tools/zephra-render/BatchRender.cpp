/*
 * Runs one render per batch input over a pool of threads, each render given a single-file request
 * derived from the batch. run first creates and checks the output and report folders, then marks
 * every input whose output name repeats an earlier input's as a clash, then lets worker threads
 * take indices from a shared counter, print one line per file under a mutex and count failures and
 * deviations for the exit status.
 */
#include "BatchRender.h"
#include "../common/AudioFileIO.h"

#include <atomic>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

namespace BatchRender
{
// Example: output folder out/ and input in/a.wav give the output out/a.wav and, with report folder
// rep/, the report rep/a.wav.json. Clearing batchInputs turns the copy into a single-file request.
RenderRequest requestFor (const RenderRequest& batch, const juce::File& input)
{
    RenderRequest request = batch;
    request.batchInputs.clear();
    request.input = input;
    request.output = batch.outputFolder.getChildFile (input.getFileName());
    if (batch.report != juce::File())
        request.report = batch.report.getChildFile (input.getFileName() + ".json");
    return request;
}

int run (const RenderRequest& batch, const RenderFile& renderFile)
{
    // Checked before any audio is rendered, so a typo costs nothing.
    for (const auto& folder : { batch.outputFolder, batch.report })
    {
        juce::String error;
        // An unset report folder is skipped; createDirectory also succeeds for a folder that
        // already exists.
        if (folder != juce::File() && (! folder.createDirectory() || ! AudioFileIO::checkWritableFolder (folder, error)))
        {
            std::cerr << "zephra-render: " << (error.isEmpty() ? "cannot create the folder " + folder.getFullPathName() : error) << "\n";
            return RenderResult::failed;
        }
    }

    // Two inputs of the same name would write one output; the later ones are refused.
    std::map<juce::String, juce::String> firstForOutput;
    // clashes has one entry per input, in input order, empty for the first input to claim an
    // output path. Example: in1/x.wav then in2/x.wav; the second's entry names the first.
    juce::StringArray clashes;
    for (const auto& input : batch.batchInputs)
    {
        const auto output = batch.outputFolder.getChildFile (input.getFileName()).getFullPathName();
        const auto [entry, fresh] = firstForOutput.emplace (output, input.getFullPathName());
        clashes.add (fresh ? juce::String() : "its output " + output + " is also that of " + entry->second);
    }

    std::mutex printing;
    std::atomic<int> next { 0 }, failures { 0 }, deviations { 0 };
    const auto worker = [&]
    {
        // next++ hands each index to exactly one thread; a worker stops at the first index past
        // the end.
        for (int index = next++; index < batch.batchInputs.size(); index = next++)
        {
            const auto request = requestFor (batch, batch.batchInputs[index]);
            juce::StringArray notes;
            const auto collect = [&notes] (const juce::String& line) { notes.add (line); };
            const auto warn = [&notes] (const juce::String& line) { notes.add ("warning: " + line); };
            // A clashing input fails without rendering. Details are dropped, while notes and
            // summaries are gathered and warnings prefixed, so the one result line carries them
            // all.
            const auto result = clashes[index].isNotEmpty() ? RenderResult::failure (clashes[index])
                                                            : renderFile (request, { [] (const juce::String&) {}, collect, collect, warn });

            const auto name = request.input.getFullPathName();
            // A deviated file prints as ok but is counted apart for the exit status.
            const bool failed = result.status != RenderResult::done && result.status != RenderResult::deviated;
            const auto line = ! failed ? "ok   " + name + " -> " + request.output.getFullPathName()
                                             + (notes.isEmpty() ? juce::String() : "; " + notes.joinIntoString ("; "))
                                       : "FAIL " + name + ": " + result.reason;
            failures += failed ? 1 : 0;
            deviations += result.status == RenderResult::deviated ? 1 : 0;
            // Only the printing is serialised; the renders run in parallel.
            const std::lock_guard<std::mutex> lock (printing);
            std::cout << line << std::endl;
        }
    };

    // Never more threads than inputs; jobs of 0 or below means one per hardware thread, at least
    // 1. The calling thread is the last worker, so 8 jobs start 7 threads, and an empty batch
    // starts none and returns done.
    const int jobs = std::min (batch.batchInputs.size(),
                               batch.jobs > 0 ? batch.jobs : static_cast<int> (std::max (1u, std::thread::hardware_concurrency())));
    std::vector<std::thread> threads;
    for (int job = 1; job < jobs; ++job)
        threads.emplace_back (worker);
    worker();
    for (auto& thread : threads)
        thread.join();
    // Failure outranks deviation: one failed file and one deviated file give 1.
    return failures > 0 ? RenderResult::failed : deviations > 0 ? RenderResult::deviated : RenderResult::done;
}
} // namespace BatchRender
