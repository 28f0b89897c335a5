#include "dsp/downmix/DownmixMeters.h"
#include "dsp/spectral/TsJuceObserver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

namespace
{
std::atomic<std::int64_t> fakeNow{1000};

std::int64_t fakeClock() noexcept
{
    return fakeNow.load();
}

// A block of `channels` channels, each a constant of the given amplitude.
struct Block
{
    explicit Block(std::vector<float> amplitudes, int length = 64)
    {
        for (float a : amplitudes)
            samples.emplace_back(static_cast<size_t>(length), a);
        for (auto& channel : samples)
            pointers.push_back(channel.data());
    }
    void feed(TsJuceObserverLevelMeter& meter) const
    {
        meter.observeTimeData(pointers.data(), static_cast<int>(pointers.size()), static_cast<int>(samples[0].size()));
    }
    std::vector<std::vector<float>> samples;
    std::vector<const float*> pointers;
};

class LevelMeter : public ::testing::Test
{
protected:
    float readAfter(int milliseconds)
    {
        fakeNow += milliseconds;
        return meter.getLevelDb();
    }

    TsJuceObserverLevelMeter meter{fakeClock};
};

const float halfScaleDb = static_cast<float>(20.0 * std::log10(0.5));
} // namespace

TEST_F(LevelMeter, FallsAtMostPointFourDbPerThirtyMillisecondsToTheNewPeaks)
{
    meter.setChannel(0);
    Block({1.0f}).feed(meter);
    EXPECT_FLOAT_EQ(readAfter(30), 0.0f);
    for (int read = 1; read <= 20; ++read)
    {
        Block({0.5f}).feed(meter);
        EXPECT_NEAR(readAfter(30), std::max(-0.4f * read, halfScaleDb), 1.0e-4f) << "read " << read;
    }
    Block({1.0f}).feed(meter);
    EXPECT_FLOAT_EQ(readAfter(30), 0.0f) << "a new peak shows at once";
}

TEST_F(LevelMeter, SilenceAndUnfedMeters)
{
    meter.setChannel(0);
    meter.setOffset(3.0f);
    meter.setDecayRate(TsJuceObserverLevelMeter::kNoFall);
    Block({0.0f}).feed(meter);
    EXPECT_EQ(readAfter(30), TsJuceObserverLevelMeter::kSilenceDb + 3.0f);

    meter.setDecayRate(TsJuceObserverLevelMeter::kDefaultDecayDbPerSecond);
    Block({0.5f}).feed(meter);
    EXPECT_NEAR(readAfter(30), halfScaleDb + 3.0f, 1.0e-4f);
    // Not fed since: the last peak repeats instead of falling.
    EXPECT_NEAR(readAfter(30), halfScaleDb + 3.0f, 1.0e-4f);
    EXPECT_NEAR(readAfter(3000), halfScaleDb + 3.0f, 1.0e-4f);
    EXPECT_NEAR(meter.getHeldLevelDb(), halfScaleDb + 3.0f, 1.0e-4f);
}

TEST_F(LevelMeter, ClearShowsTheNoDataMarkLessTheFall)
{
    meter.setChannel(0);
    Block({1.0f}).feed(meter);
    EXPECT_FLOAT_EQ(readAfter(30), 0.0f);
    meter.clear();
    EXPECT_NEAR(readAfter(30), TsJuceObserverLevelMeter::kNoDataMark - 0.4f, 1.0e-3f);
    EXPECT_EQ(meter.getHeldLevelDb(), TsJuceObserverLevelMeter::kSilenceDb);
}

TEST_F(LevelMeter, ChannelSelection)
{
    const struct
    {
        int channel;
        std::vector<float> amplitudes;
        float expectedDb;
    } cases[] = {
        {TsJuceObserverLevelMeter::kMidChannel, {1.0f, -1.0f}, TsJuceObserverLevelMeter::kSilenceDb},
        {TsJuceObserverLevelMeter::kSideChannel, {1.0f, -1.0f}, 0.0f},
        {TsJuceObserverLevelMeter::kMidChannel, {0.5f, 0.5f}, halfScaleDb},
        {TsJuceObserverLevelMeter::kMidChannel, {1.0f}, TsJuceObserverLevelMeter::kSilenceDb},
        {TsJuceObserverLevelMeter::kLargestChannel, {0.25f, -0.5f, 0.1f}, halfScaleDb},
        {1, {0.25f, -0.5f, 0.1f}, halfScaleDb},
        {3, {1.0f, 1.0f, 1.0f}, TsJuceObserverLevelMeter::kSilenceDb},
        {TsJuceObserverLevelMeter::kNoChannel, {1.0f}, TsJuceObserverLevelMeter::kSilenceDb},
    };
    for (const auto& c : cases)
    {
        TsJuceObserverLevelMeter fresh(fakeClock);
        fresh.setChannel(c.channel);
        fresh.setDecayRate(TsJuceObserverLevelMeter::kNoFall);
        Block(c.amplitudes).feed(fresh);
        EXPECT_NEAR(fresh.getLevelDb(), c.expectedDb, 1.0e-4f) << "channel " << c.channel;
    }
}

TEST(DownmixMeters, BindsChannelsAndFeedsOutputsSilenceUnlessMonitored)
{
    DownmixMeters meters;
    for (int i = 0; i < DownmixMeters::kInputs; ++i)
    {
        EXPECT_EQ(meters.inputMeter(i).getChannel(), i);
        EXPECT_EQ(meters.nodeMeter(i).getChannel(), i);
    }
    const Block stereo({1.0f, 0.5f});
    meters.outputMeter(0).getLevelDb();
    meters.observeOutputs(stereo.pointers.data(), 2, 64, false);
    meters.outputMeter(0).getLevelDb();
    EXPECT_EQ(meters.outputMeter(0).getHeldLevelDb(), TsJuceObserverLevelMeter::kSilenceDb);
    meters.observeOutputs(stereo.pointers.data(), 2, 64, true);
    meters.outputMeter(0).getLevelDb();
    meters.outputMeter(1).getLevelDb();
    EXPECT_FLOAT_EQ(meters.outputMeter(0).getHeldLevelDb(), 0.0f);
    EXPECT_NEAR(meters.outputMeter(1).getHeldLevelDb(), halfScaleDb, 1.0e-4f);
}
