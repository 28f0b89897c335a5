#include "DownmixTestSupport.h"

#include <mutex>
#include <thread>

using namespace zephra::test;

namespace
{
struct Report
{
    int channel, lag, votes, result, window;
};

// Records what the seek thread reports, with the number of windows analysed at that moment.
struct SeekRecorder : NotifyDelayListener
{
    explicit SeekRecorder (DelayCalculationThread& threadToWatch) : thread (threadToWatch) { thread.addListener (this); }
    ~SeekRecorder() override { thread.removeListener (this); }

    void delayFound (int channel, int lag, int votes, int result) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        reports.push_back ({ channel, lag, votes, result, thread.getWindowsAnalysed() + 1 });
    }

    std::vector<Report> taken()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return reports;
    }

    DelayCalculationThread& thread;
    std::mutex mutex;
    std::vector<Report> reports;
};

// A seek over `windows` windows of `signal`, one window per block, each analysed before the next.
void runSeek (DownmixRun& run, int windows, const DownmixRun::Signal& signal)
{
    auto& thread = run.processor->getDelayCalculationThread();
    setQuietly (*run.processor, Idx::seekDelay, 1.0f);
    for (int w = 1; w <= windows; ++w)
    {
        run.render (DelaySeek::windowLength, signal);
        for (int waited = 0; thread.getWindowsAnalysed() < w && waited < 60000; ++waited)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        ASSERT_EQ (thread.getWindowsAnalysed(), w);
    }
}

float noise (long n)
{
    // Deterministic white noise, the same value for the same sample index.
    auto x = static_cast<std::uint32_t> (n) * 2654435761u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return static_cast<float> (x & 0xffff) / 32768.0f - 1.0f;
}
} // namespace

TEST (SurroundDelays, LineLengthsFollowDelaysAndTheSwitch)
{
    DownmixRun run (8, 512, 48000.0);
    run.prepare();
    const auto& delays = run.processor->getDelays();

    setQuietly (*run.processor, Idx::delayLs, 0.1f); // 10 ms
    EXPECT_EQ (delays.getLineDelay (DownmixerAlgo::chLs), 2592);
    EXPECT_EQ (delays.getLineDelay (DownmixerAlgo::chL), 3072);
    EXPECT_EQ (delays.getLineDelay (DownmixerAlgo::chRs), 3072);

    setQuietly (*run.processor, Idx::delayEnable, 0.0f);
    EXPECT_EQ (delays.getLineDelay (DownmixerAlgo::chLs), 3072);
    setQuietly (*run.processor, Idx::delayRs, 0.05f); // set while off: remembered
    EXPECT_EQ (delays.getLineDelay (DownmixerAlgo::chRs), 3072);
    setQuietly (*run.processor, Idx::delayEnable, 1.0f);
    EXPECT_EQ (delays.getLineDelay (DownmixerAlgo::chLs), 2592);
    EXPECT_EQ (delays.getLineDelay (DownmixerAlgo::chRs), 2832);

    // A surround that arrives 10 ms late leaves aligned with its front: L out is a fixed multiple of L in.
    run.render (8192, [] (int channel, long n) { return channel == 0 ? noise (n) : (channel == 4 ? noise (n - 480) : 0.0f); });
    const long first = run.position - 1000;
    const float gain = run.out (0, first) / noise (first - 3072);
    EXPECT_GT (gain, 1.5f);
    for (long n = first; n < run.position; ++n)
        ASSERT_NEAR (run.out (0, n), gain * noise (n - 3072), 1e-5f) << n;
}

TEST (SurroundDelays, LongDelaysAtHighRatesHoldTheLineAtZero)
{
    DownmixRun run (8, 512, 48000.0);
    run.prepare();
    const auto& delays = run.processor->getDelays();
    setQuietly (*run.processor, Idx::delayLs, 0.25f); // 25 ms
    EXPECT_EQ (delays.getLineDelay (DownmixerAlgo::chLs), 3072 - 1200);

    // At 384 kHz 25 ms would be 9600 samples: the line holds at 0, and the stored delay waits for the way back.
    run.processor->prepareToPlay (384000.0, 512);
    EXPECT_EQ (delays.getLineDelay (DownmixerAlgo::chLs), 0);
    EXPECT_FLOAT_EQ (run.processor->getParameterValue (Idx::delayLs), 0.25f);
    run.processor->setDelay (1, 1000.0f); // far beyond any parameter
    EXPECT_EQ (delays.getLineDelay (DownmixerAlgo::chRs), 0);

    run.processor->prepareToPlay (48000.0, 512);
    EXPECT_EQ (delays.getLineDelay (DownmixerAlgo::chLs), 3072 - 1200);
}

