#include "dsp/spectral/Fft.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

// A real transform of length N runs as a complex transform of length M = N/2 on the even/odd
// sample pairs, followed (forward) or preceded (inverse) by a pass that separates or merges the
// spectra of the two halves. The complex transform is a radix-4 Stockham (self-sorting) DIF
// transform, two lanes at a time, ending in a twiddle-free radix-4 or radix-8 pass; its passes
// ping-pong between the caller's output buffer and the engine's work buffer.

#if (defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)) && !defined(ZEPHRA_FFT_SCALAR)
#include <emmintrin.h>
#define ZEPHRA_FFT_SSE2
#endif

// The butterflies must be inlined into the pass loops: a call per butterfly costs more than its arithmetic.
#if defined(_MSC_VER)
#define FFT_INLINE __forceinline
#else
#define FFT_INLINE inline __attribute__((always_inline))
#endif

namespace
{
#ifdef ZEPHRA_FFT_SSE2
struct V2
{
    __m128d v;
};
inline V2 vload(const double* p) { return {_mm_loadu_pd(p)}; }
inline void vstore(double* p, V2 a) { _mm_storeu_pd(p, a.v); }
inline V2 splat(double x) { return {_mm_set1_pd(x)}; }
inline V2 operator+(V2 a, V2 b) { return {_mm_add_pd(a.v, b.v)}; }
inline V2 operator-(V2 a, V2 b) { return {_mm_sub_pd(a.v, b.v)}; }
inline V2 operator*(V2 a, V2 b) { return {_mm_mul_pd(a.v, b.v)}; }
inline V2 swapLanes(V2 a) { return {_mm_shuffle_pd(a.v, a.v, 1)}; }
inline V2 lowLanes(V2 a, V2 b) { return {_mm_unpacklo_pd(a.v, b.v)}; }
inline V2 highLanes(V2 a, V2 b) { return {_mm_unpackhi_pd(a.v, b.v)}; }
#else
struct V2
{
    double lo, hi;
};
inline V2 vload(const double* p) { return {p[0], p[1]}; }
inline void vstore(double* p, V2 a) { p[0] = a.lo; p[1] = a.hi; }
inline V2 splat(double x) { return {x, x}; }
inline V2 operator+(V2 a, V2 b) { return {a.lo + b.lo, a.hi + b.hi}; }
inline V2 operator-(V2 a, V2 b) { return {a.lo - b.lo, a.hi - b.hi}; }
inline V2 operator*(V2 a, V2 b) { return {a.lo * b.lo, a.hi * b.hi}; }
inline V2 swapLanes(V2 a) { return {a.hi, a.lo}; }
inline V2 lowLanes(V2 a, V2 b) { return {a.lo, b.lo}; }
inline V2 highLanes(V2 a, V2 b) { return {a.hi, b.hi}; }
#endif

// Two complex values in split form.
struct CV
{
    V2 re, im;
};
FFT_INLINE CV operator+(CV a, CV b) { return {a.re + b.re, a.im + b.im}; }
FFT_INLINE CV operator-(CV a, CV b) { return {a.re - b.re, a.im - b.im}; }
FFT_INLINE CV operator*(CV a, CV w) { return {a.re * w.re - a.im * w.im, a.re * w.im + a.im * w.re}; }
FFT_INLINE CV plusI(CV a, CV b) { return {a.re - b.im, a.im + b.re}; }  // a + i*b
FFT_INLINE CV minusI(CV a, CV b) { return {a.re + b.im, a.im - b.re}; } // a - i*b

struct Radix4Out
{
    CV y0, y1, y2, y3;
};

// 4-point DFT with the positive exponent (the fourth root of unity is +i).
FFT_INLINE Radix4Out radix4(CV a, CV b, CV c, CV d)
{
    const CV apc = a + c, amc = a - c, bpd = b + d, bmd = b - d;
    return {apc + bpd, plusI(amc, bmd), apc - bpd, minusI(amc, bmd)};
}

struct Radix8Out
{
    Radix4Out low, high; // outputs 0 .. 3 and 4 .. 7
};

// 8-point DFT with the positive exponent, as 4-point DFTs of the even and of the odd inputs.
FFT_INLINE Radix8Out radix8(CV x0, CV x1, CV x2, CV x3, CV x4, CV x5, CV x6, CV x7)
{
    const Radix4Out e = radix4(x0, x2, x4, x6);
    const Radix4Out o = radix4(x1, x3, x5, x7);
    const V2 c = splat(0.70710678118654752440);
    const CV t1{(o.y1.re - o.y1.im) * c, (o.y1.re + o.y1.im) * c}; // o1 * exp(i*pi/4)
    const CV t3{(o.y3.re - o.y3.im) * c, (o.y3.re + o.y3.im) * c}; // o3 * exp(3i*pi/4) = i * t3
    return {{e.y0 + o.y0, e.y1 + t1, plusI(e.y2, o.y2), plusI(e.y3, t3)},
            {e.y0 - o.y0, e.y1 - t1, minusI(e.y2, o.y2), minusI(e.y3, t3)}};
}

// Complex array as separate real and imaginary arrays (the native layout).
struct Split
{
    double* re;
    double* im;
    CV load(int i) const { return {vload(re + i), vload(im + i)}; }
    void store(int i, CV v) const
    {
        vstore(re + i, v.re);
        vstore(im + i, v.im);
    }
};

// Complex array between passes: each even-indexed pair as two reals then two imaginaries, so one
// pair occupies one cache line half instead of two lines a half-buffer apart.
struct Packed
{
    double* data;
    CV load(int i) const { return {vload(data + 2 * i), vload(data + 2 * i + 2)}; }
    void store(int i, CV v) const
    {
        vstore(data + 2 * i, v.re);
        vstore(data + 2 * i + 2, v.im);
    }
};

// Real samples read as complex values (even sample real, odd sample imaginary).
struct InterleavedSource
{
    const double* x;
    CV load(int i) const
    {
        const V2 a = vload(x + 2 * i), b = vload(x + 2 * i + 2);
        return {lowLanes(a, b), highLanes(a, b)};
    }
};

// Writes complex values as real sample pairs with real and imaginary parts exchanged.
struct SwappedInterleavedSink
{
    double* x;
    void store(int i, CV v) const
    {
        vstore(x + 2 * i, lowLanes(v.im, v.re));
        vstore(x + 2 * i + 2, highLanes(v.im, v.re));
    }
};

FFT_INLINE CV lowLanes(CV a, CV b) { return {lowLanes(a.re, b.re), lowLanes(a.im, b.im)}; }
FFT_INLINE CV highLanes(CV a, CV b) { return {highLanes(a.re, b.re), highLanes(a.im, b.im)}; }

// Twiddles w^(r*p), w = exp(2*pi*i/n), r = 1, 2, 3, p < n/4, of a pass of size n. The first pass
// reads two neighbouring p at once, so its table holds per r the n/4 real parts, then the n/4
// imaginary parts. Inner passes broadcast one p, so their table holds each value twice, in the
// order of use: per p, re w^p, im w^p, re w^2p, im w^2p, re w^3p, im w^3p.
FFT_INLINE CV loadTwiddle(const double* table, int quarter, int power, int p)
{
    const double* t = table + 2 * (power - 1) * quarter + p;
    return {vload(t), vload(t + quarter)};
}

// Outermost pass (stride 1): the lanes hold neighbouring butterflies, so results are transposed.
template <class Source>
void firstPass(Source x, Packed y, int size, const double* twiddles)
{
    const int q = size / 4;
    for (int p = 0; p < q; p += 2)
    {
        const Radix4Out r = radix4(x.load(p), x.load(p + q), x.load(p + 2 * q), x.load(p + 3 * q));
        const CV y1 = r.y1 * loadTwiddle(twiddles, q, 1, p);
        const CV y2 = r.y2 * loadTwiddle(twiddles, q, 2, p);
        const CV y3 = r.y3 * loadTwiddle(twiddles, q, 3, p);
        y.store(4 * p, lowLanes(r.y0, y1));
        y.store(4 * p + 2, lowLanes(y2, y3));
        y.store(4 * p + 4, highLanes(r.y0, y1));
        y.store(4 * p + 6, highLanes(y2, y3));
    }
}

// Inner pass with stride >= 4: the lanes run along the stride and share one twiddle.
void middlePass(Packed x, Packed y, int size, int stride, const double* twiddles)
{
    const int q = size / 4;
    const int gap = stride * q;
    for (int p = 0; p < q; ++p)
    {
        const double* t = twiddles + 12 * p;
        const CV w1{vload(t), vload(t + 2)};
        const CV w2{vload(t + 4), vload(t + 6)};
        const CV w3{vload(t + 8), vload(t + 10)};
        const Packed in{x.data + 2 * stride * p};
        const Packed out{y.data + 8 * stride * p};
        for (int j = 0; j < stride; j += 2)
        {
            const Radix4Out r = radix4(in.load(j), in.load(j + gap), in.load(j + 2 * gap), in.load(j + 3 * gap));
            out.store(j, r.y0);
            out.store(j + stride, r.y1 * w1);
            out.store(j + 2 * stride, r.y2 * w2);
            out.store(j + 3 * stride, r.y3 * w3);
        }
    }
}

template <class Sink>
FFT_INLINE void storeSpaced(Sink y, int i, int gap, const Radix4Out& r)
{
    y.store(i, r.y0);
    y.store(i + gap, r.y1);
    y.store(i + 2 * gap, r.y2);
    y.store(i + 3 * gap, r.y3);
}

// Last pass: size 4 or 8, no twiddles.
template <class Sink>
void lastPass(Packed x, Sink y, int size, int stride)
{
    if (size == 4)
    {
        for (int j = 0; j < stride; j += 2)
            storeSpaced(y, j, stride,
                        radix4(x.load(j), x.load(j + stride), x.load(j + 2 * stride), x.load(j + 3 * stride)));
    }
    else
    {
        for (int j = 0; j < stride; j += 2)
        {
            const Radix8Out r = radix8(x.load(j), x.load(j + stride), x.load(j + 2 * stride), x.load(j + 3 * stride),
                                       x.load(j + 4 * stride), x.load(j + 5 * stride), x.load(j + 6 * stride),
                                       x.load(j + 7 * stride));
            storeSpaced(y, j, stride, r.low);
            storeSpaced(y, j + 4 * stride, stride, r.high);
        }
    }
}

// exp(+2*pi*i*k/n) for 0 <= k < n, n a multiple of 4. Reducing to the first octant keeps the
// table symmetric and makes quarter turns exact.
Complex unitRoot(int k, int n)
{
    constexpr double kTwoPi = 6.283185307179586476925286766559;
    const int quarter = n / 4;
    const int r = k % quarter;
    const double step = kTwoPi / n;
    double c = 0.0, s = 0.0;
    if (8 * r <= n)
    {
        c = std::cos(step * r);
        s = std::sin(step * r);
    }
    else
    {
        c = std::sin(step * (quarter - r));
        s = std::cos(step * (quarter - r));
    }
    switch (k / quarter)
    {
        case 0: return {c, s};
        case 1: return {-s, c};
        case 2: return {-c, -s};
        default: return {s, -c};
    }
}

// The twiddle tables of one length and the transform that uses them. Immutable once built, so
// all engines of a length share one plan.
class RealFftPlan
{
public:
    explicit RealFftPlan(int n) : m_length(n), m_half(n / 2)
    {
        appendFirstPassTwiddles(m_half);
        m_passCount = 2; // the first and the last pass; the last, of size 4 or 8, needs no twiddles
        for (int size = m_half / 4; size > 8; size /= 4, ++m_passCount)
            appendInnerPassTwiddles(size);

        for (int k = 1; k <= m_half / 2; ++k)
        {
            const Complex w = unitRoot(k, n);
            m_rotationRe.push_back(w.re);
            m_rotationIm.push_back(w.im);
        }
    }

