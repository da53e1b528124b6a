// Median-cut splitting of float maps and the cells of a whole map.
#include "imaging/MedianCut.h"

#include "imaging/ImageHandle.h"
#include "imaging/RowThreads.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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
        if (MedianCutSplit(image, c.x, c.y, c.w, c.h, x2, y2, w2, h2, mean) == 0) {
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