TEST (SurroundDelays, TheLimitIs25MsOrTheWholeBaseDelayAndTheParameterKeepsToIt)
{
    struct Case
    {
        double rate;
        float limitMs;
        int limitSamples;
        double seekMs; // how far the seek looks: its 1535 lags, within the limit
    };
    for (const auto& c : { Case { 44100.0, 25.0f, 1102, 25.0 }, Case { 48000.0, 25.0f, 1200, 25.0 }, Case { 88200.0, 25.0f, 2205, 17.40 },
                           Case { 96000.0, 25.0f, 2400, 15.99 }, Case { 176400.0, 17.41f, 3072, 8.70 }, Case { 192000.0, 16.0f, 3072, 7.99 } })
    {
        EXPECT_NEAR (SurroundDelays::maximumDelayMs (c.rate), c.limitMs, 0.005) << c.rate;
        EXPECT_EQ (SurroundDelays::maximumDelaySamples (c.rate), c.limitSamples) << c.rate;
        EXPECT_NEAR (DelaySeekOutcome::measurableMs (c.rate), c.seekMs, 0.005) << c.rate;

        // 30 ms is written back as the limit, which the line takes whole.
        DownmixRun run (8, 512, c.rate);
        run.prepare();
        setQuietly (*run.processor, Idx::delayRsr, 0.3f);
        EXPECT_FLOAT_EQ (run.processor->getParameterValue (Idx::delayRsr), SurroundDelays::maximumPosition (c.rate)) << c.rate;
        EXPECT_EQ (run.processor->getDelays().getLineDelay (DownmixerAlgo::chRsr), 3072 - c.limitSamples) << c.rate;

        // The host's own 30 ms is written back by the timer, where the host hears it; the line holds meanwhile.
        run.processor->setParameter (Idx::delayLs, 0.3f);
        EXPECT_FLOAT_EQ (run.processor->getParameterValue (Idx::delayLs), 0.3f) << c.rate;
        EXPECT_EQ (run.processor->getDelays().getLineDelay (DownmixerAlgo::chLs), 3072 - c.limitSamples) << c.rate;
        run.processor->pollProductTimer();
        EXPECT_FLOAT_EQ (run.processor->getParameterValue (Idx::delayLs), SurroundDelays::maximumPosition (c.rate)) << c.rate;
    }
}

TEST (DelaySeek, FindsLsTrailingLBy441SamplesAtTheTwentiethWindow)
{
    DownmixRun run (8, DelaySeek::windowLength, 44100.0);
    run.prepare();
    SeekRecorder recorder (run.processor->getDelayCalculationThread());

    runSeek (run, 25, [] (int channel, long n) { return channel == 0 ? noise (n) : (channel == 4 ? noise (n - 441) : 0.0f); });

    const auto reports = recorder.taken();
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports[0].channel, 0);
    EXPECT_EQ (reports[0].lag, 441);
    EXPECT_EQ (reports[0].result, NotifyDelayListener::found);
    EXPECT_EQ (reports[0].window, 20);

    setQuietly (*run.processor, Idx::seekDelay, 0.0f);
    EXPECT_FLOAT_EQ (run.processor->getParameterValue (Idx::delayLs), 0.1f);
    EXPECT_EQ (run.processor->getParameterValue (Idx::delayRs), 0.0f);
    EXPECT_EQ (run.processor->getDelays().getLineDelay (DownmixerAlgo::chLs), 3072 - 441);
}

