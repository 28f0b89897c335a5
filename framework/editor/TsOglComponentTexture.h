#pragma once

#include "framework/editor/TsOglSurfaceResource.h"

#include <juce_opengl/juce_opengl.h>

// A texture made from an image. The image is set on the message thread and uploaded on the
// render thread at the first bind after it changed or after a new context was created.
class TsOglComponentTexture : public TsOglSurfaceResource
{
public:
    explicit TsOglComponentTexture (juce::String name);
    ~TsOglComponentTexture() override;

    // [message thread] Both mark the texture for upload; a missing resource leaves it empty.
    // An alpha-only image keeps just the coverage, to be tinted by the drawing colour.
    void setImage (const juce::Image& image);
    bool setImageFromResource (const char* resourceName, bool alphaOnly = false);

    // [message thread] The part of the image that drawTexture shows, in texture coordinates.
    void setExtent (float u, float v) noexcept;

    void setDropAlpha (bool drop) noexcept { m_bDropAlpha = drop; }
    void setSmooth (bool smooth) noexcept { m_bSmooth = smooth; }
    void setBlendFactors (bool blend, GLenum source, GLenum destination) noexcept;

    // [render thread] Uploads when marked, binds, and asks the surface for texturing and this
    // texture's blending. False when there is nothing to draw.
    bool bind();

    // [render thread]
    void release() noexcept;

    const juce::String& getName() const noexcept { return m_name; }

    // [render thread] A texture name no one in the current context uses; shared by every
    // texture of the process so that names never collide between surfaces.
    static GLuint claimFreeTextureName() noexcept;

    // [render thread] Maps image pixels to texture coordinates; valid after an upload.
    float getScaleX() const noexcept { return m_scaleX; }
    float getScaleY() const noexcept { return m_scaleY; }
    float getExtentX() const noexcept { return m_extentX.load (std::memory_order_relaxed); }
    float getExtentY() const noexcept { return m_extentY.load (std::memory_order_relaxed); }

    void contextCreated() override { m_bUploadNeeded = true; }
    void contextClosing() override { release(); }

private:
    void upload();
    void uploadPixels (const juce::Image& image);

    juce::String m_name;
    juce::SpinLock m_imageLock;
    juce::Image m_image;
    float m_scaleX = 1.0f, m_scaleY = 1.0f;
    std::atomic<float> m_extentX { 1.0f }, m_extentY { 1.0f };
    std::atomic<bool> m_bDropAlpha { false };
    std::atomic<bool> m_bSmooth { true };
    std::atomic<bool> m_bBlend { true };
    std::atomic<GLenum> m_blendSource { juce::gl::GL_SRC_ALPHA };
    std::atomic<GLenum> m_blendDestination { juce::gl::GL_ONE_MINUS_SRC_ALPHA };
    std::atomic<bool> m_bUploadNeeded { false };
};
