// Raised-cosine weighted means along one line: tap by tap for small counts,
// from running sums shared by every pixel of a count for large ones.
#include "imaging/RaisedCosine.h"

#include "imaging/RowThreads.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

const float kPiF = 3.1415927f;
const double kPi = 3.14159265358979323846;

// Counts up to this are always summed tap by tap.
const int64_t kTapByTap = 24;
// Cost of one position of a shared pass and of one pixel read from it, in
// taps of the tap-by-tap sums (measured on 4096 and 16384 wide panoramas).
const int64_t kPassCost = 6, kReadCost = 24;

inline int64_t FloorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

void UnitPhase(int64_t m, int64_t d, double& c, double& s)
{
    int64_t r = m % (2 * d);
    if (r < 0) r += 2 * d;
    const double a = kPi * static_cast<double>(r) / static_cast<double>(d);
    c = std::cos(a);
    s = std::sin(a);
}

void GeometricPhaseSum(int64_t q, int64_t L, int64_t n, double& re, double& im)
{
    // (z^q - 1) / (z - 1) = sin(q a / 2) / sin(a / 2) e^(i (q - 1) a / 2),
    // a = pi L / n: no cancellation where z is close to 1.
    if (L % (2 * n) == 0) {
        re = static_cast<double>(q);
        im = 0.0;
        return;
    }
    double c, s, cq, sq;
    UnitPhase(L, 2 * n, c, s);
    UnitPhase(q * L, 2 * n, cq, sq);
    const double ratio = sq / s;
    UnitPhase((q - 1) * L, 2 * n, c, s);
    re = ratio * c;
    im = ratio * s;
}

RaisedCosineKernel::RaisedCosineKernel(int n) : w(n)
{
    for (int d = 0; d < n; ++d) w[d] = 1.0f + static_cast<float>(std::cos(static_cast<double>(kPiF) * d / n));
    total = w[0];
    for (int d = 1; d < n; ++d) {
        total += w[d];
        total += w[d];
    }
}

const RaisedCosineKernel& KernelCache::Make(int n)
{
    if (n >= static_cast<int>(m_slots.size())) m_slots.resize(n + 1);
    if (m_floats > (8 << 20)) {
        for (auto& k : m_slots) k.reset();
        m_floats = 0;
    }
    m_slots[n] = std::make_unique<RaisedCosineKernel>(n);
    m_floats += n;
    return *m_slots[n];
}

void RaisedCosineLine::Prepare(const float* line, int length, LineEnds ends, int pad)
{
    const int L = length;
    m_length = L;
    m_ends = ends;
    m_mid = 3 * static_cast<size_t>(pad);
    m_padded.resize(3 * (static_cast<size_t>(L) + 2 * pad) + 1);
    float* mid = m_padded.data() + m_mid;
    std::memcpy(mid, line, 3 * sizeof(float) * L);
    const bool wrap = ends == LineEnds::Wrap;
    for (int i = 0; i < pad; ++i) {
        std::memcpy(mid - 3 * (i + 1), line + 3 * (wrap ? L - 1 - i : 0), 3 * sizeof(float));
        std::memcpy(mid + 3 * (static_cast<size_t>(L) + i), line + 3 * (wrap ? i : L - 1), 3 * sizeof(float));
    }
    m_padded.back() = 0.0f;
    m_boxReady = false;
    // Only the shared sums (whole-length padding) need to know about negatives.
    m_negative = false;
    if (pad == L) {
        float low = 0.0f;
        for (int i = 0; i < 3 * L; ++i) low = std::min(low, mid[i]);
        m_negative = low < 0.0f;
    }
}

