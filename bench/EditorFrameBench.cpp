// Cost of the product editor on the render and message threads: the time to draw one frame of the
// advanced 7.1 layout with all eighteen meters moving (median and 99th percentile over 300 frames,
// each frame finished with glFinish), the allocations of those frames after the first ones, and
// one GUI tick; the spatial haze display alone, silent and with every particle of a 256-point
// analysis; and the frame with the preset panel open. Runs on an X display (xvfb-run -a ./bench/zephra_editor_bench).

#include "EditorFrameTiming.h"

#include "dsp/downmix/ZephraDownmixProcessor.h"
#include "editor/SpatialHazeDynamicDisplayWithSpokes.h"
#include "editor/ZephraDownmixEditor.h"
#include "tests/GlTestSupport.h"
#include "tests/HazeTestScene.h"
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
            editor->onFrameDrawn = [this] (double startMs) { timing.frameEnded (startMs); };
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

    // [benchmark thread] Times the next `count` frames.
    void record (int count)
    {
        timing.start();
        while (timing.getCount() < count)
            juce::Thread::sleep (2);
        timing.stop();
    }

    std::unique_ptr<ZephraDownmixProcessor> processor;
    std::unique_ptr<ZephraDownmixEditor> editor;
    std::thread audio;
    std::atomic<bool> stopAudio { false };
    EditorFrameTiming timing;
};

// The frames of what the editor shows now, after the first ones.
void measureFrames (PlayingEditor& open, benchmark::State& state)
{
    constexpr int framesMeasured = 300;
    // Contexts, textures and fonts are made in the first frames. Mesa compiles a shader the first
    // time it meets a drawing state, and the haze draws its first particles only once the analysis
    // has filled: a second of frames passes before the measured ones.
    open.record (20);
    juce::Thread::sleep (1000);
    timeFrames (state, open.timing, framesMeasured);
}

// Argument 1: as the user sees it; 0: the haze display left without its analysis, so that it draws
// nothing and the difference is what the haze costs.
void BM_AdvancedEditorFrame (benchmark::State& state)
{
    PlayingEditor open;
    if (state.range (0) == 0)
        onMessageThread ([&] { dynamic_cast<SpatialHazeDynamicDisplay&> (*open.editor->findControl ("m_hazeDisplay")).setObserver (nullptr); });
    measureFrames (open, state);
}
BENCHMARK (BM_AdvancedEditorFrame)->Arg (0)->Arg (1)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);

// The same frame with the preset panel open over the editor, listing 25 presets of a temporary home.
void BM_PresetPanelFrame (benchmark::State& state)
{
    const auto home = juce::File::createTempFile ("zephra-bench-home");
    home.createDirectory();
    const juce::String previousHome (getenv ("HOME"));
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    {
        PlayingEditor open;
        onMessageThread ([&] {
            const auto library = open.processor->getPresetLibrary();
            library.createFolder ("User");
            for (int i = 1; i <= 25; ++i)
                open.processor->savePreset ("User", juce::String::formatted ("Preset %02i", i));
            open.editor->getPresetBrowserTrigger().openPopUp();
        });
        measureFrames (open, state);
    }
    setenv ("HOME", previousHome.toRawUTF8(), 1);
    home.deleteRecursively();
}
BENCHMARK (BM_PresetPanelFrame)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);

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
    const auto middle = tickMs.begin() + static_cast<std::ptrdiff_t> (tickMs.size() / 2);
    std::nth_element (tickMs.begin(), middle, tickMs.end());
    state.counters["median_ms"] = *middle;
}
BENCHMARK (BM_GuiTick)->UseManualTime()->Iterations (300)->Unit (benchmark::kMicrosecond);

// A window holding only the haze display, at its size in the advanced layout, timing its frames.
class TimedHazeWindow : public GlTestEditor
{
public:
    static constexpr int width = 230, height = 256;

    explicit TimedHazeWindow (SpatialHazeObserver& observer) : GlTestEditor (width, height)
    {
        auto display = std::make_unique<SpatialHazeDynamicDisplayWithSpokes>();
        display->setBounds (0, 0, width, height);
        for (int channel = 0; channel < SpatialHazeObserver::kChannels; ++channel)
            display->setChannelColour (channel, juce::Colour (0xffd4a017));
        display->setRingCount (3.0f);
        display->setObserver (&observer);
        add (std::move (display));
    }

    void renderOverlay (double elapsedMs) override
    {
        GlTestEditor::renderOverlay (elapsedMs);
        timing.frameEnded (surface().getFrameStartMs());
    }

    EditorFrameTiming timing;
};

// Argument 0: no analysis yet (no particles, the rest of the frame); 1: all 768 particles of a steady 256-point analysis.
void BM_HazeFrame (benchmark::State& state)
{
    constexpr int framesMeasured = 300;
    SpatialHazeObserver observer;
    if (state.range (0) != 0)
        zephra::test::SteadyHazeScene().publish (observer);
    std::unique_ptr<TimedHazeWindow> window;
    onMessageThread ([&] {
        window = std::make_unique<TimedHazeWindow> (observer);
        window->show();
    });
    window->waitForFrames (20);
    timeFrames (state, window->timing, framesMeasured);
    onMessageThread ([&] { window.reset(); });
}
BENCHMARK (BM_HazeFrame)->Arg (0)->Arg (1)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace
