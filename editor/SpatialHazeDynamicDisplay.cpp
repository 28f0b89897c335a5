/*
 * Draws the spatial haze. Each render first dims a half-resolution off-screen buffer. It then
 * reads the observer's spectra under a shared try-lock to place particles and draws them
 * additively as textured quads. A subclass may then mask the buffer, and the buffer is added onto
 * the surface. A one-second timer watches the display scale and asks for the buffer to be rebuilt
 * when it changes. Channel colours and the random seed are atomics, so other threads can change
 * them between frames.
 */
#include "editor/SpatialHazeDynamicDisplay.h"

#include "framework/editor/TsOglComponent.h"

#include <cmath>

using namespace juce::gl;

namespace
{
constexpr int particleImageSide = 32;

// The particle: a soft round dot, white, its coverage a gaussian.
juce::Image makeParticleImage()
{
    constexpr int side = particleImageSide;
    juce::Image image (juce::Image::ARGB, side, side, true);
    // Sigma is a sixth of the side, so coverage is close to zero at the image edges and the dot
    // shows no square border.
    const float centre = (side - 1) / 2.0f, sigma = side / 6.0f;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            const float dx = static_cast<float> (x) - centre, dy = static_cast<float> (y) - centre;
            const float coverage = std::exp (-(dx * dx + dy * dy) / (2.0f * sigma * sigma));
            image.setPixelAt (x, y, juce::Colours::white.withAlpha (coverage));
        }
    return image;
}

// Particle sides are given for a display this wide.
constexpr float particleReferenceWidth = 375.0f;
constexpr juce::uint32 fadeColour = 0x14000000; // black at 20/255: the haze keeps 235/255 a frame
} // namespace

SpatialHazeDynamicDisplay::SpatialHazeDynamicDisplay()
    : m_random (static_cast<std::uint32_t> (juce::Time::currentTimeMillis()))
{
    setInterceptsMouseClicks (false, false);
    for (auto& colour : m_channelColours)
        colour = 0;
    m_particleTexture.setImage (makeParticleImage());
    // Source alpha times colour is added to what is there, so overlapping particles brighten
    // instead of covering each other.
    m_particleTexture.setBlendFactors (true, GL_SRC_ALPHA, GL_ONE);
    // The haze is soft: at half the resolution it looks the same and its particles cost a quarter.
    m_frameBuffer.setResolution (0.5f);
    startTimer (1000);
}

void SpatialHazeDynamicDisplay::setChannelColour (int hazeChannel, juce::Colour colour) noexcept
{
    if (juce::isPositiveAndBelow (hazeChannel, HazeGeometry::numChannels))
        m_channelColours[static_cast<size_t> (hazeChannel)] = colour.getARGB();
}

juce::Colour SpatialHazeDynamicDisplay::getChannelColour (int hazeChannel) const noexcept
{
    if (! juce::isPositiveAndBelow (hazeChannel, HazeGeometry::numChannels))
        return {};
    return juce::Colour (m_channelColours[static_cast<size_t> (hazeChannel)].load());
}

void SpatialHazeDynamicDisplay::setOwner (TsOglEditor* editor)
{
    SpeakerCircleDisplay::setOwner (editor);
    m_frameBuffer.setOwner (editor);
    m_particleTexture.setOwner (editor);
}

void SpatialHazeDynamicDisplay::resized()
{
    // The buffer's area is in screen coordinates; this also gives it the display scale that
    // timerCallback compares.
    m_frameBuffer.setArea (getScreenBounds());
}

// A move to a display of another scale restarts the haze at that display's resolution.
void SpatialHazeDynamicDisplay::timerCallback()
{
    if (! isShowing())
        return;
    const float scale = m_frameBuffer.getDisplayScale();
    m_frameBuffer.setArea (getScreenBounds());
    if (m_frameBuffer.getDisplayScale() != scale)
        m_frameBuffer.requestRecreate();
}