// The kernel's own sums, four pixels side by side (see Lanes).
LANTERRA_WIDE_LOOPS void RaisedCosineLine::DirectTaps(const int* pixels, int count, const int64_t* counts, float* out)
{
    const float* mid = m_padded.data() + m_mid;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        // Eight neighbours of one count: one kernel, channel by channel.
        bool same = i + 8 <= count;
        for (int j = 1; same && j < 8; ++j) same = pixels[i + j] == pixels[i] + j && counts[pixels[i + j]] == counts[pixels[i]];
        if (same) {
            const float* c = mid + 3 * pixels[i];
            SameKernelTaps8(
                m_kernels.Get(static_cast<int>(counts[pixels[i]])), [&](int d) { return c + 3 * d; },
                out + 3 * pixels[i]);
            i += 4;
            continue;
        }
        const RaisedCosineKernel* k[4];
        const float* c[4];
        int n[4], common = INT_MAX, longest = 0;
        for (int j = 0; j < 4; ++j) {
            k[j] = &m_kernels.Get(static_cast<int>(counts[pixels[i + j]]));
            c[j] = mid + 3 * pixels[i + j];
            n[j] = static_cast<int>(k[j]->w.size());
            common = std::min(common, n[j]);
            longest = std::max(longest, n[j]);
        }
        Lanes acc[4];
        for (int j = 0; j < 4; ++j) acc[j] = Broadcast(k[j]->w[0]) * LoadLanes(c[j]);
        for (int d = 1; d < common; ++d)
            for (int j = 0; j < 4; ++j) {
                const Lanes w = Broadcast(k[j]->w[d]);
                acc[j] += w * LoadLanes(c[j] + 3 * d);
                acc[j] += w * LoadLanes(c[j] - 3 * d);
            }
        if (longest > common)
            for (int j = 0; j < 4; ++j) {
                const float* wt = k[j]->w.data();
                for (int d = common; d < n[j]; ++d) {
                    const Lanes w = Broadcast(wt[d]);
                    acc[j] += w * LoadLanes(c[j] + 3 * d);
                    acc[j] += w * LoadLanes(c[j] - 3 * d);
                }
            }
        for (int j = 0; j < 4; ++j) StoreRgb(out + 3 * pixels[i + j], acc[j] / Broadcast(k[j]->total));
    }
    for (; i < count; ++i) {
        const RaisedCosineKernel& k = m_kernels.Get(static_cast<int>(counts[pixels[i]]));
        const int n = static_cast<int>(k.w.size());
        const float* c = mid + 3 * pixels[i];
        Lanes acc = Broadcast(k.w[0]) * LoadLanes(c);
        for (int d = 1; d < n; ++d) {
            const Lanes w = Broadcast(k.w[d]);
            acc += w * LoadLanes(c + 3 * d);
            acc += w * LoadLanes(c - 3 * d);
        }
        StoreRgb(out + 3 * pixels[i], acc / Broadcast(k.total));
    }
}

