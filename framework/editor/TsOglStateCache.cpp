#include "framework/editor/TsOglStateCache.h"

using namespace juce::gl;

namespace
{
void enable (GLenum capability, bool on) noexcept
{
    if (on)
        glEnable (capability);
    else
        glDisable (capability);
}

float atLeastOnePixel (float size) noexcept { return size > 0.0f ? size : 1.0f; }
}

void TsOglStateCache::setBlendFunction (GLenum source, GLenum destination) noexcept
{
    m_wanted.blendSource = source;
    m_wanted.blendDestination = destination;
}

void TsOglStateCache::setGlColour (juce::uint32 argb) noexcept
{
    constexpr float scale = 1.0f / 255.0f;
    glColor4f (static_cast<float> ((argb >> 16) & 0xff) * scale, static_cast<float> ((argb >> 8) & 0xff) * scale,
               static_cast<float> (argb & 0xff) * scale, static_cast<float> (argb >> 24) * scale);
}

void TsOglStateCache::apply() noexcept
{
    const bool all = ! m_appliedValid;
    auto& want = m_wanted;
    auto& have = m_applied;

    if (all || ! m_colourValid || want.colour != have.colour)
        setGlColour (want.colour);
    if (all || want.blending != have.blending)
        enable (GL_BLEND, want.blending);
    if (all || want.texturing != have.texturing)
        enable (GL_TEXTURE_2D, want.texturing);
    if (all || want.scissorTest != have.scissorTest)
        enable (GL_SCISSOR_TEST, want.scissorTest);
    if (all || want.blendSource != have.blendSource || want.blendDestination != have.blendDestination)
        glBlendFunc (want.blendSource, want.blendDestination);
    if (all || atLeastOnePixel (want.lineWidth) != have.lineWidth)
        glLineWidth (atLeastOnePixel (want.lineWidth));
    if (all || atLeastOnePixel (want.pointSize) != have.pointSize)
        glPointSize (atLeastOnePixel (want.pointSize));

    have = want;
    have.lineWidth = atLeastOnePixel (want.lineWidth);
    have.pointSize = atLeastOnePixel (want.pointSize);
    m_appliedValid = true;
    m_colourValid = true;
}

void TsOglStateCache::bindTexture (GLuint name) noexcept
{
    if (name == m_boundTexture)
        return;
    glBindTexture (GL_TEXTURE_2D, name);
    m_boundTexture = name;
}
