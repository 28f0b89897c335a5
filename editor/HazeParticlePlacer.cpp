/*
 * Turns one frame's per-bin channel powers into particle positions, colours and sizes.
 * HazeBinPlaces::rank reduces a bin's nine powers to its four loudest channels.
 * HazeParticlePlacer::placeBin weighs those places by level and picks pairs of them, and
 * placeParticle puts each particle between the pair's speaker directions, at a distance set by the
 * first place's level. startFrame must come before each frame's bins, and setLayout picks the
 * speaker angles that all later placements use.
 */
#include "editor/HazeParticlePlacer.h"

#include <cmath>

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;

// How far out a place's particles sit, 0 (centre) .. 1 (rim): -50 dB at the centre, +50 dB at the rim.
float reach (float power) noexcept
{
    // Example: power 1 is 0 dB and reaches 0.5, power 0.01 is -40 dB and reaches 0.1, and anything
    // at or below -50 dB stays at the centre.
    return juce::jlimit (0.0f, 1.0f, (HazeGeometry::decibels (power) + 50.0f) / 100.0f);
}

// Each ARGB component from `from` towards `to` by `amount`.
std::array<float, 4> mix (const std::array<float, 4>& from, const std::array<float, 4>& to, float amount) noexcept
{
    std::array<float, 4> mixed {};
    for (size_t k = 0; k < mixed.size(); ++k)
        mixed[k] = from[k] + (to[k] - from[k]) * amount;
    return mixed;
}

std::array<float, 4> components (juce::uint32 argb) noexcept
{
    // Alpha, red, green, blue in that order, the order packed expects.
    return { static_cast<float> (argb >> 24), static_cast<float> ((argb >> 16) & 0xff), static_cast<float> ((argb >> 8) & 0xff),
             static_cast<float> (argb & 0xff) };
}

juce::uint32 packed (const std::array<float, 4>& argb) noexcept
{
    juce::uint32 value = 0;
    // Each component is rounded, clamped to 0..255 and shifted in from the low end, so the first
    // element lands in the top byte.
    for (float component : argb)
        value = (value << 8) | static_cast<juce::uint32> (juce::jlimit (0, 255, juce::roundToInt (component)));
    return value;
}
} // namespace

std::array<float, HazeGeometry::numChannels> HazeGeometry::speakerAngles (int layoutType) noexcept
{
    // Degrees of L, R, Ls, Rs, Lsr, Rsr, C, extra 7, extra 8.
    static constexpr std::array<float, numChannels> fiveOne { -30, 30, -120, 120, 0, 0, 0, 0, 0 };
    static constexpr std::array<float, numChannels> sevenOne { -30, 30, -100, 100, -145, 145, 0, 0, 0 };
    static constexpr std::array<float, numChannels> nineOne { -30, 30, -100, 100, -145, 145, 0, -90, 90 };
    // Layouts of up to 6 channels use the 5.1 angles, 7 or 8 use the 7.1 angles, and anything
    // larger, including the default 10, uses the 9.1 angles.
    const auto& degrees = layoutType <= 6 ? fiveOne : (layoutType <= 8 ? sevenOne : nineOne);
    std::array<float, numChannels> radians {};
    for (size_t i = 0; i < radians.size(); ++i)
        radians[i] = juce::degreesToRadians (degrees[i]);
    return radians;
}

float HazeGeometry::decibels (float power) noexcept
{
    return power < 1.0e-10f ? -1.0e10f : 20.0f * std::log10 (power);
}

float HazeXorShiftRandom::nextUniform() noexcept
{
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    // The top 24 of the 32 state bits, scaled by 2^-24, give [0, 1). These shifts never turn a
    // nonzero state into zero, which is why setSeed avoids 0.
    return static_cast<float> (m_state >> 8) * (1.0f / 16777216.0f);
}

