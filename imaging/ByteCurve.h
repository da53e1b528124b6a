// Tables that stand in for the per-pixel curves of tone mapping: curves from
// float values to bytes (exact, or within one level over a map's range, and
// an exact one read without a loop), smooth float curves read by
// interpolation, and a logarithm for sums.
#pragma once
#include "imaging/RowThreads.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// A float's bits and back, for tables indexed by the bits of their input.
inline uint32_t FloatBits(float x)
{
    uint32_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}
inline float FloatOfBits(uint32_t u)
{
    float x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}

// The curve f maps floats from `low` (>= 0) up to 65536 to bytes and never
// decreases there (above, where products may overflow, values are computed
// directly). The table holds, for each byte b, the first input giving b or
// more (found by bisection over the floats), and for each run of 65536
// floats the byte its first value gives; a value is looked up in its run and
// moved past the starts that lie inside it. Every start is checked against f
// for the 32 floats on either side; a curve that is not monotonic there is
// not Usable(), and its callers compute it directly.
class ByteCurve
{
public:
    // Images smaller than this are computed directly: building a table costs
    // about as much as that many pixels.
    static constexpr long kWorthwhilePixels = 16384;

    template <typename F>
    ByteCurve(float low, F f);

    bool Usable() const { return m_usable; }
    // In(x): x lies in [low, 65536], where the table holds. -0.0 is 0 there.
    bool In(float x) const { return x >= m_low && x <= kTop; }
    float Low() const { return m_low; }
    static constexpr float Top() { return kTop; }
    // The first input giving byte b or more (b >= 1), +inf where none does.
    float Start(int b) const { return m_start[b]; }
    unsigned char operator()(float x) const
    {
        // Without its sign bit -0.0 is the run of +0.0, not one past the table.
        int b = m_base[(FloatBits(x) & 0x7fffffffu) >> 16];
        while (b < 255 && x >= m_start[b + 1]) ++b;
        return static_cast<unsigned char>(b);
    }

private:
    static constexpr float kTop = 65536.0f;

    float m_low;
    float m_start[256];
    std::vector<unsigned char> m_base;
    bool m_usable = true;
};

template <typename F>
ByteCurve::ByteCurve(float low, F f) : m_low(low)
{
    // Non-negative floats are ordered as their bit patterns.
    const uint32_t first = FloatBits(low), last = FloatBits(kTop);
    uint32_t from = first;
    m_start[0] = low;
    for (int b = 1; b < 256; ++b) {
        if (f(FloatOfBits(last)) < b) {
            for (int rest = b; rest < 256; ++rest) m_start[rest] = FloatOfBits(0x7f800000u); // never reached
            break;
        }
        uint32_t lo = from, hi = last;
        while (lo < hi) {
            const uint32_t mid = lo + (hi - lo) / 2;
            if (f(FloatOfBits(mid)) >= b) hi = mid;
            else lo = mid + 1;
        }
        m_start[b] = FloatOfBits(lo);
        from = lo;
    }
    m_base.assign((last >> 16) + 1, 0);
    int b = 0;
    for (uint32_t run = 0; run < m_base.size(); ++run) {
        const float start = run == 0 ? 0.0f : FloatOfBits(run << 16);
        while (b < 255 && start >= m_start[b + 1]) ++b;
        m_base[run] = static_cast<unsigned char>(b);
    }
    for (int s = 1; s < 256 && m_usable; ++s) {
        const uint32_t at = FloatBits(m_start[s]);
        if (at > last) break;
        for (int64_t u = static_cast<int64_t>(at) - 32; u <= static_cast<int64_t>(at) + 32; ++u) {
            if (u < first || u > last) continue;
            const float x = FloatOfBits(static_cast<uint32_t>(u));
            if ((*this)(x) != f(x)) {
                m_usable = false;
                break;
            }
        }
    }
}

// A ByteCurve read without its loop, for loops written for the vectoriser:
// one entry for each run of 8192 floats (the runs below the first step and
// above the last share the nearest run's entry), holding the byte of the
// run's first value and where in the run the next step lies, or -1 where the
// run holds two or more steps. Within a run floats are ordered as their low
// bits, so a value is its run's byte, or one more from that step on: exactly
// the ByteCurve's byte, or -1 (read the ByteCurve) outside it or in such a run.
class ByteCurveRuns
{
public:
    static constexpr int kShift = 13;

    explicit ByteCurveRuns(const ByteCurve& curve);

    // The table as plain values, for a loop to copy before it starts, so
    // that the vectoriser knows they stay the same.
    struct Lanes
    {
        const int32_t* entries;
        uint32_t firstRun, lastRun;
        float low;
        int operator()(float x) const
        {
            const uint32_t bits = FloatBits(x) & 0x7fffffffu;
            const uint32_t run = std::min(std::max(bits >> kShift, firstRun), lastRun);
            const int entry = entries[static_cast<int>(run - firstRun)];
            const int step = static_cast<int>(bits & ((1u << kShift) - 1)) >= (entry >> 8) ? 1 : 0;
            // & rather than &&: no branch for the vectoriser.
            return (entry >= 0) & (x >= low) & (x <= ByteCurve::Top()) ? (entry & 255) + step : -1;
        }
    };
    Lanes ForLanes() const { return {m_entries.data(), m_firstRun, m_lastRun, m_low}; }

private:
    float m_low;
    uint32_t m_firstRun = 0, m_lastRun = 0;
    // byte | step << 8, the step 8192 where the run holds none.
    std::vector<int32_t> m_entries;
};

