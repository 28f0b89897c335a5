#pragma once

// Real-input FFT of fixed power-of-two lengths, in double precision.
//
// Convention: X[k] = sum_n x[n] * exp(+2*pi*i*k*n/N) (positive exponent). The inverse is unscaled
// (it returns N times the input of the forward transform); fftScale divides by N.
//
// Native split layout (N doubles): element k holds Re X[k] for k = 0 .. N/2, element N/2 + k holds
// Im X[k] for k = 1 .. N/2 - 1.
//
// Every call borrows a prepared engine from a process-wide pool (16 per length, built when the
// program is loaded), so any thread may call at any time; calls never allocate. A call with an
// unsupported length does nothing, leaves its output untouched and returns false.
// Input and output buffers of one call must not overlap.

// One frequency bin; arrays of Complex are contiguous (re, im, re, im, ...).
struct Complex
{
    double re;
    double im;
};

inline Complex complexMultiply(Complex a, Complex b) noexcept
{
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

constexpr int kFftMinLength = 256;
constexpr int kFftMaxLength = 131072;

// True for the powers of two from kFftMinLength to kFftMaxLength.
bool fftIsSupportedLength(int n);

// [any thread] Forward transform of n real samples into n doubles in native split layout.
bool fftForward(int n, double* out, const double* in);

// [any thread] Unscaled inverse of a native split spectrum into n real samples.
bool fftInverse(int n, const double* in, double* out);

// [any thread] Multiplies n doubles by 1/n (exact: n is a power of two).
bool fftScale(int n, double* buffer);

// Marks every pooled engine free. Only sound while no transform is running anywhere in the process.
void fftReleaseAll();

// [any thread] Real block of n samples -> n/2 + 1 bins (DC and Nyquist with zero imaginary part).
// scratch: n doubles.
bool realToSpectrum(int n, const double* in, Complex* spectrum, double* scratch);

// [any thread] n/2 + 1 bins -> real block of n samples, scaled so that it inverts realToSpectrum.
// The imaginary parts of the DC and Nyquist bins are ignored. scratch: n doubles.
bool spectrumToReal(int n, const Complex* spectrum, double* out, double* scratch);
