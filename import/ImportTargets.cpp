// Set names from the panorama's file name and the first generation of the
// import's four outputs.
#include "import/ImportTargets.h"

#include "imaging/ImageFiles.h"
#include "imaging/Resample.h"
#include "imaging/LatLongBlur.h"
#include "imaging/Reprojection.h"
#include "imaging/Thumbnails.h"
#include "imaging/ToneMapping.h"
#include "imaging/ToneOperators.h"

#include <algorithm>
#include <optional>

namespace {

// Size codes -1 .. -10 for a source of W x H; false for any other code.
bool StandardSize(int code, int W, int H, int& w, int& h)
{
    if (code > -1 || code < -10) return false;
    SizeFromCode(code, 0, W, H, w, h);
    return true;
}

// A format index the import can write: the configuration file may hold any
// number, which would name files with no extension.
int UsableFormat(int index, int count) { return index >= 0 && index < count ? index : 0; }

} // namespace

SetNames SetNamesFromSource(const wxString& sourcePath)
{
    SetNames names;
    const size_t slash = sourcePath.find_last_of("/\\");
    wxString stem = slash == wxString::npos ? sourcePath : sourcePath.Mid(slash + 1);
    const size_t dot = stem.find_last_of('.');
    // A leading dot starts a hidden file's name, not an extension.
    if (dot != wxString::npos && dot > 0) stem.Truncate(dot);
    stem.Replace(" ", "_");
    names.setName = stem;
    if (stem.empty()) return names;
    names.iconName = stem + "_Thumb";
    names.previewName = stem + "_Prev";
    names.environmentName = stem + "_Env";
    names.reflectionName = stem + "_Ref";
    names.backgroundName = stem + "_Bg";
    return names;
}

bool BackgroundSize(const MapSettings& bg, int W, int H, int& w, int& h)
{
    if (bg.SizX == 0) {
        w = W;
        h = H;
        return false;
    }
    if (bg.SizX > 0) {
        w = bg.SizX;
        h = bg.SizY;
    } else if (!StandardSize(bg.SizX, W, H, w, h)) {
        w = W / 2;
        h = H / 2;
    }
    w = std::max(1, w);
    h = std::max(1, h);
    return true;
}

void EnvironmentSize(const MapSettings& ev, int W, int H, int& w, int& h)
{
    w = 360;
    h = 180;
    if (ev.SizX == 0) {
        w = W;
        h = H;
    } else if (ev.SizX > 0) {
        w = ev.SizX;
        h = std::max(0, ev.SizY);
    } else {
        StandardSize(ev.SizX, W, H, w, h);
    }
}

bool ReflectionSize(const MapSettings& rf, const MapSettings& bg, int W, int H, int& w, int& h)
{
    w = W;
    h = H;
    if (rf.SizX == 0) return false;
    if (rf.SizX > 0) {
        w = rf.SizX;
        h = rf.SizY;
    } else if (!StandardSize(rf.SizX, W, H, w, h)) {
        if (!BackgroundSize(bg, W, H, w, h)) {
            w = W / 2;
            h = H / 2;
        }
    }
    w = std::max(1, w);
    h = std::max(1, h);
    return true;
}

ImagePtr LoadPanorama(const wxString& path, int* format, ImageProblem* problem, FileReadWatch* watch)
{
    const wxCharBuffer name = path.fn_str();
    if (problem) *problem = ImageProblem::kNotOpened;
    if (!name.data() || !*name.data()) return nullptr;
    ImagePtr image = LoadImageFile(name.data(), watch, problem);
    if (!image) return nullptr;
    if (format) *format = FreeImage_GetFileType(name.data(), 0);
    // Every later step works on float RGB pixels, whatever the file held.
    if (FreeImage_GetImageType(image.get()) != FIT_RGBF) image = CopyAsFloatRGB(image.get());
    return image;
}

ImagePtr MakeFirstIcon(FIBITMAP* source, int side)
{
    if (!source) return nullptr;
    const int W = static_cast<int>(FreeImage_GetWidth(source));
    const int H = static_cast<int>(FreeImage_GetHeight(source));
    return CropIconImage(source, W / 2, H / 2, std::max(1, side));
}

