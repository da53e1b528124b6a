// Back plates (photographs placed on a panorama): the lens read from a
// photo's EXIF tags, the preview the plate import writes, and the mean
// brightness that plate matching compares with a map window.
#pragma once
#include "imaging/ImageHandle.h"

// Horizontal field of view in degrees of a lens with this 35-mm-equivalent
// focal length: 2 atan(36 / 2f), in single precision as the plate dialog
// shows it.
float FovFromFocalLength(float focalLength);

// What the EXIF data of a plate says. Tags are walked in FreeImage's order,
// the EXIF sub-directory's before the maker note's, later ones overwriting
// earlier ones: "FocalLengthIn35mmFilm" gives the field of view when its
// value is above 0, the maker note's "CameraSettings:LongFocal" the distance.
// Numbers come from the tags' values, not from their display text.
struct PlateLens
{
    bool hasFov = false;
    double fov = 0.0;
    bool hasDistance = false;
    double distance = 0.0;
};
PlateLens ReadPlateLens(FIBITMAP* image);

// The first value of a numeric tag (byte, short, long, rational, float,
// double, signed or not), or the number an ASCII tag starts with. False for
// other tags, empty ones and zero denominators.
bool TagNumber(FITAG* tag, double& value);

// Size of the plate inside the 600 x 300 preview: 300 high and
// trunc(w / h * 300) wide while that is at most 600, else 600 wide and
// trunc(h / w * 600) high; each side at least 1.
void PlatePreviewSize(int w, int h, int& outW, int& outH);

// Size of the plate in the import dialog's 500 x 250 view: unchanged when it
// fits; otherwise, with sx = 500 / w and sy = 250 / h in single precision,
// 500 x trunc(h * sx) when sy > sx, else trunc(w * sy) x 250; each side at
// least 1.
void PlateDisplaySize(int w, int h, int& outW, int& outH);

// The 600 x 300 float RGB preview: the plate rescaled (B-spline) to
// PlatePreviewSize and centred on black, offsets trunc((600 - w) / 2) and
// trunc((300 - h) / 2) counted from the top. Null without an image or when a
// step fails.
ImagePtr MakePlatePreview(FIBITMAP* plate);

// Any image as float RGB rescaled to w x h with the B-spline filter (each
// side at least 1). Null when it cannot be converted or rescaled.
ImagePtr RescalePlate(FIBITMAP* plate, int w, int h);

// Mean over every pixel of the HSV value (the largest channel) of the pixel
// times k, raised to 1 / gamma unless gamma is 1 (a gamma of 0 or below
// counts as 1). Summed in double precision row by row, so the result is the
// same on any number of threads. 0 without an image or for an empty one.
double PlateMeanValue(FIBITMAP* image, float k, float gamma);

// numerator / denominator in single precision as a multiplier to store; false
// (the caller keeps its value) when either is 0 or not finite, or the ratio is
// not finite.
bool BrightnessRatio(double numerator, double denominator, float& ratio);
