// The loop-free reads of the tone tables, for the vectoriser, against the
// tables' own reads: the byte curve's runs, the log of many values at once
// and the interpolated table read lane by lane.
#include "imaging/ByteCurve.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// Values every table read must take: zeros of both signs, negatives, the
// smallest and largest floats, the table ends and past them, not finite.
std::vector<float> EdgeValues()
{
    const float inf = std::numeric_limits<float>::infinity();
    return {0.0f,     -0.0f,          -1e-30f,     -2.0f,   1e-45f,  FLT_MIN, 1e-30f,  1e-10f,  0.5f,
            1.0f,     65536.0f,       std::nextafter(65536.0f, 1e9f), 1e6f, FLT_MAX, inf, -inf, NAN};
}

// Byte curves rising from `low`: a display curve (a step a run at most), a
// steep one whose runs just above 1 hold many steps, and one that starts
// above 0 and never reaches 255.
TEST(ByteCurve, RunsGiveTheCurvesBytes)
{
    auto byteOf = [](float v) { return static_cast<unsigned char>(v <= 0.0f ? 0 : v >= 1.0f ? 255 : 255.0f * v + 0.5f); };
    const struct {
        std::string name;
        float low;
        std::function<unsigned char(float)> f;
        bool noOtherRead; // every value it holds is read from its runs
    } curves[] = {
        {"display", 0.0f, [&](float v) { return byteOf(v <= 0.012f ? v * 6.75f : 1.099f * std::pow(v, 0.409f) - 0.099f); }, true},
        {"steep", 0.0f, [&](float v) { return byteOf((v - 1.0f) * 1000.0f); }, false},
        {"from 2", 2.0f, [&](float v) { return byteOf((v - 2.0f) / 1e4f); }, true},
    };
    for (const auto& c : curves) {
        const ByteCurve curve(c.low, c.f);
        ASSERT_TRUE(curve.Usable()) << c.name;
        const ByteCurveRuns table(curve);
        const ByteCurveRuns::Lanes runs = table.ForLanes();
        std::vector<float> values = EdgeValues();
        // The floats on either side of every step, and a spread over all magnitudes.
        for (int b = 1; b < 256; ++b) {
            const float at = curve.Start(b);
            if (!std::isfinite(at)) break;
            float v = at;
            for (int i = 0; i < 40; ++i) v = std::nextafter(v, -1.0f);
            for (int i = 0; i < 80; ++i, v = std::nextafter(v, 1e9f)) values.push_back(v);
        }
        for (int i = 0; i <= 20000; ++i) values.push_back(static_cast<float>(1e-12 * std::pow(1e17, i / 20000.0)));
        int others = 0;
        for (const float x : values) {
            const int got = runs(x);
            if (!curve.In(x)) {
                EXPECT_EQ(-1, got) << c.name << " " << x;
                continue;
            }
            if (got == -1) ++others;
            else EXPECT_EQ(curve(x), got) << c.name << " " << x;
        }
        if (c.noOtherRead) EXPECT_EQ(0, others) << c.name;
        else EXPECT_GT(others, 0) << c.name;
    }
}

TEST(ByteCurve, ManyLogsAreTheLogsOneByOne)
{
    const MantissaLog logOf;
    std::vector<float> values = EdgeValues();
    for (int i = 0; i < 3000; ++i) values.push_back(static_cast<float>(std::pow(10.0, -40.0 + 80.0 * i / 2999.0)));
    for (int i = 0; i < 300; ++i) values.push_back(1.0f + i * 1e-7f);
    // Every length up to a few vectors, at every start, so that no tail is missed.
    for (size_t start = 0; start < 9; ++start)
        for (size_t n = 0; n < 40 && start + n <= values.size(); ++n) {
            std::vector<double> out(n + 1, -7.0);
            logOf.Many(values.data() + start, out.data(), static_cast<int>(n));
            for (size_t k = 0; k < n; ++k) {
                const double want = logOf(values[start + k]);
                if (std::isnan(want)) EXPECT_TRUE(std::isnan(out[k])) << values[start + k];
                else EXPECT_EQ(want, out[k]) << values[start + k];
            }
            EXPECT_EQ(-7.0, out[n]) << "nothing past the last value";
        }
    std::vector<double> all(values.size());
    logOf.Many(values.data(), all.data(), static_cast<int>(values.size()));
    for (size_t k = 0; k < values.size(); ++k) {
        if (!std::isnan(all[k])) {
            EXPECT_EQ(logOf(values[k]), all[k]) << values[k];
        }
    }
}

TEST(ByteCurve, OctaveLanesReadAsTheTable)
{
    const OctaveTable table(0x1p-20f, 3000.0f, [](float x) { return std::pow(x, 0.37f) / (1.0f + x); });
    ASSERT_TRUE(table.Usable());
    const OctaveTable::Lanes lanes = table.ForLanes();
    std::vector<float> values = EdgeValues();
    for (int i = 0; i <= 5000; ++i) values.push_back(static_cast<float>(1e-8 * std::pow(1e13, i / 5000.0)));
    values.push_back(0x1p-20f);
    values.push_back(3000.0f);
    values.push_back(std::nextafter(0x1p-20f, 0.0f));
    values.push_back(std::nextafter(3000.0f, 1e9f));
    for (const float x : values) {
        EXPECT_EQ(table.In(x), lanes.In(x)) << x;
        if (table.In(x)) EXPECT_EQ(table(x), lanes(x)) << x;
        else EXPECT_EQ(table(0x1p-20f), lanes(x)) << x << ": the low end";
    }
}

} // namespace
