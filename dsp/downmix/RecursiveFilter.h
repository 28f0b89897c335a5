#pragma once

// Second-order recursive filters (direct form I) for the downmix engine and
// the bass-fold.
//
// Threads: coefficients are atomics written with relaxed ordering, so a
// redesign on another thread is no data race. Each coefficient is published
// on its own, though: while a writer is paused between two of them, the
// filter runs a mixture of two designs, which can be unstable. Users design on
// the thread that runs the filter, or while it is not running. Histories
// belong to the audio thread.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace recursive_filter_detail
{
// Bit test instead of std::isfinite, which fast-math builds fold to true.
template <typename T>
bool isFinite(T value) noexcept
{
    using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
    static_assert(sizeof(Bits) == sizeof(T), "float or double only");
    const T inf = std::numeric_limits<T>::infinity();
    Bits bits{};
    Bits exponentMask{};
    std::memcpy(&bits, &value, sizeof bits);
    std::memcpy(&exponentMask, &inf, sizeof exponentMask);
    return (bits & exponentMask) != exponentMask;
}
}

template <typename T>
class CRecursiveFilter
{
    static_assert(std::numeric_limits<T>::is_iec559, "IEEE floating point required");
    static_assert(std::atomic<T>::is_always_lock_free, "coefficients must be lock-free");

public:
    CRecursiveFilter() = default;
    virtual ~CRecursiveFilter() = default;

    CRecursiveFilter(const CRecursiveFilter&) = delete;
    CRecursiveFilter& operator=(const CRecursiveFilter&) = delete;

    // [audio thread] One sample through
    // y = b0*x + b1*x1 + b2*x2 + c1*y1 + c2*y2 (c1, c2 carry the added sign).
    T process(T x) noexcept
    {
        const int p = m_position;
        const int next = p ^ 1; // two-slot ring: the older slot is the one to overwrite
        const T x1 = m_input[p];
        const T y1 = m_output[p];
        const T x2 = m_input[next];
        const T y2 = m_output[next];
        m_input[next] = x;
        const T y = load(m_b0) * x + load(m_b1) * x1 + load(m_b2) * x2
                    + load(m_c1) * y1 + load(m_c2) * y2;
        m_output[next] = y;
        m_position = next;
        return y;
    }

    // [audio thread, or any thread while the filter is not being processed]
    void clear() noexcept
    {
        m_input[0] = m_input[1] = T(0);
        m_output[0] = m_output[1] = T(0);
        m_position = 0;
    }

    // [audio thread] Once per block: a NaN or infinity would otherwise circulate
    // in the recursion forever. Every non-finite input reaches the output
    // history within the same sample, so checking the outputs is enough.
    // Returns true when the filter had to be cleared.
    bool clearIfNotFinite() noexcept
    {
        if (recursive_filter_detail::isFinite(m_output[0])
            && recursive_filter_detail::isFinite(m_output[1]))
            return false;
        clear();
        return true;
    }

    // [any thread] c1 = -a1/a0 and c2 = -a2/a0: the feedback terms are added.
    void setCoefficients(T b0, T b1, T b2, T c1, T c2) noexcept
    {
        m_b0.store(b0, std::memory_order_relaxed);
        m_b1.store(b1, std::memory_order_relaxed);
        m_b2.store(b2, std::memory_order_relaxed);
        m_c1.store(c1, std::memory_order_relaxed);
        m_c2.store(c2, std::memory_order_relaxed);
    }

private:
    static T load(const std::atomic<T>& coefficient) noexcept
    {
        return coefficient.load(std::memory_order_relaxed);
    }

    T m_input[2] = {};
    T m_output[2] = {};
    int m_position = 0;

    std::atomic<T> m_b0{T(0)};
    std::atomic<T> m_b1{T(0)};
    std::atomic<T> m_b2{T(0)};
    std::atomic<T> m_c1{T(0)};
    std::atomic<T> m_c2{T(0)};
};

namespace BiquadType
{
enum : int
{
    Peaking = 0,
    LowShelf = 1,
    HighShelf = 2,
    LowPass = 3,
    HighPass = 4,
    BandPass = 5,
    Notch = 6,
    AllPass = 7,
    Keep = 9, // setup() keeps the filter's current type
};
}

template <typename T>
class CRecursiveFilterBiquad : public CRecursiveFilter<T>
{
public:
    explicit CRecursiveFilterBiquad(int type) noexcept : m_type(type) {}

    // [any thread] Designs the filter of `type` (or of the current type for
    // BiquadType::Keep); for shelves and peaking, gainA is the linear gain A
    // (a shelf reaches A*A on its far side). Returns false and leaves type and
    // coefficients untouched when sampleRate is not above 0, the type is
    // unknown, or the design is not finite (e.g. Q == 0).
    // Concurrent setup() calls are race-free; the last coefficient written wins.
    bool setup(T frequency, T q, T sampleRate, T gainA, int type) noexcept
    {
        if (!(sampleRate > T(0)))
            return false;
        const int newType = type == BiquadType::Keep ? this->type() : type;
        Coefficients k{};
        if (!design(newType, frequency, q, sampleRate, gainA, k))
            return false;
        m_type.store(newType, std::memory_order_relaxed);
        this->setCoefficients(k.b0, k.b1, k.b2, k.c1, k.c2);
        return true;
    }

    // [any thread]
    int type() const noexcept { return m_type.load(std::memory_order_relaxed); }

private:
    struct Coefficients
    {
        T b0, b1, b2, c1, c2;
    };

