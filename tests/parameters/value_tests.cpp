/*
 * Unit tests for the single-value classes: IntValue on the switch and seed scales, and FloatValue
 * on linear and log scales. Each test sets a value through setFromNormalized, setFromFloat or
 * setFromInt, or reads it from a little-endian IBStreamer. It then reads the value back as plain,
 * normalized or integer. The cases cover limiting to the scale's range, NaN and infinities,
 * truncation, and short reads and writes. The state tests build their streams byte by byte with
 * the test_support helpers.
 */
#include "parameters/values.hpp"
#include "tests/parameters/test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace Steinberg;
using TestSupport::putDouble;
using TestSupport::putUint32;

namespace {

// The NaN and infinity inputs check that every setter lands inside the scale's range.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

using LinearValue = FloatValue<Corvane::LinearScale<double>>;
using LogValue = FloatValue<Corvane::LogScale<double>>;

TEST(IntValue, SwitchFromNormalized)
{
    // On boolScale, normalized values of 0.5 and above give 1. NaN gives 0, larger values and +inf
    // give 1, and smaller values and -inf give 0.
    IntValue v(0, Scales::boolScale, "timeModulation", 1);
    struct Case {
        double normalized;
        uint32 raw;
    };
    for (Case c : {Case{0.49, 0}, Case{0.5, 1}, Case{-3, 0}, Case{7, 1}, Case{1.0, 1}, Case{0.0, 0}, Case{nan, 0},
                   Case{inf, 1}, Case{-inf, 0}}) {
        // A setter that left the old state in place would fail every case.
        v.setFromInt(1 - c.raw); // start from the other state
        v.setFromNormalized(c.normalized);
        EXPECT_EQ(v.getInt(), c.raw) << c.normalized;
        // The plain and normalized readings of a switch equal its raw 0 or 1.
        EXPECT_EQ(v.getFloat(), static_cast<double>(c.raw));
        EXPECT_EQ(v.getNormalized(), static_cast<double>(c.raw));
    }
}

TEST(IntValue, SeedIsLimitedToItsMaximum)
{
    IntValue v(0, Scales::seed, "seed", 1);
    // Normalized 1.0 reaches the top of the seed scale, 16777215.
    v.setFromNormalized(1.0);
    EXPECT_EQ(v.getInt(), 16777215u);
    v.setFromInt(12);
    EXPECT_EQ(v.getInt(), 12u);
    // Integers above the maximum, up to 0xFFFFFFFF, are limited to it rather than wrapping.
    for (uint32 big : {16777216u, 0x80000000u, 0xFFFFFFFFu}) {
        v.setFromInt(big);
        EXPECT_EQ(v.getInt(), 16777215u) << big;
    }
    // Each integer must survive a trip to normalized and back unchanged. This includes the middle
    // pair 8388607/8388608 and the top two, where normalized steps are about 6e-8 apart.
    for (uint32 k : {0u, 1u, 2u, 8388607u, 8388608u, 16777214u, 16777215u}) {
        v.setFromInt(k);
        v.setFromNormalized(v.getNormalized());
        EXPECT_EQ(v.getInt(), k);
    }
}

TEST(IntValue, SetFromFloatTruncatesAndLimits)
{
    IntValue v(0, Scales::seed, "seed", 1);
    struct Case {
        double x;
        uint32 raw;
    };
    // Fractions truncate: 2.7 gives 2 and 16777215.9 gives the maximum. Values above the range and
    // +inf give the maximum, while negatives, NaN and -inf give 0.
    for (Case c : {Case{2.7, 2}, Case{16777215.9, 16777215}, Case{1e30, 16777215}, Case{inf, 16777215}, Case{-1.0, 0},
                   Case{nan, 0}, Case{-inf, 0}}) {
        // Resetting to 77 means a case expecting 0 or the maximum cannot pass by leaving an
        // earlier value in place.
        v.setFromInt(77);
        v.setFromFloat(c.x);
        EXPECT_EQ(v.getInt(), c.raw) << c.x;
    }
}

TEST(IntValue, ConstructorDerivesTheNormalizedDefault)
{
    IntValue v(3, Scales::seed, "seed", 0x10001);
    EXPECT_EQ(v.getInt(), 3u);
    // The integer default 3 is stored as 3 divided by the seed maximum.
    EXPECT_DOUBLE_EQ(v.getDefaultNormalized(), 3.0 / 16777215.0);
    EXPECT_EQ(v.name, "seed");
    EXPECT_EQ(v.unit, "");
    EXPECT_EQ(v.flags, 0x10001);
    EXPECT_EQ(v.scale, &Scales::seed);
}

TEST(FloatValue, FeedbackOnTheLinearScale)
{
    // feed maps normalized 0..1 linearly onto plain -1..1: the default 0.5 is 0.0 and 0.75 is 0.5.
    LinearValue v(0.5, Scales::feed, "innerFeed0", 1);
    EXPECT_EQ(v.getFloat(), 0.0);
    v.setFromNormalized(0.75);
    EXPECT_EQ(v.getFloat(), 0.5);
    EXPECT_EQ(v.getNormalized(), 0.75);
    struct Case {
        std::function<void(LinearValue&)> set;
        double raw;
    };
    // Each setter is checked inside and outside the range. setFromInt(5) is limited to 1.0, and
    // NaN through either float setter gives the bottom, -1.0.
    const Case cases[] = {
        {[](LinearValue& x) { x.setFromFloat(-2); }, -1.0},
        {[](LinearValue& x) { x.setFromFloat(0.25); }, 0.25},
        {[](LinearValue& x) { x.setFromInt(5); }, 1.0},
        {[](LinearValue& x) { x.setFromInt(0); }, 0.0},
        {[](LinearValue& x) { x.setFromNormalized(1.2); }, 1.0},
        {[](LinearValue& x) { x.setFromNormalized(-0.2); }, -1.0},
        {[](LinearValue& x) { x.setFromNormalized(nan); }, -1.0},
        {[](LinearValue& x) { x.setFromNormalized(inf); }, 1.0},
        {[](LinearValue& x) { x.setFromNormalized(-inf); }, -1.0},
        {[](LinearValue& x) { x.setFromFloat(nan); }, -1.0},
        {[](LinearValue& x) { x.setFromFloat(inf); }, 1.0},
        {[](LinearValue& x) { x.setFromFloat(-inf); }, -1.0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Reset to 0.125 so that each case must move the value.
        v.setFromFloat(0.125);
        cases[i].set(v);
        EXPECT_EQ(v.getFloat(), cases[i].raw) << "case " << i;
        // No setter touches the stored normalized default.
        EXPECT_EQ(v.getDefaultNormalized(), 0.5) << "case " << i;
    }
}

TEST(FloatValue, DelayTimeOnTheLogScale)
{
    // On the time scale, plain is normalized raised to log2(20): 0.5 gives 1/20 and 0.25 gives
    // 1/400.
    LogValue v(0.5, Scales::time, "time0", 1);
    EXPECT_NEAR(v.getFloat(), 0.05, 1e-15);
    v.setFromNormalized(0.25);
    EXPECT_NEAR(v.getFloat(), 1.0 / 400.0, 1e-15);
    v.setFromNormalized(0.5);
    EXPECT_NEAR(v.getFloat(), 0.05, 1e-15);
    EXPECT_NEAR(v.getNormalized(), 0.5, 1e-15);
    // getInt truncates 0.05 to 0.
    EXPECT_EQ(v.getInt(), 0u);
    // NaN goes to the bottom of the log scale (plain 0.0), and +inf goes to its top (plain 1.0).
    v.setFromNormalized(nan);
    EXPECT_EQ(v.getFloat(), 0.0);
    EXPECT_EQ(v.getNormalized(), 0.0);
    v.setFromFloat(inf);
    EXPECT_EQ(v.getFloat(), 1.0);
    EXPECT_EQ(v.getNormalized(), 1.0);
    EXPECT_EQ(v.getDefaultNormalized(), 0.5);
}

TEST(FloatValue, ConstructorKeepsTheDefaultAsGiven)
{
    // Only the current number is limited, not the stored default.
    LogValue v(1.5, Scales::gain, "dry", 1);
    // The default 1.5 is kept as given, while the current value is limited to the top of the gain
    // scale, plain 4.0.
    EXPECT_EQ(v.getDefaultNormalized(), 1.5);
    EXPECT_EQ(v.getFloat(), 4.0);
    EXPECT_EQ(v.scale, &Scales::gain);
    EXPECT_EQ(v.unit, "");
}

TEST(FloatValue, GetIntTruncatesTowardZero)
{
    LinearValue unit(0.0, Scales::unitScale, "stereoSpread", 1);
    unit.setFromFloat(0.99);
    EXPECT_EQ(unit.getInt(), 0u);
    unit.setFromFloat(1.0);
    EXPECT_EQ(unit.getInt(), 1u);
    LogValue smooth(0.0, Scales::smoothness, "smoothness", 1);
    smooth.setFromFloat(7.9);
    EXPECT_EQ(smooth.getInt(), 7u);
    LinearValue feed(0.0, Scales::feed, "d1Feed0", 1);
    // The default normalized 0.0 is plain -1.0 on feed, and a negative plain value reads as
    // integer 0.
    EXPECT_EQ(feed.getInt(), 0u) << "negative plain values give 0";
}

TEST(ValueState, ShortFieldLeavesTheValueUnchanged)
{
    IntValue i(0, Scales::seed, "seed", 1);
    i.setFromInt(42);
    // Three bytes are one short of the four an integer state needs, so the read must fail and keep
    // 42.
    MemoryStream three(std::vector<uint8>{1, 2, 3}.data(), 3);
    IBStreamer s3(&three, kLittleEndian);
    EXPECT_EQ(i.setState(s3), kResultFalse);
    EXPECT_EQ(i.getInt(), 42u);

    LinearValue f(0.5, Scales::feed, "innerFeed0", 1);
    f.setFromFloat(0.25);
    // Seven bytes are one short of a double, so the value must stay 0.25.
    MemoryStream seven(std::vector<uint8>(7, 0x3F).data(), 7);
    IBStreamer s7(&seven, kLittleEndian);
    EXPECT_EQ(f.setState(s7), kResultFalse);
    EXPECT_EQ(f.getFloat(), 0.25);
}

TEST(ValueState, IntegerReadIsLimited)
{
    IntValue v(0, Scales::boolScale, "bypass", 0x10001);
    std::vector<uint8> bytes(4);
    // The stored integer 5 is above the switch range and is limited to 1.
    putUint32(bytes, 0, 5);
    MemoryStream stream(bytes.data(), bytes.size());
    IBStreamer s(&stream, kLittleEndian);
    EXPECT_EQ(v.setState(s), kResultOk);
    EXPECT_EQ(v.getInt(), 1u);
}

TEST(ValueState, DoubleIsReadAsNormalizedAndLimited)
{
    struct Case {
        double stored;
        double plain;
    };
    // The stored double is taken as normalized: 0.75 becomes plain 0.5. Values past either end and
    // ±inf are limited, and NaN gives the bottom, -1.0.
    for (Case c : {Case{0.75, 0.5}, Case{-0.5, -1.0}, Case{1.5, 1.0}, Case{nan, -1.0}, Case{inf, 1.0}, Case{-inf, -1.0}}) {
        LinearValue v(0.5, Scales::feed, "innerFeed0", 1);
        std::vector<uint8> bytes(8);
        putDouble(bytes, 0, c.stored);
        MemoryStream stream(bytes.data(), bytes.size());
        IBStreamer s(&stream, kLittleEndian);
        EXPECT_EQ(v.setState(s), kResultOk);
        EXPECT_EQ(v.getFloat(), c.plain) << c.stored;
    }
}

TEST(ValueState, WritesTheNormalizedValueOfFloatsAndTheRawInteger)
{
    LogValue time(0.5, Scales::time, "time0", 1);
    // Floats write their normalized value (8 bytes) and integers their raw uint32 (4 bytes), 12
    // bytes in all.
    time.setFromFloat(0.1);
    IntValue seed(0, Scales::seed, "seed", 1);
    seed.setFromInt(0x123456);
    MemoryStream stream;
    IBStreamer s(&stream, kLittleEndian);
    ASSERT_EQ(time.getState(s), kResultOk);
    ASSERT_EQ(seed.getState(s), kResultOk);
    ASSERT_EQ(stream.bytes().size(), 12u);
    EXPECT_NEAR(TestSupport::doubleAt(stream.bytes(), 0), std::pow(0.1, 1 / std::log2(20.0)), 1e-15);
    // The stream is little-endian, so 0x123456 is laid out low byte first.
    EXPECT_EQ(std::vector<uint8>(stream.bytes().begin() + 8, stream.bytes().end()),
              (std::vector<uint8>{0x56, 0x34, 0x12, 0x00}));
}

TEST(ValueState, ShortWriteIsReported)
{
    LinearValue f(0.5, Scales::feed, "innerFeed0", 1);
    IntValue i(0, Scales::boolScale, "bypass", 1);
    // The stream has room for 7 bytes. The 8-byte double write stops one short and reports
    // kResultFalse, and the integer write then finds no room left and fails too.
    TestSupport::LimitedStream stream(7);
    IBStreamer s(&stream, kLittleEndian);
    EXPECT_EQ(f.getState(s), kResultFalse);
    EXPECT_EQ(stream.bytes().size(), 7u);
    EXPECT_EQ(i.getState(s), kResultFalse);
}

} // namespace
