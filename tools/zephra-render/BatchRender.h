#pragma once

#include "RenderCommandLine.h"

#include <functional>

// Where a render's messages go: the single-file run prints details and notes, and warnings apart; a
// batch keeps one line per file, made of the notes, the warnings and the summary.
struct RenderOutput
{
    std::function<void (const juce::String&)> detail, note, summary, warning;
};

// How one render ended, as the exit status says it.
struct RenderResult
{
    enum Status { done = 0, failed = 1, usageError = 2, deviated = 3 };

    Status status = done;
    juce::String reason; // why it failed

    static RenderResult failure (const juce::String& why) { return { failed, why }; }
};

// Renders every input of a batch request into its output folder, several at once.
namespace BatchRender
{
using RenderFile = std::function<RenderResult (const RenderRequest&, const RenderOutput&)>;

// One result line per file on stdout as it finishes; failures never stop the others. Returns the
// exit status: 1 when any file failed, else 3 when any deviated.
int run (const RenderRequest& batch, const RenderFile& renderFile);

// The request for one input: its output (and report) named after it.
RenderRequest requestFor (const RenderRequest& batch, const juce::File& input);
} // namespace BatchRender