    static bool design(int type, T frequency, T q, T sampleRate, T gainA, Coefficients& k) noexcept
    {
        // At and above Nyquist the formulas alias into poles outside the unit circle (a 20 kHz
        // crossover at 11.025 kHz): such a design takes the highest frequency that stays stable.
        const T w0 = T(6.2831855f) * std::min(frequency, T(0.49f) * sampleRate) / sampleRate;
        const T c = std::cos(w0);
        const T alpha = std::sin(w0) / (T(2) * q);
        const T A = gainA;

        // A shelf with no gain at all degenerates; fall back to the pass band
        // that is left.
        if (type == BiquadType::LowShelf && A == T(0))
            type = BiquadType::HighPass;
        else if (type == BiquadType::HighShelf && A == T(0))
            type = BiquadType::LowPass;

        T b0, b1, b2, a0, a1, a2;
        switch (type)
        {
            case BiquadType::Peaking:
                b0 = T(1) + alpha * A;
                b1 = T(-2) * c;
                b2 = T(1) - alpha * A;
                a0 = T(1) + alpha / A;
                a1 = T(-2) * c;
                a2 = T(1) - alpha / A;
                break;
            case BiquadType::LowShelf:
            {
                const T s = T(2) * std::sqrt(A) * alpha;
                b0 = A * ((A + T(1)) - (A - T(1)) * c + s);
                b1 = T(2) * A * ((A - T(1)) - (A + T(1)) * c);
                b2 = A * ((A + T(1)) - (A - T(1)) * c - s);
                a0 = (A + T(1)) + (A - T(1)) * c + s;
                a1 = T(-2) * ((A - T(1)) + (A + T(1)) * c);
                a2 = (A + T(1)) + (A - T(1)) * c - s;
                break;
            }
            case BiquadType::HighShelf:
            {
                const T s = T(2) * std::sqrt(A) * alpha;
                b0 = A * ((A + T(1)) + (A - T(1)) * c + s);
                b1 = T(-2) * A * ((A - T(1)) + (A + T(1)) * c);
                b2 = A * ((A + T(1)) + (A - T(1)) * c - s);
                a0 = (A + T(1)) - (A - T(1)) * c + s;
                a1 = T(2) * ((A - T(1)) - (A + T(1)) * c);
                a2 = (A + T(1)) - (A - T(1)) * c - s;
                break;
            }
            case BiquadType::LowPass:
                b0 = (T(1) - c) / T(2);
                b1 = T(1) - c;
                b2 = (T(1) - c) / T(2);
                a0 = T(1) + alpha;
                a1 = T(-2) * c;
                a2 = T(1) - alpha;
                break;
            case BiquadType::HighPass:
                b0 = (T(1) + c) / T(2);
                b1 = -(T(1) + c);
                b2 = (T(1) + c) / T(2);
                a0 = T(1) + alpha;
                a1 = T(-2) * c;
                a2 = T(1) - alpha;
                break;
            case BiquadType::BandPass:
                b0 = q * alpha;
                b1 = T(0);
                b2 = -q * alpha;
                a0 = T(1) + alpha;
                a1 = T(-2) * c;
                a2 = T(1) - alpha;
                break;
            case BiquadType::Notch:
                b0 = T(1);
                b1 = T(-2) * c;
                b2 = T(1);
                a0 = T(1) + alpha;
                a1 = T(-2) * c;
                a2 = T(1) - alpha;
                break;
            case BiquadType::AllPass:
                b0 = T(1) - alpha;
                b1 = T(-2) * c;
                b2 = T(1) + alpha;
                a0 = T(1) + alpha;
                a1 = T(-2) * c;
                a2 = T(1) - alpha;
                break;
            default:
                return false;
        }

        k = {b0 / a0, b1 / a0, b2 / a0, -a1 / a0, -a2 / a0};
        using recursive_filter_detail::isFinite;
        return isFinite(k.b0) && isFinite(k.b1) && isFinite(k.b2) && isFinite(k.c1) && isFinite(k.c2);
    }

    std::atomic<int> m_type;
};

// A biquad whose type is fixed at construction.
template <typename T, int Type>
class CRecursiveFilterBiquadOfType : public CRecursiveFilterBiquad<T>
{
public:
    CRecursiveFilterBiquadOfType() noexcept : CRecursiveFilterBiquad<T>(Type) {}
};

template <typename T>
using CRecursiveFilterBiquadLowShelf = CRecursiveFilterBiquadOfType<T, BiquadType::LowShelf>;
template <typename T>
using CRecursiveFilterBiquadHighShelf = CRecursiveFilterBiquadOfType<T, BiquadType::HighShelf>;
template <typename T>
using CRecursiveFilterBiquadHighPass = CRecursiveFilterBiquadOfType<T, BiquadType::HighPass>;
template <typename T>
using CRecursiveFilterBiquadLowPass = CRecursiveFilterBiquadOfType<T, BiquadType::LowPass>;
template <typename T>
using CRecursiveFilterBiquadAllPass = CRecursiveFilterBiquadOfType<T, BiquadType::AllPass>;

// Second-order all-pass whose owner writes the coefficients directly through
// setCoefficients().
template <typename T>
class CRecursiveAllPassWikipedia : public CRecursiveFilter<T>
{
public:
    // [any thread] Design defaults carried for the owner.
    T defaultFrequency() const noexcept { return m_defaultFrequency; }
    T defaultPoleRadius() const noexcept { return m_defaultPoleRadius; }

private:
    const T m_defaultFrequency = T(12000);
    const T m_defaultPoleRadius = T(0.999);
};
