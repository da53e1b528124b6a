// A curve from float values to bytes read from a table: the bytes the curve
// gives, without its pow or division per channel.
#pragma once
#include <cstdint>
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
