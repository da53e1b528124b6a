// One decode of a map file and the editor's pictures and statistics of it.
#include "imaging/MapFileImages.h"

#include "imaging/ExrFiles.h"
#include "imaging/ImageFileChecks.h"
#include "imaging/ImageFiles.h"
#include "imaging/MapImages.h"
#include "imaging/RadianceBands.h"
#include "imaging/RegularFiles.h"
#include "imaging/Resample.h"
#include "imaging/RowThreads.h"
#include "imaging/Thumbnails.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

namespace {

// The decode's share of the whole: it is most of the time of a large map.
constexpr double kDecodeShare = 0.8;
constexpr int kStepsAfterDecode = 3;

// Preview and statistics of an image that is not float RGB, `pw` x `ph`
// being its fitted size with pw below its width. The box rescale resamples
// each row on its own first, so a band of rows made float feeds both the
// statistics and that pass; only the rows at the preview's width are kept
// in float until the columns' pass, never the whole image.
bool BandedPreviewAndStats(FIBITMAP* image, int pw, int ph, ImagePtr& preview, MapStats& stats,
                           WorkProgress* progress)
{
    const int W = static_cast<int>(FreeImage_GetWidth(image));
    const int H = static_cast<int>(FreeImage_GetHeight(image));
    ImagePtr across = NewImage(FIT_RGBF, pw, H);
    if (!across) return false;
    MapStatsRows rows(W, H);
    // 32 lines of a 16384-wide map are 6 MB of floats per thread.
    const int band = FinestSplits() ? 1 : 32;
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    const int threads = std::min(WorkerThreadCount(), (H + band - 1) / band);
    if (progress) progress->Begin(H);
    RunOnWorkerThreads(threads, [&] {
        ImagePtr full, last;  // float lines of a whole band and of the shorter last one
        for (;;) {
            const int lo = next.fetch_add(band);
            if (lo >= H || failed) return;
            const int n = std::min(band, H - lo);
            ImagePtr& floats = n == band ? full : last;
            if (!floats) floats = NewImage(FIT_RGBF, W, n);
            if (!floats || !CopyLinesAsFloatRGB(image, lo, floats.get())) {
                failed = true;
                return;
            }
            for (int i = 0; i < n; ++i)
                rows.AddRow(H - 1 - (lo + i), reinterpret_cast<const float*>(FreeImage_GetScanLine(floats.get(), i)));
            ImagePtr narrow = RescaleFloatRGB(floats.get(), pw, n, FILTER_BOX);
            if (!narrow) {
                failed = true;
                return;
            }
            for (int i = 0; i < n; ++i)
                std::memcpy(FreeImage_GetScanLine(across.get(), lo + i), FreeImage_GetScanLine(narrow.get(), i),
                            3 * sizeof(float) * static_cast<size_t>(pw));
            if (progress) progress->Add(n);
        }
    });
    if (failed) return false;
    ImagePtr fitted = ph == H ? std::move(across) : RescaleFloatRGB(across.get(), pw, ph, FILTER_BOX);
    if (!fitted || !rows.Finish(stats)) return false;
    preview = std::move(fitted);
    return true;
}

// The preview's and thumbnail's sizes for a W x H picture, and whether both
// rescales shrink its rows (then each resamples the rows first, a row at a
// time, whatever their height does).
bool BandsFit(int W, int H, int& pw, int& ph, int& tw, int& th)
{
    if (W < 1 || H < 1) return false;
    DisplayFitSize(W, H, pw, ph);
    ThumbnailSize(W, H, kTabThumbnailSide, tw, th);
    return pw < W && tw < W;
}

// What MakeMapImagesByBands holds for a W x H picture read in bands of
// `lines`, `held` of them at once, by a decoder holding `decoderBytes`: the
// bands, the rows kept at the rescales' widths and the statistics' rows. -1
// for a picture it leaves to the whole road.
long long BandReadBytes(int W, int H, int lines, int held, long long decoderBytes)
{
    int pw = 0, ph = 0, tw = 0, th = 0;
    if (!BandsFit(W, H, pw, ph, tw, th)) return -1;
    const long long rgb = static_cast<long long>(sizeof(FIRGBF));
    return rgb * (static_cast<long long>(held) * std::min(lines, H) * W + static_cast<long long>(pw + tw) * H) +
           static_cast<long long>(sizeof(MapStatsRows::Row)) * H + decoderBytes;
}

// The column pass of a rescale whose rows were resampled into `across`.
ImagePtr Columns(ImagePtr across, int height, FREE_IMAGE_FILTER filter, bool blackNonFinite)
{
    if (!across || static_cast<int>(FreeImage_GetHeight(across.get())) == height) return across;
    return RescaleColumnsFloatRGB(across.get(), height, filter, blackNonFinite);
}

// Rows a Radiance band read asks for at a time: its decode is sequential,
// so a band only sets how often the threads take over.
constexpr int kRadianceBandLines = 64;

// ReadMapFile by bands for an OpenEXR or Radiance file the band readers
// take, with the whole load's checks first. False for any other file and on
// failure.
bool ReadByBands(const std::string& path, int parts, MapReadWatch* watch, MapFileImages& out)
{
    FilePtr fp = OpenRegularFile(path);
    struct stat st;
    if (!fp || ::fstat(::fileno(fp.get()), &st) != 0) return false;
    // The formats with a band reader of their own.
    const FREE_IMAGE_FORMAT fif = FreeImage_GetFileTypeFromHandle(&g_imageFileIO, fp.get(), 0);
    if (fif != FIF_EXR && fif != FIF_HDR) return false;
    // The Radiance reader walks its scan lines as the load's check does, and
    // stops where the check would refuse: the whole load then tells why.
    if (fif == FIF_EXR && ImageDataComplete(fif, fp.get(), st.st_size) != ImageProblem::kNone) return false;
    if (std::fseek(fp.get(), 0, SEEK_SET) != 0) return false;
    const WatchedRead watching(watch ? &watch->file : nullptr, fp.get(), st.st_size);
    RadianceBandReader radiance;
    std::unique_ptr<FloatRowSource> source;
    if (fif == FIF_EXR) source = OpenExrBands(&g_imageFileIO, fp.get(), kMaxLoadPixels);
    else if (radiance.Open(fp.get(), st.st_size))
        source = std::make_unique<FloatRGBReaderRows<RadianceBandReader>>(radiance, kRadianceBandLines);
    return source && MakeMapImagesByBands(*source, parts, out);
}

// What a band read of the Radiance file at fp's start holds; -1 for a file
// the band reader leaves to the whole load.
long long RadianceBandReadBytes(std::FILE* fp)
{
    struct stat st;
    if (::fstat(::fileno(fp), &st) != 0) return -1;
    RadianceBandReader reader;
    if (!reader.Open(fp, st.st_size)) return -1;
    return BandReadBytes(reader.Width(), reader.Height(), kRadianceBandLines, 2,
                         4LL * static_cast<long long>(reader.Width()));
}

// Reads `source` a band at a time, decoding the next band while the engine's
// threads hand the rows of this one to `work`.
bool ReadBandsBeside(FloatRowSource& source, const FloatRowsWork& work)
{
    const int W = source.Width(), H = source.Height();
    const int band = std::clamp(source.BandLines(), 1, H);
    std::vector<FIRGBF> bands[2];
    try {
        bands[0].resize(static_cast<size_t>(W) * band);
        if (band < H) bands[1].resize(bands[0].size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    auto read = [&source, W, H, band](int top, std::vector<FIRGBF>* rows) {
        return source.ReadRows(std::min(band, H - top), rows->data(), static_cast<size_t>(W));
    };
    std::future<bool> next;
    try {
        next = std::async(std::launch::async, read, 0, &bands[0]);
    } catch (const std::system_error&) {
        return false;
    }
    for (int top = 0, k = 0; top < H; top += band, k ^= 1) {
        if (!next.get()) return false;
        try {
            if (top + band < H) next = std::async(std::launch::async, read, top + band, &bands[k ^ 1]);
        } catch (const std::system_error&) {
            return false;
        }
        const FIRGBF* rows = bands[k].data();
        ParallelRanges(0, std::min(band, H - top), 1, [&](int lo, int hi) {
            work(top + lo, hi - lo, rows + static_cast<size_t>(lo) * W, static_cast<size_t>(W));
        });
    }
    return true;
}

} // namespace

bool MakeMapImagesByBands(FloatRowSource& source, int parts, MapFileImages& out)
{
    const int W = source.Width(), H = source.Height();
    int pw = 0, ph = 0, tw = 0, th = 0;
    if (!BandsFit(W, H, pw, ph, tw, th) || !(parts & MAP_ALL)) return false;
    const bool wantPreview = (parts & MAP_PREVIEW) != 0, wantThumb = (parts & MAP_THUMBNAIL) != 0;
    // FreeImage's own thumbnail of float RGBA and grey carries a non-finite
    // value in its channel; the engine's of float RGB makes its pixel black.
    const bool thumbBlack = source.DecodedType() == FIT_RGBF;
    const FloatRowRescale previewRows(W, wantPreview ? pw : 0, FILTER_BOX);
    const FloatRowRescale thumbRows(W, wantThumb ? tw : 0, FILTER_BILINEAR);
    ImagePtr previewAcross, thumbAcross;
    if (wantPreview && !(previewAcross = NewImage(FIT_RGBF, pw, H))) return false;
    if (wantThumb && !(thumbAcross = NewImage(FIT_RGBF, tw, H))) return false;
    MapStatsRows stats(wantPreview ? W : 0, H);

    const FloatRowsWork work = [&](int top, int count, const FIRGBF* rows, size_t stride) {
        std::vector<float> spare;
        for (int i = 0; i < count; ++i) {
            const float* row = &rows[static_cast<size_t>(i) * stride].red;
            // The row `top + i` from the top is scan line H - 1 - (top + i).
            const int line = H - 1 - (top + i);
            if (wantPreview) {
                stats.AddRow(top + i, row);
                previewRows.Row(row, reinterpret_cast<float*>(FreeImage_GetScanLine(previewAcross.get(), line)), true,
                                spare);
            }
            if (wantThumb)
                thumbRows.Row(row, reinterpret_cast<float*>(FreeImage_GetScanLine(thumbAcross.get(), line)),
                              thumbBlack, spare);
        }
    };
    if (source.DecodesOnThreads() ? !source.ReadAllRowsOnThreads(work) : !ReadBandsBeside(source, work)) return false;

    MapFileImages made;
    if (wantThumb) {
        ImagePtr small = Columns(std::move(thumbAcross), th, FILTER_BILINEAR, thumbBlack);
        ImagePtr toned = ToneMapTabThumbnail(small.get());
        made.thumbnail = PutInTopLeftCorner(toned.get(), kTabThumbnailSide);
    }
    if (wantPreview) {
        made.preview = Columns(std::move(previewAcross), ph, FILTER_BOX, true);
        made.hasStats = made.preview && stats.Finish(made.stats);
        if (!made.hasStats) made.preview.reset();
    }
    made.decoded = true;
    made.width = W;
    made.height = H;
    out = std::move(made);
    return true;
}

double MapReadWatch::Fraction() const
{
    const int steps = std::min(kStepsAfterDecode, stepsDone.load());
    const double passes = 0.5 * (thumbnail.Fraction() + preview.Fraction());
    const double after =
        steps == kStepsAfterDecode ? 1.0 : std::max(passes, static_cast<double>(steps) / kStepsAfterDecode);
    return kDecodeShare * file.Fraction() + (1.0 - kDecodeShare) * after;
}

bool MakePreviewAndStats(FIBITMAP* image, ImagePtr& preview, MapStats& stats, WorkProgress* progress)
{
    if (!image) return false;
    const int W = static_cast<int>(FreeImage_GetWidth(image));
    const int H = static_cast<int>(FreeImage_GetHeight(image));
    int pw = 0, ph = 0;
    DisplayFitSize(W, H, pw, ph);
    // A float panorama is read in place; so is any image whose rows shrink.
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(image);
    if (type != FIT_RGBF && pw < W && FreeImage_HasPixels(image) && CopiesLinesAsFloatRGB(type, FreeImage_GetBPP(image)))
        return BandedPreviewAndStats(image, pw, ph, preview, stats, progress);
    const FloatRGBView full(image);
    if (!full) return false;
    ImagePtr fitted = PrepareDisplayImage(full.get(), 0, 0);
    MapStats got;
    if (!fitted || !ComputeMapStats(full.get(), got)) return false;
    preview = std::move(fitted);
    stats = got;
    return true;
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
    if (ReadByBands(path, parts, watch, out)) return out;
    ImagePtr image = LoadImageFile(path, watch ? &watch->file : nullptr);
    if (!image) return out;
    out.decoded = true;
    out.width = static_cast<int>(FreeImage_GetWidth(image.get()));
    out.height = static_cast<int>(FreeImage_GetHeight(image.get()));

    FIBITMAP* const decoded = image.get();
    auto thumbnail = [decoded, watch] {
        ImagePtr thumb = MakeTabThumbnail(decoded, kTabThumbnailSide, watch ? &watch->thumbnail : nullptr);
        return PutInTopLeftCorner(thumb.get(), kTabThumbnailSide);
    };
    // A thumbnail FreeImage makes on one thread runs beside the preview's
    // pass on the engine's threads; one made on them runs first.
    std::future<ImagePtr> beside;
    if ((parts & MAP_THUMBNAIL) && (parts & MAP_PREVIEW) && !TabThumbnailOnThreads(decoded))
        beside = std::async(std::launch::async, thumbnail);
    else if (parts & MAP_THUMBNAIL)
        out.thumbnail = thumbnail();
    stepDone();
    if (parts & MAP_PREVIEW)
        out.hasStats = MakePreviewAndStats(decoded, out.preview, out.stats, watch ? &watch->preview : nullptr);
    stepDone();
    if (beside.valid()) out.thumbnail = beside.get();
    return out;
}

long long MapFileReadBytes(const std::string& path)
{
    FilePtr fp = OpenRegularFile(path);
    if (!fp) return -1;
    const FREE_IMAGE_FORMAT fif = FreeImage_GetFileTypeFromHandle(&g_imageFileIO, fp.get(), 0);
    if (fif == FIF_UNKNOWN || std::fseek(fp.get(), 0, SEEK_SET) != 0) return -1;
    // OpenEXR files are sized by the engine's own header read (FreeImage's
    // may never return on a header cut short); those it leaves to FreeImage
    // stay unknown.
    if (fif == FIF_EXR) {
        FREE_IMAGE_TYPE type = FIT_UNKNOWN;
        int w = 0, h = 0;
        ExrBandPlan plan;
        if (!ReadExrHeader(&g_imageFileIO, fp.get(), kMaxLoadPixels, type, w, h, &plan)) return -1;
        const long long pixels = static_cast<long long>(w) * h;
        const long long rgb = static_cast<long long>(sizeof(FIRGBF));
        const long long bands = BandReadBytes(w, h, plan.lines, plan.held, plan.decoderBytes);
        if (bands >= 0) return bands;
        const long long channels = type == FIT_RGBAF ? 4 : type == FIT_RGBF ? 3 : 1;
        long long bytes = pixels * channels * static_cast<long long>(sizeof(float));
        if (!CopiesLinesAsFloatRGB(type, static_cast<unsigned>(channels * 32))) bytes += pixels * rgb;
        return bytes;
    }
    if (fif == FIF_HDR) {
        const long long bands = RadianceBandReadBytes(fp.get());
        if (bands >= 0) return bands;
        if (std::fseek(fp.get(), 0, SEEK_SET) != 0) return -1;
    }
    // A claimed size past the cap is never handed to the library's header
    // read; a JPEG's frame gives its size and depth without that read.
    ClaimedSize claimed;
    if (ClaimedSizeFits(fif, fp.get()) != ImageProblem::kNone) return -1;
    if (fif == FIF_JPEG && ReadClaimedSize(fif, fp.get(), claimed)) {
        const long long pixels = claimed.width * claimed.height;
        const unsigned bpp = claimed.components == 1 ? 8 : 24;
        const long long copy = CopiesLinesAsFloatRGB(FIT_BITMAP, bpp) ? 0 : pixels * static_cast<long long>(sizeof(FIRGBF));
        return pixels * bpp / 8 + copy;
    }
    if (std::fseek(fp.get(), 0, SEEK_SET) != 0 || !FreeImage_FIFSupportsNoPixels(fif)) return -1;
    const DecoderReports quiet;
    ImagePtr header(FreeImage_LoadFromHandle(fif, &g_imageFileIO, fp.get(), FIF_LOAD_NOPIXELS));
    if (!header) return -1;
    const unsigned long long area =
        static_cast<unsigned long long>(FreeImage_GetWidth(header.get())) * FreeImage_GetHeight(header.get());
    // A damaged header may give any size: the load refuses more than this.
    if (area > kMaxLoadPixels) return -1;
    const long long pixels = static_cast<long long>(area);
    long long bytes = pixels * FreeImage_GetBPP(header.get()) / 8;
    // Other types get a float copy of the whole image (MakePreviewAndStats).
    if (!CopiesLinesAsFloatRGB(FreeImage_GetImageType(header.get()), FreeImage_GetBPP(header.get())))
        bytes += pixels * static_cast<long long>(sizeof(FIRGBF));
    return bytes;
}

std::vector<size_t> SetReadStarts(const std::vector<long long>& bytes, long long freeBytes)
{
    const long long budget = freeBytes / 2;
    std::vector<size_t> starts(bytes.size());
    // The window [first, i] of reads running together and what it holds.
    size_t first = 0;
    long long held = 0;
    bool unknown = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] < 0) {
            first = i;
            held = 0;
            unknown = true;
        } else {
            held += bytes[i];
            while (first < i && (unknown || held > budget)) {
                if (bytes[first] < 0) unknown = false;
                else held -= bytes[first];
                ++first;
            }
        }
        starts[i] = first;
    }
    return starts;
}
