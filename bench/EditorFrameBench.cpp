// Cost of the product editor on the render and message threads: the time to draw one frame of the
// advanced 7.1 layout with all eighteen meters moving (median and 99th percentile over 300 frames,
// each frame finished with glFinish), the allocations of those frames after the first ones, and
// one GUI tick. Runs on an X display (xvfb-run -a ./bench/zephra_editor_bench).

#include "../tests/AllocationCounting.h"
#include "dsp/downmix/ZephraDownmixProcessor.h"
#include "editor/ZephraDownmixEditor.h"
#include "tools/common/OnMessageThread.h"
#include "tools/zephra-demo-scene/DemoScene.h"

#include <benchmark/benchmark.h>
#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace
{
// The editor open in a window while a thread plays the demo scene through the processor in real time.
struct PlayingEditor
{
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    PlayingEditor()
    {
        onMessageThread ([&] {
            processor = std::make_unique<ZephraDownmixProcessor>();
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::create7point1());
            layout.outputBuses.add (juce::AudioChannelSet::stereo());
            processor->setBusesLayout (layout);
            processor->setParameterInternal (66, 1.0f, false, false, false, false);
            processor->prepareToPlay (sampleRate, blockSize);
            editor.reset (dynamic_cast<ZephraDownmixEditor*> (processor->createEditorIfNeeded()));
            editor->onFrameDrawn = [this] (double startMs) { frameDrawn (startMs); };
            editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
            editor->setVisible (true);
        });
        audio = std::thread ([this] {
            DemoScene scene (sampleRate, 8);
            juce::AudioBuffer<float> block (8, blockSize);
            juce::MidiBuffer midi;
            while (! stopAudio.load())
            {
                scene.render (block);
                processor->processBlock (block, midi);
                std::this_thread::sleep_for (std::chrono::microseconds (static_cast<int> (1.0e6 * blockSize / sampleRate)));
            }
        });
    }

    ~PlayingEditor()
    {
        stopAudio = true;
        audio.join();
        onMessageThread ([&] {
            editor->onFrameDrawn = nullptr;
            processor->editorBeingDeleted (editor.get());
            editor.reset();
            processor.reset();
        });
    }

    // [render thread]
    void frameDrawn (double startMs)
    {
        juce::gl::glFinish();
        const double ms = juce::Time::getMillisecondCounterHiRes() - startMs;
        zephra::test::countAllocationsOnThisThread (false);
        const std::lock_guard<std::mutex> lock (mutex);
        if (recording)
            frameMs.push_back (ms);
        ++frames;
        // Counts from the end of this frame to the end of the next.
        zephra::test::countAllocationsOnThisThread (recording);
        changed.notify_all();
    }

    void record (int count)
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            frameMs.clear();
            frameMs.reserve (static_cast<size_t> (count) + 8);
            recording = true;
        }
        zephra::test::countedAllocations = 0;
        std::unique_lock<std::mutex> lock (mutex);
        changed.wait (lock, [&] { return static_cast<int> (frameMs.size()) >= count; });
        recording = false;
    }

    std::unique_ptr<ZephraDownmixProcessor> processor;
    std::unique_ptr<ZephraDownmixEditor> editor;
    std::thread audio;
    std::atomic<bool> stopAudio { false };
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<double> frameMs;
    bool recording = false;
    int frames = 0;
};

double percentile (std::vector<double> values, double p)
{
    std::sort (values.begin(), values.end());
    return values[std::min (values.size() - 1, static_cast<size_t> (p * static_cast<double> (values.size() - 1) + 0.5))];
}

void BM_AdvancedEditorFrame (benchmark::State& state)
{
    constexpr int framesMeasured = 300;
    PlayingEditor open;
    open.record (20); // contexts, textures and fonts are made in the first frames
    for (auto _ : state)
    {
        open.record (framesMeasured);
        state.SetIterationTime (percentile (open.frameMs, 0.5) / 1000.0);
    }
    state.counters["median_ms"] = percentile (open.frameMs, 0.5);
    state.counters["p99_ms"] = percentile (open.frameMs, 0.99);
    state.counters["allocations"] = zephra::test::countedAllocations.load();
}
BENCHMARK (BM_AdvancedEditorFrame)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);

void BM_GuiTick (benchmark::State& state)
{
    PlayingEditor open;
    open.record (5);
    std::vector<double> tickMs;
    for (auto _ : state)
    {
        double ms = 0.0;
        onMessageThread ([&] {
            const double start = juce::Time::getMillisecondCounterHiRes();
            open.processor->setGuiStale (true);
            open.editor->timerCallback();
            ms = juce::Time::getMillisecondCounterHiRes() - start;
        });
        tickMs.push_back (ms);
        state.SetIterationTime (ms / 1000.0);
    }
    state.counters["median_ms"] = percentile (tickMs, 0.5);
}
BENCHMARK (BM_GuiTick)->UseManualTime()->Iterations (300)->Unit (benchmark::kMicrosecond);
} // namespace
