#include "editor/HazeParticlePlacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace HazeGeometry;

constexpr float size = 200.0f, centre = size / 2.0f, rim = size / 2.0f, side = 10.0f;

// The bin power of a sine of the given peak level in a 256-point frame without window.
float sinePower (float dbfs)
{
    const float magnitude = 128.0f * std::pow (10.0f, dbfs / 20.0f);
    return magnitude * magnitude;
}

// Fails the test when asked for a number: the placement must not be random.
struct NoRandom : HazeRandomSource
{
    float nextUniform() noexcept override
    {
        ADD_FAILURE() << "a random number was drawn";
        return 0.0f;
    }
};

struct Placed
{
    float degrees, distance;
};

// Places one bin whose channel powers are given, and answers where its particles went.
std::vector<Placed> place (int layout, const std::array<float, numChannels>& powers, HazeRandomSource& random)
{
    HazeParticlePlacer placer;
    placer.setLayout (layout);
    placer.startFrame (size, size, side);
    std::array<juce::uint32, numChannels> colours {};
    colours.fill (0xffffffff);
    placer.placeBin (HazeBinPlaces::rank (powers), colours, random);
    std::vector<Placed> placed;
    for (int i = 0; i < placer.size(); ++i)
    {
        const float dx = placer[i].x - centre, dy = centre - placer[i].y;
        placed.push_back ({ juce::radiansToDegrees (std::atan2 (dx, dy)), std::hypot (dx, dy) });
    }
    return placed;
}

std::array<float, numChannels> only (std::initializer_list<std::pair<int, float>> channelPowers)
{
    std::array<float, numChannels> powers {};
    for (auto [channel, power] : channelPowers)
        powers[static_cast<size_t> (channel)] = power;
    return powers;
}
} // namespace

TEST (HazeParticles, RankKeepsTheFourLoudestLowerChannelFirstOnTiesAndSilenceTakesNoPlace)
{
    const auto places = HazeBinPlaces::rank ({ 1.0f, 5.0f, 0.0f, 5.0f, 2.0f, 0.0f, 3.0f, 0.5f, 0.0f });
    EXPECT_EQ (places.channels, (std::array<int, 4> { 1, 3, 6, 4 }));
    EXPECT_EQ (places.powers, (std::array<float, 4> { 5.0f, 5.0f, 3.0f, 2.0f }));

    const auto sparse = HazeBinPlaces::rank (only ({ { channelC, 1.0f } }));
    EXPECT_EQ (sparse.channels, (std::array<int, 4> { channelC, -1, -1, -1 }));
    EXPECT_EQ (sparse.powers, (std::array<float, 4> { 1.0f, 0.0f, 0.0f, 0.0f }));
}

// A tone on L alone: every particle on the -30 degree ray, from the centre at -50 "dB" of power
// to the rim at +50; a 0 dBFS sine sits at the rim, a -60 dBFS sine near the centre.
TEST (HazeParticles, ToneOnLeftLiesOnItsRayAtTheDistanceOfItsLevel)
{
    NoRandom random;
    struct Case
    {
        float dbfs, expectedReach;
    };
    for (const auto& c : { Case { 0.0f, 1.0f }, Case { -20.0f, (20.0f * std::log10 (sinePower (-20.0f)) + 50.0f) / 100.0f },
                           Case { -60.0f, (20.0f * std::log10 (sinePower (-60.0f)) + 50.0f) / 100.0f } })
    {
        const auto placed = place (8, only ({ { channelL, sinePower (c.dbfs) } }), random);
        ASSERT_EQ (placed.size(), 6u) << c.dbfs << " dBFS";
        for (const auto& p : placed)
        {
            EXPECT_NEAR (p.degrees, -30.0f, 0.01f) << c.dbfs << " dBFS";
            EXPECT_NEAR (p.distance, c.expectedReach * rim, 0.01f) << c.dbfs << " dBFS";
        }
    }
    EXPECT_LT (place (8, only ({ { channelL, sinePower (-60.0f) } }), random)[0].distance, 0.2f * rim);
}

// Alone, or with C among the three loudest (where the pair would otherwise be drawn at random).
TEST (HazeParticles, EqualLeftAndRightSitStraightAhead)
{
    NoRandom noRandom;
    HazeXorShiftRandom random (99);
    const float power = sinePower (-12.0f);
    for (int layout : { 6, 8 })
    {
        for (const auto& p : place (layout, only ({ { channelL, power }, { channelR, power } }), noRandom))
            EXPECT_NEAR (p.degrees, 0.0f, 0.01f) << "layout " << layout;
        for (const auto& p : place (layout, only ({ { channelL, power }, { channelR, power }, { channelC, power / 4 }, { channelLs, power / 8 } }), random))
            EXPECT_NEAR (p.degrees, 0.0f, 0.01f) << "layout " << layout << ", with C";
    }
}

