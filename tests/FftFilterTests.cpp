#include "dsp/spectral/FftFilter.h"
#include "dsp/spectral/FreqDomainConvolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

namespace
{
std::vector<float> noise(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> x(static_cast<size_t>(n));
    for (float& v : x)
        v = dist(rng);
    return x;
}

// Streams the input through the filter in host blocks of blockSize, in the client calling order.
std::vector<float> stream(FftFilter& filter, const std::vector<float>& input, int blockSize)
{
    std::vector<float> output(input.size());
    const int total = static_cast<int>(input.size());
    for (int block = 0; block < total; block += blockSize)
    {
        const int blockEnd = std::min(total, block + blockSize);
        for (int chunk = block; chunk < blockEnd; chunk += filter.getHop())
        {
            const int count = std::min(filter.getHop(), blockEnd - chunk);
            filter.pushInput(input.data() + chunk, count);
            filter.processFrame();
            filter.pullOutput(output.data() + chunk, count);
        }
    }
    return output;
}

void expectDelayed(const std::vector<float>& input, const std::vector<float>& output, int delay, float tolerance)
{
    for (size_t i = 0; i < output.size(); ++i)
    {
        const float expected = i < static_cast<size_t>(delay) ? 0.0f : input[i - static_cast<size_t>(delay)];
        ASSERT_NEAR(output[i], expected, tolerance) << "sample " << i << ", delay " << delay;
    }
}

struct PassThrough : FftFilterCallBack
{
    void processSpectrum(int, Complex*, void*) override {}
};

struct Throwing : FftFilterCallBack
{
    void processSpectrum(int, Complex*, void*) override { throw std::runtime_error("analysis failed"); }
};

struct KernelCallBack : FftFilterCallBack
{
    explicit KernelCallBack(FreqDomainConvolution& kernel) : convolution(kernel) {}
    void processSpectrum(int, Complex* spectrum, void*) override { convolution.applyKernel(spectrum); }
    FreqDomainConvolution& convolution;
};

// 1 below `edge`, 0 above: a brick-wall low-pass to design from.
struct LowPass : FreqDomainConvolution
{
    LowPass(int length, int kernelLength, int power, int edge)
        : FreqDomainConvolution(length, kernelLength, power), edgeBin(edge)
    {
    }
    int buildResponse(Complex* response) override
    {
        for (int k = 0; k < getNumBins(); ++k)
            response[k] = {k < edgeBin ? 1.0 : 0.0, 0.0};
        return getLength() / 2;
    }
    int edgeBin;
};

std::vector<double> impulseOf(FreqDomainConvolution& convolution)
{
    std::vector<double> h(static_cast<size_t>(convolution.getLength()));
    convolution.inverseFft(convolution.getFrontKernel(), h.data());
    return h;
}

constexpr int kLength = 256;
constexpr int kTail = 192; // hop 64, as the bass-fold sizes are proportioned
} // namespace

TEST(FftFilter, PlainFramingDelaysByOneFrameAndIgnoresFailingCallbacks)
{
    const std::vector<float> input = noise(3000, 1);
    PassThrough passThrough;
    Throwing throwing;
    for (FftFilterCallBack* callback : {static_cast<FftFilterCallBack*>(nullptr), static_cast<FftFilterCallBack*>(&passThrough),
                                        static_cast<FftFilterCallBack*>(&throwing)})
    {
        FftFilter filter(kLength, callback, nullptr);
        EXPECT_EQ(filter.getLatency(), kLength);
        expectDelayed(input, stream(filter, input, 100), kLength, 1.0e-5f);
    }
}

TEST(FftFilter, InputDelayAddsToTheFramingDelay)
{
    const std::vector<float> input = noise(2000, 5);
    FftFilter filter(kLength, nullptr, nullptr);
    filter.setInputDelay(37);
    expectDelayed(input, stream(filter, input, 128), kLength + 37, 1.0e-5f);
}

TEST(FftFilter, HostBlockSizeDoesNotChangeTheStream)
{
    const std::vector<float> input = noise(5000, 2);
    PassThrough passThrough;
    FftFilter plainReference(kLength, &passThrough, nullptr);
    FftFilterWithCallBack overlapReference(kLength, kTail, &passThrough, nullptr);
    const std::vector<float> plainExpected = stream(plainReference, input, 1);
    const std::vector<float> overlapExpected = stream(overlapReference, input, 1);
    expectDelayed(input, plainExpected, kLength, 1.0e-5f);
    expectDelayed(input, overlapExpected, kLength - kTail, 1.0e-5f);

    for (int blockSize : {37, 64, 100, 256, 300, 1024, 4096})
    {
        FftFilter plain(kLength, &passThrough, nullptr);
        FftFilterWithCallBack overlap(kLength, kTail, &passThrough, nullptr);
        EXPECT_EQ(stream(plain, input, blockSize), plainExpected) << "block " << blockSize;
        EXPECT_EQ(stream(overlap, input, blockSize), overlapExpected) << "block " << blockSize;
    }
}

