#pragma once

#include "RenderCommandLine.h"

#include <functional>

// Where a render's messages go: the single-file run prints details and notes; a batch keeps one
// line per file, made of the notes and the summary.
struct RenderOutput
{
    std::function<void (const juce::String&)> detail, note, summary;
};

// Renders every input of a batch request into its output folder, several at once.
namespace BatchRender
{
// Returns the reason a file failed, or nothing.
using RenderFile = std::function<juce::String (const RenderRequest&, const RenderOutput&)>;

// One result line per file on stdout as it finishes; failures never stop the others. Returns the
// exit status: 1 when any file failed.
int run (const RenderRequest& batch, const RenderFile& renderFile);

// The request for one input: its output (and report) named after it.
RenderRequest requestFor (const RenderRequest& batch, const juce::File& input);
} // namespace BatchRender