HazeBinPlaces HazeBinPlaces::rank (const std::array<float, HazeGeometry::numChannels>& powers) noexcept
{
    HazeBinPlaces places;
    for (int channel = 0; channel < HazeGeometry::numChannels; ++channel)
    {
        const float power = powers[static_cast<size_t> (channel)];
        // Insertion into a descending list of four: the first place this power beats takes it, and
        // weaker entries move down, dropping the last. Example: L = 4, R = 4, C = 9 gives C, L, R,
        // then an empty place, because R does not beat the equal L.
        for (size_t place = 0; place < places.powers.size(); ++place)
        {
            if (! (power > places.powers[place]))
                continue;
            for (size_t later = places.powers.size() - 1; later > place; --later)
            {
                places.powers[later] = places.powers[later - 1];
                places.channels[later] = places.channels[later - 1];
            }
            places.powers[place] = power;
            places.channels[place] = channel;
            break;
        }
    }
    return places;
}

void HazeParticlePlacer::setLayout (int layoutType) noexcept
{
    if (layoutType == m_layoutType)
        return;
    m_layoutType = layoutType;
    m_angles = HazeGeometry::speakerAngles (layoutType);
}

void HazeParticlePlacer::startFrame (float width, float height, float particleSide) noexcept
{
    m_centreX = width / 2.0f;
    m_centreY = height / 2.0f;
    // The circle fits the smaller side, so reach 1 lands on that side's edge.
    m_radius = std::min (width, height) / 2.0f;
    m_side = particleSide;
    m_count = 0;
}

int HazeParticlePlacer::weightedPlace (const Weights& weights, float u, int fallback) noexcept
{
    // Roulette selection. Example: weights 1, 0.5, 0.5, 0 with total 2 and u = 0.6 leave 1.2, then
    // 0.2, then -0.3, so place 1 is chosen.
    float left = u * weights.total;
    for (int place = 0; place < 4; ++place)
    {
        left -= weights.w[static_cast<size_t> (place)];
        if (left <= 0.0f)
            return place;
    }
    // Reached only when rounding leaves a remainder after all four places.
    return fallback;
}

void HazeParticlePlacer::placeBin (const HazeBinPlaces& places, const std::array<juce::uint32, HazeGeometry::numChannels>& colours,
                                   HazeRandomSource& random) noexcept
{
    // Places are loudest first: when the loudest sits at the centre, every particle would.
    if (reach (places.powers[0]) <= 0.0f)
        return;

    Weights weights;
    for (size_t j = 0; j < weights.w.size(); ++j)
    {
        // 0 dB weighs 2/3, +50 dB weighs 1, and -100 dB or less weighs nothing.
        weights.w[j] = std::max (0.0f, (HazeGeometry::decibels (places.powers[j]) + 100.0f) / 150.0f);
        weights.total += weights.w[j];
        weights.positive += weights.w[j] > 0.0f ? 1 : 0;
    }

    for (int n = 0; n < particlesPerBin; ++n)
    {
        // The loudest place passed the reach check, so it is above -50 dB and weighs more than
        // 1/3, which makes positive at least 1. With one place, every particle sits on its
        // direction; with two, they sit at a fixed point between places 0 and 1.
        if (weights.positive <= 2)
        {
            placeParticle (places, 0, std::max (0, weights.positive - 1), 0.0f, colours, random);
            continue;
        }
        const int a = weightedPlace (weights, random.nextUniform(), 0);
        int b = a;
        // Up to five redraws look for a second place unlike the first; if all fail, b stays equal
        // to a.
        for (int draw = 0; draw < 5 && b == a; ++draw)
            b = weightedPlace (weights, random.nextUniform(), b);
        // Spread grows as weight spreads past the loudest place. Weights 0.6, 0.3, 0.3 give 1.2 /
        // 0.6 - 2 = 0, and three equal weights give 1.
        const float spread = juce::jlimit (0.0f, 1.0f, (weights.w[0] > 0.0f ? weights.total / weights.w[0] : 1.0f) - 2.0f);
        placeParticle (places, a, b, spread, colours, random);
    }
}

