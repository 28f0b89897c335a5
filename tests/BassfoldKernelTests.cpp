#include "dsp/spectral/BassfoldKernels.h"
#include "dsp/spectral/BassfoldScales.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<Complex> responseOf(FreqDomainConvolution& kernel)
{
    std::vector<Complex> response(static_cast<size_t>(kernel.getNumBins()));
    kernel.buildResponse(response.data());
    return response;
}
} // namespace

TEST(BassfoldKernels, WidthAndMonoResponsesAt48kHz)
{
    FftBassfold width(2048, 1536, 2);
    width.setSampleRate(48000.0);
    width.setShape({-1.0f, 90.0f, 170.0f, 0.0f, 1.0f});
    FftBassfoldInverse mono(2048, 1536, 1);
    mono.setSource(&width);

    // Full fold up to bin 3, log-log transition, stereo from bin 7 (164 Hz) on.
    const auto w = responseOf(width);
    const auto a = responseOf(mono);
    const double expected[] = {0.0, 0.0, 0.0, 0.0, 0.00018, 0.0046, 0.064, 1.0, 1.0, 1.0};
    for (size_t k = 0; k < std::size(expected); ++k)
    {
        EXPECT_NEAR(w[k].re, expected[k], expected[k] * 0.05 + 1e-9) << "bin " << k;
        EXPECT_NEAR(a[k].re, 1.0 - w[k].re, 1e-6) << "bin " << k;
    }
    EXPECT_EQ(w[1024].re, 1.0);

    // A high-pass at 100 Hz (bin 4) empties the bins below it in both parts; the rotation turns
    // the mono part.
    width.setShape({100.0f, 90.0f, 170.0f, 0.0f, 1.0f});
    mono.setHighPass(100.0f);
    mono.setRotation(BassfoldScales::pi / 2.0f);
    const auto cutWidth = responseOf(width);
    const auto cutMono = responseOf(mono);
    for (size_t k = 0; k < 4; ++k)
    {
        EXPECT_EQ(cutWidth[k].re, 0.0) << k;
        EXPECT_EQ(cutMono[k].re, 0.0) << k;
        EXPECT_EQ(cutMono[k].im, 0.0) << k;
    }
    EXPECT_NEAR(cutMono[5].re, 0.0, 1e-6);
    EXPECT_NEAR(cutMono[5].im, 1.0 - cutWidth[5].re, 1e-6);
}

TEST(BassfoldKernels, ScalesOfTheParameters)
{
    EXPECT_NEAR(BassfoldScales::hz(0.0f), 20.0f, 1e-3f);
    EXPECT_NEAR(BassfoldScales::hz(1.0f), 22000.0f, 1.0f);
    EXPECT_NEAR(BassfoldScales::hz((0.2148f + 0.3056f) / 2.0f), 123.7f, 0.1f);
    EXPECT_EQ(BassfoldScales::timeDomainWidth(0.0f), 0.01f);
    EXPECT_EQ(BassfoldScales::spectralWidth(0.0f), 0.0f);
    EXPECT_NEAR(BassfoldScales::trim(0.5f), 1.0f, 1e-6f);
    EXPECT_NEAR(BassfoldScales::phase(1.0f), BassfoldScales::pi, 1e-6f);

    const auto centre = BassfoldScales::balance(0.5f, 2.0f);
    EXPECT_EQ(centre.left, 2.0f);
    EXPECT_EQ(centre.right, 2.0f);
    const auto leftOnly = BassfoldScales::balance(0.0f, 1.0f);
    EXPECT_EQ(leftOnly.left, 1.0f);
    EXPECT_NEAR(leftOnly.right, 0.001f, 1e-7f);
    EXPECT_NEAR(BassfoldScales::balance(0.75f, 1.0f).left, 0.001f * std::pow(1000.0f, 0.5f), 1e-6f);
}
