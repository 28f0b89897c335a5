#include "dsp/spectral/Fft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <random>
#include <thread>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;

std::vector<double> randomBlock(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> block(n);
    for (double& x : block)
        x = dist(rng);
    return block;
}

// One bin by the definition (positive exponent), accumulated in long double.
Complex directBin(const std::vector<double>& x, int k)
{
    const long long n = static_cast<long long>(x.size());
    long double re = 0.0L, im = 0.0L;
    for (long long i = 0; i < n; ++i)
    {
        const long double angle = 2.0L * static_cast<long double>(kPi) * static_cast<long double>(k * i % n) / n;
        re += x[i] * std::cos(angle);
        im += x[i] * std::sin(angle);
    }
    return {static_cast<double>(re), static_cast<double>(im)};
}

std::vector<int> binsToCheck(int n)
{
    std::vector<int> bins;
    if (n <= 1024)
    {
        for (int k = 0; k <= n / 2; ++k)
            bins.push_back(k);
        return bins;
    }
    bins = {0, 1, 2, 3, n / 8, n / 4 - 1, n / 4, n / 4 + 1, n / 2 - 1, n / 2};
    std::mt19937 rng(static_cast<unsigned>(n));
    std::uniform_int_distribution<int> pick(1, n / 2 - 1);
    for (int i = 0; i < 8; ++i)
        bins.push_back(pick(rng));
    return bins;
}

// Rounding grows with the length; this leaves room for it but not for a wrong twiddle or bin.
double spectrumTolerance(int n)
{
    return 1e-15 * n;
}

class FftLength : public ::testing::TestWithParam<int>
{
};

TEST_P(FftLength, KnownSignalsGiveSingleBins)
{
    const int n = GetParam();
    struct Case
    {
        const char* name;
        std::function<double(int)> sample;
        int bin;
        Complex value;
    };
    const double w = 2.0 * kPi / n;
    const Case cases[] = {
        {"constant", [](int) { return 0.75; }, 0, {0.75 * n, 0.0}},
        {"sine", [w](int i) { return std::sin(w * i); }, 1, {0.0, n / 2.0}},
        {"cosine", [w](int i) { return std::cos(w * i); }, 1, {n / 2.0, 0.0}},
        {"alternating", [](int i) { return i % 2 == 0 ? 1.0 : -1.0; }, n / 2, {static_cast<double>(n), 0.0}},
    };

    std::vector<double> block(n), scratch(n);
    std::vector<Complex> spectrum(n / 2 + 1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < n; ++i)
            block[i] = c.sample(i);
        ASSERT_TRUE(realToSpectrum(n, block.data(), spectrum.data(), scratch.data()));

        double worst = 0.0;
        int worstBin = -1;
        for (int k = 0; k <= n / 2; ++k)
        {
            const Complex expected = k == c.bin ? c.value : Complex{0.0, 0.0};
            const double error = std::hypot(spectrum[k].re - expected.re, spectrum[k].im - expected.im);
            if (error > worst)
            {
                worst = error;
                worstBin = k;
            }
        }
        EXPECT_LT(worst, spectrumTolerance(n)) << "at bin " << worstBin;
        EXPECT_EQ(spectrum[0].im, 0.0);
        EXPECT_EQ(spectrum[n / 2].im, 0.0);
    }
}

TEST_P(FftLength, ForwardMatchesDirectDftInNativeLayout)
{
    const int n = GetParam();
    const std::vector<double> block = randomBlock(n, 7u + static_cast<unsigned>(n));
    const std::vector<double> original = block;
    std::vector<double> out(n);
    ASSERT_TRUE(fftForward(n, out.data(), block.data()));

    EXPECT_EQ(block, original) << "input modified";
    for (int k : binsToCheck(n))
    {
        const Complex expected = directBin(block, k);
        EXPECT_NEAR(out[k], expected.re, spectrumTolerance(n)) << "Re of bin " << k;
        if (k > 0 && k < n / 2)
            EXPECT_NEAR(out[n / 2 + k], expected.im, spectrumTolerance(n)) << "Im of bin " << k;
        else
            EXPECT_NEAR(expected.im, 0.0, spectrumTolerance(n)) << "bin " << k;
    }
}

