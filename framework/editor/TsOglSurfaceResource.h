#pragma once

#include "framework/editor/TsOglComponentUser.h"

#include <juce_opengl/juce_opengl.h>

// OpenGL objects that belong to the context of the surface their owner draws on. The surface
// keeps a list of them: it tells them when a context has been created and when it is about to
// close. Names still held when a resource leaves its surface are deleted on the render thread.
class TsOglSurfaceResource : public TsOglComponentUser
{
public:
    ~TsOglSurfaceResource() override;

    // [message thread] Also moves the resource to the new surface's list.
    void setOwner (TsOglEditor* editor) override;

    // [any thread] The old objects are gone: make them again at the next use.
    virtual void contextCreated() = 0;

    // [render thread] Delete the objects while the context is still current.
    virtual void contextClosing() = 0;

    GLuint getTextureId() const noexcept { return m_textureName.load (std::memory_order_acquire); }

protected:
    // Leaves the surface; derived destructors call it first, while the whole object still exists.
    void leaveSurface() { moveToSurface (getSurface(), nullptr); }

    std::atomic<GLuint> m_textureName { 0 };
    std::atomic<GLuint> m_frameBufferName { 0 };

private:
    void moveToSurface (TsOglComponent* from, TsOglComponent* to);
};
