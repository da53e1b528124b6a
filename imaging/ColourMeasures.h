// Colour conversions (RGB and HSV with hue as a fraction of a turn) and
// region measures of float panoramas: median-cut splits, window brightness.
#pragma once
#include "imaging/FreeImageInclude.h"

// h in [0, 1) (0 for grey), s = (max - min) / max, v = the largest channel.
void RgbToHsv(float r, float g, float b, float& h, float& s, float& v);

// Hue 1 counts as 0. A hue outside [0, 1] leaves the outputs unchanged.
void HsvToRgb(float h, float s, float v, float& r, float& g, float& b);

// One median-cut step on the cell (x, y, w, h) of a float RGB image, y counted
// from the top row. Cuts between columns when h < w (returns 0): the first
// part takes the columns added while the running sum of r + g + b is below
// half the cell's total. Otherwise cuts between rows (returns 1): the first
// part takes rows until the running sum reaches half. A cell without energy
// keeps nothing in its first part; a part may be empty (width or height 0).
// (x2, y2, w2, h2) is the second part; the first is the rest. mean is the
// cell's mean of r + g + b per pixel (0 for an empty cell). Pixels of the cell
// outside the image count as black.
int MedianCutSplit(FIBITMAP* image, int x, int y, int w, int h, int& x2, int& y2, int& w2, int& h2,
                   double& mean);

// Mean of pow(V, 1 / gamma) over a 10 x 10 grid of a window (centre u, v as
// fractions of the map, v from the top; hfov in degrees; aspect = height /
// width; rotated by roll degrees) of a latitude-longitude map whose pixels are
// multiplied by gain. Rows are clamped and columns wrap around the seam.
// Returns 1 without an image or for an empty one.
float MeasureWindowBrightness(FIBITMAP* image, float gamma, float gain, float roll, double u, double v,
                              double hfov, double aspect);