    int length() const { return m_length; }

    void forward(const double* in, double* out, double* work) const
    {
        runPasses(InterleavedSource{in}, Split{out, out + m_half}, out, work);
        separateHalves(out);
    }

    // The inverse complex transform equals the forward one with real and imaginary parts
    // exchanged on the way in and on the way out.
    void inverse(const double* in, double* out, double* work) const
    {
        double* merged = passBuffer(0, out, work);
        mergeHalves(in, Split{merged + m_half, merged});
        runPasses(Split{merged, merged + m_half}, SwappedInterleavedSink{out}, out, work);
    }

private:
    void appendFirstPassTwiddles(int size)
    {
        const int q = size / 4;
        for (int power = 1; power <= 3; ++power)
        {
            const std::size_t re = m_passTwiddles.size();
            m_passTwiddles.resize(re + 2 * q);
            for (int p = 0; p < q; ++p)
            {
                const Complex w = unitRoot(power * p, size);
                m_passTwiddles[re + p] = w.re;
                m_passTwiddles[re + q + p] = w.im;
            }
        }
    }

    void appendInnerPassTwiddles(int size)
    {
        for (int p = 0; p < size / 4; ++p)
            for (int power = 1; power <= 3; ++power)
            {
                const Complex w = unitRoot(power * p, size);
                m_passTwiddles.insert(m_passTwiddles.end(), {w.re, w.re, w.im, w.im});
            }
    }

