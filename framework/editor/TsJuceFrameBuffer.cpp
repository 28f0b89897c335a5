#include "framework/editor/TsJuceFrameBuffer.h"

#include "framework/editor/TsOglComponent.h"
#include "framework/editor/TsOglComponentTexture.h"

using namespace juce::gl;

TsJuceFrameBuffer::~TsJuceFrameBuffer()
{
    leaveSurface();
}

void TsJuceFrameBuffer::setArea (juce::Rectangle<int> area)
{
    m_x = area.getX();
    m_y = area.getY();
    m_width = area.getWidth();
    m_height = area.getHeight();
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (area.getCentre()))
        m_displayScale = static_cast<float> (display->scale);
}

juce::Rectangle<int> TsJuceFrameBuffer::getArea() const noexcept
{
    return { m_x.load(), m_y.load(), m_width.load(), m_height.load() };
}

void TsJuceFrameBuffer::contextCreated()
{
    // The names died with the old context.
    m_textureName = 0;
    m_frameBufferName = 0;
}

void TsJuceFrameBuffer::release() noexcept
{
    if (const GLuint texture = m_textureName.exchange (0); texture != 0)
        glDeleteTextures (1, &texture);
    if (const GLuint frameBuffer = m_frameBufferName.exchange (0); frameBuffer != 0)
        glDeleteFramebuffers (1, &frameBuffer);
}

void TsJuceFrameBuffer::createTexture (int width, int height)
{
    if (const GLuint old = m_textureName.exchange (0); old != 0)
        glDeleteTextures (1, &old);

    const GLuint texture = TsOglComponentTexture::claimFreeTextureName();
    getSurface()->getState().bindTexture (texture);
    glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    m_textureName = texture;
    m_textureWidth = width;
    m_textureHeight = height;
}

bool TsJuceFrameBuffer::begin (int width, int height)
{
    if (getSurface() == nullptr || width <= 0 || height <= 0)
        return false;

    const float scale = m_displayScale.load() * m_resolution.load();
    const int pixelWidth = std::max (1, juce::roundToInt (static_cast<float> (width) * scale));
    const int pixelHeight = std::max (1, juce::roundToInt (static_cast<float> (height) * scale));
    const bool recreate = m_bRecreate.exchange (false);
    const bool fresh = getTextureId() == 0 || recreate || pixelWidth != m_textureWidth || pixelHeight != m_textureHeight;
    if (fresh)
        createTexture (pixelWidth, pixelHeight);

    if (m_frameBufferName.load() == 0)
    {
        GLuint frameBuffer = 0;
        glGenFramebuffers (1, &frameBuffer);
        m_frameBufferName = frameBuffer;
    }

    glGetIntegerv (GL_FRAMEBUFFER_BINDING, &m_previousFrameBuffer);
    glGetIntegerv (GL_VIEWPORT, m_previousViewport);
    glBindFramebuffer (GL_FRAMEBUFFER, m_frameBufferName.load());
    glFramebufferTexture2D (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, getTextureId(), 0);

    glMatrixMode (GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho (0.0, width, height, 0.0, -1.0, 1.0);
    glMatrixMode (GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport (0, 0, pixelWidth, pixelHeight);

    if (fresh)
    {
        glClearColor (0.0f, 0.0f, 0.0f, 0.0f);
        glClear (GL_COLOR_BUFFER_BIT);
        glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
    }
    return true;
}

void TsJuceFrameBuffer::end()
{
    glBindFramebuffer (GL_FRAMEBUFFER, static_cast<GLuint> (m_previousFrameBuffer));
    glViewport (m_previousViewport[0], m_previousViewport[1], m_previousViewport[2], m_previousViewport[3]);
    glMatrixMode (GL_PROJECTION);
    glPopMatrix();
    glMatrixMode (GL_MODELVIEW);
    glPopMatrix();
}

void TsJuceFrameBuffer::draw (juce::Rectangle<float> area)
{
    auto* surface = getSurface();
    const GLuint texture = getTextureId();
    if (surface == nullptr || texture == 0)
        return;

    surface->getState().bindTexture (texture);
    // The buffer's first row is the bottom of what was drawn.
    surface->drawBoundTexture (area, 0.0f, 1.0f, 1.0f, 0.0f);
}
