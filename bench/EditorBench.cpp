// The editor framework under Mesa's llvmpipe: whole frames of the control gallery and building the
// editor (the product editor's benchmarks join them from EditorFrameBench.cpp). Needs an X display
// with OpenGL:  xvfb-run -a build/bench/zephra_editor_bench
#include "EditorFrameTiming.h"

#include "dsp/downmix/ZephraDownmixProcessor.h"
#include "tools/common/OnMessageThread.h"
#include "tools/common/XlibThreads.h"
#include "tools/zephra-gallery/GalleryEditor.h"

#include <benchmark/benchmark.h>

#include <thread>

namespace
{
constexpr int timedFrames = 300;

class TimedGalleryEditor : public GalleryEditor
{
public:
    using GalleryEditor::GalleryEditor;
    ~TimedGalleryEditor() override { stopRendering(); }

    EditorFrameTiming timing;

protected:
    void renderProductOverlay() override
    {
        GalleryEditor::renderProductOverlay();
        timing.frameEnded (getOglSurface()->getFrameStartMs());
    }
};

// Median and 99th percentile of 300 frames after the first ones, and what those frames allocated.
void galleryFrame (benchmark::State& state)
{
    ZephraDownmixProcessor processor;
    std::unique_ptr<TimedGalleryEditor> editor;
    onMessageThread ([&] {
        editor = std::make_unique<TimedGalleryEditor> (processor);
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
    });
    if (! editor->waitUntilSettled())
    {
        state.SkipWithError ("no frames: is there an X display with OpenGL?");
        onMessageThread ([&] { editor.reset(); });
        return;
    }

    timeFrames (state, editor->timing, timedFrames);
    onMessageThread ([&] { editor.reset(); });
}
BENCHMARK (galleryFrame)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);

// Building the editor with all its controls and grids, then taking it down (no window).
void galleryConstruction (benchmark::State& state)
{
    ZephraDownmixProcessor processor;
    for (auto _ : state)
        onMessageThread ([&] { benchmark::DoNotOptimize (std::make_unique<GalleryEditor> (processor)); });
}
BENCHMARK (galleryConstruction)->Unit (benchmark::kMillisecond);
} // namespace

// JUCE's message loop must run on the main thread; the benchmarks run beside it.
int main (int argc, char** argv)
{
    prepareXlibForThreads();
    benchmark::Initialize (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::thread benchmarks ([] {
        benchmark::RunSpecifiedBenchmarks();
        juce::MessageManager::getInstance()->stopDispatchLoop();
    });
    juce::MessageManager::getInstance()->runDispatchLoop();
    benchmarks.join();
    benchmark::Shutdown();
    return 0;
}