    // Buffer written by pass i (pass 0 being the input of the first pass); the last pass writes the
    // destination, so the buffer before it must be the work buffer.
    double* passBuffer(int pass, double* out, double* work) const
    {
        return (m_passCount - 1 - pass) % 2 == 0 ? work : out;
    }

    template <class Source, class Sink>
    void runPasses(Source source, Sink sink, double* out, double* work) const
    {
        const double* twiddles = m_passTwiddles.data();
        int size = m_half;
        int stride = 1;
        Packed current{passBuffer(1, out, work)};
        firstPass(source, current, size, twiddles);
        twiddles += 6 * (size / 4);
        for (int pass = 2; pass < m_passCount; ++pass)
        {
            stride *= 4;
            size /= 4;
            const Packed next{passBuffer(pass, out, work)};
            middlePass(current, next, size, stride, twiddles);
            twiddles += 12 * (size / 4);
            current = next;
        }
        stride *= 4;
        size /= 4;
        lastPass(current, sink, size, stride);
    }

    // In place: complex spectrum Z of the sample pairs (split layout) -> native real spectrum.
    // Bins k and M - k depend only on each other, so each pair is read before it is written.
    void separateHalves(double* data) const
    {
        const int m = m_half;
        double* re = data;
        double* im = data + m;
        const double z0re = re[0], z0im = im[0];
        re[0] = z0re + z0im;
        re[m] = z0re - z0im; // the slot of im[0]

        const V2 half = splat(0.5);
        for (int k = 1; k < m / 2; k += 2)
        {
            const int mirror = m - k - 1; // lanes (M-k-1, M-k), swapped to line up with (k, k+1)
            const V2 ar = vload(re + k), ai = vload(im + k);
            const V2 br = swapLanes(vload(re + mirror)), bi = swapLanes(vload(im + mirror));
            const V2 wr = vload(m_rotationRe.data() + k - 1), wi = vload(m_rotationIm.data() + k - 1);
            // even half E = (Z[k] + conj Z[M-k]) / 2, odd half O = (Z[k] - conj Z[M-k]) / 2i
            const V2 sumRe = ar + br, sumIm = ai - bi;
            const V2 diffRe = ar - br, diffIm = ai + bi;
            const V2 eRe = half * sumRe, eIm = half * sumIm;
            const V2 tRe = half * (wr * diffIm + wi * diffRe); // W^k * O
            const V2 tIm = half * (wi * diffIm - wr * diffRe);
            vstore(re + k, eRe + tRe);
            vstore(im + k, eIm + tIm);
            vstore(re + mirror, swapLanes(eRe - tRe)); // X[M-k] = conj(E - W^k O)
            vstore(im + mirror, swapLanes(tIm - eIm));
        }
    }

