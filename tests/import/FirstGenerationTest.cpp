// The first generation without a window: set names from the panorama's
// file name, the sizes the settings ask for, and the four outputs made from
// a panorama with a known sun.
#include "tests/import/ImportTestKit.h"

#include "config/ConfigFile.h"
#include "imaging/ImageFiles.h"
#include "imaging/Reprojection.h"
#include "imaging/Resample.h"
#include "imaging/Thumbnails.h"
#include "import/ImportTargets.h"
#include "settings/ConfigValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace importtest;

namespace {

MapSettings Size(int sizX, int sizY)
{
    MapSettings s;
    s.SizX = sizX;
    s.SizY = sizY;
    return s;
}

void ExpectNear(const wxPoint& got, int x, int y, int tolerance, const char* what)
{
    EXPECT_NEAR(got.x, x, tolerance) << what;
    EXPECT_NEAR(got.y, y, tolerance) << what;
}

struct Generated
{
    bool ok = false;
    FirstGeneration out;
    wxString failed;
};

Generated Generate(FIBITMAP* source)
{
    Generated g;
    g.ok = GenerateTargets(source, g_mapSettings, g.out, nullptr, nullptr, &g.failed);
    return g;
}

class FirstGenerationTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetImportSettings(); }
    void TearDown() override { ResetImportSettings(); }
};

} // namespace

TEST(SetNames, ComeFromTheFileNameAlone)
{
    const struct
    {
        const char* path;
        const char* set;
    } cases[] = {
        {"D:\\pictures\\my pano.hdr", "my_pano"},
        {"/data/my pano.hdr", "my_pano"},
        {"/data/sky.tar.exr", "sky.tar"},
        {"D:\\my.dir\\pano", "pano"},     // a "." of the folder is no extension
        {"/home/me/my.dir/pano", "pano"},
        {"pano", "pano"},
        {"/data/.hdr", ".hdr"},           // a hidden file's name is all name
        {"", ""},
    };
    for (const auto& c : cases) {
        const SetNames names = SetNamesFromSource(c.path);
        EXPECT_EQ(names.setName, c.set) << c.path;
        const wxString set(c.set);
        if (set.empty()) {
            EXPECT_EQ(names.iconName, "");
            EXPECT_EQ(names.previewName, "");
            continue;
        }
        EXPECT_EQ(names.iconName, set + "_Thumb") << c.path;
        EXPECT_EQ(names.previewName, set + "_Prev") << c.path;
        EXPECT_EQ(names.environmentName, set + "_Env") << c.path;
        EXPECT_EQ(names.reflectionName, set + "_Ref") << c.path;
        EXPECT_EQ(names.backgroundName, set + "_Bg") << c.path;
    }
}

