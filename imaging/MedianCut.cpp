// Median-cut splitting of float maps and the cells of a whole map.
#include "imaging/MedianCut.h"

#include "imaging/ImageHandle.h"
#include "imaging/RowThreads.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <new>
#include <string>

namespace {

// r + g + b, or 0 for a pixel with a channel that is not finite (a NaN or an
// infinity in any channel makes the double sum non-finite).
double Energy(const FIRGBF& p)
{
    const double s = static_cast<double>(p.red) + p.green + p.blue;
    return std::isfinite(s) ? s : 0.0;
}

// How many of the leading columns or rows go to the first part: until their
// running sum reaches half of total, the one that reached it included; half of
// them without energy. With two or more, each part keeps at least one.
int CutPosition(const std::vector<double>& sums, double total)
{
    const int n = static_cast<int>(sums.size());
    int k = n / 2;
    if (total > 0.0) {
        const double half = total / 2.0;
        double running = 0.0;
        k = 0;
        do running += sums[size_t(k++)];
        while (running < half && k < n);
    }
    if (n >= 2) k = std::min(std::max(k, 1), n - 1);
    return k;
}

// MemAvailable of the system, 0 when it cannot be read.
long long AvailableMemoryBytes()
{
    std::ifstream info("/proc/meminfo");
    std::string key, unit;
    long long kb = 0;
    while (info >> key >> kb >> unit)
        if (key == "MemAvailable:") return kb * 1024;
    return 0;
}

// The summed table of a map's energies: entry (r, c) the sum over the rows
// above r and the columns left of c (rows counted from the top), so that any
// rectangle's sum is four reads. Its sums are rounded differently from a pass
// over the cell, so a cut read from it is taken only where no rounding of
// either could change it (Cut), and the cell is cut by MedianCutSplit
// otherwise.
class SummedEnergy
{
public:
    // Empty when the table would take more than half the memory available
    // (at most 256 MB when that cannot be read) or cannot be had.
    explicit SummedEnergy(FIBITMAP* image)
    {
        if (!image) return;
        const size_t stride = static_cast<size_t>(FreeImage_GetWidth(image)) + 1;
        const double bytes = 8.0 * stride * (FreeImage_GetHeight(image) + 1.0);
        const long long available = AvailableMemoryBytes();
        if (bytes > (available > 0 ? available / 2.0 : 256.0 * 1024 * 1024)) return;
        FloatRGBView view(image);
        FIBITMAP* img = view.get();
        if (!img) return;
        m_w = static_cast<int>(FreeImage_GetWidth(img));
        m_h = static_cast<int>(FreeImage_GetHeight(img));
        // Every entry is written below: the table is not cleared first.
        m_sums.reset(new (std::nothrow) double[stride * (static_cast<size_t>(m_h) + 1)]);
        if (!m_sums) return;
        std::fill(m_sums.get(), m_sums.get() + stride, 0.0);
        std::vector<double> rowAbs(static_cast<size_t>(m_h), 0.0);
        // Each row's running sum, then the rows added down each column.
        ParallelRanges(0, m_h, 16, [&](int lo, int hi) {
            for (int r = lo; r < hi; ++r) {
                const FIRGBF* l = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(img, m_h - 1 - r));
                double* out = &m_sums[(static_cast<size_t>(r) + 1) * stride];
                double running = 0.0, absolute = 0.0;
                out[0] = 0.0;
                for (int c = 0; c < m_w; ++c) {
                    const double e = Energy(l[c]);
                    running += e;
                    absolute += std::fabs(e);
                    out[c + 1] = running;
                }
                rowAbs[static_cast<size_t>(r)] = absolute;
            }
        });
        ParallelRanges(0, static_cast<int>(stride), 512, [&](int lo, int hi) {
            for (int r = 1; r < m_h; ++r) {
                const double* above = &m_sums[static_cast<size_t>(r) * stride];
                double* row = &m_sums[(static_cast<size_t>(r) + 1) * stride];
                for (int c = lo; c < hi; ++c) row[c] += above[c];
            }
        });
        for (double a : rowAbs) m_absolute += a;
    }

    bool Ready() const { return m_sums != nullptr; }

    // The cut of the cell (x, y, w, h) inside the image as MedianCutSplit
    // finds it: into k, true; false where rounding could move it.
    bool Cut(int x, int y, int w, int h, int& k) const
    {
        const bool columns = h < w;
        const int n = columns ? w : h;
        // What separates a sum read here from the true one, and the true one
        // from MedianCutSplit's, each well within this.
        const double u = std::ldexp(1.0, -52);
        const double slack = (8.0 * (m_w + m_h + 2) + 2.0 * (w + h) + 16.0) * u * m_absolute;
        const double total = Rect(x, y, w, h);
        if (std::fabs(total) <= slack) return false;
        k = n / 2;
        if (total > 0.0) {
            const double half = total / 2.0;
            k = n;
            for (int j = 1; j <= n; ++j) {
                const double running = columns ? Rect(x, y, j, h) : Rect(x, y, w, j);
                if (std::fabs(running - half) <= slack) return false;
                if (running >= half) {
                    k = j;
                    break;
                }
            }
        }
        if (n >= 2) k = std::min(std::max(k, 1), n - 1);
        return true;
    }

private:
    double At(int r, int c) const { return m_sums[static_cast<size_t>(r) * (static_cast<size_t>(m_w) + 1) + c]; }
    double Rect(int x, int y, int w, int h) const
    {
        return (At(y + h, x + w) - At(y, x + w)) - (At(y + h, x) - At(y, x));
    }