    // Native real spectrum -> 2 * complex spectrum of the sample pairs (the inverse leaves out the
    // halving, which fftScale's 1/N absorbs).
    void mergeHalves(const double* in, Split z) const
    {
        const int m = m_half;
        const double* re = in;
        const double* im = in + m;
        z.re[0] = re[0] + re[m];
        z.im[0] = re[0] - re[m];

        for (int k = 1; k < m / 2; k += 2)
        {
            const int mirror = m - k - 1;
            const V2 ar = vload(re + k), ai = vload(im + k);
            const V2 br = swapLanes(vload(re + mirror)), bi = swapLanes(vload(im + mirror));
            const V2 wr = vload(m_rotationRe.data() + k - 1), wi = vload(m_rotationIm.data() + k - 1);
            // P = X[k] + conj X[M-k], Q = X[k] - conj X[M-k], R = i * conj(W^k) * Q
            const V2 pRe = ar + br, pIm = ai - bi;
            const V2 qRe = ar - br, qIm = ai + bi;
            const V2 rRe = wi * qRe - wr * qIm;
            const V2 rIm = wr * qRe + wi * qIm;
            vstore(z.re + k, pRe + rRe);
            vstore(z.im + k, pIm + rIm);
            vstore(z.re + mirror, swapLanes(pRe - rRe)); // Z[M-k] = conj(P - R)
            vstore(z.im + mirror, swapLanes(rIm - pIm));
        }
    }