TEST(GenerationSizes, FollowTheCodesAndAreNeverEmpty)
{
    const struct
    {
        const char* what;
        int kind; // 0 background, 1 environment, 2 reflection
        MapSettings settings;
        MapSettings background; // reflection only
        int W, H;
        bool rescaled;
        int w, h;
    } cases[] = {
        {"background kept", 0, Size(0, 0), {}, 1000, 500, false, 1000, 500},
        {"background explicit", 0, Size(300, 100), {}, 1000, 500, true, 300, 100},
        {"background without height", 0, Size(300, 0), {}, 1000, 500, true, 300, 1},
        {"background half", 0, Size(-1, 0), {}, 1000, 500, true, 500, 250},
        {"background sixteenth", 0, Size(-4, 0), {}, 1000, 500, true, 62, 31},
        {"background sixteenth of a tiny source", 0, Size(-4, 0), {}, 8, 4, true, 1, 1},
        {"background 4096x2048", 0, Size(-5, 0), {}, 1000, 500, true, 4096, 2048},
        {"background 256x128", 0, Size(-10, 0), {}, 1000, 500, true, 256, 128},
        {"background unknown code", 0, Size(-11, 0), {}, 1000, 500, true, 500, 250},
        {"environment default", 1, Size(-9, 0), {}, 1000, 500, true, 360, 180},
        {"environment full", 1, Size(0, 0), {}, 1000, 500, true, 1000, 500},
        {"environment explicit", 1, Size(500, 200), {}, 1000, 500, true, 500, 200},
        {"environment without height", 1, Size(500, 0), {}, 1000, 500, true, 500, 0},
        {"environment quarter", 1, Size(-2, 0), {}, 1000, 500, true, 250, 125},
        {"environment unknown code", 1, Size(-12, 0), {}, 1000, 500, true, 360, 180},
        {"reflection half", 2, Size(-1, -1), Size(0, 0), 1000, 500, true, 500, 250},
        {"reflection copy", 2, Size(0, 0), Size(0, 0), 1000, 500, false, 1000, 500},
        {"reflection unknown, background kept", 2, Size(-11, 0), Size(0, 0), 1000, 500, true, 500, 250},
        {"reflection unknown, background quarter", 2, Size(-11, 0), Size(-2, 0), 1000, 500, true, 250, 125},
        {"reflection unknown, background explicit", 2, Size(-11, 0), Size(300, 100), 1000, 500, true, 300, 100},
    };
    for (const auto& c : cases) {
        int w = -1, h = -1;
        bool rescaled = true;
        if (c.kind == 0) rescaled = BackgroundSize(c.settings, c.W, c.H, w, h);
        else if (c.kind == 1) EnvironmentSize(c.settings, c.W, c.H, w, h);
        else rescaled = ReflectionSize(c.settings, c.background, c.W, c.H, w, h);
        EXPECT_EQ(rescaled, c.rescaled) << c.what;
        EXPECT_EQ(w, c.w) << c.what;
        EXPECT_EQ(h, c.h) << c.what;
    }
}

TEST_F(FirstGenerationTest, DefaultSettingsMakeTheFourOutputsAroundTheSun)
{
    // The sun in the middle of the panorama: the icon is cut around it.
    ImagePtr source = SunPanorama(512, 256, 256, 128);
    const Generated g = Generate(source.get());
    ASSERT_TRUE(g.ok) << g.failed;
    const FirstGeneration& out = g.out;

    ASSERT_TRUE(out.icon);
    EXPECT_EQ(FreeImage_GetImageType(out.icon.get()), FIT_RGBF);
    EXPECT_EQ(FreeImage_GetWidth(out.icon.get()), 128u);
    EXPECT_EQ(FreeImage_GetHeight(out.icon.get()), 128u);
    ExpectNear(BrightestPixel(out.icon.get()), 64, 64, 2, "icon");

    ASSERT_TRUE(out.background);
    EXPECT_EQ(FreeImage_GetImageType(out.background.get()), FIT_BITMAP);
    // Hable's 32-bit image, kept without its alpha of 255.
    EXPECT_EQ(FreeImage_GetBPP(out.background.get()), 24u);
    EXPECT_TRUE(out.backgroundWithAlpha);
    EXPECT_EQ(FreeImage_GetWidth(out.background.get()), 512u);
    EXPECT_EQ(FreeImage_GetHeight(out.background.get()), 256u);
    ExpectNear(BrightestPixel(out.background.get()), 256, 128, 2, "background");

    ASSERT_TRUE(out.environment);
    EXPECT_EQ(FreeImage_GetImageType(out.environment.get()), FIT_RGBF);
    EXPECT_EQ(FreeImage_GetWidth(out.environment.get()), 360u);
    EXPECT_EQ(FreeImage_GetHeight(out.environment.get()), 180u);
    ExpectNear(BrightestPixel(out.environment.get()), 180, 90, 3, "environment");
    // Blurred with the configured radius: the sun is spread out.
    const wxPoint peak = BrightestPixel(out.environment.get());
    EXPECT_LT(FloatPixel(out.environment.get(), peak.x, peak.y).red, 100.0f);

    ASSERT_TRUE(out.reflection);
    EXPECT_EQ(FreeImage_GetImageType(out.reflection.get()), FIT_RGBF);
    EXPECT_EQ(FreeImage_GetWidth(out.reflection.get()), 256u);
    EXPECT_EQ(FreeImage_GetHeight(out.reflection.get()), 128u);
    ExpectNear(BrightestPixel(out.reflection.get()), 128, 64, 2, "reflection");

    const struct
    {
        const char* what;
        const ImportTarget& target;
        int width, height;
    } records[] = {
        {"icon", out.iconTarget, 128, 128},
        {"background", out.backgroundTarget, 512, 256},
        {"environment", out.environmentTarget, 360, 180},
        {"reflection", out.reflectionTarget, 256, 128},
    };
    for (const auto& r : records) {
        EXPECT_EQ(r.target.exportFlag, 1) << r.what;
        EXPECT_EQ(r.target.formatIndex, 0) << r.what;
        EXPECT_EQ(r.target.toneOperator, 0) << r.what;
        EXPECT_EQ(r.target.width, r.width) << r.what;
        EXPECT_EQ(r.target.height, r.height) << r.what;
    }
    EXPECT_EQ(out.environmentTarget.requestedWidth, 360);
    EXPECT_EQ(out.environmentTarget.requestedHeight, 180);
    EXPECT_DOUBLE_EQ(out.lastToneGamma, 2.2);
}

