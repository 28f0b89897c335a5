#pragma once

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <vector>

// Reads whole frames back from the render thread: screenshots, golden images and frame checks see
// exactly what OpenGL drew, which a component snapshot does not contain.
class TsOglFrameCapture
{
public:
    // [any thread but the render thread] Waits for a frame that begins after the call and returns
    // its top-left width x height pixels; an invalid image on timeout.
    juce::Image capture (int width, int height, int timeoutMs = 10000);

    // [render thread] Called once at the end of every frame.
    void frameDrawn();

    // Written atomically: a temporary file, then renamed over the target.
    static bool writePng (const juce::Image& image, const juce::File& file);

private:
    std::vector<juce::uint8> m_pixels;
    std::atomic<int> m_width { 0 }, m_height { 0 };
    // A request counts down two frames: the first may have started before the request.
    std::atomic<int> m_framesUntilCapture { 0 };
    juce::WaitableEvent m_captured;
};