// The pixels m_sorted[first, last) of one count n. With E the line's samples
// and theta = pi / n, the taps of a pixel weigh
// 1 + cos(theta d) = 1 + Re e^(i theta d), so its sum is a box sum plus the
// real part of e^(-i theta x) times a window of the prefix sums
// C(k) = sum of e^(i theta j) E[j] over j < k, all read from one pass.
void RaisedCosineLine::SharedSums(const Group& group, float* out)
{
    const int L = m_length;
    const int64_t n = group.n;
    const bool wrap = m_ends == LineEnds::Wrap;
    // Wrap: one period, positions 0..L-1. Clamp: the padded line, -L..2L-1.
    const int span = wrap ? L : 3 * L;
    const int64_t origin = wrap ? 0 : -L;
    const float* E = m_padded.data() + (wrap ? 3 * static_cast<size_t>(L) : 0);

    const size_t entries = 3 * (static_cast<size_t>(span) + 1);
    if (!m_boxReady) {
        m_box.resize(entries);
        double* b = m_box.data();
        for (int ch = 0; ch < 3; ++ch) b[ch] = 0.0;
        for (size_t at = 0; at + 3 < entries; ++at) b[at + 3] = b[at] + E[at];
        m_boxReady = true;
    }
    m_re.resize(entries);
    m_im.resize(entries);
    m_phaseRe.resize(span);
    m_phaseIm.resize(span);
    const double* box = m_box.data();
    double* re = m_re.data();
    double* im = m_im.data();
    double stepC, stepS, c = 1.0, s = 0.0;
    UnitPhase(1, n, stepC, stepS);
    for (int ch = 0; ch < 3; ++ch) re[ch] = im[ch] = 0.0;
    for (int t = 0; t < span; ++t) {
        // The rotation drifts by about one unit in the last place per step:
        // an exact phase every 32 steps keeps it far below 1e-12.
        if ((t & 31) == 0) UnitPhase(t + origin, n, c, s);
        m_phaseRe[t] = c;
        m_phaseIm[t] = s;
        const float* e = E + 3 * static_cast<size_t>(t);
        const size_t at = 3 * static_cast<size_t>(t);
        for (int ch = 0; ch < 3; ++ch) {
            const double v = e[ch];
            re[at + 3 + ch] = re[at + ch] + c * v;
            im[at + 3 + ch] = im[at + ch] + s * v;
        }
        const double nc = c * stepC - s * stepS;
        s = s * stepC + c * stepS;
        c = nc;
    }
    const double norm = 1.0 / (2.0 * static_cast<double>(n));
    auto store = [&](int x, const double* sum) {
        for (int ch = 0; ch < 3; ++ch) {
            double v = sum[ch] * norm;
            if (!m_negative && v < 0.0) v = 0.0;
            out[3 * x + ch] = static_cast<float>(v);
        }
    };

    if (wrap) {
        // S(k) over the periodic line: q whole periods (geometric in
        // z = e^(i theta L)) and the prefix of the rest.
        struct Wraps
        {
            int64_t q;
            double gRe, gIm, zRe, zIm;
        };
        Wraps cache[4];
        int cached = 0;
        auto wraps = [&](int64_t q) -> const Wraps& {
            for (int i = 0; i < cached; ++i)
                if (cache[i].q == q) return cache[i];
            Wraps& w = cache[cached < 4 ? cached++ : 3];
            w.q = q;
            GeometricPhaseSum(q, L, n, w.gRe, w.gIm);
            UnitPhase(q * L, n, w.zRe, w.zIm);
            return w;
        };
        const double* full = box + 3 * static_cast<size_t>(L);
        const double* fullRe = re + 3 * static_cast<size_t>(L);
        const double* fullIm = im + 3 * static_cast<size_t>(L);
        auto prefix = [&](int64_t k, double* b, double* pr, double* pi) {
            const int64_t q = FloorDiv(k, L);
            const size_t r = 3 * static_cast<size_t>(k - q * L);
            const Wraps& w = wraps(q);
            for (int ch = 0; ch < 3; ++ch) {
                b[ch] = static_cast<double>(q) * full[ch] + box[r + ch];
                pr[ch] = w.gRe * fullRe[ch] - w.gIm * fullIm[ch] + w.zRe * re[r + ch] - w.zIm * im[r + ch];
                pi[ch] = w.gRe * fullIm[ch] + w.gIm * fullRe[ch] + w.zRe * im[r + ch] + w.zIm * re[r + ch];
            }
        };
        for (int i = group.first; i < group.last; ++i) {
            const int x = m_sorted[i].second;
            double b1[3], r1[3], i1[3], b0[3], r0[3], i0[3], sum[3];
            prefix(x + n, b1, r1, i1);
            prefix(x - n + 1, b0, r0, i0);
            const double pc = m_phaseRe[x], ps = m_phaseIm[x];
            for (int ch = 0; ch < 3; ++ch)
                sum[ch] = b1[ch] - b0[ch] + pc * (r1[ch] - r0[ch]) + ps * (i1[ch] - i0[ch]);
            store(x, sum);
        }
        return;
    }

    // Clamp: taps d = jL + m (m < L) fall on y + m and y - m, clamped. Block
    // j of L taps weighs 1 + Re(z^j e^(i theta m)): q whole blocks (summed
    // geometrically) and a last one of r taps; tap 0 is counted twice.
    const int64_t q = n / L, r = n - q * L;
    double gRe, gIm, zRe, zIm;
    GeometricPhaseSum(q, L, n, gRe, gIm);
    UnitPhase(q * L, n, zRe, zIm);
    for (int i = group.first; i < group.last; ++i) {
        const int y = m_sorted[i].second;
        const size_t at = static_cast<size_t>(y) + L; // prefix index of y
        const double pc = m_phaseRe[at], ps = m_phaseIm[at];
        double sum[3];
        for (int ch = 0; ch < 3; ++ch) {
            sum[ch] = -2.0 * E[3 * at + ch];
        }
        auto block = [&](int64_t M, double wRe, double wIm, double wBox) {
            const size_t right = 3 * (at + M), here = 3 * at, next = 3 * (at + 1), left = 3 * (at + 1 - M);
            for (int ch = 0; ch < 3; ++ch) {
                const double dr = re[right + ch] - re[here + ch], di = im[right + ch] - im[here + ch];
                const double er = re[next + ch] - re[left + ch], ei = im[next + ch] - im[left + ch];
                // conj(phase) * d + phase * conj(e)
                const double sRe = pc * dr + ps * di + pc * er + ps * ei;
                const double sIm = pc * di - ps * dr + ps * er - pc * ei;
                const double b = box[right + ch] - box[here + ch] + box[next + ch] - box[left + ch];
                sum[ch] += wRe * sRe - wIm * sIm + wBox * b;
            }
        };
        if (q > 0) block(L, gRe, gIm, static_cast<double>(q));
        if (r > 0) block(r, zRe, zIm, 1.0);
        store(y, sum);
    }
}