TEST(FftFilter, InputBeyondTheFrameWaitsForTheNextPull)
{
    const std::vector<float> input = noise(3 * kLength, 3);
    FftFilter filter(kLength, nullptr, nullptr);
    std::vector<float> output(input.size());
    filter.pushInput(input.data(), 300); // completes frame 1, keeps 44 samples pending
    filter.processFrame();
    filter.pullOutput(output.data(), 300); // pushes the 44 before reading
    filter.pushInput(input.data() + 300, kLength - 44);
    filter.processFrame();
    filter.pullOutput(output.data() + 300, 468);
    expectDelayed(input, output, kLength, 1.0e-5f);
}

TEST(FftFilter, CentredKernelDelayEqualsReportedLatency)
{
    const std::vector<float> input = noise(3000, 4);
    for (int power : {1, 2})
    {
        FreqDomainConvolution identity(kLength, kTail, power);
        identity.designKernel();
        identity.commitKernel();
        KernelCallBack callback(identity);
        FftFilterWithCallBack filter(kLength, kTail, &callback, nullptr);
        EXPECT_EQ(filter.getLatency(), kLength - kTail + kTail / 2);
        expectDelayed(input, stream(filter, input, 500), filter.getLatency(), 1.0e-4f);
    }
}

TEST(FreqDomainConvolution, BinForFrequency)
{
    FreqDomainConvolution convolution(kLength, kTail, 1);
    EXPECT_EQ(convolution.binForFrequency(1000.0f), 0) << "no sample rate yet";
    convolution.setSampleRate(48000.0);
    const struct
    {
        float hz;
        int bin;
    } cases[] = {{0.0f, 0}, {187.4f, 0}, {187.5f, 1}, {1000.0f, 5}, {23999.0f, 127}, {24000.0f, 128}, {96000.0f, 128}, {-50.0f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(convolution.binForFrequency(c.hz), c.bin) << c.hz << " Hz";
}

TEST(FreqDomainConvolution, SquaredDesignIsTheHalfLengthDesignSquared)
{
    LowPass squared(kLength, 128, 2, 20);
    LowPass single(kLength, 64, 1, 20);
    EXPECT_EQ(squared.designKernel(), kLength / 2);
    EXPECT_EQ(single.designKernel(), 0);
    EXPECT_TRUE(squared.isKernelPending());
    squared.commitKernel();
    single.commitKernel();
    EXPECT_TRUE(squared.hasKernel());
    EXPECT_FALSE(squared.isKernelPending());

    for (int k = 0; k < squared.getNumBins(); ++k)
    {
        const Complex a = squared.getFrontKernel()[k], b = single.getFrontKernel()[k];
        EXPECT_NEAR(std::hypot(a.re, a.im), b.re * b.re + b.im * b.im, 1.0e-9) << "bin " << k;
    }
    // 129 taps, linear phase around 64, nothing beyond.
    const std::vector<double> h = impulseOf(squared);
    for (int i = 0; i <= 128; ++i)
        EXPECT_NEAR(h[static_cast<size_t>(i)], h[static_cast<size_t>(128 - i)], 1.0e-12) << i;
    for (int i = 129; i < kLength; ++i)
        EXPECT_NEAR(h[static_cast<size_t>(i)], 0.0, 1.0e-12) << i;
}

TEST(FreqDomainConvolution, InverseFilterComplementsItsSource)
{
    LowPass source(kLength, kTail, 1, 20);
    source.setSampleRate(44100.0);
    source.designKernel();
    source.commitKernel();
    FftInverseFilter complement(kLength, kTail, 1);
    complement.setSource(&source);
    complement.commitKernel();
    EXPECT_EQ(complement.getSampleRate(), 44100.0);

    // Low-pass plus its complement is the plain centred delay.
    const std::vector<double> a = impulseOf(source), b = impulseOf(complement);
    for (int i = 0; i < kLength; ++i)
        EXPECT_NEAR(a[static_cast<size_t>(i)] + b[static_cast<size_t>(i)], i == kTail / 2 ? 1.0 : 0.0, 1.0e-6) << i;
}
