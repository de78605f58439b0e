#include "tests/dsp/reference/lattice.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace Reference;

namespace {

// A tag of the tests' own: these instantiations never meet a build's copies.
struct PlainBuild {
    static constexpr bool fused = false;
};

TEST(SmootherSettings, CoefficientFromTime)
{
    struct Case {
        float rate;
        float seconds;
        double expected;
        double tolerance;
    };
    const double fastest = std::sqrt(8.0) - 2.0;
    const Case cases[] = {
        {44100.0f, 0.0f, fastest, 1e-7},
        {96000.0f, 0.0f, fastest, 1e-7},
        {44100.0f, 1.0f / 44100.0f, fastest, 1e-7}, // shorter than 2 / rate
        {44100.0f, 0.2f, 7.12e-4, 0.01e-4},
        {44100.0f, -1.0f, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SmootherSettings<PlainBuild> settings;
        settings.setSampleRate(c.rate);
        settings.setTime(c.seconds);
        EXPECT_NEAR(settings.coefficient, c.expected, c.tolerance) << c.rate << " Hz, " << c.seconds << " s";
    }
}

TEST(OnePoleSmoother, GlidesByTheCoefficient)
{
    struct Case {
        float coefficient;
        int steps;
        double fraction; // of the way to the target
    };
    const Case cases[] = {{1.0f, 1, 1.0}, {0.0f, 100, 0.0}, {0.01f, 100, 1.0 - std::pow(0.99, 100)}};
    for (const Case& c : cases) {
        OnePoleSmoother<PlainBuild> smoother;
        smoother.reset(2.0f);
        smoother.setTarget(-2.0f);
        float last = 0;
        for (int i = 0; i < c.steps; ++i)
            last = smoother.process(c.coefficient);
        EXPECT_NEAR(last, 2.0 - 4.0 * c.fraction, 1e-5) << c.coefficient;
        EXPECT_EQ(last, smoother.value);
    }
}

TEST(DoubleRateDelay, SizeAtLeastFourAndShrinksWithTheRate)
{
    DoubleRateDelay<PlainBuild> line;
    ASSERT_TRUE(line.setup(44100.0f, 1.0f));
    EXPECT_EQ(line.size, 88201);
    for (int i = 0; i < 1000; ++i)
        line.process(1.0f, 3.0f);
    ASSERT_TRUE(line.setup(8000.0f, 1.0f));
    EXPECT_EQ(line.size, 16001);
    EXPECT_EQ(line.wptr, 0);
    EXPECT_EQ(line.prevInput, 0.0f);
    ASSERT_TRUE(line.setup(1.0f, 0.5f));
    EXPECT_EQ(line.size, 4);
    for (int i = 0; i < line.size; ++i)
        EXPECT_EQ(line.buf[i], 0.0f);
}

TEST(DoubleRateDelay, LengthsBeyondThePositionsFailCleanly)
{
    DoubleRateDelay<PlainBuild> line;
    ASSERT_TRUE(line.setup(1000.0f, 1.0f));
    for (float rate : {2e9f, INFINITY, NAN}) {
        EXPECT_FALSE(line.setup(rate, 1.0f)) << rate;
        EXPECT_EQ(line.size, 0);
        EXPECT_EQ(line.buf, nullptr);
    }
}

// Inputs 1, 2, 3, ... after a setup; the read after writing input n.
TEST(DoubleRateDelay, ReadsHalfSamplesBack)
{
    struct Case {
        float halfSamples;
        float expected; // after the inputs 1, 2, 3, 4
    };
    const int size = 9; // trunc(4 * 2) + 1
    const Case cases[] = {
        {0.0f, 4.0f},        // the input itself
        {0.5f, 3.75f},       // between the input and the midpoint before it
        {1.0f, 3.5f},        // the midpoint just written
        {2.0f, 3.0f},        // the previous input
        {2.5f, 2.75f},       // half the previous input, half the midpoint before it
        {3.0f, 2.5f},
        {-5.0f, 4.0f},       // below 0 reads as 0
        {float(size), 4.0f}, // the whole line round: the input just written
        {1000.0f, 4.0f},     // above the size: as at the size
    };
    for (const Case& c : cases) {
        DoubleRateDelay<PlainBuild> line;
        ASSERT_TRUE(line.setup(4.0f, 1.0f));
        ASSERT_EQ(line.size, size);
        float out = 0;
        for (int n = 1; n <= 4; ++n)
            out = line.process(float(n), c.halfSamples);
        EXPECT_EQ(out, c.expected) << c.halfSamples;
    }
}

TEST(DoubleRateDelay, FirstMidpointIsHalfTheInputAndResetKeepsPosition)
{
    DoubleRateDelay<PlainBuild> line;
    ASSERT_TRUE(line.setup(100.0f, 1.0f));
    EXPECT_EQ(line.process(6.0f, 1.0f), 3.0f);
    line.process(6.0f, 1.0f);
    const int32_t position = line.wptr;
    line.reset();
    EXPECT_EQ(line.wptr, position);
    EXPECT_EQ(line.process(6.0f, 1.0f), 3.0f);
    EXPECT_EQ(line.process(0.0f, 4.0f), 0.0f); // what was before the reset is gone
}

TEST(DoubleRateDelay, SecondsOfDelay)
{
    const float rate = 1000.0f;
    const float seconds = 0.25f;
    DoubleRateDelay<PlainBuild> line;
    ASSERT_TRUE(line.setup(rate, 1.0f));
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> in(1000);
    for (float& x : in)
        x = dist(rng);
    const int delay = int(rate * seconds);
    for (size_t n = 0; n < in.size(); ++n) {
        const float out = line.process(in[n], 2.0f * rate * seconds);
        ASSERT_EQ(out, n < size_t(delay) ? 0.0f : in[n - delay]) << n;
    }
}

TEST(AllpassDelay, FeedZeroIsTheLineDelayPlusOneSample)
{
    AllpassDelay<PlainBuild> section;
    ASSERT_TRUE(section.delay.setup(100.0f, 1.0f));
    std::vector<float> out;
    for (int n = 0; n < 10; ++n)
        out.push_back(section.process(n == 0 ? 1.0f : 0.0f, 6.0f, 0.0f)); // 3 samples
    const std::vector<float> expected = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(out, expected);
}

// Lattices of all-pass sections with |k| < 1 are all-pass themselves: an impulse
// keeps its energy. A sign or order slip in either pass breaks this.
TEST(Lattice, KeepsTheEnergyOfAnImpulse)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> feed(-0.7f, 0.7f);
    std::uniform_int_distribution<int> samples(0, 5);
    LatticeLevel2<PlainBuild> lattice;
    const float rate = 100.0f;
    for (auto& l1 : lattice.sub) {
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(l1.allpass[i].delay.setup(rate, 1.0f));
            l1.time[i].reset(float(samples(rng)) / rate);
            l1.innerFeed[i].reset(feed(rng));
            l1.outerFeed[i].reset(feed(rng));
        }
    }
    for (auto& k : lattice.outerFeed)
        k.reset(feed(rng));
    // Coefficient 0 keeps every smoother where it was put.
    double energy = 0;
    double tail = 0;
    const int length = 100000;
    for (int n = 0; n < length; ++n) {
        const double y = lattice.process(n == 0 ? 1.0f : 0.0f, 0.0f, rate);
        energy += y * y;
        if (n >= length - 1000)
            tail += y * y;
    }
    EXPECT_LT(tail, 1e-9);
    EXPECT_NEAR(energy, 1.0, 1e-4);
}

TEST(Lattice, ZeroCoefficientsPutTheSectionsInSeries)
{
    LatticeLevel1<PlainBuild> lattice;
    const float rate = 100.0f;
    const int delays[4] = {2, 0, 5, 1};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(lattice.allpass[i].delay.setup(rate, 1.0f));
        lattice.time[i].reset(float(delays[i]) / rate);
    }
    // Each section: its line, one sample in the all-pass, one through y.
    const int expected = 2 + 0 + 5 + 1 + 4 * 2;
    for (int n = 0; n < 40; ++n)
        ASSERT_EQ(lattice.process(n == 0 ? 1.0f : 0.0f, 0.0f, rate), n == expected ? 1.0f : 0.0f) << n;
}

TEST(MinimalStandardGenerator, MatchesTheStandardEngine)
{
    for (uint64_t s : {0ull, 1ull, 12345ull, 2147483646ull, 2147483647ull, 2147483648ull, 4294967294ull, 4294967295ull}) {
        MinimalStandardGenerator<PlainBuild> ours;
        ours.seed(s);
        std::minstd_rand reference(static_cast<std::minstd_rand::result_type>(s % 2147483647u));
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(ours.next(), reference()) << s;
    }
}

} // namespace
