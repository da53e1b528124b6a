// Colour conversions (RGB and HSV with hue as a fraction of a turn) and
// the window brightness of float panoramas.
#pragma once
#include "imaging/FreeImageInclude.h"

#include <algorithm>

// The value of RgbToHsv alone: the largest channel.
inline float HsvValue(float r, float g, float b) { return std::max(r, std::max(g, b)); }

// h in [0, 1) (0 for grey), s = (max - min) / max, v = the largest channel.
// A pixel with NaN or an infinity in a channel is black: all three 0.
void RgbToHsv(float r, float g, float b, float& h, float& s, float& v);

// Hue 1 counts as 0. A hue outside [0, 1] leaves the outputs unchanged.
void HsvToRgb(float h, float s, float v, float& r, float& g, float& b);

// Mean of pow(V, 1 / gamma) over a 10 x 10 grid of a window (centre u, v as
// fractions of the map, v from the top; hfov in degrees; aspect = height /
// width; rotated by roll degrees) of a latitude-longitude map whose pixels are
// multiplied by gain (a pixel that is not finite is black). Rows are clamped
// and columns wrap around the seam.
// Returns 1 without an image or for an empty one.
float MeasureWindowBrightness(FIBITMAP* image, float gamma, float gain, float roll, double u, double v,
                              double hfov, double aspect);
