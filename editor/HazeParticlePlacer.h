#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

// Where the haze's particles go: each frequency bin throws a few faint particles between the
// directions of its loudest channels, further out the louder they are. Pure arithmetic, so that it
// runs (and is tested) without OpenGL; the display draws what it places.
namespace HazeGeometry
{
constexpr int numChannels = 9; // L, R, Ls, Rs, Lsr, Rsr, C, extra 7, extra 8
constexpr int channelL = 0, channelR = 1, channelLs = 2, channelRs = 3, channelLsr = 4, channelRsr = 5, channelC = 6;

// Radians clockwise from straight ahead, by layout type (the bus's channel count; 10 before one is set).
std::array<float, numChannels> speakerAngles (int layoutType) noexcept;

// 20 log10 of a power; -1e10 for anything below 1e-10.
float decibels (float power) noexcept;
} // namespace HazeGeometry

// Uniform numbers in [0, 1).
class HazeRandomSource
{
public:
    virtual ~HazeRandomSource() = default;
    virtual float nextUniform() noexcept = 0;
};

class HazeXorShiftRandom : public HazeRandomSource
{
public:
    explicit HazeXorShiftRandom (std::uint32_t seed) noexcept { setSeed (seed); }
    void setSeed (std::uint32_t seed) noexcept { m_state = seed != 0 ? seed : 0x9e3779b9u; }
    float nextUniform() noexcept override;

private:
    std::uint32_t m_state;
};

// The four loudest haze channels of one bin, loudest first; empty places are channel -1, power 0.
struct HazeBinPlaces
{
    std::array<int, 4> channels { { -1, -1, -1, -1 } };
    std::array<float, 4> powers {};

    // Strict comparisons: on equal power the lower channel stays ahead, and silence takes no place.
    static HazeBinPlaces rank (const std::array<float, HazeGeometry::numChannels>& powers) noexcept;
};

struct HazeParticle
{
    float x = 0.0f, y = 0.0f, side = 0.0f;
    juce::uint32 argb = 0;
};

// [render thread] Collects one frame's particles into fixed storage: nothing is allocated per frame.
class HazeParticlePlacer
{
public:
    static constexpr int particlesPerBin = 6;
    static constexpr int maxBins = 128; // a 256-point transform
    static constexpr int capacity = particlesPerBin * maxBins;

    void setLayout (int layoutType) noexcept;
    // Empties the frame; particles of side `particleSide` are placed in a width x height area.
    void startFrame (float width, float height, float particleSide) noexcept;
    // Throws up to particlesPerBin particles; `colours` are ARGB per haze channel.
    void placeBin (const HazeBinPlaces& places, const std::array<juce::uint32, HazeGeometry::numChannels>& colours,
                   HazeRandomSource& random) noexcept;

    int size() const noexcept { return m_count; }
    const HazeParticle& operator[] (int index) const noexcept { return m_particles[static_cast<size_t> (index)]; }

private:
    struct Weights
    {
        std::array<float, 4> w {};
        float total = 0.0f;
        int positive = 0;
    };

    static int weightedPlace (const Weights& weights, float u, int fallback) noexcept;
    void placeParticle (const HazeBinPlaces& places, int a, int b, float spread, const std::array<juce::uint32, HazeGeometry::numChannels>& colours,
                        HazeRandomSource& random) noexcept;

    int m_layoutType = 10;
    std::array<float, HazeGeometry::numChannels> m_angles = HazeGeometry::speakerAngles (10);
    float m_centreX = 0.0f, m_centreY = 0.0f, m_radius = 0.0f, m_side = 0.0f;
    float m_previousX = 0.0f, m_previousY = 0.0f;
    std::array<HazeParticle, capacity> m_particles {};
    int m_count = 0;
};
