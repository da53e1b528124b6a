// The engine's one rule for samples that are not finite: a pixel with a NaN or
// an infinity in any channel counts as black, in every operation.
#pragma once

#include <cstdint>
#include <cstring>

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
