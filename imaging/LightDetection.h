// Light detection by median cut on a float panorama: cells, the brightest
// pixel of each, the lights' colours and multipliers, and the planes and
// textures of area lights cut around them.
#pragma once
#include "imaging/FreeImageInclude.h"
#include "imaging/ImageHandle.h"
#include "imaging/MedianCut.h"

#include <vector>

// How a light's multiplier is measured and normalised.
enum LightIntensityMode
{
    LIGHTS_RELATIVE_LUMINANCE = 0,  // luminance of the brightest pixel over the largest among the lights
    LIGHTS_SCALE_TO_TOTAL = 1,      // largest channel, scaled so that the multipliers sum to the target
    LIGHTS_SCALE_TO_MAXIMUM = 2,    // largest channel, scaled so that the largest is the target
};

// What one cell gives a light. Without a pixel whose R + G + B is above 0
// (a black cell) `found` is false, the pixel is (0, 0) and every value 0.
// Pixels with a non-finite channel count as black.
struct LightRegion
{
    bool found = false;
    int column = 0, row = 0;          // the brightest pixel, image coordinates, row from the top
    double red = 0, green = 0, blue = 0;  // its channels over its largest one
    double intensity = 0;
};

// The brightest pixel is the first, walking rows from the top and each row
// from the left, whose R + G + B is strictly above every one before it.
// Mode 0 gives its luminance (weights 0.2125, 0.7154, 0.0721) as intensity,
// any other mode its largest channel.
LightRegion MeasureLightRegion(FIBITMAP* image, int mode, const LightCell& cell);

// A light as detection leaves it: colour 0..255, position as fractions of the
// map (v from the top), multiplier, and the pixel and cell it came from.
struct DetectedLight
{
    int red = 0, green = 0, blue = 0;
    double multiplier = 0.0;
    double u = 0.0, v = 0.0;
    int column = 0, row = 0;
    LightCell cell;
};

// Colour byte of a channel ratio (0..1) with the map's gamma: pow(c, 1 / gamma)
// x 255, truncated; a gamma of 0 counts as 1; anything not finite or below 0
// gives 0, and the byte never exceeds 255.
int GammaColourByte(double ratio, double gamma);

// Cells, measurement and colours of `count` lights on a float RGB image (fewer
// when the map has fewer pixels); multipliers as measured, not normalised.
// The light of largest intensity (the lowest index on ties) comes first, as
// the Sun, and the light it displaces takes its place. Empty for a null or
// empty image.
std::vector<DetectedLight> DetectLightsOnMap(FIBITMAP* image, int count, int mode, double gamma);

// Mode 0: when the largest multiplier is above 0, all are divided by it (the
// brightest gives 1); then, when the smallest is still below 0, all are
// raised by the same amount so that it is 0.1. Other modes: when the sum is
// above 0, scales by target / sum (mode 1) or target / largest (mode 2).
void NormaliseLightMultipliers(std::vector<double>& multipliers, int mode, double target);

// The pixel rectangle of an area light: columns x0 .. x0 + dx - 1, rows
// y0 .. y0 + dy - 1 (from the top).
struct AreaLightPlane
{
    int x0 = 0, y0 = 0, dx = 0, dy = 0;
};

// The plane around the light's pixel: on each axis half the distance to the
// nearer edge of its cell, at least 2 pixels (at most the map's size), moved
// where needed to lie inside the map of `width` x `height`.
AreaLightPlane PlaneAroundLight(const LightCell& cell, int column, int row, int width, int height);

// A float RGB copy of the plane's pixels, its top row being the map's row y0.
// Pixels outside the map (never for a plane from PlaneAroundLight) and pixels
// with a channel that is not finite are black.
// Null for an image that is not float RGB or when memory runs out.
ImagePtr CutPlaneTexture(FIBITMAP* image, const AreaLightPlane& plane);
