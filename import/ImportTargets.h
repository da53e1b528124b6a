// The HDR import's five images and their records, and the first generation of
// a new set's icon, background, environment and reflection from one panorama,
// as plain functions over images that run without any window.
#pragma once
#include "imaging/ImageHandle.h"
#include "imaging/ImageProblem.h"
#include "imaging/Progress.h"
#include "settings/ConfigValues.h"

#include <wx/string.h>

#include <functional>
#include <vector>

class FileReadWatch;

// The import dialog's page; each page has its own record and image.
enum ImportTab
{
    IMPORT_TAB_SOURCE = 0,
    IMPORT_TAB_ICON = 1,
    IMPORT_TAB_BACKGROUND = 2,
    IMPORT_TAB_ENVIRONMENT = 3,
    IMPORT_TAB_REFLECTION = 4,
};
constexpr int kImportTabCount = 5;

// One output image of the import (the source panorama has one as well).
struct ImportTarget
{
    int width = 0;
    int height = 0;
    int requestedWidth = 0;  // environment only: the size its code asks for
    int requestedHeight = 0;
    wxString baseName;       // file name without folder and extension; the source's full path
    int toneOperator = 0;    // ToneOperator picked for this target
    int formatIndex = 0;     // LdrFormat (icon, background), HdrFormat (maps); the source's FreeImage format
    int exportFlag = 0;      // the set export writes this target
};

// The names a new set takes from its panorama's file name: the part after the
// last "/" or "\" less its extension, blanks turned into "_", and the image
// names made from it. A file name without "." keeps its whole name.
struct SetNames
{
    wxString setName;
    wxString iconName;        // "<set>_Thumb"
    wxString previewName;     // "<set>_Prev"
    wxString environmentName; // "<set>_Env"
    wxString reflectionName;  // "<set>_Ref"
    wxString backgroundName;  // "<set>_Bg"
};
SetNames SetNamesFromSource(const wxString& sourcePath);

// Target sizes of the generation from the configured size codes for a source
// of W x H; every size is at least 1 pixel.
// Background: false for code 0 (the source is used as it is).
bool BackgroundSize(const MapSettings& bg, int W, int H, int& w, int& h);
// Environment: 360 x 180 unless the code asks for another size; code 0 is the
// source size. A code with an explicit width and height 0 keeps that 0 (the
// environment is then the unscaled, unblurred source).
void EnvironmentSize(const MapSettings& ev, int W, int H, int& w, int& h);
// Reflection: false for code 0 (a copy of the source). Codes the settings
// never produce take the background's size, or half the source when the
// background keeps the source size.
bool ReflectionSize(const MapSettings& rf, const MapSettings& bg, int W, int H, int& w, int& h);

// Loads the panorama at `path` as float RGB (whatever its pixel type), and
// its FreeImage format. Null when the file cannot be read or converted;
// `problem` (when not null) then tells the loader's reason. `watch` (when not
// null) tells another thread how far the file is read.
ImagePtr LoadPanorama(const wxString& path, int* format = nullptr, ImageProblem* problem = nullptr,
                      FileReadWatch* watch = nullptr);

// The 128 x 128 float icon cut from the side x side square around the
// source's centre.
ImagePtr MakeFirstIcon(FIBITMAP* source, int side);
// The tone-mapped background: rescaled by its code, mapped by its operator
// (an index that names no operator counts as "straight") and reprojected when
// the settings ask for it. Null on failure. An operator whose result is 32
// bits (alpha 255) gives its colours at 24 bits, with `withAlpha` set: the
// background is written at 32 bits all the same (ImageWithAlpha).
ImagePtr MakeBackground(FIBITMAP* source, const MapSettings& bg, ProgressSink* progress, bool* withAlpha = nullptr);
// The 32-bit image, alpha 255, that a 24-bit background kept for one stands
// for; null for any other image, which is written as it is.
ImagePtr ImageWithAlpha(FIBITMAP* image, bool withAlpha);
// The environment map: the source rescaled to w x h and blurred with
// `radius`, as float RGB; for w or h 0 the unblurred float source. `scaled`,
// when given, is that rescale (BoxRescaleToFloat) made already.
ImagePtr MakeEnvironmentMap(FIBITMAP* source, int w, int h, double radius, ProgressSink* progress,
                            ImagePtr scaled = nullptr);
// The environment map of a source in layout `from`, in layout `to` (layout
// codes; -1 for either: none, the map stays in the source's layout). The blur
// is a lat-long one, so a source in another layout is reprojected to lat-long
// first (for a map smaller than the source straight at the map's size, each
// pixel averaged over the source) and the blurred map then to `to`; from a
// lat-long source the map is MakeEnvironmentMap's reprojected to `to`. Null
// on failure.
ImagePtr MakeEnvironmentInLayouts(FIBITMAP* source, int w, int h, double radius, int from, int to,
                                  ProgressSink* progress, ImagePtr scaled = nullptr);
// The environment reprojected from `from` to `to`: a lat-long map is
// reprojected itself; from any other layout it is made anew from the source
// at its own size, as MakeEnvironmentInLayouts makes it.
ImagePtr ReprojectEnvironment(FIBITMAP* source, FIBITMAP* environment, double radius, int from, int to,
                              ProgressSink* progress);
// A reprojection from the settings' layouts, or the image itself unless both
// name a layout (ProjFrom -1: none). Null when the reprojection fails.
ImagePtr ReprojectBySettings(ImagePtr image, const MapSettings& settings, ProgressSink* progress);

// The four outputs of a first generation and their records.
struct FirstGeneration
{
    ImagePtr icon, background, environment, reflection;
    ImportTarget iconTarget, backgroundTarget, environmentTarget, reflectionTarget;
    double lastToneGamma = 0.0;
    bool backgroundWithAlpha = false; // MakeBackground's withAlpha
    // The source's view and tab picture (TargetDisplayImage at 0 x 0 and
    // 50 x 50) where they came from the environment's reading of the source;
    // empty otherwise.
    std::vector<ImagePtr> sourcePictures;
};

// Steps of the first generation, announced before each begins.
enum GenerationStep { STEP_ICON, STEP_BACKGROUND, STEP_ENVIRONMENT, STEP_REFLECTION };

// Generates the four outputs from a float RGB source with the settings of
// `settings` (icon, background, environment, reflection records), in that
// order. A reflection map smaller than the source and reprojected is made
// by ReprojectAveraged from the source, not rescaled first. Returns false,
// naming the failed output in `failed`, when an output could not be made;
// nothing of `out` is then to be used.
bool GenerateTargets(FIBITMAP* source, const MapSettings (&settings)[4], FirstGeneration& out,
                     ProgressSink* progress, const std::function<void(GenerationStep)>& onStep,
                     wxString* failed = nullptr);