    int m_w = 0, m_h = 0;
    std::unique_ptr<double[]> m_sums;
    double m_absolute = 0.0;  // the sum of every energy's magnitude
};

} // namespace

int MedianCutSplit(FIBITMAP* image, int x, int y, int w, int h, int& x2, int& y2, int& w2, int& h2,
                   double& mean)
{
    FloatRGBView view(image);
    FIBITMAP* img = view.get();
    const int W = img ? static_cast<int>(FreeImage_GetWidth(img)) : 0;
    const int H = img ? static_cast<int>(FreeImage_GetHeight(img)) : 0;
    const int cw = std::max(0, w), ch = std::max(0, h);

    std::vector<double> colSums(size_t(cw), 0.0), rowSums(size_t(ch), 0.0);
    double total = 0.0;
    // Only the part of the cell inside the image has pixels to add.
    const int c0 = std::max(x, 0), c1 = std::min(x + cw, W);
    const int r0 = std::max(y, 0), r1 = std::min(y + ch, H);
    // Row sums on threads by rows and column sums by columns: each sum adds
    // its pixels in the same order as one pass over the cell would.
    auto line = [&](int row) { return reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(img, H - 1 - row)); };
    const int span = std::max(1, c1 - c0);
    ParallelRanges(r0, r1, std::max(1, 65536 / span), [&](int lo, int hi) {
        for (int row = lo; row < hi; ++row) {
            const FIRGBF* l = line(row);
            double rowSum = 0.0;
            for (int col = c0; col < c1; ++col) rowSum += Energy(l[col]);
            rowSums[size_t(row - y)] = rowSum;
        }
    });
    for (int row = r0; row < r1; ++row) total += rowSums[size_t(row - y)];
    if (h < w && r1 > r0) {
        ParallelRanges(c0, c1, std::max(64, 65536 / std::max(1, r1 - r0)), [&](int lo, int hi) {
            for (int row = r0; row < r1; ++row) {
                const FIRGBF* l = line(row);
                for (int col = lo; col < hi; ++col) colSums[size_t(col - x)] += Energy(l[col]);
            }
        });
    }
    mean = (cw > 0 && ch > 0) ? total / (static_cast<double>(cw) * ch) : 0.0;

    if (h < w) {
        const int k = CutPosition(colSums, total);
        x2 = x + k;
        y2 = y;
        w2 = cw - k;
        h2 = ch;
        return 0;
    }
    const int k = CutPosition(rowSums, total);
    x2 = x;
    y2 = y + k;
    w2 = cw;
    h2 = ch - k;
    return 1;
}

std::vector<LightCell> MedianCutCells(FIBITMAP* image, int count)
{
    std::vector<LightCell> cells;
    if (count < 1) return cells;
    const int W = image ? static_cast<int>(FreeImage_GetWidth(image)) : 0;
    const int H = image ? static_cast<int>(FreeImage_GetHeight(image)) : 0;
    cells.reserve(static_cast<size_t>(count));
    cells.push_back(LightCell{0, 0, W, H});
    // One summed table gives every split's sums, unless memory runs out.
    const SummedEnergy table(count > 1 ? image : nullptr);
    while (static_cast<int>(cells.size()) < count) {
        size_t chosen = 0;
        int64_t largest = -1;
        for (size_t i = 0; i < cells.size(); ++i) {
            const int64_t area = int64_t(cells[i].w) * cells[i].h;
            if (area > largest) {
                largest = area;
                chosen = i;
            }
        }
        if (largest <= 1) break;  // single pixels cannot be cut
        LightCell& c = cells[chosen];
        int x2 = c.x, y2 = c.y, w2 = 0, h2 = 0;
        double mean = 0.0;
        int k = 0;
        int across = 0;
        if (table.Ready() && table.Cut(c.x, c.y, c.w, c.h, k)) {
            across = c.h < c.w ? 0 : 1;
            x2 = across == 0 ? c.x + k : c.x;
            y2 = across == 0 ? c.y : c.y + k;
        } else {
            across = MedianCutSplit(image, c.x, c.y, c.w, c.h, x2, y2, w2, h2, mean);
        }
        if (across == 0) {
            const LightCell rest{x2, c.y, c.x + c.w - x2, c.h};
            c.w = x2 - c.x;
            cells.push_back(rest);
        } else {
            const LightCell rest{c.x, y2, c.w, c.y + c.h - y2};
            c.h = y2 - c.y;
            cells.push_back(rest);
        }
    }
    return cells;
}
