#pragma once

#include "dsp/spectral/SpatialHazeObserver.h"
#include "editor/HazeParticlePlacer.h"
#include "editor/SpeakerCircleDisplay.h"
#include "framework/editor/TsJuceFrameBuffer.h"
#include "framework/editor/TsOglComponentTexture.h"

#include <array>
#include <atomic>

// The spatial haze: every frame, each frequency bin of the observer's latest spectra throws faint
// particles between the directions of its loudest channels into an off-screen buffer that fades a
// little each frame, so steady sounds form clouds and transients leave trails.
class SpatialHazeDynamicDisplay : public SpeakerCircleDisplay, private juce::Timer
{
public:
    SpatialHazeDynamicDisplay();

    // [message thread] Not owned; nothing is drawn until one is set.
    void setObserver (SpatialHazeObserver* observer) noexcept { m_pObserver = observer; }
    void setChannelColour (int hazeChannel, juce::Colour colour) noexcept;
    juce::Colour getChannelColour (int hazeChannel) const noexcept;
    // [any thread] The next frame restarts the particles' random sequence from `seed`.
    void setRandomSeed (std::uint32_t seed) noexcept { m_pendingSeed = seed; }

    void setOwner (TsOglEditor* editor) override;
    void resized() override;

    // [render thread]
    void render (double elapsedMs) override;
    const char* getTypeName() const override { return "SpatialHazeDynamicDisplay"; }

protected:
    // [render thread] On the surface, under the haze.
    virtual void drawBackground() {}
    // [render thread] On the surface, after the background.
    virtual void drawOverlay() {}
    // [render thread] Into the haze buffer, after the frame's particles.
    virtual void drawMask() {}

private:
    void timerCallback() override;
    // [render thread, holding the observer's lock]
    void placeParticles (const SpatialHazeObserver& observer);
    void drawParticles();

    std::atomic<SpatialHazeObserver*> m_pObserver { nullptr };
    std::array<std::atomic<juce::uint32>, HazeGeometry::numChannels> m_channelColours;
    TsJuceFrameBuffer m_frameBuffer;
    TsOglComponentTexture m_particleTexture { "Graph_particle_png" };
    HazeParticlePlacer m_placer;
    HazeXorShiftRandom m_random;
    std::atomic<std::uint32_t> m_pendingSeed { 0 };
};