ImagePtr MakeBackground(FIBITMAP* source, const MapSettings& bg, ProgressSink* progress, bool* withAlpha)
{
    if (withAlpha) *withAlpha = false;
    if (!source) return nullptr;
    int w = 0, h = 0;
    ImagePtr scaled;
    if (BackgroundSize(bg, static_cast<int>(FreeImage_GetWidth(source)), static_cast<int>(FreeImage_GetHeight(source)),
                       w, h)) {
        scaled = BoxRescaleToFloat(source, w, h);
        if (!scaled) return nullptr;
    }
    const int op = IsToneOperator(bg.ToneTMO) ? bg.ToneTMO : TONE_STRAIGHT;
    // Its alpha would be 255 throughout: a quarter of the 32-bit image that
    // nothing reads while the dialog keeps it.
    ImagePtr toned = ApplyToneOperator(scaled ? scaled.get() : source, op, static_cast<float>(bg.Tone1Val),
                                       static_cast<float>(bg.Tone2Val), static_cast<float>(bg.ToneGVal), 24);
    scaled.reset();
    if (!toned) return nullptr;
    ImagePtr background = ReprojectBySettings(std::move(toned), bg, progress);
    if (withAlpha && background)
        *withAlpha = ToneOperatorBits(op) == 32 && FreeImage_GetImageType(background.get()) == FIT_BITMAP &&
                     FreeImage_GetBPP(background.get()) == 24;
    return background;
}

ImagePtr ImageWithAlpha(FIBITMAP* image, bool withAlpha)
{
    if (!withAlpha || !image || FreeImage_GetImageType(image) != FIT_BITMAP || FreeImage_GetBPP(image) != 24)
        return nullptr;
    return ImagePtr(FreeImage_ConvertTo32Bits(image));
}

ImagePtr MakeEnvironmentMap(FIBITMAP* source, int w, int h, double radius, ProgressSink* progress, ImagePtr scaled)
{
    if (!source) return nullptr;
    if (w == 0 || h == 0) return CopyAsFloatRGB(source);
    const bool sameSize =
        w == static_cast<int>(FreeImage_GetWidth(source)) && h == static_cast<int>(FreeImage_GetHeight(source));
    // At the source's size the blur reads the source itself: no copy of a
    // large panorama is made only to be blurred into another.
    if (sameSize) scaled.reset();
    else if (!scaled) scaled = BoxRescaleToFloat(source, w, h);
    if (!sameSize && !scaled) return nullptr;
    return BlurLatLongWithProgress(sameSize ? source : scaled.get(), radius, progress);
}

namespace {

bool KnownLayout(int kind) { return kind >= REPROJ_LONGLAT && kind <= REPROJ_SLICED2; }

// A map of w x h smaller than the source in either direction.
bool SmallerThan(FIBITMAP* source, int w, int h)
{
    return w < static_cast<int>(FreeImage_GetWidth(source)) || h < static_cast<int>(FreeImage_GetHeight(source));
}

} // namespace

ImagePtr MakeEnvironmentInLayouts(FIBITMAP* source, int w, int h, double radius, int from, int to,
                                  ProgressSink* progress, ImagePtr scaled)
{
    if (!source) return nullptr;
    if (!KnownLayout(from) || !KnownLayout(to))
        return MakeEnvironmentMap(source, w, h, radius, progress, std::move(scaled));
    if (from == REPROJ_LONGLAT || w == 0 || h == 0) {
        // A lat-long source, or one left unblurred, is reprojected once at the end.
        ImagePtr environment = MakeEnvironmentMap(source, w, h, radius, progress, std::move(scaled));
        return environment ? ReprojectImage(environment.get(), from, to, progress) : nullptr;
    }
    // The blur is a lat-long one: the source is brought to lat-long first, a
    // map smaller than the source straight at its own size with each pixel
    // averaged over the source, so that a small sun keeps its light.
    ImagePtr latLong = SmallerThan(source, w, h) ? ReprojectAveraged(source, from, REPROJ_LONGLAT, w, h, progress)
                                                 : ReprojectImage(source, from, REPROJ_LONGLAT, progress);
    if (!latLong) return nullptr;
    ImagePtr environment = MakeEnvironmentMap(latLong.get(), w, h, radius, progress);
    latLong.reset();
    if (!environment || to == REPROJ_LONGLAT) return environment;
    return ReprojectImage(environment.get(), REPROJ_LONGLAT, to, progress);
}

