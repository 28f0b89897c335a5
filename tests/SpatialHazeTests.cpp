/*
 * Checks SpatialHazeAnalysis, which takes engine blocks at a pre or post tap point, picks an
 * engine channel for each haze channel through kTapChannel, gathers 256-sample frames across
 * blocks and publishes their spectra to an observer read under a TsSharedLock. The tests feed
 * constant channels so bin 0 reads back the level. They cover missing channels, tap selection,
 * partial frames, clear and restart, and end with the lock's shared and exclusive modes and a
 * threaded run of an audio writer, a reader and a clearer.
 */
#include "dsp/spectral/SpatialHazeObserver.h"
#include "dsp/spectral/TsSharedLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
// Each engine channel c carries the constant level[c], so haze bin 0 reads 256 * level.
struct EngineBuffer
{
    EngineBuffer(int channels, int length, float scale = 1.0f)
    {
        for (int c = 0; c < channels; ++c)
            samples.emplace_back(static_cast<size_t>(length), scale * static_cast<float>(c + 1));
        // One raw pointer per channel, the form tap takes.
        for (auto& channel : samples)
            pointers.push_back(channel.data());
    }
    int numChannels() const { return static_cast<int>(samples.size()); }
    int length() const { return static_cast<int>(samples[0].size()); }
    std::vector<std::vector<float>> samples;
    std::vector<const float*> pointers;
};

class Haze : public ::testing::Test
{
protected:
    // Each test starts from a prepared analysis whose observer holds no frame yet.
    void SetUp() override { analysis.prepare(); }

    void tap(int point, const EngineBuffer& buffer, bool hazeDisplayOn)
    {
        analysis.tap(point, buffer.pointers.data(), buffer.numChannels(), buffer.length(), hazeDisplayOn);
    }

    double dc(int hazeChannel) { return analysis.getObserver().getBin(hazeChannel, 0).re; }

    SpatialHazeAnalysis analysis;
};
} // namespace

TEST_F(Haze, HoldersAreEmptyBeforeAudio)
{
    EXPECT_EQ(analysis.getObserver().getLength(), 0);
    EXPECT_EQ(analysis.getObserver().getNumBins(), 0);
}

TEST_F(Haze, ChannelMapAndMissingChannels)
{
    for (int channels : {6, 8})
    {
        analysis.prepare();
        tap(SpatialHazeAnalysis::kPointPost, EngineBuffer(channels, 512), false);
        ASSERT_EQ(analysis.getObserver().getLength(), 256);
        for (int h = 0; h < SpatialHazeObserver::kChannels; ++h)
        {
            const int source = SpatialHazeAnalysis::kTapChannel[static_cast<size_t>(h)];
            // Haze channels whose source lies past the engine's channel count read 0; the others
            // read 256 times the source's level.
            const double expected = source < channels ? 256.0 * (source + 1) : 0.0;
            EXPECT_NEAR(dc(h), expected, 1.0e-9) << channels << " channels, haze channel " << h;
        }
    }
}

TEST_F(Haze, HazeDisplaySelectsTheTapPoint)
{
    // Haze channel 0 reads level 1 from pre and 0.5 from post, so 256 or 128 shows which tap the
    // flag chose.
    const EngineBuffer pre(8, 256, 1.0f), post(8, 256, 0.5f);
    for (bool hazeDisplayOn : {true, false})
    {
        analysis.prepare();
        tap(SpatialHazeAnalysis::kPointPre, pre, hazeDisplayOn);
        tap(SpatialHazeAnalysis::kPointPost, post, hazeDisplayOn);
        EXPECT_NEAR(dc(0), hazeDisplayOn ? 256.0 : 128.0, 1.0e-9) << "HazeDisplay " << hazeDisplayOn;
    }
}

TEST_F(Haze, PartialFramesWaitAndClearZeroesUntilTheNextFrame)
{
    // 200 samples stay pending; 56 more complete the 256-sample frame, and haze channel 1 then
    // reads 256 × 2 = 512.
    tap(SpatialHazeAnalysis::kPointPost, EngineBuffer(8, 200), false);
    EXPECT_EQ(analysis.getObserver().getLength(), 0) << "no complete frame yet";
    tap(SpatialHazeAnalysis::kPointPost, EngineBuffer(8, 56), false);
    EXPECT_NEAR(dc(1), 512.0, 1.0e-9);

    // clear zeroes the published bins at once; the next full frame, at scale 2, replaces them with
    // 1024.
    analysis.getObserver().clear();
    EXPECT_EQ(dc(1), 0.0);
    tap(SpatialHazeAnalysis::kPointPost, EngineBuffer(8, 256, 2.0f), false);
    EXPECT_NEAR(dc(1), 1024.0, 1.0e-9);
}

