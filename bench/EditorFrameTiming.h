#pragma once

#include "tests/AllocationCounting.h"

#include <benchmark/benchmark.h>

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <vector>

// Times whole frames on the render thread (from the frame's start until OpenGL has finished drawing
// it) and counts what the frames allocate, once started. Call frameEnded() at the very end of a
// frame: the editor's overlay.
class EditorFrameTiming
{
public:
    static constexpr int capacity = 1024;

    // [any thread] Forgets what was timed; the next frames are timed and counted.
    void start() noexcept
    {
        m_count = 0;
        zephra::test::countedAllocations = 0;
        m_bStarted = true;
    }
    void stop() noexcept { m_bStarted = false; }
    int getCount() const noexcept { return std::min (m_count.load(), capacity); }
    int getAllocations() const noexcept { return zephra::test::countedAllocations.load(); }

    // [render thread]
    void frameEnded (double frameStartMs)
    {
        const bool started = m_bStarted.load();
        zephra::test::countAllocationsOnThisThread (started);
        if (! started)
            return;
        juce::gl::glFinish();
        const int index = m_count.load();
        if (index < capacity)
            m_durationsMs[static_cast<size_t> (index)] = juce::Time::getMillisecondCounterHiRes() - frameStartMs;
        m_count = index + 1;
    }

    // [after stop()] The q-quantile (0..1) of the timed frames, in milliseconds.
    double quantileMs (double q) const
    {
        std::vector<double> sorted (m_durationsMs.begin(), m_durationsMs.begin() + getCount());
        if (sorted.empty())
            return 0.0;
        std::sort (sorted.begin(), sorted.end());
        return sorted[static_cast<size_t> (q * static_cast<double> (sorted.size() - 1) + 0.5)];
    }

private:
    std::array<double, capacity> m_durationsMs {};
    std::atomic<int> m_count { 0 };
    std::atomic<bool> m_bStarted { false };
};

// Times `frames` frames per iteration; reports their median and 99th percentile in milliseconds and
// what they allocated.
inline void timeFrames (benchmark::State& state, EditorFrameTiming& timing, int frames)
{
    for (auto _ : state)
    {
        timing.start();
        while (timing.getCount() < frames)
            juce::Thread::sleep (2);
        timing.stop();
        state.SetIterationTime (timing.quantileMs (0.5) / 1000.0);
    }
    state.counters["median_ms"] = timing.quantileMs (0.5);
    state.counters["p99_ms"] = timing.quantileMs (0.99);
    state.counters["allocations"] = timing.getAllocations();
}
