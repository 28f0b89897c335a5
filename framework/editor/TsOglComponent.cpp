#include "framework/editor/TsOglComponent.h"

#include "framework/editor/TsOglChildComponent.h"
#include "framework/editor/TsOglEditor.h"
#include "resources/fonts/FontTextGlyphs.h"

using namespace juce::gl;

static_assert (std::size (TsFontTextGlyphs::tables) == TsOglComponent::fontPixelSizes.size());

TsOglComponent::TsOglComponent()
{
    setOpaque (true);
    m_context.setRenderer (this);
    // Everything is drawn by renderOpenGL: JUCE must not paint components into the frame.
    m_context.setComponentPaintingEnabled (false);
    m_context.setContinuousRepainting (true);
    startRenderThread();
    m_lastFrameMs = juce::Time::getMillisecondCounterHiRes();
}

TsOglComponent::~TsOglComponent()
{
    stopRenderThread();
    for (auto& font : m_fonts)
        font.reset();
    m_background.setOwner (nullptr);

    juce::Array<TsOglSurfaceResource*> remaining;
    {
        const juce::ScopedLock lock (m_resourceLock);
        remaining = m_resources;
    }
    for (auto* resource : remaining)
        resource->setOwner (nullptr);
}

void TsOglComponent::setOwner (TsOglEditor* editor)
{
    if (editor == getOwner())
        return;

    TsOglComponentUser::setOwner (editor);
    m_background.setOwner (editor);
    for (size_t i = 0; i < m_fonts.size(); ++i)
    {
        if (m_fonts[i] == nullptr)
            m_fonts[i] = std::make_unique<TsJuceOglFont> (TsFontTextGlyphs::tables[i]);
        m_fonts[i]->setOwner (editor);
    }
}

void TsOglComponent::startRenderThread()
{
    if (! m_context.isAttached())
        m_context.attachTo (*this);
}

void TsOglComponent::stopRenderThread()
{
    const TsSharedLock::ExclusiveGuard stopping (m_renderLock, TsSharedLock::Wait::untilGranted);
    m_context.detach();
}

TsJuceOglFont* TsOglComponent::getFont (int pixelSize) const noexcept
{
    for (size_t i = 0; i < fontPixelSizes.size(); ++i)
        if (fontPixelSizes[i] == pixelSize)
            return m_fonts[i].get();
    return nullptr;
}

void TsOglComponent::registerResource (TsOglSurfaceResource& resource)
{
    const juce::ScopedLock lock (m_resourceLock);
    m_resources.addIfNotAlreadyThere (&resource);
}

void TsOglComponent::forgetResource (TsOglSurfaceResource& resource, GLuint texture, GLuint frameBuffer)
{
    const juce::ScopedLock lock (m_resourceLock);
    m_resources.removeFirstMatchingValue (&resource);
    if (texture != 0)
        m_retiredTextures.add (texture);
    if (frameBuffer != 0)
        m_retiredFrameBuffers.add (frameBuffer);
    m_bNamesRetired = texture != 0 || frameBuffer != 0 || m_bNamesRetired;
}

void TsOglComponent::deleteRetiredNames()
{
    if (! m_bNamesRetired.exchange (false))
        return;

    const juce::ScopedLock lock (m_resourceLock);
    if (! m_retiredTextures.isEmpty())
        glDeleteTextures (m_retiredTextures.size(), m_retiredTextures.getRawDataPointer());
    if (! m_retiredFrameBuffers.isEmpty())
        glDeleteFramebuffers (m_retiredFrameBuffers.size(), m_retiredFrameBuffers.getRawDataPointer());
    m_retiredTextures.clearQuick();
    m_retiredFrameBuffers.clearQuick();
}

void TsOglComponent::resized()
{
    m_width = getWidth();
    m_height = getHeight();
    m_bResized = true;
}

void TsOglComponent::setUpProjection()
{
    const int width = m_width, height = m_height;
    const double scale = m_context.getRenderingScale();
    glViewport (0, 0, juce::roundToInt (width * scale), juce::roundToInt (height * scale));
    glMatrixMode (GL_PROJECTION);
    glLoadIdentity();
    glOrtho (0.0, width, height, 0.0, -1.0, 1.0);
    glMatrixMode (GL_MODELVIEW);
}

void TsOglComponent::setUpContext()
{
    setUpProjection();
    glLoadIdentity();
    glEnable (GL_LINE_SMOOTH);
    glHint (GL_LINE_SMOOTH_HINT, GL_NICEST);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi (GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glPixelStorei (GL_UNPACK_ALIGNMENT, 4);
}

void TsOglComponent::newOpenGLContextCreated()
{
    setUpContext();
    m_bResized = false;

    const juce::ScopedLock lock (m_resourceLock);
    // Names retired from a closed context mean nothing in this one.
    m_retiredTextures.clearQuick();
    m_retiredFrameBuffers.clearQuick();
    for (auto* resource : m_resources)
        resource->contextCreated();
}

void TsOglComponent::openGLContextClosing()
{
    deleteRetiredNames();
    const juce::ScopedLock lock (m_resourceLock);
    for (auto* resource : m_resources)
        resource->contextClosing();
}

void TsOglComponent::renderOpenGL()
{
    auto* editor = getOwner();
    if (editor == nullptr)
        return;

    const TsSharedLock::SharedGuard frame (m_renderLock, TsSharedLock::Wait::tryOnce);
    if (! frame.isGranted() || ! m_context.isAttached())
        return;

    const InRenderScope drawing (*this);
    renderFrame (*editor);
}

void TsOglComponent::renderFrame (TsOglEditor& editor)
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    m_frameStartMs = now;
    if (! editor.isGuiTimerRunning())
        editor.startGuiTimer();
    if (m_bResized.exchange (false))
        setUpContext();
    deleteRetiredNames();

    // Nothing is known about what the previous frame left in the buffer.
    const juce::Colour clear (m_clearColour.load (std::memory_order_relaxed));
    glClearColor (clear.getFloatRed(), clear.getFloatGreen(), clear.getFloatBlue(), clear.getFloatAlpha());
    glClear (GL_COLOR_BUFFER_BIT);
    m_state.invalidate();
    m_state.reset();
    glLoadIdentity();

    const double elapsedMs = now - m_lastFrameMs;
    drawBackground();
    for (auto* child : getChildren())
        if (auto* oglChild = dynamic_cast<TsOglChildComponent*> (child))
            oglChild->renderTree (elapsedMs);

    m_state.reset();
    editor.renderOverlay (elapsedMs);
    m_lastFrameMs = now;
}

