// Tone mapping of float images to bytes: the two straight mappings, the five
// filmic curves, Drago and Reinhard, and the film-response table. The table of
// operators is imaging/ToneOperators.h.
#pragma once
#include "imaging/ImageHandle.h"

// The program's own operators return a new 32-bit image of the source's size
// (alpha 255), or 24 bits of the same colours when `bits` is 24, for a
// caller that keeps no alpha; the caller owns it. Null only for a null or unconvertible
// source or an unknown mode. Every operator, Drago and Reinhard too, and its
// maxima and averages read a pixel holding NaN or an infinity as black and
// -0.0 as 0: the result is that of the same map with 0 there.

// mode 0 per channel, 1 on luminance. p1 is a switch: 0 and 1 keep values
// linear, any other value applies the exponent 1 / gamma. p2 is an offset.
ImagePtr ToneMapStraight(FIBITMAP* image, float p1, float p2, int mode, float gamma, int bits = 32);

// The curves of ToneMapFilmic, by mode; p2 + 1 is the exposure factor. The
// operators take them in another order (imaging/ToneOperators.h).
enum FilmicCurve {
    FILMIC_HABLE = 0, FILMIC_HEIL_BURGESS_DAWSON = 1, FILMIC_DUIKER = 2, FILMIC_ACC_CH5 = 3, FILMIC_ACC_HABLE = 4
};
ImagePtr ToneMapFilmic(FIBITMAP* image, int mode, float p1, float p2, float gamma, int bits = 32);

// While one lives, the filmic maps of `image` on its thread take `max` for
// the image's channel maxima (the largest red, green and blue of its finite
// pixels, 0 at least) instead of reading the image for them: for a caller
// that took them while it read the image for other work. The image does not
// change meanwhile.
class KnownChannelMaxima
{
public:
    KnownChannelMaxima(FIBITMAP* image, const float max[3]);
    ~KnownChannelMaxima();
    KnownChannelMaxima(const KnownChannelMaxima&) = delete;
    KnownChannelMaxima& operator=(const KnownChannelMaxima&) = delete;
    // The maxima of `image` in max when one is known on this thread.
    static bool Of(FIBITMAP* image, float max[3]);

private:
    const KnownChannelMaxima* m_outer;
    FIBITMAP* m_image;
    float m_max[3];
};

// Drago (p1 its gamma, p2 its exposure) and Reinhard (p1 intensity, p2
// contrast) run on the engine's threads and give what FreeImage_TmoDrago03
// and FreeImage_TmoReinhard05 give for finite maps, within one level, and 24
// bits as they do (a channel they map below 0 is 0, where the library wraps
// it around). Drago's gamma is kDragoLeastGamma or more: a smaller one (or
// NaN) is taken as that. Below 1 the library's transfer curve is a power
// above 1, which turns the least difference in its input into more than a
// level, and below about 0.6 it takes a band of values just past its linear
// part below 0, which it wraps into bright bytes (at gamma 0 every value from
// 0.27 to 1).
constexpr double kDragoLeastGamma = 1.0;
ImagePtr ToneMapDragoValues(FIBITMAP* image, float p1, float p2);
ImagePtr ToneMapReinhardValues(FIBITMAP* image, float p1, float p2);

// Drago, Reinhard and the curves of exact byte tables map a block of pixels
// at a time, for the vectoriser, and give exactly the bytes of mapping each
// pixel by itself. Tests turn this on
// to map pixel by pixel (with the same tables), so that the two can be
// compared. Off by default.
void SetPixelByPixelTone(bool on);
bool PixelByPixelTone();

// ToneOperator index 0 to kToneOperatorCount - 1 to its call (the table in
// imaging/ToneOperators.h); null for an index that names no operator. Drago
// and Reinhard return 24 bits, the others 32, or 24 when `bits` is 24
// (ToneOperatorBits).
ImagePtr ApplyToneOperator(FIBITMAP* image, int op, float p1, float p2, float gamma, int bits = 32);

// Per-pixel curves. Each takes the pixel's channels, the channel maxima (white
// for Hable), p1, p2 and gamma and writes three values, clamped by the callers.
float HableCurve(float x);
float HableCurveScaled(float x, float scale);
void ToneHable(float r, float g, float b, float white, float p1, float p2, float gamma, float out[3]);
void ToneHeilBurgessDawson(float r, float g, float b, float p2, float out[3]);
void ToneDuiker(float r, float g, float b, float p1, float p2, float gamma, float out[3]);
void ToneAccCh5(float r, float g, float b, const float max[3], float p1, float p2, float gamma, float out[3]);
void ToneAccHable(float r, float g, float b, const float max[3], float p1, float p2, float gamma, float out[3]);

// Red, green and blue response of film by film code 0..255, used by Duiker.
struct FilmResponseTable
{
    int red[256];
    int green[256];
    int blue[256];
};
extern FilmResponseTable g_filmResponse;

// The built-in curve into all three arrays.
void InitFilmResponseTable();
// The table from the image at lutPath (file-system encoding): rescaled to
// 256 x 2, its bottom row gives entry i from column i. A missing, unreadable
// or non-RGB file leaves the built-in curve. Returns whether the file was used.
bool InitFilmResponseTable(const char* lutPath);