TEST_F(FirstGenerationTest, ConfiguredReprojectionsPutTheSunWhereTheLayoutsSay)
{
    // A sun a quarter of the way along the equator looks straight ahead
    // (direction 0, 0, 1), which the disc layouts put in their middle.
    ImagePtr source = SunPanorama(512, 256, 128, 128);
    g_mapSettings[MAP_BACKGROUND].ProjFrom = REPROJ_LONGLAT;
    g_mapSettings[MAP_BACKGROUND].ProjTo = REPROJ_ANGULAR;
    g_mapSettings[MAP_ENVIRONMENT].ProjFrom = REPROJ_LONGLAT;
    g_mapSettings[MAP_ENVIRONMENT].ProjTo = REPROJ_ANGULAR;
    g_mapSettings[MAP_ENVIRONMENT].Blur = 0.0;
    g_mapSettings[MAP_REFLECTION].ProjFrom = REPROJ_LONGLAT;
    g_mapSettings[MAP_REFLECTION].ProjTo = REPROJ_MIRRORBALL;
    const Generated g = Generate(source.get());
    ASSERT_TRUE(g.ok) << g.failed;
    ExpectNear(BrightestPixel(g.out.background.get()), 256, 128, 4, "background");
    ExpectNear(BrightestPixel(g.out.environment.get()), 180, 90, 3, "environment");
    ExpectNear(BrightestPixel(g.out.reflection.get()), 128, 64, 3, "reflection");
    // A reprojection keeps the map's size.
    EXPECT_EQ(g.out.environmentTarget.width, 360);
    EXPECT_EQ(g.out.reflectionTarget.width, 256);

    // A layout pair the configuration file cannot mean leaves the map as made.
    g_mapSettings[MAP_REFLECTION].ProjTo = 9;
    const Generated kept = Generate(source.get());
    ASSERT_TRUE(kept.ok);
    ExpectNear(BrightestPixel(kept.out.reflection.get()), 64, 64, 2, "reflection without reprojection");
}

TEST_F(FirstGenerationTest, EverySourceTypeBecomesFloatAndEveryOutputIsMade)
{
    testsupport::TempDir dir;
    const struct
    {
        const char* name;
        FREE_IMAGE_TYPE type;
        int bpp;
        FREE_IMAGE_FORMAT fif;
    } sources[] = {
        {"rgba.exr", FIT_RGBAF, 128, FIF_EXR},
        {"grey.pfm", FIT_FLOAT, 32, FIF_PFM},
        {"photo.jpg", FIT_BITMAP, 24, FIF_JPEG},
        {"palette.png", FIT_BITMAP, 8, FIF_PNG},
        {"sky.hdr", FIT_RGBF, 96, FIF_HDR},
    };
    for (const auto& s : sources) {
        ImagePtr image(FreeImage_AllocateT(s.type, 64, 32, s.bpp));
        ASSERT_TRUE(image) << s.name;
        const wxString path = WriteImageFile(dir, s.name, image.get(), s.fif);
        int format = -2;
        ImagePtr loaded = LoadPanorama(path, &format);
        ASSERT_TRUE(loaded) << s.name;
        EXPECT_EQ(FreeImage_GetImageType(loaded.get()), FIT_RGBF) << s.name;
        EXPECT_EQ(format, s.fif) << s.name;
        const Generated g = Generate(loaded.get());
        EXPECT_TRUE(g.ok) << s.name << " " << g.failed;
        EXPECT_EQ(FreeImage_GetImageType(g.out.reflection.get()), FIT_RGBF) << s.name;
    }
}

