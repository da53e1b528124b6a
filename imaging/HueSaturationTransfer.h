// The hue and saturation transfer: a background's colours carried onto a
// float RGB image that keeps its value.
#pragma once
#include "imaging/ImageHandle.h"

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
// its bytes (trunc(x * 255), clamped). A pixel of either with NaN or an
// infinity in a channel counts as black. False, and the source unchanged, when
// the source is not float RGB or the two cannot be paired.
bool TransferHueSaturation(FIBITMAP* source, FIBITMAP* background, double gamma, bool hue, bool saturation);