    int m_length;
    int m_half;
    int m_passCount = 0;
    std::vector<double> m_passTwiddles; // passes in order of execution
    std::vector<double> m_rotationRe;   // exp(+2*pi*i*k/N), k = 1 .. N/4
    std::vector<double> m_rotationIm;
};

// A plan plus the work buffer that one running transform needs.
class FftEngine
{
public:
    // The work buffer stays uninitialised, so its pages are only committed once it is used.
    explicit FftEngine(const RealFftPlan& plan) : m_plan(plan), m_work(new double[plan.length()]) {}

    void forward(const double* in, double* out) { m_plan.forward(in, out, m_work.get()); }
    void inverse(const double* in, double* out) { m_plan.inverse(in, out, m_work.get()); }

private:
    const RealFftPlan& m_plan;
    std::unique_ptr<double[]> m_work;
};

constexpr int kEnginesPerLength = 16;

// The pooled engines of one length and their busy flags.
class EngineSet
{
public:
    explicit EngineSet(int n) : m_plan(n)
    {
        m_engines.reserve(kEnginesPerLength);
        for (int i = 0; i < kEnginesPerLength; ++i)
            m_engines.emplace_back(m_plan);
    }

    // Spins until an engine is free; claiming a flag is a single compare-and-swap, so no engine
    // is ever handed to two callers.
    int acquire()
    {
        for (;;)
        {
            for (int i = 0; i < kEnginesPerLength; ++i)
            {
                std::uint8_t expected = 0;
                if (m_busy[i].load(std::memory_order_relaxed) == 0
                    && m_busy[i].compare_exchange_strong(expected, 1, std::memory_order_acquire,
                                                         std::memory_order_relaxed))
                    return i;
            }
            std::this_thread::yield(); // all in use: let their owners finish
        }
    }