TEST_F(FirstGenerationTest, UnreadableSourcesGiveNoImage)
{
    testsupport::TempDir dir;
    testsupport::PutFile(dir.File("text.hdr"), "not a picture at all");
    testsupport::PutFile(dir.File("cut.hdr"), "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 20 +X 40\n");
    for (const wxString& path : {dir.File("missing.hdr"), dir.File("text.hdr"), dir.File("cut.hdr"), wxString()})
        EXPECT_FALSE(LoadPanorama(path)) << path;
}

TEST_F(FirstGenerationTest, ATinySourceAndAnUnknownOperatorStillGiveEveryOutput)
{
    // Not a panorama at all: 3 x 2 pixels, sizes that halve to nothing, and
    // an operator the configuration dialog never writes.
    ImagePtr source = SunPanorama(3, 2, 1, 1);
    g_mapSettings[MAP_BACKGROUND].ToneTMO = 12;
    g_mapSettings[MAP_BACKGROUND].SizX = -4;
    const Generated g = Generate(source.get());
    ASSERT_TRUE(g.ok) << g.failed;
    EXPECT_EQ(FreeImage_GetWidth(g.out.icon.get()), 128u);
    EXPECT_EQ(FreeImage_GetWidth(g.out.background.get()), 1u);
    EXPECT_EQ(FreeImage_GetBPP(g.out.background.get()), 24u);
    EXPECT_TRUE(g.out.backgroundWithAlpha);
    EXPECT_EQ(FreeImage_GetWidth(g.out.environment.get()), 360u);
    EXPECT_EQ(FreeImage_GetWidth(g.out.reflection.get()), 1u);
    EXPECT_EQ(FreeImage_GetHeight(g.out.reflection.get()), 1u);
}

TEST_F(FirstGenerationTest, RecordsTheSizesMadeAndFormatsTheImportCanWrite)
{
    // A configuration file asking for an environment 500 wide without a
    // height (the unscaled source), and for formats that no popup offers.
    ApplyConfigurationLines({"EVSizX = 500", "EVSizY = 0", "ICFormat = 7", "BGFormat = -1", "EVFormat = 3",
                             "RFFormat = 99"});
    ImagePtr source = SunPanorama(64, 32, 16, 16);
    const Generated g = Generate(source.get());
    ASSERT_TRUE(g.ok) << g.failed;
    EXPECT_EQ(FreeImage_GetWidth(g.out.environment.get()), 64u);
    EXPECT_EQ(g.out.environmentTarget.width, 64);
    EXPECT_EQ(g.out.environmentTarget.height, 32);
    EXPECT_EQ(g.out.environmentTarget.requestedWidth, 500);
    EXPECT_EQ(g.out.environmentTarget.requestedHeight, 0);
    for (const ImportTarget* t : {&g.out.iconTarget, &g.out.backgroundTarget}) {
        EXPECT_EQ(t->formatIndex, 0);
        EXPECT_EQ(LdrExtension(t->formatIndex), "jpg");
    }
    for (const ImportTarget* t : {&g.out.environmentTarget, &g.out.reflectionTarget}) {
        EXPECT_EQ(t->formatIndex, 0);
        EXPECT_EQ(HdrExtension(t->formatIndex), "hdr");
    }
}