void HazeParticlePlacer::placeParticle (const HazeBinPlaces& places, int a, int b, float spread,
                                        const std::array<juce::uint32, HazeGeometry::numChannels>& colours, HazeRandomSource& random) noexcept
{
    const int channelA = places.channels[static_cast<size_t> (a)];
    int channelB = places.channels[static_cast<size_t> (b)];
    if (channelA < 0 || m_count >= capacity)
        return;
    if (channelB < 0)
        channelB = channelA;

    const float levelA = reach (places.powers[static_cast<size_t> (a)]);
    const float rA = levelA * m_radius, rB = reach (places.powers[static_cast<size_t> (b)]) * m_radius;
    if (rA <= 0.0f)
        return;

    using namespace HazeGeometry;
    const float angleA = m_angles[static_cast<size_t> (channelA)];
    float angleB = m_angles[static_cast<size_t> (channelB)];
    // Between the surrounds of a pair the particles pass behind the listener, never in front.
    const bool rearPairs = m_layoutType == 8;
    // Ls is at -120 degrees and Rs at +120, so plain interpolation would cross 0. Moving the far
    // angle a full turn makes the path cross 180 instead. The Lsr/Rsr pair gets this only in
    // layout 8.
    if ((channelA == channelLs && channelB == channelRs) || (rearPairs && channelA == channelLsr && channelB == channelRsr))
        angleB -= twoPi;
    else if ((channelA == channelRs && channelB == channelLs) || (rearPairs && channelA == channelRsr && channelB == channelLsr))
        angleB += twoPi;

    // With no spread, equal reaches give t = 0.5 and a louder B pulls towards B. Spread replaces
    // part of that with a random share scaled by rB / rA.
    float t = rB / (rB + rA) * (1.0f - spread);
    if (spread > 0.0f)
        t += random.nextUniform() * rB / rA * spread;
    float angle = (1.0f - t) * angleA + t * angleB;

    const auto loudest3 = [&places] (int channel) {
        return places.channels[0] == channel || places.channels[1] == channel || places.channels[2] == channel;
    };
    if (loudest3 (channelL) && loudest3 (channelR) && loudest3 (channelC))
    {
        float powerL = -1.0f, powerR = -2.0f;
        for (size_t j = 0; j < 3; ++j)
        {
            powerL = places.channels[j] == channelL ? places.powers[j] : powerL;
            powerR = places.channels[j] == channelR ? places.powers[j] : powerR;
        }
        if (powerL == powerR)
            angle = 0.0f;
    }

    HazeParticle& particle = m_particles[static_cast<size_t> (m_count++)];
    // Angle 0 points up and angles grow clockwise. The distance is always the first place's reach.
    particle.x = m_centreX + std::sin (angle) * rA;
    particle.y = m_centreY - std::cos (angle) * rA;

    const auto between = mix (components (colours[static_cast<size_t> (channelA)]), components (colours[static_cast<size_t> (channelB)]), t);
    // The colour moves from opaque black towards the channel colour by at most 15 % (at full
    // reach), so each particle is faint and only builds up across frames.
    particle.argb = packed (mix ({ 255.0f, 0.0f, 0.0f, 0.0f }, between, 0.15f * levelA));

    // A particle close to the one before it is drawn smaller, so dense clouds do not saturate.
    const float moved = std::hypot (particle.x - m_previousX, particle.y - m_previousY);
    // A particle on the previous one's spot gets side 0, and one that moved a full side or more
    // gets full size.
    float factor = m_side > 0.0f ? std::min (moved, m_side) / m_side : 0.0f;
    // Centre particles in the upper half shrink near straight ahead: at 0.05 rad the factor is
    // capped at 0.5, and the cap never falls below 0.3.
    if (channelA == channelC && particle.y < m_centreY)
        factor = std::min (factor, juce::jlimit (0.3f, 1.0f, std::abs (10.0f * angle)));
    particle.side = m_side * factor;
    m_previousX = particle.x;
    m_previousY = particle.y;
}
