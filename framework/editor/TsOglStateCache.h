#pragma once

#include <juce_opengl/juce_opengl.h>

// The fixed-function state the drawers ask for. Drawers change the wanted state freely; apply()
// issues only the OpenGL calls whose value differs from what was applied last.
struct TsOglDrawState
{
    juce::uint32 colour = 0xffffffff; // ARGB
    bool blending = true;
    bool texturing = false;
    bool scissorTest = false;
    GLenum blendSource = juce::gl::GL_SRC_ALPHA;
    GLenum blendDestination = juce::gl::GL_ONE_MINUS_SRC_ALPHA;
    float lineWidth = 1.0f;
    float pointSize = 1.0f;
};

// [render thread only]
class TsOglStateCache
{
public:
    TsOglDrawState& wanted() noexcept { return m_wanted; }

    void setColour (juce::uint32 argb) noexcept { m_wanted.colour = argb; }
    void setBlending (bool on) noexcept { m_wanted.blending = on; }
    void setTexturing (bool on) noexcept { m_wanted.texturing = on; }
    void setBlendFunction (GLenum source, GLenum destination) noexcept;

    // Back to the defaults of a fresh frame.
    void reset() noexcept { m_wanted = {}; }

    // The next apply() sets every value, whatever OpenGL holds now.
    void invalidate() noexcept
    {
        m_appliedValid = false;
        m_boundTexture = 0;
    }

    // Someone set the colour behind the cache's back (per-vertex colours).
    void forgetAppliedColour() noexcept { m_colourValid = false; }

    void save() noexcept { m_saved = m_wanted; }
    void restore() noexcept { m_wanted = m_saved; }

    void apply() noexcept;

    static void setGlColour (juce::uint32 argb) noexcept;

    // Binds only when another texture is bound: a bind ends the vertices gathered so far.
    void bindTexture (GLuint name) noexcept;

private:
    TsOglDrawState m_wanted, m_applied, m_saved;
    bool m_appliedValid = false;
    bool m_colourValid = false;
    GLuint m_boundTexture = 0;
};