void SpatialHazeDynamicDisplay::render (double)
{
    auto* observer = m_pObserver.load();
    auto* surface = getSurface();
    if (observer == nullptr || surface == nullptr)
        return;

    drawBackground();
    drawOverlay();

    const auto bounds = getLocalBounds();
    if (! m_frameBuffer.begin (bounds.getWidth(), bounds.getHeight()))
        return;
    auto& state = surface->getState();
    state.reset();
    // The whole area is filled with translucent black, which dims earlier particles. This comes
    // before the lock is tried, so a skipped frame still fades the haze one step.
    surface->setColour (fadeColour);
    surface->fillRect (bounds.toFloat());

    {
        // A held writer lock skips this frame's particles instead of making the render thread
        // wait.
        const TsSharedLock::SharedGuard reading (observer->getLock(), TsSharedLock::Wait::tryOnce);
        if (! reading.isGranted())
        {
            // Once begin has succeeded, the buffer must be ended on every path.
            m_frameBuffer.end();
            return;
        }
        // Only the placing reads the observer; drawing runs after the guard is released.
        placeParticles (*observer);
    }
    drawParticles();
    drawMask();
    m_frameBuffer.end();

    state.reset();
    state.setBlendFunction (GL_SRC_ALPHA, GL_ONE);
    m_frameBuffer.draw (bounds.toFloat());
}

void SpatialHazeDynamicDisplay::placeParticles (const SpatialHazeObserver& observer)
{
    // Zero means no seed is pending, and the exchange clears it so each seed is applied once.
    if (const auto seed = m_pendingSeed.exchange (0); seed != 0)
        m_random.setSeed (seed);

    std::array<juce::uint32, HazeGeometry::numChannels> colours {};
    for (size_t c = 0; c < colours.size(); ++c)
        colours[c] = m_channelColours[c].load (std::memory_order_relaxed);

    const float width = static_cast<float> (getWidth());
    m_placer.setLayout (getLayoutType());
    // The particle side scales with width: 32 pixels at 375 wide, 64 at 750.
    m_placer.startFrame (width, static_cast<float> (getHeight()), particleImageSide * width / particleReferenceWidth);

    // Bin 0 is skipped. A 256-point transform gives bins 1..128, and longer transforms are cut at
    // maxBins, which is what the placer's capacity is sized for.
    const int lastBin = std::min (observer.getLength() / 2, HazeParticlePlacer::maxBins);
    std::array<float, HazeGeometry::numChannels> powers {};
    for (int bin = 1; bin <= lastBin; ++bin)
    {
        for (int c = 0; c < HazeGeometry::numChannels; ++c)
        {
            const Complex value = observer.getBin (c, bin);
            powers[static_cast<size_t> (c)] = static_cast<float> (value.re * value.re + value.im * value.im);
        }
        m_placer.placeBin (HazeBinPlaces::rank (powers), colours, m_random);
    }
}

void SpatialHazeDynamicDisplay::drawParticles()
{
    if (m_placer.size() == 0 || ! m_particleTexture.bind())
        return;

    auto& state = getSurface()->getState();
    state.apply();
    // One batch: a quad and a colour per particle.
    glBegin (GL_QUADS);
    for (int i = 0; i < m_placer.size(); ++i)
    {
        const auto& particle = m_placer[i];
        // Particles placed on top of their predecessor have side 0 and are not drawn.
        if (particle.side <= 0.0f)
            continue;
        const float half = particle.side / 2.0f;
        const float left = particle.x - half, right = particle.x + half, top = particle.y - half, bottom = particle.y + half;
        TsOglStateCache::setGlColour (particle.argb);
        glTexCoord2f (0.0f, 0.0f); glVertex2f (left, top);
        glTexCoord2f (1.0f, 0.0f); glVertex2f (right, top);
        glTexCoord2f (1.0f, 1.0f); glVertex2f (right, bottom);
        glTexCoord2f (0.0f, 1.0f); glVertex2f (left, bottom);
    }
    glEnd();
    // The per-particle colours were set straight into GL, so the state's record of the applied
    // colour is dropped and set again on the next apply.
    state.forgetAppliedColour();
}