namespace {

const double kPi = 3.14159265358979323846, kTwoPi = 2 * kPi;

// A lat-long scene of W x H: a sky whose brightness changes along both
// axes, and a sun of 200 a third of the way down, a quarter along.
ImagePtr LatLongScene(int W, int H)
{
    ImagePtr image = NewImage(FIT_RGBF, W, H);
    for (int line = 0; line < H; ++line) {
        FIRGBF* row = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(image.get(), H - 1 - line));
        const double v = (line + 0.5) / H;
        for (int x = 0; x < W; ++x) {
            const double u = (x + 0.5) / W;
            const float sky = float(1.0 + 0.8 * std::cos(kTwoPi * u) * std::sin(kPi * v) + 0.6 * (1.0 - v));
            row[x] = {sky, 0.8f * sky, 0.5f + 0.4f * sky};
            if (std::abs(u - 0.25) < 0.012 && std::abs(v - 0.35) < 0.024) row[x] = {200.f, 190.f, 150.f};
        }
    }
    return image;
}

// The mean of R + G + B, and the largest difference of a pixel's sum from the
// reference's, relative to the reference's pixel.
struct MapError
{
    double mean = 0, referenceMean = 0, worst = 0;
};

MapError CompareMaps(FIBITMAP* map, FIBITMAP* reference)
{
    MapError e;
    const int W = int(FreeImage_GetWidth(reference)), H = int(FreeImage_GetHeight(reference));
    EXPECT_EQ(int(FreeImage_GetWidth(map)), W);
    EXPECT_EQ(int(FreeImage_GetHeight(map)), H);
    if (int(FreeImage_GetWidth(map)) != W || int(FreeImage_GetHeight(map)) != H) return e;
    for (int line = 0; line < H; ++line) {
        const FIRGBF* a = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(map, line));
        const FIRGBF* b = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(reference, line));
        for (int x = 0; x < W; ++x) {
            const double sa = a[x].red + a[x].green + a[x].blue, sb = b[x].red + b[x].green + b[x].blue;
            e.mean += sa;
            e.referenceMean += sb;
            e.worst = std::max(e.worst, std::abs(sa - sb) / sb);
        }
    }
    e.mean /= double(W) * H;
    e.referenceMean /= double(W) * H;
    return e;
}

bool SamePixels(FIBITMAP* a, FIBITMAP* b)
{
    if (!a || !b || FreeImage_GetImageType(a) != FreeImage_GetImageType(b) ||
        FreeImage_GetBPP(a) != FreeImage_GetBPP(b) || FreeImage_GetWidth(a) != FreeImage_GetWidth(b) ||
        FreeImage_GetHeight(a) != FreeImage_GetHeight(b))
        return false;
    const unsigned H = FreeImage_GetHeight(a), bytes = FreeImage_GetLine(a);
    for (unsigned line = 0; line < H; ++line)
        if (std::memcmp(FreeImage_GetScanLine(a, line), FreeImage_GetScanLine(b, line), bytes) != 0) return false;
    return true;
}

} // namespace

