// The import's reworking of one target, free of windows: reading the choices
// and fields the way the dialog's buttons read them, and which pixel types the
// image steps take; the steps themselves (rescales, the target display, the
// hue and saturation transfer) live in the engine.
#pragma once
#include "imaging/HueSaturationTransfer.h"
#include "imaging/ImageHandle.h"
#include "imaging/Resample.h"
#include "imaging/Thumbnails.h"

#include <wx/string.h>

// Index of the last of `count` names that occurs in `text`, -1 when none
// does (empty names never count). "straight L" thus gives 3, not 0.
int LastNameIn(const wxString& text, const char* const* names, int count);
int LastNameIn(const wxString& text, const wxString* names, int count);

// Size of item `item` of the size popup ("full", "1/2" .. "1/16", then the
// fixed sizes) for a reference image of refW x refH; false for item 0 (the
// empty item) or an item outside the list. Sizes are at least 1.
bool SizeOfChoice(int item, int refW, int refH, int& w, int& h);

// A field read as far as it forms a number, cut to an integer (0 without a
// number). "10.9" gives 10, "abc" 0.
int FieldInteger(const wxString& text);
// A field's number, 0 without one.
double FieldNumber(const wxString& text);

// The first `chars` characters of the value written with "%f" ("." always):
// 30.0 with 5 gives "30.00", 12.5 with 6 "12.500".
wxString FixedDecimalPrefix(double value, size_t chars);

// Source pixel of a pick at (x, y) on a frame of cw x ch showing a W x H
// source: (trunc(W * x / cw), trunc(H * y / ch)). False when a size is 0 or
// the point lies outside the source.
bool PickedSourcePoint(int W, int H, int cw, int ch, double x, double y, int& px, int& py);

// Whether the image steps can read the image's pixels: pictures of bytes and
// of 16-bit or float channels. FreeImage also decodes TIFF files of doubles,
// complex numbers and 16- or 32-bit integers, which nothing can show or convert.
bool UsablePixels(FIBITMAP* image);
