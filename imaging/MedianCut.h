// Median cut of a float panorama into cells of about equal energy: one split
// of a cell and the cells of a whole map.
#pragma once
#include "imaging/FreeImageInclude.h"

#include <vector>

// A rectangle of the map in pixels, y counted from the top row.
struct LightCell
{
    int x = 0, y = 0, w = 0, h = 0;
};

// One median-cut step on the cell (x, y, w, h) of a float RGB image, y counted
// from the top row; each pixel weighs r + g + b, a pixel with a channel that
// is not finite weighs 0. Cuts between columns when h < w (returns 0),
// otherwise between rows (returns 1): the first part takes columns (rows)
// from the left (top) edge until their running sum reaches half the cell's
// total, the one that reached it included; a cell without energy is cut at
// its middle. A cell of two or more columns (rows) keeps at least one in each
// part; only a single pixel leaves an empty second part. (x2, y2, w2, h2) is
// the second part; the first is the rest. mean is the cell's mean of r + g + b
// per pixel (0 for an empty cell). Pixels of the cell outside the image count
// as black.
int MedianCutSplit(FIBITMAP* image, int x, int y, int w, int h, int& x2, int& y2, int& w2, int& h2,
                   double& mean);

// Up to `count` cells (none for a count below 1) from median-cut splits of the
// whole image: each split takes the cell of largest area (the lowest index on
// ties), which keeps its left or top part; the rest is appended. Every cell
// holds at least one pixel, so a map of fewer pixels than `count` gives one
// cell per pixel. The splits read their sums from one summed table of the
// map's energies (a double per pixel) while it fits in half the memory
// available, otherwise each cell as MedianCutSplit reads it; the cells are
// the same either way.
std::vector<LightCell> MedianCutCells(FIBITMAP* image, int count);
