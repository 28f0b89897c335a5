#pragma once

#include "DownmixRenderJob.h"

// The JSON report of one render (--report): schema "zephra-render-report" version 2, documented
// in the README. Written through a temporary file.
namespace RenderReport
{
juce::var build (const RenderRequest& request, const DownmixRenderJob& job);
bool write (const juce::File& file, const juce::var& report, juce::String& error);
} // namespace RenderReport
