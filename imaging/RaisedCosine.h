// The raised-cosine kernel of the lat-long blurs: its single-precision weights
// and its weighted means along one line of pixels at any tap count.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// Largest tap count used. A count n gives each pixel of a line of L pixels
// the weight 2n / L + O(1), so counts above 2^40 change no result by more
// than L / 2^40 of the line's largest value (under 1e-8 for any image here);
// the counts a brightness or an infinite radius asks for are cut to it.
constexpr int64_t kMaxTaps = int64_t(1) << 40;

// Weights w(d) = 1 + cos(pi d / n) for the taps d = 0..n-1, with pi and the
// cosine in single precision, and their single-precision sum over both sides
// (tap 0 once), in the kernel's own order.
struct RaisedCosineKernel
{
    std::vector<float> w;
    float total = 0.0f;

    explicit RaisedCosineKernel(int n);
};

// Kernels by tap count, made once per count that a thread meets; dropped
// wholesale when they grow large.
class KernelCache
{
public:
    const RaisedCosineKernel& Get(int n)
    {
        if (n < static_cast<int>(m_slots.size()) && m_slots[n]) return *m_slots[n];
        return Make(n);
    }

private:
    const RaisedCosineKernel& Make(int n);

    std::vector<std::unique_ptr<RaisedCosineKernel>> m_slots;
    long m_floats = 0;
};

// e^(i pi m / d), with m reduced modulo 2d first so that the angle is exact
// whatever m is.
void UnitPhase(int64_t m, int64_t d, double& c, double& s);

// Sum of z^t over t = 0..q-1 (minus the sum over q..-1 for negative q) with
// z = e^(i pi L / n): the weights of q whole wraps of a line of L pixels.
void GeometricPhaseSum(int64_t q, int64_t L, int64_t n, double& re, double& im);

// The tap-by-tap sums carry a pixel's three channels as one 4-lane value
// (the fourth lane is the next sample, computed and dropped) and run four
// pixels side by side, so that their sums do not wait on each other.
typedef float Lanes __attribute__((vector_size(16)));

inline Lanes LoadLanes(const float* p)
{
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline Lanes Broadcast(float w) { return Lanes{w, w, w, w}; }

inline void StoreRgb(float* o, Lanes v)
{
    float t[4];
    std::memcpy(t, &v, sizeof t);
    o[0] = t[0];
    o[1] = t[1];
    o[2] = t[2];
}

// Eight pixels that share a kernel go channel by channel, 24 samples in three
// 8-lane values: the same sums, lane for lane, in the same order.
typedef float Lanes8 __attribute__((vector_size(32)));

// at(d) gives the 24 samples of the eight pixels' taps at offset +d and
// at(-d) those at -d; the means go to out[0..23].
template <typename At>
inline void SameKernelTaps8(const RaisedCosineKernel& k, At at, float* out)
{
    const int n = static_cast<int>(k.w.size());
    Lanes8 acc[3];
    const float* c = at(0);
    for (int i = 0; i < 3; ++i) {
        Lanes8 v;
        std::memcpy(&v, c + 8 * i, sizeof v);
        acc[i] = k.w[0] * v;
    }
    for (int d = 1; d < n; ++d) {
        const float w = k.w[d];
        const float* up = at(d);
        const float* down = at(-d);
        for (int i = 0; i < 3; ++i) {
            Lanes8 u, v;
            std::memcpy(&u, up + 8 * i, sizeof u);
            std::memcpy(&v, down + 8 * i, sizeof v);
            acc[i] += w * u;
            acc[i] += w * v;
        }
    }
    for (int i = 0; i < 3; ++i) {
        const Lanes8 mean = acc[i] / k.total;
        std::memcpy(out + 8 * i, &mean, sizeof mean);
    }
}

// How a line meets its ends: rows wrap around the seam, columns clamp at the
// first and last line (a tap d at or past the length counts as d modulo the
// length, then clamps).
enum class LineEnds { Wrap, Clamp };

// Weighted means of the kernel along one line of `length` pixels (three
// floats each): pixel i with count n = counts[i] gets the sum over its taps of
// w(d) times the samples at offset +d and -d (one sample for d = 0), divided
// by the sum of the weights, 2n. Pixels with count 0 are left as they are.
//
// Counts within a few dozen taps are summed tap by tap in single precision in
// the kernel's own order. Larger counts are shared: all pixels of the line
// with the same count n take their sums from one pass of running box and
// cosine sums (e^(i pi j / n) times the samples, in double precision), whose
// wraps around the whole line have closed forms, so a pixel costs the same at
// any count. A count that few pixels share is summed tap by tap when that is
// cheaper. Results agree with the tap-by-tap sums within 1e-5 relative.
// The samples must be finite (the blurs make non-finite pixels black as they
// read them); a line without negative samples gives no negative mean.
//
// One object per thread: it keeps its scratch buffers between lines.
class RaisedCosineLine
{
public:
    // out may be line itself.
    void Blur(const float* line, int length, LineEnds ends, const int64_t* counts, float* out);

private:
    struct Group
    {
        int64_t n;
        int first, last; // [first, last) of m_sorted
    };

    // Pads the line by `pad` pixels (at most its length) on each side.
    void Prepare(const float* line, int length, LineEnds ends, int pad);
    void DirectTaps(const int* pixels, int count, const int64_t* counts, float* out);
    void SharedSums(const Group& group, float* out);
    void SortByCount();

    int m_length = 0;
    LineEnds m_ends = LineEnds::Wrap;
    bool m_negative = false, m_boxReady = false;
    // The line between `pad` pixels that continue it (Wrap) or repeat its end
    // pixels (Clamp), plus one float, so that taps up to the padding read no
    // modulo; the shared sums take a padding of the whole length. The line
    // itself starts at m_mid.
    std::vector<float> m_padded;
    size_t m_mid = 0;
    std::vector<double> m_box;              // box prefix per position and channel
    std::vector<double> m_re, m_im;         // cosine prefix per position and channel
    std::vector<double> m_phaseRe, m_phaseIm;
    std::vector<std::pair<int64_t, int>> m_sorted, m_spare;
    std::vector<int> m_starts;  // counting sort of m_sorted
    std::vector<int> m_direct;
    KernelCache m_kernels;
};
