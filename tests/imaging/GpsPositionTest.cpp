// GPS positions read from the EXIF tags of JPEG and TIFF files.
#include "imaging/GpsPosition.h"

#include "tests/imaging/ImageTestFiles.h"
#include "tests/support/GpsImageFiles.h"

#include <gtest/gtest.h>

using gpsfiles::GpsTags;

namespace {
double Decimal(const GpsAngle& a) { return a.degrees + a.minutes / 60.0 + a.seconds / 3600.0; }
} // namespace

TEST(GpsPosition, ReadsTheRationalsAndReferencesOfJpegAndTiff)
{
    testfiles::ScratchDir dir;
    struct Case
    {
        const char* name;
        bool tiff, little;
    } cases[] = {
        {"le.jpg", false, true}, {"be.jpg", false, false}, {"le.tif", true, true}, {"be.tif", true, false},
    };
    for (const Case& c : cases) {
        const std::string path = dir.File(c.name);
        if (c.tiff) gpsfiles::WriteGpsTiff(path, gpsfiles::SydneyTags(), c.little);
        else gpsfiles::WriteGpsJpeg(path, gpsfiles::SydneyTags(), c.little);
        GpsPosition gps;
        ASSERT_EQ(ReadGpsPosition(path, gps), GpsReadStatus::Read) << c.name;
        ASSERT_TRUE(gps.latitude.present && gps.longitude.present) << c.name;
        EXPECT_DOUBLE_EQ(gps.latitude.degrees, 33.0) << c.name;
        EXPECT_DOUBLE_EQ(gps.latitude.minutes, 52.0) << c.name;
        EXPECT_DOUBLE_EQ(gps.latitude.seconds, 4.8) << c.name;
        EXPECT_DOUBLE_EQ(gps.longitude.seconds, 26.4) << c.name;
        EXPECT_NEAR(Decimal(gps.latitude), 33.868, 1e-9) << c.name;
        EXPECT_NEAR(Decimal(gps.longitude), 151.2073333333, 1e-9) << c.name;
        EXPECT_TRUE(gps.South()) << c.name;
        EXPECT_FALSE(gps.West()) << c.name;
    }
}

TEST(GpsPosition, PartialAndBrokenTags)
{
    testfiles::ScratchDir dir;
    struct Case
    {
        const char* name;
        GpsTags tags;
        GpsReadStatus want;
        bool latitude, longitude;
        double minutes; // latitude minutes when read
    } cases[] = {
        // Decimal minutes and no seconds, as many phones write them.
        {"minutes", {"N", {48, 1, 3075, 100}, "W", {122, 1, 15, 1}}, GpsReadStatus::Read, true, true, 30.75},
        {"latitude only", {"N", {10, 1, 0, 1, 0, 1}, "", {}}, GpsReadStatus::Read, true, false, 0.0},
        {"zero denominator", {"N", {10, 0, 0, 1, 0, 1}, "E", {5, 1, 0, 1, 0, 1}}, GpsReadStatus::Read, false, true, 0},
        {"references only", {"N", {}, "E", {}}, GpsReadStatus::NoGps, false, false, 0.0},
        // Unused parts written as 0/0 count as 0.
        {"seconds 0/0", {"N", {48, 1, 30, 1, 0, 0}, "W", {122, 1, 15, 1, 0, 0}}, GpsReadStatus::Read, true, true, 30},
        {"minutes 0/0", {"N", {48, 1, 0, 0, 0, 0}, "W", {122, 1, 0, 0}}, GpsReadStatus::Read, true, true, 0.0},
        {"seconds 7/0", {"N", {48, 1, 30, 1, 7, 0}, "W", {122, 1, 15, 1}}, GpsReadStatus::Read, false, true, 0},
        // The pole and the date line themselves; past them no place at all.
        {"90 N 180 W", {"N", {90, 1, 0, 1, 0, 1}, "W", {180, 1, 0, 1, 0, 1}}, GpsReadStatus::Read, true, true, 0},
        {"999 N", {"N", {999, 1, 0, 1, 0, 1}, "E", {5, 1, 0, 1, 0, 1}}, GpsReadStatus::NoGps, false, false, 0},
        {"4000 W", {"N", {10, 1, 0, 1, 0, 1}, "W", {4000, 1, 0, 1, 0, 1}}, GpsReadStatus::NoGps, false, false, 0},
        {"4294967295", {"N", {4294967295u, 1, 0, 1}, "", {}}, GpsReadStatus::NoGps, false, false, 0},
        {"90 N 1 minute", {"N", {90, 1, 1, 1, 0, 1}, "", {}}, GpsReadStatus::NoGps, false, false, 0},
    };
    for (const Case& c : cases) {
        for (bool tiff : {false, true}) {
            const std::string path = dir.File(tiff ? "gps.tif" : "gps.jpg");
            if (tiff) gpsfiles::WriteGpsTiff(path, c.tags);
            else gpsfiles::WriteGpsJpeg(path, c.tags);
            GpsPosition gps;
            EXPECT_EQ(ReadGpsPosition(path, gps), c.want) << c.name << (tiff ? " tiff" : " jpeg");
            EXPECT_EQ(gps.latitude.present, c.latitude) << c.name;
            EXPECT_EQ(gps.longitude.present, c.longitude) << c.name;
            if (c.latitude) {
                EXPECT_DOUBLE_EQ(gps.latitude.minutes, c.minutes) << c.name;
            }
        }
    }
    GpsPosition gps;
    gpsfiles::WriteGpsJpeg(dir.File("w.jpg"), {"N", {1, 1}, "W", {2, 1}});
    ASSERT_EQ(ReadGpsPosition(dir.File("w.jpg"), gps), GpsReadStatus::Read);
    EXPECT_TRUE(gps.West());
    EXPECT_FALSE(gps.South());
    EXPECT_DOUBLE_EQ(gps.longitude.degrees, 2.0);
}