TEST_P(FftLength, RoundTripRestoresBlockAndIgnoresDcAndNyquistImaginary)
{
    const int n = GetParam();
    const std::vector<double> block = randomBlock(n, 11u + static_cast<unsigned>(n));
    std::vector<double> scratch(n), restored(n);
    std::vector<Complex> spectrum(n / 2 + 1);
    ASSERT_TRUE(realToSpectrum(n, block.data(), spectrum.data(), scratch.data()));

    spectrum[0].im = 123.0;
    spectrum[n / 2].im = -77.0;
    ASSERT_TRUE(spectrumToReal(n, spectrum.data(), restored.data(), scratch.data()));

    double worst = 0.0;
    for (int i = 0; i < n; ++i)
        worst = std::max(worst, std::abs(restored[i] - block[i]));
    EXPECT_LT(worst, 1e-14);
}

INSTANTIATE_TEST_SUITE_P(AllLengths, FftLength,
                         ::testing::Values(256, 512, 1024, 2048, 4096, 8192, 16384, 32768, 65536, 131072));

TEST(Fft, UnsupportedLengthsLeaveOutputsUntouched)
{
    constexpr double kSentinel = 42.5;
    const int lengths[] = {-256, 0, 2, 128, 255, 257, 1000, 3072, 2 * kFftMaxLength};
    const std::size_t size = 2 * kFftMaxLength + 2;
    const std::vector<double> input(size, 1.0);
    const std::vector<Complex> spectrumIn(size, Complex{1.0, 1.0});
    std::vector<double> out(size, kSentinel), scratch(size, kSentinel);
    std::vector<Complex> spectrumOut(size, Complex{kSentinel, kSentinel});

    const auto untouched = [&] {
        const auto isSentinel = [&](double v) { return v == kSentinel; };
        return std::all_of(out.begin(), out.end(), isSentinel) && std::all_of(scratch.begin(), scratch.end(), isSentinel)
               && std::all_of(spectrumOut.begin(), spectrumOut.end(),
                              [&](Complex c) { return isSentinel(c.re) && isSentinel(c.im); });
    };
    for (int n : lengths)
    {
        SCOPED_TRACE(n);
        EXPECT_FALSE(fftIsSupportedLength(n));
        EXPECT_FALSE(fftForward(n, out.data(), input.data()));
        EXPECT_FALSE(fftInverse(n, input.data(), out.data()));
        EXPECT_FALSE(fftScale(n, out.data()));
        EXPECT_FALSE(realToSpectrum(n, input.data(), spectrumOut.data(), scratch.data()));
        EXPECT_FALSE(spectrumToReal(n, spectrumIn.data(), out.data(), scratch.data()));
        EXPECT_TRUE(untouched());
    }
}

// More threads than pooled engines per length, all transforming at once: any engine handed to two
// callers corrupts a work buffer and shows up as a result differing from the single-threaded one.
TEST(Fft, ConcurrentCallersGetTheSingleThreadedResults)
{
    constexpr int kThreads = 24;
    constexpr int kRounds = 60;
    const int lengths[] = {256, 2048, 8192};

    struct Job
    {
        int n;
        std::vector<double> block;
        std::vector<double> spectrum; // native layout
        std::vector<double> inverse;
    };
    std::vector<Job> jobs;
    for (int t = 0; t < kThreads; ++t)
    {
        Job job{lengths[t % 3], {}, {}, {}};
        job.block = randomBlock(job.n, 100u + static_cast<unsigned>(t));
        job.spectrum.resize(job.n);
        job.inverse.resize(job.n);
        fftForward(job.n, job.spectrum.data(), job.block.data());
        fftInverse(job.n, job.spectrum.data(), job.inverse.data());
        jobs.push_back(std::move(job));
    }

    std::atomic<int> mismatches{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (const Job& job : jobs)
        threads.emplace_back([&job, &mismatches, &go] {
            std::vector<double> spectrum(job.n), inverse(job.n);
            while (!go.load(std::memory_order_acquire))
                std::this_thread::yield();
            for (int round = 0; round < kRounds; ++round)
            {
                fftForward(job.n, spectrum.data(), job.block.data());
                fftInverse(job.n, job.spectrum.data(), inverse.data());
                if (spectrum != job.spectrum || inverse != job.inverse)
                    mismatches.fetch_add(1, std::memory_order_relaxed);
            }
        });
    go.store(true, std::memory_order_release);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}
} // namespace
