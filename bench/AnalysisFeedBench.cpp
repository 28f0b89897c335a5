// Audio-thread cost of the analysis feeds: one haze frame (nine 256-point framing filters) and
// the eighteen level meters over one host block.

#include "dsp/downmix/DownmixMeters.h"
#include "dsp/spectral/SpatialHazeObserver.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
// Gives each channel `length` samples of uniform noise in [-1, 1). The seed is fixed at 7, so
// every run and both benchmarks read the same samples.
struct SurroundBlock
{
    SurroundBlock(int channels, int length)
    {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
        for (int c = 0; c < channels; ++c)
        {
            samples.emplace_back(static_cast<size_t>(length));
            for (float& x : samples.back())
                x = dist(rng);
        }
        // Builds one read pointer per channel, in channel order, as the const float* const* array
        // that the taps and meters take.
        for (auto& channel : samples)
            pointers.push_back(channel.data());
    }
    int numChannels() const { return static_cast<int>(samples.size()); }
    std::vector<std::vector<float>> samples;
    std::vector<const float*> pointers;
};

void BM_HazeFrame(benchmark::State& state)
{
    // The benchmark argument is the host block length, and each item counted is one sample frame
    // of that length.
    const int blockLength = static_cast<int>(state.range(0));
    const SurroundBlock block(8, blockLength);
    SpatialHazeAnalysis analysis;
    analysis.prepare();
    // prepare() runs once, outside the timed loop. Each iteration then taps all eight channels at
    // kPointPost, with the final flag false.
    for (auto _ : state)
        analysis.tap(SpatialHazeAnalysis::kPointPost, block.pointers.data(), block.numChannels(), blockLength, false);
    state.SetItemsProcessed(state.iterations() * blockLength);
}

void BM_DownmixMetersBlock(benchmark::State& state)
{
    const int blockLength = static_cast<int>(state.range(0));
    // The same eight channels feed both observeInputs and observeNodes. The two-channel block
    // stands in for the stereo output.
    const SurroundBlock input(8, blockLength), output(2, blockLength);
    DownmixMeters meters;
    for (auto _ : state)
    {
        meters.observeInputs(input.pointers.data(), input.numChannels(), blockLength);
        meters.observeNodes(input.pointers.data(), input.numChannels(), blockLength);
        meters.observeOutputs(output.pointers.data(), output.numChannels(), blockLength, true);
        // Forces the meters' stored levels to be written each iteration, so the three observe
        // calls cannot be merged or dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * blockLength);
}
} // namespace

BENCHMARK(BM_HazeFrame)->Arg(256)->Arg(512);
BENCHMARK(BM_DownmixMetersBlock)->Arg(512);
