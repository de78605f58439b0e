/*
 * Checks the conversions between normalized values and plain values in Scales. One parameterized
 * test runs three tables of Conversion cases: sample values, limits and non-finite input. Each
 * case wraps a scale's map or inverseMap as a double function, with its input, expected result and
 * tolerance. Further tests check the log scales' derived constants and how closely they round
 * trip. Others check that every seed integer survives inverseMap then map, how an integer scale
 * splits the normalized range, and that a linear scale can be evaluated at compile time.
 */
#include "parameters/scales.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

struct Conversion {
    std::string what;
    std::function<double(double)> convert;
    double input;
    double expected;
    double tolerance; // 0: exactly
};

class ScaleConversion : public testing::TestWithParam<Conversion> {};

// A tolerance of 0 demands the exact double; otherwise the result may differ by up to the
// tolerance. A failure names the conversion and its input.
TEST_P(ScaleConversion, GivesTheExpectedNumber)
{
    const Conversion& c = GetParam();
    const double got = c.convert(c.input);
    if (c.tolerance == 0.0)
        EXPECT_EQ(got, c.expected) << c.what << "(" << c.input << ")";
    else
        EXPECT_NEAR(got, c.expected, c.tolerance) << c.what << "(" << c.input << ")";
}

// Adapters to one double-to-double shape. The integer scales' inverseMap takes an unsigned
// integer, so boolInverse and seedInverse convert first; 4294967295.0 converts exactly to the
// largest uint32_t.
double timeMap(double n) { return Scales::time.map(n); }
double timeInverse(double x) { return Scales::time.inverseMap(x); }
double feedMap(double n) { return Scales::feed.map(n); }
double feedInverse(double x) { return Scales::feed.inverseMap(x); }
double gainMap(double n) { return Scales::gain.map(n); }
double gainInverse(double x) { return Scales::gain.inverseMap(x); }
double smoothnessMap(double n) { return Scales::smoothness.map(n); }
double timeMultiplyMap(double n) { return Scales::timeMultiply.map(n); }
double timeOffsetRangeMap(double n) { return Scales::timeOffsetRange.map(n); }
double seedMap(double n) { return Scales::seed.map(n); }
double boolMap(double n) { return Scales::boolScale.map(n); }
double boolInverse(double k) { return Scales::boolScale.inverseMap(static_cast<uint32_t>(k)); }
double seedInverse(double k) { return Scales::seed.inverseMap(static_cast<uint32_t>(k)); }

// The log expectations equal max times n raised to the exponent: time gives 0.5^log2(20) = 1/20 =
// 0.05, and 0.25 gives 1/400; gain gives 4·0.75² = 2.25; smoothness gives 8·0.75³. For the others,
// seed.map(0.5) is 0.5·16777216 = 8388608, and feed.map(0.75) is -1 + 2·0.75 = 0.5.
INSTANTIATE_TEST_SUITE_P(
    SampleValues, ScaleConversion,
    testing::Values(Conversion{"time.map", timeMap, 0.25, 1.0 / 400.0, 1e-15},
                    Conversion{"time.map", timeMap, 0.5, 0.05, 1e-15},
                    Conversion{"gain.map", gainMap, 0.25, 0.25, 1e-15},
                    Conversion{"gain.map", gainMap, 0.75, 2.25, 1e-15},
                    Conversion{"smoothness.map", smoothnessMap, 0.75, 8 * 0.75 * 0.75 * 0.75, 1e-14},
                    Conversion{"timeMultiply.map", timeMultiplyMap, 0.5, 0.1, 1e-15},
                    Conversion{"timeOffsetRange.map", timeOffsetRangeMap, 0.5, 0.2, 1e-15},
                    Conversion{"seed.map", seedMap, 0.5, 8388608.0, 0},
                    Conversion{"boolScale.map", boolMap, 0.5, 1.0, 0},
                    Conversion{"feed.map", feedMap, 0.75, 0.5, 0}));

// A normalized input outside 0 to 1, or a plain value beyond a scale's end, is limited to that
// end. The seed's largest uint32 maps back to 1. Gain and smoothness give exactly 1.0 at 0.5.
INSTANTIATE_TEST_SUITE_P(
    Limits, ScaleConversion,
    testing::Values(Conversion{"feed.map", feedMap, 1.5, 1.0, 0},
                    Conversion{"feed.map", feedMap, -0.5, -1.0, 0},
                    Conversion{"feed.inverseMap", feedInverse, 3.0, 1.0, 0},
                    Conversion{"feed.inverseMap", feedInverse, -3.0, 0.0, 0},
                    Conversion{"time.map", timeMap, -0.1, 0.0, 0},
                    Conversion{"time.map", timeMap, 1.1, 1.0, 0},
                    Conversion{"time.inverseMap", timeInverse, 0.0, 0.0, 0},
                    Conversion{"time.inverseMap", timeInverse, 1.0, 1.0, 0},
                    Conversion{"time.inverseMap", timeInverse, 2.0, 1.0, 0},
                    Conversion{"boolScale.map", boolMap, std::nextafter(0.5, 0.0), 0.0, 0},
                    Conversion{"boolScale.map", boolMap, 1.0, 1.0, 0},
                    Conversion{"boolScale.inverseMap", boolInverse, 1.0, 1.0, 0},
                    Conversion{"seed.map", seedMap, 1.0, 16777215.0, 0},
                    Conversion{"seed.map", seedMap, 2.0, 16777215.0, 0},
                    Conversion{"seed.map", seedMap, -0.5, 0.0, 0},
                    Conversion{"seed.inverseMap", seedInverse, 4294967295.0, 1.0, 0},
                    Conversion{"gain.map", gainMap, 0.5, 1.0, 0},
                    Conversion{"smoothness.map", smoothnessMap, 0.5, 1.0, 0},
                    Conversion{"gain.inverseMap", gainInverse, 1.0, 0.5, 0}));