inline ByteCurveRuns::ByteCurveRuns(const ByteCurve& curve) : m_low(curve.Low())
{
    const uint32_t top = FloatBits(ByteCurve::Top());
    // next[b] is where byte b starts (b >= 1), +inf past the last.
    float next[257];
    next[0] = m_low;
    int lastStep = 0;
    for (int b = 1; b < 256; ++b) {
        next[b] = curve.Start(b);
        if (FloatBits(next[b]) <= top) lastStep = b;
    }
    next[256] = FloatOfBits(0x7f800000u);
    if (lastStep > 0) {
        // From the run before the first step's, so that every value below it
        // is byte 0, to the run after the last step's, or the table's end.
        m_firstRun = std::max(FloatBits(next[1]) >> kShift, 1u) - 1;
        m_lastRun = std::min((FloatBits(next[lastStep]) >> kShift) + 1, top >> kShift);
    }
    m_entries.assign(m_lastRun - m_firstRun + 1, 0);
    int b = 0;
    for (uint32_t run = m_firstRun; run <= m_lastRun; ++run) {
        const float first = std::max(FloatOfBits(run << kShift), m_low);
        const float last = std::min(FloatOfBits((run << kShift) | ((1u << kShift) - 1)), ByteCurve::Top());
        while (b < 255 && first >= next[b + 1]) ++b;
        int e = b;
        while (e < 255 && last >= next[e + 1]) ++e;
        const uint32_t step = e > b ? FloatBits(next[b + 1]) - (run << kShift) : 1u << kShift;
        m_entries[run - m_firstRun] = e - b <= 1 ? b | static_cast<int32_t>(step << 8) : -1;
    }
}

// A curve from float values to bytes read from a table over a map's own
// range [kLow, top]: the byte f gives at the start of each of 512 (or, where
// that is too coarse, 2048) equal steps of every octave, indexed by the
// value's bits. It holds for curves of any shape between those starts (flat
// ones whose rounding wavers included): Usable() only when, for every step,
// f at its middle and at its last value lies within one level of the step's
// byte, so a table read is within one level of f. Values below kLow,
// above top or not finite are computed directly.
class StepByteCurve
{
public:
    static constexpr float kLow = 0x1p-32f;

    template <typename F>
    StepByteCurve(float top, long pixels, F f);

    bool Usable() const { return !m_bytes.empty(); }
    bool In(float x) const { return x >= kLow && x <= m_top; }
    unsigned char operator()(float x) const { return m_bytes[(FloatBits(x) >> m_shift) - m_first]; }

private:
    template <typename F>
    bool Fill(int shift, F& f);

    float m_top;
    int m_shift = 0;
    uint32_t m_first = 0;
    std::vector<unsigned char> m_bytes;
};

template <typename F>
StepByteCurve::StepByteCurve(float top, long pixels, F f) : m_top(top)
{
    if (!(top >= kLow) || !(top <= 3.4e38f)) return;
    // A table costs about three curve values a step; it must pay for itself.
    for (const int shift : {14, 12}) {
        const long steps = static_cast<long>((FloatBits(top) >> shift) - (FloatBits(kLow) >> shift)) + 1;
        if (steps * 8 > pixels) return;
        if (Fill(shift, f)) return;
    }
    m_bytes.clear();
}

template <typename F>
bool StepByteCurve::Fill(int shift, F& f)
{
    m_shift = shift;
    m_first = FloatBits(kLow) >> shift;
    const uint32_t last = FloatBits(m_top) >> shift;
    const int steps = static_cast<int>(last - m_first) + 1;
    m_bytes.assign(static_cast<size_t>(steps), 0);
    std::atomic<bool> fits{true};
    auto level = [&](uint32_t bits) { return static_cast<int>(f(FloatOfBits(bits))); };
    ParallelRanges(0, steps, 1024, [&](int lo, int hi) {
        for (int i = lo; i < hi && fits.load(std::memory_order_relaxed); ++i) {
            const uint32_t start = (m_first + static_cast<uint32_t>(i)) << shift;
            const uint32_t begin = std::max(start, FloatBits(kLow));
            const uint32_t end = std::min(start + ((1u << shift) - 1), FloatBits(m_top));
            const int b = level(begin);
            m_bytes[static_cast<size_t>(i)] = static_cast<unsigned char>(b);
            const int mid = level(begin + (end - begin) / 2), next = level(end);
            if (std::abs(mid - b) > 1 || std::abs(next - b) > 1) fits = false;
        }
    });
    return fits;
}