// Blocks that end inside a frame: the frame completes in the next block, as one block would give it.
TEST_F(Haze, FramesDoNotDependOnHowBlocksCutThem)
{
    // Each sample is a sine of its absolute index, so every way of cutting gives the same stream;
    // the last complete frame ends at 768, while blocks of 100 and 300 leave 32 and 132 samples
    // pending.
    const auto lastFrame = [this](int blockLength) {
        analysis.prepare();
        for (int start = 0; start < 768; start += blockLength)
        {
            EngineBuffer block(8, blockLength);
            for (int c = 0; c < block.numChannels(); ++c)
                for (int i = 0; i < blockLength; ++i)
                    block.samples[static_cast<size_t>(c)][static_cast<size_t>(i)] = std::sin(0.05f * static_cast<float>((start + i) * (c + 1)));
            tap(SpatialHazeAnalysis::kPointPost, block, false);
        }
        std::vector<double> bins;
        for (int k = 0; k < analysis.getObserver().getNumBins(); ++k)
            bins.push_back(analysis.getObserver().getBin(3, k).im);
        return bins;
    };
    const auto whole = lastFrame(256);
    // A 256-sample frame yields 129 bins, 0 through 128.
    ASSERT_EQ(whole.size(), 129u);
    for (int blockLength : {100, 300, 384})
        EXPECT_EQ(lastFrame(blockLength), whole) << "blocks of " << blockLength;
}

TEST_F(Haze, RestartDropsTheFrameInProgress)
{
    // If the 200 pending samples at scale 4 were kept, they would enter the frame and move bin 0
    // away from 512.
    tap(SpatialHazeAnalysis::kPointPost, EngineBuffer(8, 200, 4.0f), false);
    analysis.restart();
    tap(SpatialHazeAnalysis::kPointPost, EngineBuffer(8, 256), false);
    EXPECT_NEAR(dc(1), 512.0, 1.0e-9) << "the frame holds only what came after the restart";
}

TEST(TsSharedLock, ModesExcludeEachOtherAndReleaseOnlyWhatWasGranted)
{
    TsSharedLock lock("test");
    {
        TsSharedLock::SharedGuard first(lock, TsSharedLock::Wait::tryOnce);
        TsSharedLock::SharedGuard second(lock, TsSharedLock::Wait::tryOnce);
        TsSharedLock::ExclusiveGuard writer(lock, TsSharedLock::Wait::tryOnce);
        EXPECT_TRUE(first.isGranted());
        EXPECT_TRUE(second.isGranted());
        EXPECT_FALSE(writer.isGranted());
    }
    {
        TsSharedLock::ExclusiveGuard writer(lock, TsSharedLock::Wait::tryOnce);
        TsSharedLock::SharedGuard reader(lock, TsSharedLock::Wait::tryOnce);
        EXPECT_TRUE(writer.isGranted());
        EXPECT_FALSE(reader.isGranted());
    }
    // Granted only if every guard above released its hold on leaving scope and the refused ones
    // released nothing.
    TsSharedLock::ExclusiveGuard again(lock, TsSharedLock::Wait::tryOnce);
    EXPECT_TRUE(again.isGranted());
}

// Run under ThreadSanitizer: audio thread publishing, a render thread reading, a GUI thread clearing.
TEST_F(Haze, AudioWriterReaderAndClearRunConcurrently)
{
    // 512 samples per tap complete two frames each time.
    const EngineBuffer block(8, 512);
    std::atomic<bool> done{false};
    std::atomic<int> framesRead{0};

    std::thread reader([&] {
        SpatialHazeObserver& observer = analysis.getObserver();
        while (!done.load())
        {
            // A refused try or an empty observer just sends the loop round again.
            TsSharedLock::SharedGuard hold(observer.getLock(), TsSharedLock::Wait::tryOnce);
            if (!hold.isGranted() || observer.getNumBins() == 0)
                continue;
            const double value = observer.getBin(0, 0).re;
            // Channel 0 carries level 1, so a read sees either 256 or the 0 left by a clear, and
            // the constant signal leaves every other bin at 0.
            EXPECT_TRUE(value == 0.0 || value == 256.0) << value;
            for (int k = 1; k < observer.getNumBins(); ++k)
                EXPECT_NEAR(observer.getBin(3, k).re, 0.0, 1.0e-9);
            ++framesRead;
        }
    });
    std::thread clearer([&] {
        for (int i = 0; i < 50 && !done.load(); ++i)
        {
            analysis.getObserver().clear();
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 2000; ++i)
        tap(SpatialHazeAnalysis::kPointPost, block, false);
    done = true;
    reader.join();
    clearer.join();
    // The reader must have seen at least one published frame, or the checks above proved nothing.
    EXPECT_GT(framesRead.load(), 0);
}
