// Degrees, minutes and seconds both ways, the limits of a position and its labels.
#include "lights/PlaceDegrees.h"

#include "sets/ValueParsers.h"

#include <gtest/gtest.h>

#include <cmath>

// Checks the conversion of an angle between decimal degrees and degrees, minutes and seconds, then
// the limits put on latitude and longitude and the text of their labels. The split works in single
// precision, so expected seconds are those of the nearest float: 45.123456789 gives 24.438171, not
// 24.444440. The degrees alone carry the sign, down to -0.0 for angles between -1 and 0.
TEST(PlaceDegrees, DecimalToDegreesMinutesSeconds)
{
    struct Case
    {
        double decimal;
        double degrees, minutes, seconds;
        bool negative;
    } cases[] = {
        {48.5, 48, 30, 0, false},      {-122.25, -122, 15, 0, true}, {0.0, 0, 0, 0, false},
        {0.5, 0, 30, 0, false},        {-0.5, -0.0, 30, 0, true},   {180.0, 180, 0, 0, false},
        {-180.0, -180, 0, 0, true},    {89.9999, 89, 59, 59.642944, false},
        {45.123456789, 45, 7, 24.438171, false},
    };
    for (const Case& c : cases) {
        const DmsAngle a = DecimalToDms(c.decimal);
        EXPECT_EQ(a.degrees, c.degrees) << c.decimal;
        // -0.0 equals 0.0 in EXPECT_EQ, so only signbit tells -0.5 from 0.5.
        EXPECT_EQ(std::signbit(a.degrees), c.negative) << c.decimal;
        EXPECT_EQ(DegreesCountNegative(a.degrees), c.negative) << c.decimal;
        EXPECT_EQ(a.minutes, c.minutes) << c.decimal;
        EXPECT_NEAR(a.seconds, c.seconds, 5e-7) << c.decimal;
    }
    // -0.5 shows its sign in the field.
    EXPECT_EQ(DecimalText(DecimalToDms(-0.5).degrees), "-0.000000");
}

// Minutes and seconds count away from zero on the side the degrees' sign gives: -122 and 15 make
// -122.25, not -121.75.
TEST(PlaceDegrees, DegreesMinutesSecondsToDecimal)
{
    struct Case
    {
        double degrees, minutes, seconds;
        double want;
    } cases[] = {
        {48, 30, 0, 48.5},   {-122, 15, 0, -122.25}, {0, 30, 0, 0.5},       {-0.0, 30, 0, -0.5},
        {-0.0, 0, 0, -0.0},  {33, 52, 4.8, 33.868},  {-180, 0, 0, -180.0},
        // The six-decimal seconds of 45.123456789 in single precision.
        {45, 7, 24.438171, 45.12345504750},
    };
    for (const Case& c : cases) {
        const double got = DmsToDecimal(DmsAngle{c.degrees, c.minutes, c.seconds});
        EXPECT_NEAR(got, c.want, 1e-10) << c.degrees << " " << c.minutes << " " << c.seconds;
        EXPECT_EQ(std::signbit(got), std::signbit(c.want)) << c.degrees;
    }
}

TEST(PlaceDegrees, SplitWrittenWithSixDecimalsComesBackToTheSinglePrecisionValue)
{
    // -0.0001 splits into -0.0, 0 and about 0.36, so its sign survives only if "-0.000000" is read
    // back as -0.0.
    for (double x : {0.0, -0.5, 0.5, 89.9999, -89.9999, 180.0, -180.0, 48.5, -122.25, 12.3456789, -0.0001}) {
        const DmsAngle a = DecimalToDms(x);
        const DmsAngle read{LeadingDecimal(DecimalText(a.degrees)), LeadingDecimal(DecimalText(a.minutes)),
                            LeadingDecimal(DecimalText(a.seconds))};
        // A second's millionth is below 3e-10 degrees; the float rounding dominates.
        EXPECT_NEAR(DmsToDecimal(read), double(float(x)), 1e-9) << x;
        EXPECT_EQ(std::signbit(DmsToDecimal(read)), std::signbit(x)) << x;
    }
}

// Latitude stops at the poles, while longitude turns by whole circles: 725 - 720 = 5. Both 180 and
// -180 stay as given.
TEST(PlaceDegrees, LatitudeHeldAndLongitudeWrapped)
{
    struct Case
    {
        double in, want;
    } latitudes[] = {{95, 90}, {-100, -90}, {45, 45}, {90, 90}, {-90, -90}, {1e300, 90}},
      longitudes[] = {{190, -170}, {-190, 170}, {180, 180}, {-180, -180}, {360, 0}, {725, 5}, {-725, -5},
                      {12.5, 12.5}};
    for (const Case& c : latitudes) EXPECT_EQ(LimitLatitude(c.in), c.want) << c.in;
    for (const Case& c : longitudes) EXPECT_NEAR(WrapLongitude(c.in), c.want, 1e-12) << c.in;
    // 540 lands on the seam, where either sign names the same meridian.
    EXPECT_EQ(std::fabs(WrapLongitude(540)), 180.0);
    // At this size taking 360 away changes nothing, so only an end within range is asked for.
    const double far = WrapLongitude(1e300);
    EXPECT_TRUE(far >= -180.0 && far <= 180.0);
}

// A space follows the name, then the number right-aligned in ten places: 48.500000 has nine and
// gets one more space, while -122.250000 has eleven and is neither padded nor cut.
TEST(PlaceDegrees, LabelsPadTheNumberToTenPlaces)
{
    EXPECT_EQ(PlaceLabel("la", 48.5), "la  48.500000");
    EXPECT_EQ(PlaceLabel("lo", -122.25), "lo -122.250000");
    EXPECT_EQ(PlaceLabel("la", -0.5), "la  -0.500000");
    EXPECT_EQ(PlaceLabel("lo", 0.0), "lo   0.000000");
}