TEST(GpsPosition, FilesWithoutAPlaceAndNonImagesLeaveNoFileOpen)
{
    testfiles::ScratchDir dir;
    ImagePtr image(FreeImage_Allocate(4, 4, 24));
    FreeImage_Save(FIF_JPEG, image.get(), dir.File("plain.jpg").c_str(), 0);
    FreeImage_Save(FIF_PNG, image.get(), dir.File("plain.png").c_str(), 0);
    ImagePtr hdr(FreeImage_AllocateT(FIT_RGBF, 4, 4));
    FreeImage_Save(FIF_HDR, hdr.get(), dir.File("plain.hdr").c_str(), 0);
    testfiles::WriteBytes(dir.File("text.jpg"), "not an image at all");
    // A TIFF whose GPS pointer leads past the end of the file.
    std::string cut = gpsfiles::GpsTiffStructure(gpsfiles::SydneyTags(), true, true);
    cut.resize(cut.size() - 60);
    testfiles::WriteBytes(dir.File("cut.tif"), cut);

    struct Case
    {
        const char* name;
        GpsReadStatus want;
    } cases[] = {
        {"plain.jpg", GpsReadStatus::NoGps}, {"plain.png", GpsReadStatus::NoGps},
        {"plain.hdr", GpsReadStatus::NoGps}, {"text.jpg", GpsReadStatus::Unreadable},
        {"missing.jpg", GpsReadStatus::Unreadable},
    };
    const int openBefore = testfiles::OpenFileCount();
    for (const Case& c : cases) {
        GpsPosition gps;
        gps.latitudeRef = 'S';
        EXPECT_EQ(ReadGpsPosition(dir.File(c.name), gps), c.want) << c.name;
        EXPECT_FALSE(gps.latitude.present || gps.longitude.present || gps.South()) << c.name;
        EXPECT_EQ(testfiles::OpenFileCount(), openBefore) << c.name;
    }
    GpsPosition gps;
    EXPECT_NE(ReadGpsPosition(dir.File("cut.tif"), gps), GpsReadStatus::Read);
    gpsfiles::WriteGpsJpeg(dir.File("gps.jpg"), gpsfiles::SydneyTags());
    EXPECT_EQ(ReadGpsPosition(dir.File("gps.jpg"), gps), GpsReadStatus::Read);
    EXPECT_EQ(testfiles::OpenFileCount(), openBefore);
}