ImagePtr ReprojectEnvironment(FIBITMAP* source, FIBITMAP* environment, double radius, int from, int to,
                              ProgressSink* progress)
{
    if (!environment) return nullptr;
    // A lat-long map was blurred in its own layout; any other is made anew.
    if (from == REPROJ_LONGLAT || !source || !KnownLayout(from) || !KnownLayout(to))
        return ReprojectImage(environment, from, to, progress);
    return MakeEnvironmentInLayouts(source, static_cast<int>(FreeImage_GetWidth(environment)),
                                    static_cast<int>(FreeImage_GetHeight(environment)), radius, from, to, progress);
}

ImagePtr ReprojectBySettings(ImagePtr image, const MapSettings& settings, ProgressSink* progress)
{
    // Only a pair of known layouts asks for a reprojection; the
    // configuration file may hold anything.
    if (!image || !KnownLayout(settings.ProjFrom) || !KnownLayout(settings.ProjTo)) return image;
    return ReprojectImage(image.get(), settings.ProjFrom, settings.ProjTo, progress);
}

namespace {

// What one reading of a float source gives: the environment's box rescale
// (where the environment is blurred from it: a lat-long source, or layouts
// left alone), the reflection's box rescale where that is all it is, the
// source's view and tab picture, and the channel maxima a full-size
// background's map takes. Each is left empty where it is not so made.
struct OneReading
{
    ImagePtr environment, reflection;
    std::vector<ImagePtr> pictures;
    PixelMaxima maxima;
};

OneReading ReadOnce(FIBITMAP* source, const MapSettings& ev, int w, int h, ImageSize reflection, bool maxima)
{
    OneReading read;
    const int W = static_cast<int>(FreeImage_GetWidth(source));
    const int H = static_cast<int>(FreeImage_GetHeight(source));
    const bool latLong = !KnownLayout(ev.ProjFrom) || !KnownLayout(ev.ProjTo) || ev.ProjFrom == REPROJ_LONGLAT;
    if (!latLong || FreeImage_GetImageType(source) != FIT_RGBF || w < 1 || h < 1 || (w == W && h == H)) return read;
    int viewW = 0, viewH = 0;
    DisplayFitSize(W, H, viewW, viewH);
    std::vector<ImageSize> sizes = {{w, h}, {viewW, viewH}, {50, 50}};
    // A reduction in both directions alone is read with the others, and a
    // picture of the source's own width or height is no such rescale.
    auto reduced = [W, H](const ImageSize& s) { return s.width >= 1 && s.height >= 1 && s.width < W && s.height < H; };
    if (!std::all_of(sizes.begin() + 1, sizes.end(), reduced)) return read;
    if (reduced(reflection)) sizes.push_back(reflection);
    std::vector<ImagePtr> made = BoxRescaleImages(source, sizes, maxima ? &read.maxima : nullptr);
    read.environment = std::move(made[0]);
    if (made[1] && made[2]) {
        read.pictures.push_back(std::move(made[1]));
        read.pictures.push_back(std::move(made[2]));
    }
    if (made.size() > 3) read.reflection = std::move(made[3]);
    return read;
}

} // namespace

