#include "framework/editor/TsOglFrameCapture.h"

#include "framework/processor/TsSafeFiles.h"

#include <juce_opengl/juce_opengl.h>

juce::Image TsOglFrameCapture::capture (int width, int height, int timeoutMs)
{
    if (width <= 0 || height <= 0)
        return {};
    m_pixels.assign (static_cast<size_t> (width * height * 4), 0);
    m_width = width;
    m_height = height;
    m_captured.reset();
    m_framesUntilCapture = 2;
    if (! m_captured.wait (timeoutMs))
    {
        // A frame that still comes must not write into pixels this call is about to give up.
        m_framesUntilCapture = 0;
        return {};
    }

    juce::Image frame (juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData out (frame, juce::Image::BitmapData::writeOnly);
    const size_t rowBytes = static_cast<size_t> (width * 4);
    for (int y = 0; y < height; ++y) // OpenGL rows run bottom-up
    {
        auto* row = out.getLinePointer (y);
        std::memcpy (row, m_pixels.data() + rowBytes * static_cast<size_t> (height - 1 - y), rowBytes);
        // The window shows the colour whatever alpha blending left in the frame buffer.
        for (int x = 0; x < width; ++x)
            row[x * 4 + 3] = 0xff;
    }
    return frame;
}

void TsOglFrameCapture::frameDrawn()
{
    if (m_framesUntilCapture.load() <= 0 || --m_framesUntilCapture != 0)
        return;
    GLint viewport[4] = {};
    juce::gl::glGetIntegerv (juce::gl::GL_VIEWPORT, viewport);
    // Rows are read from the top of the viewport, which is where the surface's top-left lies.
    const int width = m_width.load(), height = m_height.load();
    juce::gl::glPixelStorei (juce::gl::GL_PACK_ALIGNMENT, 4);
    juce::gl::glReadPixels (0, juce::jmax (0, viewport[3] - height), width, height, juce::gl::GL_BGRA, juce::gl::GL_UNSIGNED_BYTE, m_pixels.data());
    m_captured.signal();
}

bool TsOglFrameCapture::writePng (const juce::Image& image, const juce::File& file)
{
    juce::MemoryOutputStream png;
    return juce::PNGImageFormat().writeImageToStream (image, png) && TsSafeFiles::replaceWith (file, png.getMemoryBlock());
}
