// A curve from float values to bytes read from a table: the bytes the curve
// gives, without its pow or division per channel.
#pragma once
#include "imaging/RowThreads.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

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
    unsigned char operator()(float x) const
    {
        // Without its sign bit -0.0 is the run of +0.0, not one past the table.
        int b = m_base[(Bits(x) & 0x7fffffffu) >> 16];
        while (b < 255 && x >= m_start[b + 1]) ++b;
        return static_cast<unsigned char>(b);
    }

private:
    static constexpr float kTop = 65536.0f;
    static uint32_t Bits(float x)
    {
        uint32_t u;
        std::memcpy(&u, &x, sizeof u);
        return u;
    }
    static float Value(uint32_t u)
    {
        float x;
        std::memcpy(&x, &u, sizeof x);
        return x;
    }

    float m_low;
    float m_start[256];
    std::vector<unsigned char> m_base;
    bool m_usable = true;
};

template <typename F>
ByteCurve::ByteCurve(float low, F f) : m_low(low)
{
    // Non-negative floats are ordered as their bit patterns.
    const uint32_t first = Bits(low), last = Bits(kTop);
    uint32_t from = first;
    m_start[0] = low;
    for (int b = 1; b < 256; ++b) {
        if (f(Value(last)) < b) {
            for (int rest = b; rest < 256; ++rest) m_start[rest] = Value(0x7f800000u); // never reached
            break;
        }
        uint32_t lo = from, hi = last;
        while (lo < hi) {
            const uint32_t mid = lo + (hi - lo) / 2;
            if (f(Value(mid)) >= b) hi = mid;
            else lo = mid + 1;
        }
        m_start[b] = Value(lo);
        from = lo;
    }
    m_base.assign((last >> 16) + 1, 0);
    int b = 0;
    for (uint32_t run = 0; run < m_base.size(); ++run) {
        const float start = run == 0 ? 0.0f : Value(run << 16);
        while (b < 255 && start >= m_start[b + 1]) ++b;
        m_base[run] = static_cast<unsigned char>(b);
    }
    for (int s = 1; s < 256 && m_usable; ++s) {
        const uint32_t at = Bits(m_start[s]);
        if (at > last) break;
        for (int64_t u = static_cast<int64_t>(at) - 32; u <= static_cast<int64_t>(at) + 32; ++u) {
            if (u < first || u > last) continue;
            const float x = Value(static_cast<uint32_t>(u));
            if ((*this)(x) != f(x)) {
                m_usable = false;
                break;
            }
        }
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
    unsigned char operator()(float x) const { return m_bytes[(Bits(x) >> m_shift) - m_first]; }

private:
    static uint32_t Bits(float x)
    {
        uint32_t u;
        std::memcpy(&u, &x, sizeof u);
        return u;
    }
    static float Value(uint32_t u)
    {
        float x;
        std::memcpy(&x, &u, sizeof x);
        return x;
    }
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
        const long steps = static_cast<long>((Bits(top) >> shift) - (Bits(kLow) >> shift)) + 1;
        if (steps * 8 > pixels) return;
        if (Fill(shift, f)) return;
    }
    m_bytes.clear();
}

template <typename F>
bool StepByteCurve::Fill(int shift, F& f)
{
    m_shift = shift;
    m_first = Bits(kLow) >> shift;
    const uint32_t last = Bits(m_top) >> shift;
    const int steps = static_cast<int>(last - m_first) + 1;
    m_bytes.assign(static_cast<size_t>(steps), 0);
    std::atomic<bool> fits{true};
    auto level = [&](uint32_t bits) { return static_cast<int>(f(Value(bits))); };
    ParallelRanges(0, steps, 1024, [&](int lo, int hi) {
        for (int i = lo; i < hi && fits.load(std::memory_order_relaxed); ++i) {
            const uint32_t start = (m_first + static_cast<uint32_t>(i)) << shift;
            const uint32_t begin = std::max(start, Bits(kLow));
            const uint32_t end = std::min(start + ((1u << shift) - 1), Bits(m_top));
            const int b = level(begin);
            m_bytes[static_cast<size_t>(i)] = static_cast<unsigned char>(b);
            const int mid = level(begin + (end - begin) / 2), next = level(end);
            if (std::abs(mid - b) > 1 || std::abs(next - b) > 1) fits = false;
        }
    });
    return fits;
}
