// Panorama reprojection between the seven layouts (latitude-longitude, angular,
// mirror ball, two cube crosses, two sliced cube strips) and its pixel maths.
#pragma once
#include "imaging/ImageHandle.h"
#include "imaging/Progress.h"

// Layout codes are the ReprojectionKind values of the settings: 0 Long/Lat,
// 1 Angular, 2 MirrorBall, 3 C_VCross, 4 C_HCross, 5 C_SlicedMap1,
// 6 C_SlicedMap2(xsi).

// A float RGB image of the source's size remapped from layout `from` to layout
// `to` (nearest sample on a max(W, H) square); null for an empty source, an
// unknown layout code or when memory runs out. Pixels outside a cross are
// black; outside the disc an angular map looks straight back and a mirror
// ball shows the source's first pixel, whatever the source layout. Samples
// taken from a cross stay on the face of their direction. Positions are
// computed within 1e-13 of the defining formulas: a sample may take the
// neighbouring source pixel only where its exact position lies on a pixel
// edge but for a tiny fraction of a pixel. A source pixel with a NaN or an
// infinity in any channel counts as black, in the stretch to the square too:
// the result is the one for the source with those pixels set to 0, and holds
// only finite values. Reports one step per row.
ImagePtr ReprojectImage(FIBITMAP* source, int from, int to, ProgressSink* progress = nullptr);

// A float RGB image of width x height in layout `to` of the source in layout
// `from`, for a map smaller than its source: each pixel is the mean of the
// source over the pixel (a grid of samples across it, each the source pixel
// ReprojectImage's rules take for its direction), so that a small bright spot
// keeps its light wherever the pixels fall. Samples off a cross or a mirror
// ball count for nothing; a pixel none of whose samples shows is what its
// centre shows (black, or the source's first pixel). Null for an empty
// source or size, an unknown layout code or when memory runs out. Reports one
// step per row.
ImagePtr ReprojectAveraged(FIBITMAP* source, int from, int to, int width, int height,
                           ProgressSink* progress = nullptr);

// Fractional parts brought into [0, 1): -0.25 gives 0.75, 1.25 gives 0.25.
void WrapUV(double u, double v, double& outU, double& outV);

// Unit length; a zero vector stays zero.
void NormalizeVector(double& x, double& y, double& z);
void NormalizeVector(float& x, float& y, float& z);

// value clamped to the closed interval between a and b, in either order.
double ClampToRange(double value, double a, double b);
float ClampToRange(float value, float a, float b);

// Pixel (u = column / N, v = scan line / N) to viewing direction. The disc
// layouts give a direction for every (u, v); outside the disc the angular one
// clamps to the back direction and the mirror ball gives not-a-number.
void AngularToDirection(double u, double v, double& x, double& y, double& z);
void MirrorBallToDirection(double u, double v, double& x, double& y, double& z);
// The cross layouts return false where (u, v) lies outside the cross.
bool HCrossToDirection(float u, float v, float& x, float& y, float& z);
bool VCrossToDirection(float u, float v, float& x, float& y, float& z);
void SlicedMapToDirection(float u, float v, float& x, float& y, float& z);

// Viewing direction to pixel position (u, v) in a cube layout.
void DirectionToHCross(float x, float y, float z, float& u, float& v);
void DirectionToVCross(float x, float y, float z, float& u, float& v);
void DirectionToSlicedMap1(float x, float y, float z, float& u, float& v);
void DirectionToSlicedMap2(float x, float y, float z, float& u, float& v);