// The environment is blurred as a lat-long map: the same scene handed over in
// any layout gives the map of its lat-long form, to within the reprojection's
// nearest sampling, which moves the sun's edge by a source pixel. Blurred in
// the source's layout the crosses came out a seventh too dark and single
// pixels two to five times off. The strip is held to its mean: its seams
// sample coarser.
TEST_F(FirstGenerationTest, TheEnvironmentOfEveryLayoutIsTheLatLongOne)
{
    const ImagePtr latLong = LatLongScene(1024, 512);
    g_mapSettings[MAP_ENVIRONMENT].ProjFrom = REPROJ_LONGLAT;
    g_mapSettings[MAP_ENVIRONMENT].ProjTo = REPROJ_LONGLAT;
    const Generated reference = Generate(latLong.get());
    ASSERT_TRUE(reference.ok) << reference.failed;

    const struct
    {
        int layout, W, H;
        double worst;
        const char* what;
    } cases[] = {
        {REPROJ_VCROSS, 768, 1024, 0.2, "vertical cross"}, {REPROJ_HCROSS, 1024, 768, 0.2, "horizontal cross"},
        {REPROJ_ANGULAR, 1024, 1024, 0.2, "angular"},      {REPROJ_MIRRORBALL, 1024, 1024, 0.2, "mirror ball"},
        {REPROJ_SLICED1, 1536, 256, 1.0, "strip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ImagePtr shaped = BoxRescaleToFloat(latLong.get(), c.W, c.H);
        const ImagePtr source = ReprojectImage(shaped.get(), REPROJ_LONGLAT, c.layout);
        ASSERT_TRUE(source);
        g_mapSettings[MAP_ENVIRONMENT].ProjFrom = c.layout;
        const Generated g = Generate(source.get());
        ASSERT_TRUE(g.ok) << g.failed;
        const MapError e = CompareMaps(g.out.environment.get(), reference.out.environment.get());
        EXPECT_NEAR(e.mean, e.referenceMean, 0.015 * e.referenceMean);
        EXPECT_LT(e.worst, c.worst);
    }
}

// From a lat-long source every layout of the map is the lat-long blur
// reprojected, and a source in another layout put back into it blurs there.
TEST_F(FirstGenerationTest, TheSourcesPicturesMadeWithTheEnvironmentAreItsOwnDisplays)
{
    // Wide enough for the environment's rescale, the view, the tab picture
    // and a small reflection to come from the bands of the view's rescale,
    // the background's maxima too; a source as small as its view, and one
    // in another layout, leave the pictures to the dialog.
    const ImagePtr wide = LatLongScene(3700, 1850);
    g_mapSettings[MAP_REFLECTION].SizX = 40;
    g_mapSettings[MAP_REFLECTION].SizY = 20;
    const Generated g = Generate(wide.get());
    ASSERT_TRUE(g.ok) << g.failed;
    ASSERT_EQ(g.out.sourcePictures.size(), 2u);
    EXPECT_TRUE(SamePixels(g.out.sourcePictures[0].get(), TargetDisplayImage(wide.get(), 0, 0).get()));
    EXPECT_TRUE(SamePixels(g.out.sourcePictures[1].get(), TargetDisplayImage(wide.get(), 50, 50).get()));
    const ImagePtr blurred =
        MakeEnvironmentMap(wide.get(), 360, 180, g_mapSettings[MAP_ENVIRONMENT].Blur, nullptr);
    EXPECT_TRUE(SamePixels(g.out.environment.get(), blurred.get()));
    EXPECT_TRUE(SamePixels(g.out.reflection.get(), BoxRescaleToFloat(wide.get(), 40, 20).get()));
    // Its map took the maxima from that reading.
    const ImagePtr background = MakeBackground(wide.get(), g_mapSettings[MAP_BACKGROUND], nullptr);
    ASSERT_TRUE(g.out.background && background);
    ASSERT_EQ(FreeImage_GetLine(g.out.background.get()), FreeImage_GetLine(background.get()));
    for (int line = 0; line < 1850; ++line)
        ASSERT_EQ(std::memcmp(FreeImage_GetScanLine(g.out.background.get(), line),
                              FreeImage_GetScanLine(background.get(), line), FreeImage_GetLine(background.get())),
                  0)
            << line;

    const ImagePtr small = LatLongScene(500, 250);
    EXPECT_TRUE(Generate(small.get()).out.sourcePictures.empty());
    g_mapSettings[MAP_ENVIRONMENT].ProjFrom = g_mapSettings[MAP_ENVIRONMENT].ProjTo = REPROJ_ANGULAR;
    EXPECT_TRUE(Generate(wide.get()).out.sourcePictures.empty());
}

TEST_F(FirstGenerationTest, TheLatLongEnvironmentIsBlurredBeforeItsReprojection)
{
    const ImagePtr latLong = LatLongScene(512, 256);
    const ImagePtr blurred = MakeEnvironmentMap(latLong.get(), 360, 180, 30.0, nullptr);
    g_mapSettings[MAP_ENVIRONMENT].ProjFrom = REPROJ_LONGLAT;
    for (int to = REPROJ_LONGLAT; to <= REPROJ_SLICED2; ++to) {
        g_mapSettings[MAP_ENVIRONMENT].ProjTo = to;
        const Generated g = Generate(latLong.get());
        ASSERT_TRUE(g.ok) << to;
        const ImagePtr expected = ReprojectImage(blurred.get(), REPROJ_LONGLAT, to);
        EXPECT_TRUE(SamePixels(g.out.environment.get(), expected.get())) << to;
    }
    // Without a layout the map stays as blurred.
    g_mapSettings[MAP_ENVIRONMENT].ProjFrom = REPROJ_NONE;
    const Generated plain = Generate(latLong.get());
    ASSERT_TRUE(plain.ok);
    EXPECT_TRUE(SamePixels(plain.out.environment.get(), blurred.get()));

    // An angular source asked for an angular map is blurred as lat-long and
    // comes back angular: the map the lat-long scene gives in that layout.
    const ImagePtr square = BoxRescaleToFloat(latLong.get(), 512, 512);
    const ImagePtr angular = ReprojectImage(square.get(), REPROJ_LONGLAT, REPROJ_ANGULAR);
    g_mapSettings[MAP_ENVIRONMENT].ProjFrom = g_mapSettings[MAP_ENVIRONMENT].ProjTo = REPROJ_ANGULAR;
    const Generated fromAngular = Generate(angular.get());
    ASSERT_TRUE(fromAngular.ok);
    const ImagePtr expected = ReprojectImage(blurred.get(), REPROJ_LONGLAT, REPROJ_ANGULAR);
    const MapError e = CompareMaps(fromAngular.out.environment.get(), expected.get());
    EXPECT_NEAR(e.mean, e.referenceMean, 0.015 * e.referenceMean);
    EXPECT_LT(e.worst, 0.25);
}

namespace {

// A sky of about 1 and a sun of `radius` radians around the lat-long
// position (su, sv) holding about 45% of the light, as a function of the
// direction.
struct SunSky
{
    double sx, sy, sz, cosRadius, sun;

    SunSky(double su, double sv, double radius)
    {
        sx = -std::cos(kTwoPi * su) * std::sin(kPi * sv);
        sy = std::cos(kPi * sv);
        sz = std::sin(kTwoPi * su) * std::sin(kPi * sv);
        cosRadius = std::cos(radius);
        sun = 0.82 * 4 * kPi / (kTwoPi * (1 - cosRadius));
    }

    FIRGBF At(double x, double y, double z) const
    {
        const float sky = float(1.0 + 0.3 * y + 0.2 * x);
        if (x * sx + y * sy + z * sz > cosRadius) return {float(sun), float(0.9 * sun), float(0.7 * sun)};
        return {sky, 0.9f * sky, 0.8f * sky};
    }
};

// Pixel centre (u, v) of a layout to its direction by the layouts' own
// formulas; false off a cross.
bool LayoutDirection(int layout, double u, double v, double& x, double& y, double& z)
{
    if (layout == REPROJ_LONGLAT) {
        x = -std::cos(kTwoPi * u) * std::sin(kPi * v);
        y = std::cos(kPi * v);
        z = std::sin(kTwoPi * u) * std::sin(kPi * v);
        return true;
    }
    float fx, fy, fz;
    bool shows = true;
    if (layout == REPROJ_VCROSS) shows = VCrossToDirection(float(u), float(v), fx, fy, fz);
    else if (layout == REPROJ_HCROSS) shows = HCrossToDirection(float(u), float(v), fx, fy, fz);
    else SlicedMapToDirection(float(u), float(v), fx, fy, fz);
    x = fx;
    y = fy;
    z = fz;
    return shows;
}

// The sky drawn in a layout, each pixel the mean of 3 x 3 directions across
// it; black off a cross.
ImagePtr DrawSky(const SunSky& sky, int layout, int W, int H)
{
    ImagePtr image = NewImage(FIT_RGBF, W, H);
    for (int line = 0; line < H; ++line) {
        FIRGBF* row = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(image.get(), line));
        for (int col = 0; col < W; ++col) {
            double sum[3] = {0, 0, 0};
            for (int b = 0; b < 3; ++b)
                for (int a = 0; a < 3; ++a) {
                    double x, y, z;
                    if (!LayoutDirection(layout, (col + (a + 0.5) / 3) / W, (line + (b + 0.5) / 3) / H, x, y, z))
                        continue;
                    const FIRGBF p = sky.At(x, y, z);
                    sum[0] += p.red;
                    sum[1] += p.green;
                    sum[2] += p.blue;
                }
            row[col] = {float(sum[0] / 9), float(sum[1] / 9), float(sum[2] / 9)};
        }
    }
    return image;
}

// The mean of R + G + B weighted by solid angle, of a lat-long map or of a
// map in a cube layout (a pixel's solid angle grows with the cube of its
// direction's largest coordinate, as a unit vector).
double SolidAngleMean(FIBITMAP* map, int layout)
{
    const int W = int(FreeImage_GetWidth(map)), H = int(FreeImage_GetHeight(map));
    double sum = 0, weights = 0;
    for (int line = 0; line < H; ++line) {
        const FIRGBF* row = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(map, line));
        for (int col = 0; col < W; ++col) {
            double x, y, z;
            if (!LayoutDirection(layout, (col + 0.5) / W, (line + 0.5) / H, x, y, z)) continue;
            const double m = std::max(std::abs(x), std::max(std::abs(y), std::abs(z)));
            const double w = layout == REPROJ_LONGLAT ? std::sin(kPi * (line + 0.5) / H) : m * m * m;
            sum += w * (row[col].red + row[col].green + row[col].blue);
            weights += w;
        }
    }
    return sum / weights;
}

} // namespace