// m_sorted (filled in pixel order) ordered by count, pixels of one count in
// their order: what std::sort gives the (count, pixel) pairs. Counts of a
// line spanning little more than the line are placed by counting.
void RaisedCosineLine::SortByCount()
{
    int64_t low = m_sorted.front().first, high = low;
    for (const auto& p : m_sorted) {
        low = std::min(low, p.first);
        high = std::max(high, p.first);
    }
    const size_t size = m_sorted.size();
    if (high - low >= static_cast<int64_t>(4 * size + 64)) {
        std::sort(m_sorted.begin(), m_sorted.end());
        return;
    }
    m_starts.assign(static_cast<size_t>(high - low) + 2, 0);
    for (const auto& p : m_sorted) ++m_starts[static_cast<size_t>(p.first - low) + 1];
    for (size_t i = 1; i < m_starts.size(); ++i) m_starts[i] += m_starts[i - 1];
    m_spare.resize(size);
    for (const auto& p : m_sorted) m_spare[static_cast<size_t>(m_starts[static_cast<size_t>(p.first - low)]++)] = p;
    m_sorted.swap(m_spare);
}

void RaisedCosineLine::Blur(const float* line, int length, LineEnds ends, const int64_t* counts, float* out)
{
    if (length <= 0) return;
    const int L = length;
    m_direct.clear();
    // Counts that all stay within the tap-by-tap range need the line padded
    // by the largest of them only.
    int64_t most = 0;
    for (int x = 0; x < L; ++x) most = std::max(most, counts[x]);
    if (most <= kTapByTap && most <= L) {
        Prepare(line, length, ends, static_cast<int>(std::max<int64_t>(most, 1)));
        m_direct.resize(L);
        int kept = 0;
        for (int x = 0; x < L; ++x) {
            m_direct[kept] = x;
            kept += counts[x] > 0;
        }
        m_direct.resize(kept);
        DirectTaps(m_direct.data(), static_cast<int>(m_direct.size()), counts, out);
        return;
    }
    Prepare(line, length, ends, L);
    m_sorted.clear();
    for (int x = 0; x < L; ++x) {
        const int64_t n = counts[x];
        if (n <= 0) continue;
        if (n <= kTapByTap && n <= L) m_direct.push_back(x);
        else m_sorted.emplace_back(n, x);
    }
    if (!std::is_sorted(m_sorted.begin(), m_sorted.end())) SortByCount();
    const int64_t passCost = kPassCost * (m_ends == LineEnds::Wrap ? L : 3 * L);
    for (size_t first = 0; first < m_sorted.size();) {
        const int64_t n = m_sorted[first].first;
        size_t last = first + 1;
        while (last < m_sorted.size() && m_sorted[last].first == n) ++last;
        const int64_t m = static_cast<int64_t>(last - first);
        if (n <= L && m * (2 * n - 1) <= passCost + kReadCost * m) {
            for (size_t i = first; i < last; ++i) m_direct.push_back(m_sorted[i].second);
        } else {
            SharedSums({n, static_cast<int>(first), static_cast<int>(last)}, out);
        }
        first = last;
    }
    DirectTaps(m_direct.data(), static_cast<int>(m_direct.size()), counts, out);
}
