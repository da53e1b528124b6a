// The import's reworking of one target, free of windows: reading the choices
// and fields the way the dialog's buttons read them, and the image steps of
// scaling, remaking, cropping and the hue and saturation transfer.
#pragma once
#include "imaging/ImageHandle.h"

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

// The image rescaled to w x h with the box filter, keeping its pixel type.
// Null for a size below 1 or when FreeImage cannot rescale it.
ImagePtr ScaleImage(FIBITMAP* image, int w, int h);

// A fresh float RGB image of the source at w x h (box filter; a plain copy at
// the source's own size). Null for a size below 1 or on failure.
ImagePtr RemakeFromSource(FIBITMAP* source, int w, int h);

// The picture a display of a target shows, by the sizes of the display
// bitmaps (0: fitted into 500 x 250). A large byte image is first reduced as
// bytes, so that no float copy of a panorama-sized background is made only
// to be shown.
ImagePtr TargetDisplayImage(FIBITMAP* image, int width, int height);

// Whether the hue and saturation transfer can run: the source and the
// background share their width or their height.
bool CanTransferColour(FIBITMAP* source, FIBITMAP* background);

// The gamma of the transfer: 0 and below count as 1.
double TransferGamma(double gamma);

// Carries the background's hue (when `hue`) and saturation (when
// `saturation`) onto every pixel of the float RGB source, which keeps its
// value: each background channel is read as a byte, raised as a number 0..255
// to the power `gamma` and converted to HSV. Source positions outside the
// background keep the colour read last. A float background is read through
// its bytes (trunc(x * 255), clamped). False, and the source unchanged, when
// the source is not float RGB or the two cannot be paired.
bool TransferHueSaturation(FIBITMAP* source, FIBITMAP* background, double gamma, bool hue, bool saturation);
