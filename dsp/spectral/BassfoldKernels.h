#pragma once

#include "dsp/spectral/FreqDomainConvolution.h"

// The per-bin stereo width W of the bass-fold: the low width below the low edge, the high width
// above the high edge, interpolated linearly on log frequency against log width in between, and 0
// below the high-pass frequency.
class FftBassfold : public FreqDomainConvolution
{
public:
    struct Shape
    {
        float highPassHz = -1.0f; // at or below 0: no high-pass
        float lowHz = 90.0f;
        float highHz = 170.0f;
        float lowWidth = 0.0f;
        float highWidth = 1.0f;
    };

    using FreqDomainConvolution::FreqDomainConvolution;

    // [designing thread]
    void setShape(const Shape& shape) noexcept { m_shape = shape; }

    int buildResponse(Complex* response) override;

private:
    Shape m_shape;
};

// A mono kernel of the bass-fold: the complement 1 - W of its source, rotated, with the bins below
// the high-pass frequency removed.
class FftBassfoldInverse : public FftInverseFilter
{
public:
    using FftInverseFilter::FftInverseFilter;

    // [designing thread] At or below 0: no high-pass.
    void setHighPass(float hz) noexcept { m_highPassHz = hz; }

    int buildResponse(Complex* response) override;

private:
    float m_highPassHz = -1.0f;
};
