#include "StereoCorrelation.h"

#include <cmath>

StereoCorrelation::StereoCorrelation (double sampleRate, double timeConstantSeconds)
    : decay (timeConstantSeconds > 0.0 && sampleRate > 0.0 ? std::exp (-1.0 / (timeConstantSeconds * sampleRate)) : 1.0)
{
}

void StereoCorrelation::add (const float* left, const float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const double l = left[i], r = right[i];
        product = product * decay + l * r;
        leftEnergy = leftEnergy * decay + l * l;
        rightEnergy = rightEnergy * decay + r * r;
    }
}

double StereoCorrelation::value() const noexcept
{
    const double energy = std::sqrt (leftEnergy * rightEnergy);
    return energy > 1.0e-20 ? product / energy : 0.0;
}