bool GenerateTargets(FIBITMAP* source, const MapSettings (&settings)[4], FirstGeneration& out,
                     ProgressSink* progress, const std::function<void(GenerationStep)>& onStep, wxString* failed)
{
    auto fail = [failed](const char* what) {
        if (failed) *failed = what;
        return false;
    };
    auto announce = [&onStep](GenerationStep step) {
        if (onStep) onStep(step);
    };
    if (!source) return fail("source");
    const MapSettings& ic = settings[MAP_ICON];
    const MapSettings& bg = settings[MAP_BACKGROUND];
    const MapSettings& ev = settings[MAP_ENVIRONMENT];
    const MapSettings& rf = settings[MAP_REFLECTION];
    const int W = static_cast<int>(FreeImage_GetWidth(source));
    const int H = static_cast<int>(FreeImage_GetHeight(source));

    out.iconTarget.formatIndex = UsableFormat(ic.Format, 4);
    out.backgroundTarget.formatIndex = UsableFormat(bg.Format, 4);
    out.environmentTarget.formatIndex = UsableFormat(ev.Format, 3);
    out.reflectionTarget.formatIndex = UsableFormat(rf.Format, 3);

    announce(STEP_ICON);
    out.iconTarget.exportFlag = 1;
    out.icon = MakeFirstIcon(source, 128);
    if (!out.icon) return fail("icon");

    announce(STEP_BACKGROUND);
    // The panorama is read once for the environment's rescale, the source's
    // pictures and the channel maxima a full-size background's map takes.
    ImportTarget& env = out.environmentTarget;
    EnvironmentSize(ev, W, H, env.requestedWidth, env.requestedHeight);
    int bw = 0, bh = 0, rw = W, rh = H;
    const bool rescaled = ReflectionSize(rf, bg, W, H, rw, rh);
    const bool averaged = rescaled && KnownLayout(rf.ProjFrom) && KnownLayout(rf.ProjTo) && SmallerThan(source, rw, rh);
    OneReading read = ReadOnce(source, ev, env.requestedWidth, env.requestedHeight,
                               rescaled && !averaged ? ImageSize{rw, rh} : ImageSize{},
                               !BackgroundSize(bg, W, H, bw, bh));
    out.sourcePictures = std::move(read.pictures);
    {
        std::optional<KnownChannelMaxima> known;
        if (read.maxima.made) known.emplace(source, read.maxima.max);
        out.background = MakeBackground(source, bg, progress, &out.backgroundWithAlpha);
    }
    if (!out.background) return fail("background");
    out.lastToneGamma = bg.ToneGVal;

    announce(STEP_ENVIRONMENT);
    out.backgroundTarget.exportFlag = 1;
    out.environment = MakeEnvironmentInLayouts(source, env.requestedWidth, env.requestedHeight, ev.Blur, ev.ProjFrom,
                                               ev.ProjTo, progress, std::move(read.environment));
    if (!out.environment) return fail("environment");
    env.width = static_cast<int>(FreeImage_GetWidth(out.environment.get()));
    env.height = static_cast<int>(FreeImage_GetHeight(out.environment.get()));
    env.exportFlag = 1;

    announce(STEP_REFLECTION);
    out.reflectionTarget.exportFlag = 1;
    if (averaged) {
        // Averaged over the source, as the environment is.
        out.reflection = ReprojectAveraged(source, rf.ProjFrom, rf.ProjTo, rw, rh, progress);
    } else {
        out.reflection = read.reflection     ? std::move(read.reflection)
                         : rescaled ? BoxRescaleToFloat(source, rw, rh)
                                    : CopyAsFloatRGB(source);
        out.reflection = ReprojectBySettings(std::move(out.reflection), rf, progress);
    }
    if (!out.reflection) return fail("reflection");

    out.backgroundTarget.width = static_cast<int>(FreeImage_GetWidth(out.background.get()));
    out.backgroundTarget.height = static_cast<int>(FreeImage_GetHeight(out.background.get()));
    out.reflectionTarget.width = static_cast<int>(FreeImage_GetWidth(out.reflection.get()));
    out.reflectionTarget.height = static_cast<int>(FreeImage_GetHeight(out.reflection.get()));
    // The icon's fields show the configured icon size, the side a pick cuts.
    out.iconTarget.width = out.iconTarget.height = std::max(1, ic.SizX);
    return true;
}
