// Forward plus inverse real transform: our pooled FFT against FFTW's r2c/c2r (FFTW_MEASURE plans).

#include "dsp/spectral/Fft.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <random>
#include <vector>

namespace
{
// Seed 1 gives both benchmarks identical input at each length.
std::vector<double> noise(int n)
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> block(n);
    for (double& x : block)
        x = dist(rng);
    return block;
}

void BM_ZephraForwardInverse(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<double> block = noise(n);
    // Our transform keeps the spectrum in n doubles, where FFTW uses n/2+1 complex bins.
    std::vector<double> spectrum(n), restored(n);
    for (auto _ : state)
    {
        fftForward(n, spectrum.data(), block.data());
        fftInverse(n, spectrum.data(), restored.data());
        benchmark::DoNotOptimize(restored.data());
        benchmark::ClobberMemory();
    }
}

void BM_FftwForwardInverse(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<double> block = noise(n);
    double* in = fftw_alloc_real(n);
    double* restored = fftw_alloc_real(n);
    fftw_complex* spectrum = fftw_alloc_complex(n / 2 + 1);
    // FFTW_MEASURE runs trial transforms, so planning happens once, before the timed loop. A c2r
    // plan may overwrite its input. This is harmless here because each forward pass rewrites the
    // spectrum before the inverse reads it.
    const fftw_plan forward = fftw_plan_dft_r2c_1d(n, in, spectrum, FFTW_MEASURE);
    const fftw_plan inverse = fftw_plan_dft_c2r_1d(n, spectrum, restored, FFTW_MEASURE);
    std::copy(block.begin(), block.end(), in); // planning with FFTW_MEASURE overwrites the arrays
    for (auto _ : state)
    {
        fftw_execute(forward);
        fftw_execute(inverse);
        // FFTW's inverse is unnormalised, so restored holds the input scaled by n; nothing here
        // rescales it.
        benchmark::DoNotOptimize(restored);
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(forward);
    fftw_destroy_plan(inverse);
    fftw_free(spectrum);
    fftw_free(restored);
    fftw_free(in);
}

// Lengths run from 256 to 65536, all powers of two, applied to both benchmarks.
void lengths(benchmark::internal::Benchmark* b)
{
    for (int n : {256, 2048, 8192, 65536})
        b->Arg(n);
}
} // namespace

BENCHMARK(BM_ZephraForwardInverse)->Apply(lengths);
BENCHMARK(BM_FftwForwardInverse)->Apply(lengths);

BENCHMARK_MAIN();