void TsOglComponent::drawBackground()
{
    drawTexture (m_background, juce::Rectangle<int> (m_width, m_height));
}

void TsOglComponent::drawQuad (juce::Rectangle<float> area)
{
    glBegin (GL_QUADS);
    glVertex2f (area.getX(), area.getY());
    glVertex2f (area.getRight(), area.getY());
    glVertex2f (area.getRight(), area.getBottom());
    glVertex2f (area.getX(), area.getBottom());
    glEnd();
}

void TsOglComponent::fillRect (juce::Rectangle<float> area)
{
    // Opaque fills skip blending, the costly part of a software renderer's large fills.
    m_state.setTexturing (false);
    m_state.setBlending ((m_state.wanted().colour >> 24) != 0xff);
    m_state.apply();
    drawQuad (area);
    m_state.setBlending (true);
}

void TsOglComponent::drawRectOutline (juce::Rectangle<int> area)
{
    const auto r = area.toFloat();
    fillRect ({ r.getX(), r.getY(), r.getWidth(), 1.0f });
    fillRect ({ r.getX(), r.getBottom() - 1.0f, r.getWidth(), 1.0f });
    fillRect ({ r.getX(), r.getY() + 1.0f, 1.0f, r.getHeight() - 2.0f });
    fillRect ({ r.getRight() - 1.0f, r.getY() + 1.0f, 1.0f, r.getHeight() - 2.0f });
}

void TsOglComponent::drawLine (juce::Point<float> from, juce::Point<float> to)
{
    m_state.setTexturing (false);
    m_state.apply();
    glBegin (GL_LINES);
    glVertex2f (from.x, from.y);
    glVertex2f (to.x, to.y);
    glEnd();
}

void TsOglComponent::drawLineStrip (const juce::Point<float>* points, int count)
{
    m_state.setTexturing (false);
    m_state.apply();
    glBegin (GL_LINE_STRIP);
    for (int i = 0; i < count; ++i)
        glVertex2f (points[i].x, points[i].y);
    glEnd();
}

void TsOglComponent::fillGradientQuad (juce::Rectangle<float> area, const std::array<juce::uint32, 4>& cornerColours)
{
    const std::array<juce::Point<float>, 4> corners { area.getTopLeft(), area.getTopRight(), area.getBottomRight(),
                                                      area.getBottomLeft() };
    m_state.setTexturing (false);
    m_state.apply();
    glBegin (GL_QUADS);
    for (size_t i = 0; i < corners.size(); ++i)
    {
        TsOglStateCache::setGlColour (cornerColours[i]);
        glVertex2f (corners[i].x, corners[i].y);
    }
    glEnd();
    m_state.forgetAppliedColour();
}

void TsOglComponent::drawTexture (TsOglComponentTexture& texture, juce::Rectangle<float> area)
{
    if (texture.bind())
        drawBoundTexture (area, 0.0f, 0.0f, texture.getExtentX(), texture.getExtentY());
}

void TsOglComponent::drawBoundTexture (juce::Rectangle<float> area, float u0, float v0, float u1, float v1)
{
    m_state.setTexturing (true);
    m_state.apply();
    glBegin (GL_QUADS);
    glTexCoord2f (u0, v0); glVertex2f (area.getX(), area.getY());
    glTexCoord2f (u1, v0); glVertex2f (area.getRight(), area.getY());
    glTexCoord2f (u1, v1); glVertex2f (area.getRight(), area.getBottom());
    glTexCoord2f (u0, v1); glVertex2f (area.getX(), area.getBottom());
    glEnd();
}

void TsOglComponent::drawBoundTextureGrid (const GridEdges& xs, const GridEdges& ys, const GridEdges& us, const GridEdges& vs)
{
    m_state.setTexturing (true);
    m_state.apply();
    glBegin (GL_QUADS);
    for (size_t row = 0; row < 3; ++row)
        for (size_t column = 0; column < 3; ++column)
        {
            glTexCoord2f (us[column], vs[row]); glVertex2f (xs[column], ys[row]);
            glTexCoord2f (us[column + 1], vs[row]); glVertex2f (xs[column + 1], ys[row]);
            glTexCoord2f (us[column + 1], vs[row + 1]); glVertex2f (xs[column + 1], ys[row + 1]);
            glTexCoord2f (us[column], vs[row + 1]); glVertex2f (xs[column], ys[row + 1]);
        }
    glEnd();
}

void TsOglComponent::drawText (int pixelSize, juce::Rectangle<int> box, const juce::String& text,
                               TsOglJustification justification, const TsOglTextColours* markup)
{
    if (auto* font = getFont (pixelSize))
        font->drawText (box, text, justification, markup);
}
