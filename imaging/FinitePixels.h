// The engine's one rule for samples that are not finite: a pixel with a NaN or
// an infinity in any channel counts as black, in every operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// True for a float that is neither NaN nor an infinity (exponent bits not all set).
inline bool FiniteSample(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits & 0x7f800000u) != 0x7f800000u;
}

// True when all three channels of an RGB float pixel are finite.
inline bool FinitePixel(const float* px) { return FiniteSample(px[0]) & FiniteSample(px[1]) & FiniteSample(px[2]); }

// Copies an RGB float pixel, or black when any channel is not finite.
inline void CopyFiniteOrBlack(const float* in, float* out)
{
    const float keep = FinitePixel(in) ? 1.0f : 0.0f;
    for (int c = 0; c < 3; ++c) out[c] = keep != 0.0f ? in[c] : 0.0f;
}

// Reads an RGB float pixel as the engine's operations take it: black when any
// channel is not finite, and -0.0 as +0.0 (tables keyed by a float's bits
// would take it for a negative value).
inline void ReadFinitePixel(const float* in, float out[3])
{
    // Written out rather than looped, so that the channels stay in registers.
    const bool keep = FinitePixel(in);
    out[0] = keep ? in[0] + 0.0f : 0.0f;
    out[1] = keep ? in[1] + 0.0f : 0.0f;
    out[2] = keep ? in[2] + 0.0f : 0.0f;
}

// CopyFiniteOrBlack over `count` pixels, written for the vectoriser: a pixel's
// three words are kept or cleared whole by one mask.
inline void CopyFiniteOrBlackPixels(const float* in, float* out, int count)
{
    auto bits = [](float v) {
        uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    auto value = [](uint32_t b) {
        float v;
        std::memcpy(&v, &b, sizeof v);
        return v;
    };
    const uint32_t e = 0x7f800000u;
    for (int p = 0; p < count; ++p) {
        const uint32_t r = bits(in[3 * p]), g = bits(in[3 * p + 1]), b = bits(in[3 * p + 2]);
        const uint32_t keep = (((r & e) != e) & ((g & e) != e) & ((b & e) != e)) ? ~0u : 0u;
        out[3 * p] = value(r & keep);
        out[3 * p + 1] = value(g & keep);
        out[3 * p + 2] = value(b & keep);
    }
}

// True when none of the n floats at v is a NaN or an infinity: one scan, four
// samples at a time where the processor has SSE2.
inline bool FiniteSamples(const float* v, size_t n)
{
    size_t i = 0;
    uint32_t bad = 0;
#if defined(__SSE2__)
    const __m128i exponent = _mm_set1_epi32(0x7f800000);
    __m128i any = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i));
        any = _mm_or_si128(any, _mm_cmpeq_epi32(_mm_and_si128(bits, exponent), exponent));
    }
    bad = static_cast<uint32_t>(_mm_movemask_epi8(any));
#endif
    for (; i < n; ++i) bad |= FiniteSample(v[i]) ? 0u : 1u;
    return bad == 0;
}
