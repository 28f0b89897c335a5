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
    DownmixRun run (8, 512, 384000.0);
    run.prepare();
    setQuietly (*run.processor, Idx::delayLs, 0.25f); // 25 ms = 9600 samples, more than the base delay
    EXPECT_EQ (run.processor->getDelays().getLineDelay (DownmixerAlgo::chLs), 0);
    run.processor->setDelay (1, 1000.0f); // far beyond any parameter
    EXPECT_EQ (run.processor->getDelays().getLineDelay (DownmixerAlgo::chRs), 0);

    // The same delay keeps its length in milliseconds when the rate changes.
    run.processor->prepareToPlay (48000.0, 512);
    EXPECT_EQ (run.processor->getDelays().getLineDelay (DownmixerAlgo::chLs), 3072 - 1200);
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