// NaN lands on the lower end, infinities on the end they point at.
INSTANTIATE_TEST_SUITE_P(
    NonFinite, ScaleConversion,
    testing::Values(Conversion{"feed.map", feedMap, nan, -1.0, 0},
                    Conversion{"feed.map", feedMap, inf, 1.0, 0},
                    Conversion{"feed.map", feedMap, -inf, -1.0, 0},
                    Conversion{"feed.inverseMap", feedInverse, nan, 0.0, 0},
                    Conversion{"feed.inverseMap", feedInverse, inf, 1.0, 0},
                    Conversion{"feed.inverseMap", feedInverse, -inf, 0.0, 0},
                    Conversion{"gain.map", gainMap, nan, 0.0, 0},
                    Conversion{"gain.map", gainMap, inf, 4.0, 0},
                    Conversion{"gain.map", gainMap, -inf, 0.0, 0},
                    Conversion{"gain.inverseMap", gainInverse, nan, 0.0, 0},
                    Conversion{"gain.inverseMap", gainInverse, inf, 1.0, 0},
                    Conversion{"gain.inverseMap", gainInverse, -inf, 0.0, 0},
                    Conversion{"seed.map", seedMap, nan, 0.0, 0},
                    Conversion{"seed.map", seedMap, inf, 16777215.0, 0},
                    Conversion{"seed.map", seedMap, -inf, 0.0, 0}));

// Each exponent is log2 of the range over the plain value at 0.5: time gives 1/0.05 = 20, gain
// gives 4/1 = 2², and smoothness gives 8/1 = 2³. invExponent must be its reciprocal, and range
// must be exactly max minus min.
TEST(LogScale, ConstructorComputesTheExponentOfTheMidPoint)
{
    struct Case {
        const Corvane::LogScale<double>& scale;
        double exponent;
    };
    const Case cases[] = {{Scales::time, std::log2(20.0)},    {Scales::timeMultiply, std::log2(10.0)},
                          {Scales::timeOffsetRange, std::log2(5.0)}, {Scales::gain, 2.0},
                          {Scales::smoothness, 3.0}};
    for (const Case& c : cases) {
        EXPECT_NEAR(c.scale.exponent, c.exponent, 1e-14);
        EXPECT_DOUBLE_EQ(c.scale.invExponent * c.scale.exponent, 1.0);
        EXPECT_EQ(c.scale.range, c.scale.max - c.scale.min);
    }
    EXPECT_EQ(Scales::time.max, 1.0);
    EXPECT_EQ(Scales::gain.max, 4.0);
    EXPECT_EQ(Scales::smoothness.max, 8.0);
}

// The tolerance for time grows with x, as 1e-15 plus x·1e-14, which reaches 1.1e-14 at 1.0.
TEST(LogScale, RoundTripHoldsOnlyToWithinRounding)
{
    for (double x : {0.0, 1e-6, 0.001, 0.05, 0.1, 0.5, 0.999, 1.0})
        EXPECT_NEAR(Scales::time.map(Scales::time.inverseMap(x)), x, 1e-15 + x * 1e-14) << x;
    for (double x : {0.0, 0.3, 1.0, 2.0, 3.99, 4.0})
        EXPECT_NEAR(Scales::gain.map(Scales::gain.inverseMap(x)), x, 1e-14) << x;
}

TEST(IntScale, EveryIntegerOfTheSeedSurvivesInverseMapThenMap)
{
    const auto& seed = Scales::seed;
    ASSERT_EQ(seed.max, 16777215u);
    uint32_t mismatches = 0, first = 0;
    // Runs all 16777216 seeds; the post-increment keeps only the first mismatching one.
    for (uint32_t k = 0; k <= seed.max; ++k) {
        if (seed.map(seed.inverseMap(k)) != k && mismatches++ == 0)
            first = k;
    }
    EXPECT_EQ(mismatches, 0u) << "first at " << first;
}

TEST(IntScale, EachIntegerOwnsAnEqualShareOfTheNormalizedRange)
{
    // A max of 3 gives the four integers 0 to 3, each owning a quarter of the range. Just below
    // 0.25 is still 0, 1.0 stays at 3 rather than reaching 4, and inverseMap gives k/3.
    const Corvane::IntScale<double> four{3};
    EXPECT_EQ(four.map(0.0), 0u);
    EXPECT_EQ(four.map(std::nextafter(0.25, 0.0)), 0u);
    EXPECT_EQ(four.map(0.25), 1u);
    EXPECT_EQ(four.map(0.5), 2u);
    EXPECT_EQ(four.map(0.75), 3u);
    EXPECT_EQ(four.map(1.0), 3u);
    EXPECT_DOUBLE_EQ(four.inverseMap(1), 1.0 / 3.0);
}

TEST(LinearScale, IsConstantInitialised)
{
    // The static_assert proves that construction, range and both conversions are constant
    // expressions: range is 6 − (−2) = 8, map(0.5) is −2 + 4 = 2, and 6 maps back to 1.
    constexpr Corvane::LinearScale<double> s{-2.0, 6.0};
    static_assert(s.range == 8.0 && s.map(0.5) == 2.0 && s.inverseMap(6.0) == 1.0);
    static_assert(Scales::feed.min == -1.0 && Scales::stereoCross.max == 1.0);
    // feed and stereoCross must be separate objects.
    EXPECT_NE(&Scales::feed, &Scales::stereoCross);
}

} // namespace