TEST (DelaySeek, FinalDecisionOnSilenceAndOnFiveOne)
{
    struct Case
    {
        const char* label;
        int channels;
        bool silent;
        int expectedReports;
    };
    for (const auto& c : { Case { "silence on 7.1", 8, true, 4 }, Case { "uncorrelated 5.1", 6, false, 2 } })
    {
        DownmixRun run (c.channels, DelaySeek::windowLength, 44100.0);
        run.prepare();
        SeekRecorder recorder (run.processor->getDelayCalculationThread());

        // Each channel its own noise: lags scatter, so nothing wins early.
        runSeek (run, 50, [&] (int channel, long n) { return c.silent ? 0.0f : noise (n * 8 + channel); });

        const auto reports = recorder.taken();
        ASSERT_EQ (static_cast<int> (reports.size()), c.expectedReports) << c.label;
        for (const auto& report : reports)
        {
            EXPECT_EQ (report.window, 50) << c.label;
            EXPECT_LT (report.channel, c.expectedReports) << c.label;
            EXPECT_NE (report.result, NotifyDelayListener::found) << c.label;
            if (c.silent)
            {
                EXPECT_EQ (report.result, NotifyDelayListener::noVotes) << c.label;
            }
        }

        setQuietly (*run.processor, Idx::seekDelay, 0.0f);
        for (int index = Idx::delayLs; index <= Idx::delayRsr; ++index)
            EXPECT_EQ (run.processor->getParameterValue (index), 0.0f) << c.label;
    }
}

// An instance that never seeks runs no thread for it (beside an idle one, Ardour 7.3's exports
// crashed more often in its own code). The first seek starts it; it stays for the next.
TEST (DelaySeek, ThreadStartsWithTheFirstSeekAndStays)
{
    DownmixRun run (8, DelaySeek::windowLength, 44100.0);
    run.prepare();
    run.render (4 * DelaySeek::windowLength, [] (int channel, long n) { return noise (n * 8 + channel); });
    auto& thread = run.processor->getDelayCalculationThread();
    EXPECT_FALSE (thread.isThreadRunning());

    runSeek (run, 2, [] (int channel, long n) { return noise (n * 8 + channel); });
    EXPECT_TRUE (thread.isThreadRunning());
    setQuietly (*run.processor, Idx::seekDelay, 0.0f);
    EXPECT_TRUE (thread.isThreadRunning());

    runSeek (run, 2, [] (int channel, long n) { return noise (n * 8 + channel); });
    setQuietly (*run.processor, Idx::seekDelay, 0.0f);
}

TEST (DelaySeek, ListsEverySurroundWithItsDelayOrHowFarItLooked)
{
    struct Case
    {
        double rate;
        std::array<int, 4> lags; // by which Ls, Rs, Lsr, Rsr trail their fronts
        const char* listed;
    };
    const Case cases[] = {
        // At 96 kHz the seek's 1535 lags reach 15.989 ms, told as 15.98: the 20 ms rear pair lies beyond them.
        { 96000.0, { 960, 960, 1920, 1920 }, "Ls 10.00 ms, Rs 10.00 ms, Lsr not found within 15.98 ms, Rsr not found within 15.98 ms" },
        // At 48 kHz the lags reach 32 ms, the delays 25 ms: 27.08 ms is measured but cannot be applied.
        { 48000.0, { 1300, 480, 0, 960 }, "Ls not found within 25.00 ms, Rs 10.00 ms, Lsr 0.00 ms, Rsr 20.00 ms" },
    };
    for (const auto& c : cases)
    {
        DownmixRun run (8, DelaySeek::windowLength, c.rate);
        run.prepare();
        runSeek (run, 50, [&] (int channel, long n)
        {
            const int front = channel == DownmixerAlgo::chLs || channel == DownmixerAlgo::chLsr ? 0 : 1;
            if (channel < 2)
                return noise (n * 2 + channel);
            if (channel < DownmixerAlgo::chLs)
                return 0.0f;
            return noise ((n - c.lags[static_cast<size_t> (channel - DownmixerAlgo::chLs)]) * 2 + front);
        });
        setQuietly (*run.processor, Idx::seekDelay, 0.0f);

        juce::StringArray listed;
        for (const auto& outcome : run.processor->getSeekOutcomes())
            listed.add (outcome.describe());
        EXPECT_EQ (listed.joinIntoString (", "), c.listed) << c.rate;
        for (int surround = 0; surround < 4; ++surround)
        {
            const auto& outcome = run.processor->getSeekOutcomes()[surround];
            const float expected = outcome.found ? static_cast<float> (outcome.milliseconds / 100.0) : 0.0f;
            EXPECT_FLOAT_EQ (run.processor->getParameterValue (Idx::delayLs + surround), expected) << c.rate << " " << surround;
        }
    }
}