// A small bright sun keeps its light in the environment and reflection maps
// from every layout: the maps made in lat-long from a cube layout against
// those of the lat-long panorama itself. Reprojected by nearest sample
// before it was scaled down, the sun lost or gained up to a seventh of its
// light depending on where the samples fell.
TEST_F(FirstGenerationTest, ASmallSunKeepsItsLightInTheMapsOfEveryLayout)
{
    const struct
    {
        double su, sv;
    } suns[] = {{0.47, 0.40}, {0.30, 0.56}};
    const struct
    {
        int layout, W, H;
        const char* what;
    } layouts[] = {
        {REPROJ_VCROSS, 1080, 1440, "vertical cross"},
        {REPROJ_HCROSS, 1440, 1080, "horizontal cross"},
        {REPROJ_SLICED1, 2160, 360, "C_SlicedMap1"},
    };
    for (const auto& s : suns) {
        const SunSky sky(s.su, s.sv, 1.0 * kPi / 180);
        // Four times the maps' size: the lat-long road's box rescale then
        // averages whole pixels.
        const ImagePtr latLong = DrawSky(sky, REPROJ_LONGLAT, 1440, 720);
        const double light = SolidAngleMean(latLong.get(), REPROJ_LONGLAT);
        ResetImportSettings();
        const Generated reference = Generate(latLong.get());
        ASSERT_TRUE(reference.ok) << reference.failed;
        const double environment = SolidAngleMean(reference.out.environment.get(), REPROJ_LONGLAT);
        const double reflection = SolidAngleMean(reference.out.reflection.get(), REPROJ_LONGLAT);
        for (const auto& c : layouts) {
            SCOPED_TRACE(testing::Message() << c.what << ", sun at " << s.su << ", " << s.sv);
            const ImagePtr source = DrawSky(sky, c.layout, c.W, c.H);
            // The drawn layout holds the panorama's light.
            ASSERT_NEAR(SolidAngleMean(source.get(), c.layout), light, 0.01 * light);
            g_mapSettings[MAP_ENVIRONMENT].ProjFrom = g_mapSettings[MAP_REFLECTION].ProjFrom = c.layout;
            g_mapSettings[MAP_ENVIRONMENT].ProjTo = g_mapSettings[MAP_REFLECTION].ProjTo = REPROJ_LONGLAT;
            const Generated g = Generate(source.get());
            ASSERT_TRUE(g.ok) << g.failed;
            EXPECT_NEAR(SolidAngleMean(g.out.environment.get(), REPROJ_LONGLAT), environment, 0.02 * environment);
            EXPECT_NEAR(SolidAngleMean(g.out.reflection.get(), REPROJ_LONGLAT), reflection, 0.02 * reflection);
        }
    }
}