// Between Ls and Rs (and, in 7.1, Lsr and Rsr) the particles go round the back, whichever is louder.
TEST (HazeParticles, SurroundPairsPassBehindTheListenerNeverInFront)
{
    NoRandom random;
    struct Case
    {
        int layout, left, right;
        float surroundDegrees;
    };
    for (const auto& c : { Case { 6, channelLs, channelRs, 120.0f }, Case { 8, channelLs, channelRs, 100.0f },
                           Case { 8, channelLsr, channelRsr, 145.0f } })
        for (float rightDb : { -10.0f, -25.0f, -3.0f })
        {
            const auto placed = place (c.layout, only ({ { c.left, sinePower (-10.0f) }, { c.right, sinePower (rightDb) } }), random);
            ASSERT_EQ (placed.size(), 6u);
            for (const auto& p : placed)
                EXPECT_GE (std::abs (p.degrees), c.surroundDegrees - 0.01f) << "layout " << c.layout << ", right at " << rightDb << " dBFS";
            if (rightDb == -10.0f)
            {
                EXPECT_NEAR (std::abs (placed[0].degrees), 180.0f, 0.01f) << "an equal pair sits straight behind";
            }
        }
}

// Three or more places draw a weighted random pair and spread the particles between them.
TEST (HazeParticles, ThreePlacesSpreadRandomlyBetweenTheirDirections)
{
    HazeXorShiftRandom random (12345);
    // L and R unequal: equal ones with C would all sit straight ahead.
    const auto powers = only ({ { channelL, sinePower (-6.0f) }, { channelR, sinePower (-7.0f) }, { channelC, sinePower (-6.0f) } });
    float lowest = 180.0f, highest = -180.0f;
    for (int frame = 0; frame < 40; ++frame)
        for (const auto& p : place (8, powers, random))
        {
            lowest = std::min (lowest, p.degrees);
            highest = std::max (highest, p.degrees);
            EXPECT_GE (p.degrees, -30.01f);
            EXPECT_LE (p.degrees, 30.01f);
        }
    EXPECT_LT (lowest, -10.0f);
    EXPECT_GT (highest, 10.0f);
}

TEST (HazeParticles, SilenceAndQuietBinsThrowNothing)
{
    NoRandom random;
    EXPECT_TRUE (place (8, {}, random).empty());
    // -50 "dB" of power and below sit at the centre: nothing is drawn.
    const float atCentre = std::pow (10.0f, -50.0f / 20.0f);
    EXPECT_TRUE (place (8, only ({ { channelL, atCentre }, { channelR, atCentre }, { channelC, atCentre }, { channelLs, atCentre } }), random).empty());
}

TEST (HazeParticles, ParticlesNearThePreviousOneShrinkAndColourFollowsLevel)
{
    NoRandom random;
    HazeParticlePlacer placer;
    placer.startFrame (size, size, side);
    std::array<juce::uint32, numChannels> colours {};
    colours[channelR] = 0xff00ff00;
    placer.placeBin (HazeBinPlaces::rank (only ({ { channelR, sinePower (0.0f) } })), colours, random);
    ASSERT_EQ (placer.size(), 6);
    // The first particle is far from the start (0, 0): full size; the others fall on it: none.
    EXPECT_FLOAT_EQ (placer[0].side, side);
    for (int i = 1; i < placer.size(); ++i)
        EXPECT_FLOAT_EQ (placer[i].side, 0.0f);
    // From opaque black towards green by 0.15 at the rim.
    EXPECT_EQ (placer[0].argb, 0xff002600u);
}

TEST (HazeParticles, AFrameHoldsEveryBinOfA256PointTransform)
{
    HazeXorShiftRandom random (7);
    HazeParticlePlacer placer;
    placer.startFrame (size, size, side);
    std::array<juce::uint32, numChannels> colours {};
    const auto loud = HazeBinPlaces::rank ({ 1e4f, 2e4f, 3e4f, 4e4f, 5e4f, 6e4f, 7e4f, 0.0f, 0.0f });
    for (int bin = 0; bin < HazeParticlePlacer::maxBins + 3; ++bin)
        placer.placeBin (loud, colours, random);
    EXPECT_EQ (placer.size(), HazeParticlePlacer::capacity);
}
