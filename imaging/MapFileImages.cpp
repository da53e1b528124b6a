// One decode of a map file and the editor's pictures and statistics of it.
#include "imaging/MapFileImages.h"

#include "imaging/MapImages.h"
#include "imaging/Thumbnails.h"

#include <algorithm>

namespace {

// The decode's share of the whole: it is most of the time of a large map.
constexpr double kDecodeShare = 0.8;
constexpr int kStepsAfterDecode = 3;

} // namespace

double MapReadWatch::Fraction() const
{
    const int steps = std::min(kStepsAfterDecode, stepsDone.load());
    return kDecodeShare * file.Fraction() + (1.0 - kDecodeShare) * steps / kStepsAfterDecode;
}

MapFileImages ReadMapFile(const std::string& path, int parts, MapReadWatch* watch)
{
    MapFileImages out;
    auto stepDone = [watch] {
        if (watch) ++watch->stepsDone;
    };
    // Whatever the outcome, a watcher sees the work end.
    struct Finish
    {
        MapReadWatch* watch;
        ~Finish()
        {
            if (watch) watch->stepsDone = kStepsAfterDecode;
        }
    } finish{watch};
    ImagePtr image = LoadImageFile(path, watch ? &watch->file : nullptr);
    if (!image) return out;
    out.decoded = true;
    out.width = static_cast<int>(FreeImage_GetWidth(image.get()));
    out.height = static_cast<int>(FreeImage_GetHeight(image.get()));

    if (parts & MAP_THUMBNAIL) {
        ImagePtr thumb = MakeTabThumbnail(image.get(), kTabThumbnailSide);
        out.thumbnail = PutInTopLeftCorner(thumb.get(), kTabThumbnailSide);
    }
    stepDone();
    if (parts & MAP_PREVIEW) {
        // A float panorama is read in place; other images get one float copy.
        const FloatRGBView full(image.get());
        if (full) {
            out.preview = PrepareDisplayImage(full.get(), 0, 0);
            stepDone();
            if (out.preview) out.hasStats = ComputeMapStats(full.get(), out.stats);
        }
    }
    return out;
}
