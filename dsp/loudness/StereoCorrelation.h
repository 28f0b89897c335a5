#pragma once

// Phase correlation of a stereo pair, from -1 (opposite) through 0 (unrelated) to +1 (mono):
// the normalised cross product of the two sides, over the whole signal or over a sliding
// exponential window.
class StereoCorrelation
{
public:
    // A time constant of zero weighs the whole signal alike.
    StereoCorrelation (double sampleRate = 0.0, double timeConstantSeconds = 0.0);

    void add (const float* left, const float* right, int numSamples) noexcept;
    void reset() noexcept { product = leftEnergy = rightEnergy = 0.0; }

    // 0 while either side is silent.
    double value() const noexcept;

private:
    double decay = 1.0;
    double product = 0.0, leftEnergy = 0.0, rightEnergy = 0.0;
};
