#include "framework/editor/TsOglComponentTexture.h"

#include "framework/editor/TsOglComponent.h"

#include <ZephraEditorResources.h>

using namespace juce::gl;

namespace
{
std::atomic<GLuint> lastTextureName { 0 };
}

GLuint TsOglComponentTexture::claimFreeTextureName() noexcept
{
    GLuint name = 0;
    do
        name = lastTextureName.fetch_add (1, std::memory_order_relaxed) + 1;
    while (name == 0 || glIsTexture (name));
    return name;
}

TsOglComponentTexture::TsOglComponentTexture (juce::String name) : m_name (std::move (name)) {}

TsOglComponentTexture::~TsOglComponentTexture()
{
    leaveSurface();
}

void TsOglComponentTexture::setImage (const juce::Image& image)
{
    {
        const juce::SpinLock::ScopedLockType lock (m_imageLock);
        m_image = image;
    }
    m_bUploadNeeded = true;
}

bool TsOglComponentTexture::setImageFromResource (const char* resourceName, bool alphaOnly)
{
    int size = 0;
    const char* data = ZephraResources::getNamedResource (resourceName, size);
    auto image = data != nullptr ? juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size)) : juce::Image();
    setImage (alphaOnly ? image.convertedToFormat (juce::Image::SingleChannel) : image);
    return image.isValid();
}

void TsOglComponentTexture::setExtent (float u, float v) noexcept
{
    m_extentX = u;
    m_extentY = v;
}

void TsOglComponentTexture::setBlendFactors (bool blend, GLenum source, GLenum destination) noexcept
{
    m_bBlend = blend;
    m_blendSource = source;
    m_blendDestination = destination;
}

bool TsOglComponentTexture::bind()
{
    auto* surface = getSurface();
    if (surface == nullptr)
        return false;

    if (m_bUploadNeeded.load (std::memory_order_acquire))
        upload();

    const GLuint id = getTextureId();
    if (id == 0)
        return false;

    auto& state = surface->getState();
    state.bindTexture (id);
    state.setTexturing (true);
    if (m_bBlend)
    {
        state.setBlending (true);
        state.setBlendFunction (m_blendSource, m_blendDestination);
    }
    return true;
}

void TsOglComponentTexture::release() noexcept
{
    const GLuint id = m_textureName.exchange (0);
    if (id != 0)
        glDeleteTextures (1, &id);
}

void TsOglComponentTexture::upload()
{
    auto* surface = getSurface();
    if (surface == nullptr || ! surface->mayUploadTextures())
        return;

    m_bUploadNeeded = false;
    release();

    juce::Image image;
    {
        const juce::SpinLock::ScopedLockType lock (m_imageLock);
        image = m_image;
    }
    if (! image.isValid())
        return;

    const GLuint id = claimFreeTextureName();
    surface->getState().bindTexture (id);
    uploadPixels (image);

    const GLint filter = m_bSmooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    m_scaleX = 1.0f / static_cast<float> (image.getWidth());
    m_scaleY = 1.0f / static_cast<float> (image.getHeight());
    m_textureName = id;
}

void TsOglComponentTexture::uploadPixels (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const int width = image.getWidth(), height = image.getHeight();

    switch (image.getFormat())
    {
        case juce::Image::RGB:
            glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGR, GL_UNSIGNED_BYTE, pixels.data);
            break;

        case juce::Image::ARGB:
            if (! m_bDropAlpha)
            {
                glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data);
                break;
            }
            {
                juce::HeapBlock<juce::uint8> packed (static_cast<size_t> (width * height * 3));
                auto* out = packed.get();
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x, out += 3)
                        std::memcpy (out, pixels.getPixelPointer (x, y), 3);
                glPixelStorei (GL_UNPACK_ALIGNMENT, 1);
                glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGR, GL_UNSIGNED_BYTE, packed.get());
            }
            break;

        case juce::Image::SingleChannel:
            // An alpha texture of internal format RGBA would have black colour channels, and
            // modulation could then never tint it: keep it an alpha texture.
            glTexImage2D (GL_TEXTURE_2D, 0, GL_ALPHA, width, height, 0, GL_ALPHA, GL_UNSIGNED_BYTE, pixels.data);
            break;

        case juce::Image::UnknownFormat:
            break;
    }
    glPixelStorei (GL_UNPACK_ALIGNMENT, 4);
}
