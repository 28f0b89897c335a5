#pragma once

#include "framework/editor/TsOglSurfaceResource.h"

#include <juce_opengl/juce_opengl.h>

// An off-screen colour target: between begin() and end() everything draws into its texture with
// the surface's top-left pixel mapping, at the resolution of the display that shows the area.
class TsJuceFrameBuffer : public TsOglSurfaceResource
{
public:
    TsJuceFrameBuffer() = default;
    ~TsJuceFrameBuffer() override;

    // [message thread] The area in surface pixels; picks up the scale of the display under its centre.
    void setArea (juce::Rectangle<int> area);
    juce::Rectangle<int> getArea() const noexcept;
    float getDisplayScale() const noexcept { return m_displayScale.load(); }

    void requestRecreate() noexcept { m_bRecreate = true; }

    // [message thread] Pixels per display pixel (1 by default): soft content such as a glow looks
    // the same at a fraction of the resolution and costs a fraction to draw.
    void setResolution (float pixelsPerDisplayPixel) noexcept { m_resolution = pixelsPerDisplayPixel; }

    // [render thread] False when there is nothing to draw into (no surface, empty size).
    bool begin (int width, int height);
    void end();

    // [render thread] Draws what was drawn into the buffer, upright, into `area`.
    void draw (juce::Rectangle<float> area);

    // [render thread]
    void release() noexcept;

    void contextCreated() override;
    void contextClosing() override { release(); }

private:
    void createTexture (int width, int height);

    std::atomic<int> m_x { 0 }, m_y { 0 }, m_width { 0 }, m_height { 0 };
    std::atomic<float> m_displayScale { 1.0f };
    std::atomic<float> m_resolution { 1.0f };
    int m_textureWidth = 0, m_textureHeight = 0;
    std::atomic<bool> m_bRecreate { false };
    GLint m_previousFrameBuffer = 0;
    GLint m_previousViewport[4] {};
};