    void release(int index) { m_busy[index].store(0, std::memory_order_release); }

    void releaseAll()
    {
        for (auto& flag : m_busy)
            flag.store(0, std::memory_order_release);
    }

    FftEngine& engine(int index) { return m_engines[index]; }

private:
    RealFftPlan m_plan;
    std::vector<FftEngine> m_engines;
    std::array<std::atomic<std::uint8_t>, kEnginesPerLength> m_busy{};
};

class BorrowedEngine
{
public:
    explicit BorrowedEngine(EngineSet& set) : m_set(set), m_index(set.acquire()) {}
    ~BorrowedEngine() { m_set.release(m_index); }
    BorrowedEngine(const BorrowedEngine&) = delete;
    BorrowedEngine& operator=(const BorrowedEngine&) = delete;

    FftEngine* operator->() { return &m_set.engine(m_index); }

private:
    EngineSet& m_set;
    int m_index;
};

class FftPool
{
public:
    FftPool()
    {
        for (int i = 0; i < kLengthCount; ++i)
            m_sets[i] = std::make_unique<EngineSet>(kFftMinLength << i);
    }

    // Null for an unsupported length.
    EngineSet* find(int n)
    {
        if (!fftIsSupportedLength(n))
            return nullptr;
        int index = 0;
        while ((kFftMinLength << index) != n)
            ++index;
        return m_sets[index].get();
    }

    void releaseAll()
    {
        for (auto& set : m_sets)
            set->releaseAll();
    }

private:
    static constexpr int kLengthCount = 10; // kFftMinLength .. kFftMaxLength
    std::array<std::unique_ptr<EngineSet>, kLengthCount> m_sets;
};

FftPool& pool()
{
    static FftPool instance;
    return instance;
}

// Build the pool while the library loads, never on the first (possibly real-time) call.
const struct PoolPreloader
{
    PoolPreloader() { pool(); }
} poolPreloader;
} // namespace

bool fftIsSupportedLength(int n)
{
    return n >= kFftMinLength && n <= kFftMaxLength && (n & (n - 1)) == 0;
}

bool fftForward(int n, double* out, const double* in)
{
    EngineSet* set = pool().find(n);
    if (set == nullptr)
        return false;
    BorrowedEngine engine(*set);
    engine->forward(in, out);
    return true;
}

bool fftInverse(int n, const double* in, double* out)
{
    EngineSet* set = pool().find(n);
    if (set == nullptr)
        return false;
    BorrowedEngine engine(*set);
    engine->inverse(in, out);
    return true;
}

bool fftScale(int n, double* buffer)
{
    if (!fftIsSupportedLength(n))
        return false;
    const double scale = 1.0 / n;
    for (int i = 0; i < n; ++i)
        buffer[i] *= scale;
    return true;
}

void fftReleaseAll()
{
    pool().releaseAll();
}

bool realToSpectrum(int n, const double* in, Complex* spectrum, double* scratch)
{
    if (!fftForward(n, scratch, in))
        return false;
    const int half = n / 2;
    spectrum[0] = {scratch[0], 0.0};
    for (int k = 1; k < half; ++k)
        spectrum[k] = {scratch[k], scratch[half + k]};
    spectrum[half] = {scratch[half], 0.0};
    return true;
}

bool spectrumToReal(int n, const Complex* spectrum, double* out, double* scratch)
{
    if (!fftIsSupportedLength(n))
        return false;
    const int half = n / 2;
    scratch[0] = spectrum[0].re;
    for (int k = 1; k < half; ++k)
    {
        scratch[k] = spectrum[k].re;
        scratch[half + k] = spectrum[k].im;
    }
    scratch[half] = spectrum[half].re;
    fftInverse(n, scratch, out);
    fftScale(n, out);
    return true;
}