// A smooth curve of one float, read by linear interpolation between its
// values at 2048 points an octave over [low, top] (low > 0): for curves of a
// few logarithms and powers, within a few parts in 1e8 of the curve. Values
// outside, or not finite, are computed directly by the caller.
class OctaveTable
{
public:
    static constexpr int kShift = 12;

    template <typename F>
    OctaveTable(float low, float top, F f)
    {
        if (!(low > 0.0f) || !(top >= low) || !(top <= 3.4e38f)) return;
        m_low = low;
        m_top = top;
        m_first = FloatBits(low) >> kShift;
        const int points = static_cast<int>((FloatBits(top) >> kShift) - m_first) + 2;
        m_values.assign(static_cast<size_t>(points), 0.0f);
        ParallelRanges(0, points, 1024, [&](int lo, int hi) {
            for (int i = lo; i < hi; ++i)
                m_values[static_cast<size_t>(i)] = f(FloatOfBits((m_first + static_cast<uint32_t>(i)) << kShift));
        });
    }
    // Points the table holds: about 2048 for each octave of its range.
    static long Points(float low, float top)
    {
        if (!(low > 0.0f) || !(top >= low) || !(top <= 3.4e38f)) return 0;
        return static_cast<long>((FloatBits(top) >> kShift) - (FloatBits(low) >> kShift)) + 2;
    }

    bool Usable() const { return !m_values.empty(); }
    bool In(float x) const { return (x >= m_low) & (x <= m_top); }
    float operator()(float x) const { return Read(m_values.data(), m_first, FloatBits(x)); }

    // The table as plain values, for a loop over many lanes to copy before it
    // starts, so that the vectoriser knows they stay the same: the read of x
    // where the table holds it (In), of its low end elsewhere.
    struct Lanes
    {
        const float* values;
        uint32_t first, lowBits;
        float low, top;
        bool In(float x) const { return (x >= low) & (x <= top); }
        float operator()(float x) const { return Read(values, first, In(x) ? FloatBits(x) : lowBits); }
    };
    Lanes ForLanes() const { return {m_values.data(), m_first, FloatBits(m_low), m_low, m_top}; }

private:
    // The read of the float whose bits are b, in a table from point `first`.
    static float Read(const float* values, uint32_t first, uint32_t b)
    {
        const int k = static_cast<int>((b >> kShift) - first);
        const float t = static_cast<float>(static_cast<int>(b & ((1u << kShift) - 1))) * (1.0f / (1u << kShift));
        return values[k] + (values[k + 1] - values[k]) * t;
    }

    float m_low = 1.0f, m_top = 0.0f;
    uint32_t m_first = 0;
    std::vector<float> m_values;
};

// The natural logarithm of a positive normal float in double precision, from
// its exponent and a table of 2048 mantissa steps: within 3e-8 of std::log,
// for sums of the logarithms of many pixels.
class MantissaLog
{
public:
    MantissaLog()
    {
        for (int i = 0; i <= kSteps; ++i) m_log[i] = std::log1p(static_cast<double>(i) / kSteps);
    }
    double operator()(float v) const
    {
        uint32_t u;
        std::memcpy(&u, &v, sizeof u);
        const int exponent = static_cast<int>(u >> 23) - 127;
        if (!(v >= 1.17549435e-38f) || exponent >= 128) return std::log(static_cast<double>(v));
        const uint32_t mantissa = u & 0x7fffffu;
        const uint32_t i = mantissa >> (23 - kBits);
        const double t = static_cast<double>(mantissa & ((1u << (23 - kBits)) - 1)) / (1u << (23 - kBits));
        return exponent * 0.69314718055994530942 + m_log[i] + (m_log[i + 1] - m_log[i]) * t;
    }
    // out[i] = (*this)(v[i]) for n values: every lane through the table (its
    // index is in range for any bits), then the few it does not hold again.
    void Many(const float* v, double* out, int n) const
    {
        // The same steps as above, on plain locals and int indices, which the
        // vectoriser takes.
        const double* log = m_log;
        for (int k = 0; k < n; ++k) {
            const uint32_t u = FloatBits(v[k]);
            const int exponent = static_cast<int>(u >> 23) - 127;
            const int mantissa = static_cast<int>(u & 0x7fffffu);
            const int i = mantissa >> (23 - kBits);
            const double t = static_cast<double>(mantissa & ((1 << (23 - kBits)) - 1)) / (1u << (23 - kBits));
            out[k] = exponent * 0.69314718055994530942 + log[i] + (log[i + 1] - log[i]) * t;
        }
        int any = 0;
        for (int k = 0; k < n; ++k) any |= !(v[k] >= 1.17549435e-38f) | (v[k] > 3.40282347e38f);
        if (any)
            for (int k = 0; k < n; ++k)
                if (!(v[k] >= 1.17549435e-38f) || v[k] > 3.40282347e38f) out[k] = std::log(static_cast<double>(v[k]));
    }

private:
    static constexpr int kBits = 11, kSteps = 1 << kBits;
    double m_log[kSteps + 1];
};
