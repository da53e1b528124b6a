// The colour and brightness of a light measured from the float map under it,
// as the position pick on the editor's big view takes them.
#pragma once
#include "imaging/FreeImageInclude.h"

// Environment maps are read at one pixel, reflection maps as the mean of the
// 3 x 3 pixels around it (those inside the image).
enum class LightSampleKind { SinglePixel, Mean3x3 };

// The map a light is measured on: its own shift, multiplier and gamma.
struct SampledMap
{
    float u = 0.0f;
    float v = 0.0f;
    float multi = 1.0f;
    float gamma = 0.0f;  // 0: no gamma step
};

// Measures the light at (u, v) (fractions across and down the map, before
// the map's shift is taken off) on `image`, a float RGB bitmap. The
// multiplier becomes the largest channel when one is above 1 (the colour is
// then scaled by it), otherwise 1; then, for a map gamma other than 0, the
// map's multiplier times multiplier^(1/gamma). The colour (channel x 255,
// truncated) is written unless `keepColour`. Positions on the map's far
// edges read the edge pixels; NaN pixels count as 0 and infinite ones as the
// largest float. False, with nothing written, when the image is not a
// non-empty float RGB bitmap.
bool MeasureLightOnMap(FIBITMAP* image, LightSampleKind kind, const SampledMap& map, double u, double v,
                       bool keepColour, int& red, int& green, int& blue, double& multiplier);
