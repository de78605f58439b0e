/*
 * Runs the reference engine of each of the first three builds in engineBuilds() through setup,
 * setParameters, process, reset, restart and startup, skipping builds this processor cannot run.
 * Some tests reach into the core through withCore to check line sizes, generator states, smoother
 * values and lastOut directly. Others compare whole outputs from run, exactly and sample by
 * sample, across block sizes, buffer layouts, seeds, resets and threads. Most tests use the low
 * testRate, so each line holds only 8193 slots.
 */
#include "tests/dsp/engines.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <vector>

using namespace EngineTesting;

namespace {

// Low rates keep the delay memory small; nothing in the engine depends on the rate
// beyond the line lengths and the smoothing coefficient.
constexpr double testRate = 4096.0;

// The parameter is an index into engineBuilds(). SetUp copies that build and skips the test when
// the processor lacks its instruction set.
class Engine : public testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        build = engineBuilds()[size_t(GetParam())];
        if (!build.supported)
            GTEST_SKIP() << build.name << " is not supported by this processor";
    }

    // The reference: these tests look at its members, laid out as the sound is defined.
    std::unique_ptr<DSPInterface> make() const { return build.makeReference(); }

    // Default-constructed until SetUp copies the build chosen by the test parameter.
    EngineBuild build{};
};

// Names each instance after its build, so failures read by build rather than by index.
std::string buildName(const testing::TestParamInfo<int>& info)
{
    return engineBuilds()[size_t(info.param)].name;
}

TEST_P(Engine, FreshEngineIsNotReadyAndWritesSilence)
{
    auto engine = make();
    withCore(*engine, [](auto& c) {
        EXPECT_EQ(c.sampleRate, 44100.0f);
        EXPECT_EQ(c.rngTime.state, 1u);
        EXPECT_EQ(c.rngD4Feed.state, 1u);
        EXPECT_EQ(c.seedTime, 0u);
        EXPECT_EQ(c.smoothing.coefficient, 1.0f);
        // One section stands for all of them: before setup no line has any slots.
        EXPECT_EQ(c.lattice[1].sub[3].sub[3].sub[3].allpass[3].delay.size, 0);
    });
    EXPECT_FALSE(engine->isReady());
    // Both outputs start at 5, so a process call that wrote nothing would not pass as silence.
    std::vector<float> in(16, 1.0f), out0(16, 5.0f), out1(16, 5.0f);
    engine->setParameters(0.0f);
    engine->process(in.size(), in.data(), in.data(), out0.data(), out1.data());
    EXPECT_EQ(out0, std::vector<float>(16, 0.0f));
    EXPECT_EQ(out1, std::vector<float>(16, 0.0f));
}

TEST_P(Engine, SetupSizesEveryLineAndAnUnusableRateLeavesItSilent)
{
    auto engine = make();
    // Every section of every tree must have exactly `expected` slots, a buffer only when that
    // count is nonzero, and its write pointer back at 0.
    auto checkSizes = [&](int32_t expected) {
        withCore(*engine, [&](auto& c) {
            for (auto& l4 : c.lattice)
                for (auto& l3 : l4.sub)
                    for (auto& l2 : l3.sub)
                        for (auto& l1 : l2.sub)
                            for (auto& section : l1.allpass) {
                                ASSERT_EQ(section.delay.size, expected);
                                ASSERT_EQ(section.delay.buf == nullptr, expected == 0);
                                ASSERT_EQ(section.delay.wptr, 0);
                            }
        });
    };
    engine->setup(8000.0);
    EXPECT_TRUE(engine->isReady());
    // The sizes follow 2 * rate + 1: at 8000 Hz that is 16001, and at testRate 4096 it is 8193.
    checkSizes(16001);
    engine->setup(testRate);
    checkSizes(8193);
    engine->setup(1e10); // more slots than a line can address
    EXPECT_FALSE(engine->isReady());
    // A rate the lines cannot address drops the previous 8193-slot lines instead of keeping them,
    // and process then writes zeros.
    checkSizes(0);
    std::vector<float> in(8, 1.0f), out(8, 3.0f);
    engine->process(in.size(), in.data(), in.data(), out.data(), out.data());
    EXPECT_EQ(out, std::vector<float>(8, 0.0f));
    // The failed setup leaves nothing behind that stops a later setup at a usable rate from
    // recovering.
    engine->setup(testRate);
    EXPECT_TRUE(engine->isReady());
    checkSizes(8193);
}

TEST_P(Engine, LengthZeroChangesNothing)
{
    auto engine = make();
    engine->setup(testRate);
    randomizeParameters(*engine, 5);
    engine->setParameters(0.0f);
    float in = 1.0f, out = 7.0f;
    // Length 0 with out holding 7: any write, or any step of the smoothers, would show up in the
    // checks below.
    engine->process(0, &in, &in, &out, &out);
    EXPECT_EQ(out, 7.0f);
    // Still the default from setup, though its target has moved.
    withCore(*engine, [](auto& c) {
        EXPECT_NE(c.crossGain.target, 0.0f);
        EXPECT_EQ(c.crossGain.value, 0.0f);
    });
}

TEST_P(Engine, SilenceGivesSilence)
{
    auto engine = make();
    randomizeParameters(*engine, 7);
    engine->setup(testRate);
    const size_t length = 4096;
    // Zero input in 256-sample blocks with random parameters. Every sample must be exactly 0, not
    // merely small.
    const Stereo out = run(*engine, {std::vector<float>(length), std::vector<float>(length)}, 256);
    for (size_t n = 0; n < length; ++n)
        ASSERT_TRUE(out.left[n] == 0.0f && out.right[n] == 0.0f) << n;
}

TEST_P(Engine, GroupSeedsMatchAUniformDistributionOverThirtyTwoBits)
{
    auto engine = make();
    for (uint32_t s : {0u, 1u, 2u, 777u, 16777215u}) {
        engine->param.value[ParameterID::seed]->setFromInt(s);
        // The expected seeds are the first six draws of minstd_rand, spread over 0..4294967295, in
        // the order time, inner feed, d1 to d4 feed. Seed 0 draws as seed 1 does.
        std::minstd_rand master(s == 0 ? 1 : s);
        std::uniform_int_distribution<uint64_t> dist(0, 4294967295u);
        std::vector<uint64_t> expected;
        for (int g = 0; g < 6; ++g)
            expected.push_back(dist(master));
        withCore(*engine, [&](auto& c) {
            c.deriveGroupSeeds();
            const std::vector<uint64_t> seeds = {c.seedTime, c.seedInnerFeed, c.seedD1Feed,
                                                 c.seedD2Feed, c.seedD3Feed, c.seedD4Feed};
            EXPECT_EQ(seeds, expected) << s;
        });
    }
}

TEST_P(Engine, SeedsZeroAndOneSoundAlike)
{
    Stereo outputs[3];
    const uint32_t seeds[3] = {0, 1, 2};
    const Stereo in = noiseInput(2048, 9);
    for (int i = 0; i < 3; ++i) {
        auto engine = make();
        randomizeParameters(*engine, 13);
        engine->param.value[ParameterID::seed]->setFromInt(seeds[i]);
        engine->setup(testRate);
        outputs[i] = run(*engine, in, 128);
    }
    // Seed 2 must sound different, which shows that the equality of seeds 0 and 1 does not come
    // from the seed being ignored.
    EXPECT_TRUE(outputs[0] == outputs[1]);
    EXPECT_FALSE(outputs[0] == outputs[2]);
}

TEST_P(Engine, GroupGeneratorsOfSeedsThatAreMultiplesOfTheModulusStartAtOne)
{
    struct Case {
        uint64_t seed;
        uint64_t state;
    };
    // The state is the seed modulo 2147483647, with 0 replaced by 1. So 0, 2147483647 and
    // 4294967294 (twice the modulus) all start at 1, 5 stays 5, and 2147483649 (the modulus plus
    // 2) becomes 2.
    const Case cases[] = {{0, 1}, {2147483647u, 1}, {4294967294u, 1}, {5, 5}, {2147483649u, 2}};
    auto engine = make();
    withCore(*engine, [&](auto& c) {
        for (const Case& k : cases) {
            c.seedD3Feed = k.seed;
            c.reseedGroup(4);
            EXPECT_EQ(c.rngD3Feed.state, k.state) << k.seed;
        }
    });
}

TEST_P(Engine, BlockSizeDoesNotChangeTheOutputWithoutModulation)
{
    const Stereo in = noiseInput(3000, 21);
    Stereo reference;
    for (size_t block : {3000, 1, 37, 64, 512}) {
        auto engine = make();
        // false keeps modulation off. Modulated groups draw new factors every block, so with it
        // the block size would change the sound.
        randomizeParameters(*engine, 23, false);
        engine->setup(testRate);
        const Stereo out = run(*engine, in, block);
        // The single 3000-sample block is the reference that every other block size must match to
        // the bit.
        if (block == 3000)
            reference = out;
        else
            EXPECT_TRUE(out == reference) << "blocks of " << block;
    }
}

TEST_P(Engine, InPlaceEqualsSeparateBuffers)
{
    const Stereo in = noiseInput(2000, 31);
    auto separate = make();
    auto inPlace = make();
    for (auto* engine : {separate.get(), inPlace.get()}) {
        randomizeParameters(*engine, 37);
        engine->setup(testRate);
    }
    const Stereo expected = run(*separate, in, 100);
    Stereo buffer = in;
    // The same 100-sample blocks as the separate engine gets, but with output pointers equal to
    // input pointers, so a read after a write within a block would change the result.
    for (size_t start = 0; start < in.left.size(); start += 100) {
        inPlace->setParameters(0.0f);
        inPlace->process(100, buffer.left.data() + start, buffer.right.data() + start, buffer.left.data() + start,
                         buffer.right.data() + start);
    }
    EXPECT_TRUE(buffer == expected);
}

// reset clears every signal state but lastOut, which still feeds the first sample.
TEST_P(Engine, ResetKeepsLastOut)
{
    // All three engines share parameters. `used` runs and is then reset, `fresh` is handed used's
    // lastOut, and `cleared` keeps zeros, so only lastOut can make `used` match `fresh` and differ
    // from `cleared`.
    auto used = make();
    auto fresh = make();
    auto cleared = make();
    for (auto* engine : {used.get(), fresh.get(), cleared.get()}) {
        randomizeParameters(*engine, 41, false);
        // A cross feed of 0.8 makes lastOut reach the next sample, so a kept lastOut is audible.
        setPlain(*engine, stereoCross, 0.8);
        engine->setup(testRate);
    }
    run(*used, noiseInput(1500, 43), 500);
    float last[2];
    withCore(*used, [&](auto& c) {
        last[0] = c.lastOut[0];
        last[1] = c.lastOut[1];
    });
    // If lastOut[1] were zero, `fresh` and `cleared` would sound alike and the last check would
    // prove nothing.
    ASSERT_NE(last[1], 0.0f);
    used->reset();
    withCore(*used, [&](auto& c) {
        EXPECT_EQ(c.lastOut[0], last[0]);
        EXPECT_EQ(c.lastOut[1], last[1]);
    });
    withCore(*fresh, [&](auto& c) {
        c.lastOut[0] = last[0];
        c.lastOut[1] = last[1];
    });
    const Stereo in = noiseInput(3000, 47);
    const Stereo afterReset = run(*used, in, 300);
    EXPECT_TRUE(afterReset == run(*fresh, in, 300));
    EXPECT_FALSE(afterReset == run(*cleared, in, 300));
}

// A setup, and a restart at the same rate, leave no trace of what ran before, not
// even of a last output that is not finite.
TEST_P(Engine, SetupAndRestartStartClean)
{
    const Stereo in = noiseInput(3000, 59);
    auto fresh = make();
    randomizeParameters(*fresh, 61, false);
    setPlain(*fresh, stereoCross, 0.8);
    fresh->setup(testRate);
    const Stereo expected = run(*fresh, in, 300);

    // Both a same-rate setup and restart must discard a NaN and an infinite lastOut and match an
    // engine that never ran.
    for (bool viaSetup : {true, false}) {
        auto used = make();
        randomizeParameters(*used, 61, false);
        setPlain(*used, stereoCross, 0.8);
        used->setup(testRate);
        run(*used, noiseInput(1500, 43), 500);
        withCore(*used, [](auto& c) {
            c.lastOut[0] = std::numeric_limits<float>::quiet_NaN();
            c.lastOut[1] = std::numeric_limits<float>::infinity();
        });
        if (viaSetup)
            used->setup(testRate);
        else
            used->restart();
        EXPECT_TRUE(run(*used, in, 300) == expected) << (viaSetup ? "setup" : "restart");
    }
}

// Every feed 0, whole-sample delays: each tree is its 256 sections in series, an
// impulse comes out once, after the sum of the delays, one sample per all-pass
// section and one per section at every level.
TEST_P(Engine, ImpulseThroughTheTreesWithEveryFeedZero)
{
    auto engine = make();
    const double rate = 1024.0; // delays of k / 1024 s are exact in float
    std::mt19937 rng(53);
    std::uniform_int_distribution<int> samples(0, 3);
    int delaySum = 0;
    // Each of the 256 times gets 0 to 3 whole samples at 1024 Hz, and delaySum adds them up.
    for (int id = time0; id <= time255; ++id) {
        const int k = samples(rng);
        delaySum += k;
        setPlain(*engine, id, k / rate);
    }
    // With no time offset the delays stay whole samples, and with no dry path the impulse is the
    // only output.
    setNormalized(*engine, timeOffsetRange, 0.0);
    setNormalized(*engine, dry, 0.0);
    engine->setup(rate);
    // Example: a delaySum of 384 gives 384 + 256 + 340 = 980 samples before the impulse appears.
    const int expected = delaySum + 256 + (4 + 16 + 64 + 256);

    for (int channel = 0; channel < 2; ++channel) {
        engine->reset();
        const size_t length = size_t(expected) + 200;
        Stereo in{std::vector<float>(length), std::vector<float>(length)};
        (channel == 0 ? in.left : in.right)[0] = 1.0f;
        const Stereo out = run(*engine, in, 256);
        const auto& wet = channel == 0 ? out.left : out.right;
        const auto& other = channel == 0 ? out.right : out.left;
        for (size_t n = 0; n < length; ++n) {
            // The impulse must come out once, as exactly 1 and at exactly that sample, while the
            // other channel stays silent throughout.
            ASSERT_EQ(wet[n], n == size_t(expected) ? 1.0f : 0.0f) << "channel " << channel << " sample " << n;
            ASSERT_EQ(other[n], 0.0f) << "channel " << channel << " sample " << n;
        }
    }
}

// Cross feed, spread and mix around two trees that are pure delays of D samples (every
// time and feed 0): a left impulse, followed through both directions of the cross feed.
TEST_P(Engine, CrossFeedSpreadAndMix)
{
    auto engine = make();
    for (int id = time0; id <= time255; ++id)
        setPlain(*engine, id, 0.0);
    setPlain(*engine, stereoCross, 0.5);
    setPlain(*engine, stereoSpread, 0.25);
    setPlain(*engine, dry, 0.5);
    setPlain(*engine, wet, 2.0);
    engine->setup(testRate);
    // With every time at 0, each tree is a pure delay of 256 + 340 = 596 samples.
    const size_t d = 256 + (4 + 16 + 64 + 256);

    struct Expected {
        size_t n;
        float left, right;
    };
    const Expected expected[] = {
        {0, 0.5f, 0.0f},         // dry only
        {d, 2.0f, 1.0f},         // L = 1: spread gives 1 and 1 - 2 * 0.25
        {2 * d, 0.5f, 1.0f},     // R = 0.5: the cross feed of L, same sample
        {2 * d + 1, 0.5f, 0.25f} // L = 0.25: lastOut[1] of sample d, one sample later
    };
    Stereo in{std::vector<float>(2 * d + 2), std::vector<float>(2 * d + 2)};
    in.left[0] = 1.0f;
    const Stereo out = run(*engine, in, 128);
    size_t next = 0;
    for (size_t n = 0; n < in.left.size(); ++n) {
        float left = 0.0f, right = 0.0f;
        // Any sample not listed in the table must be exactly zero on both channels.
        if (next < std::size(expected) && expected[next].n == n) {
            left = expected[next].left;
            right = expected[next].right;
            ++next;
        }
        ASSERT_EQ(out.left[n], left) << n;
        ASSERT_EQ(out.right[n], right) << n;
    }
}

// The smoothers at (i4, i3, i2, i1) of both trees follow the parameters of that
// position read as a base-4 number.
TEST_P(Engine, EveryPositionFollowsItsParameters)
{
    auto engine = make();
    // Each position gets its own time, (id + 1) / 1024 s. The feeds run from -0.3 to 0.492 through
    // id % 397, so neighbouring positions differ.
    for (int id = time0; id <= time255; ++id)
        setPlain(*engine, id, (id + 1) / 1024.0);
    for (int id = innerFeed0; id <= d4Feed3; ++id)
        setPlain(*engine, id, (id % 397) / 500.0 - 0.3);
    // Zeroing the six ranges from timeOffsetRange on lets every smoother's value equal its plain
    // parameter.
    for (int g = 0; g < 6; ++g)
        setNormalized(*engine, timeOffsetRange + g, 0.0);
    engine->setup(testRate);
    auto plain = [&](int id) { return float(engine->param.value[size_t(id)]->getFloat()); };
    withCore(*engine, [&](auto& c) {
        for (auto& tree : c.lattice)
            for (int i4 = 0; i4 < 4; ++i4) {
                ASSERT_EQ(tree.outerFeed[i4].value, plain(d4Feed0 + i4));
                for (int i3 = 0; i3 < 4; ++i3) {
                    ASSERT_EQ(tree.sub[i4].outerFeed[i3].value, plain(d3Feed0 + 4 * i4 + i3));
                    for (int i2 = 0; i2 < 4; ++i2) {
                        ASSERT_EQ(tree.sub[i4].sub[i3].outerFeed[i2].value, plain(d2Feed0 + 16 * i4 + 4 * i3 + i2));
                        auto& l1 = tree.sub[i4].sub[i3].sub[i2];
                        for (int i1 = 0; i1 < 4; ++i1) {
                            // Example: (i4, i3, i2, i1) = (1, 2, 3, 0) gives e = 64 + 32 + 12 + 0
                            // = 108.
                            const int e = 64 * i4 + 16 * i3 + 4 * i2 + i1;
                            ASSERT_EQ(l1.time[i1].value, plain(time0 + e));
                            ASSERT_EQ(l1.innerFeed[i1].value, plain(innerFeed0 + e));
                            ASSERT_EQ(l1.outerFeed[i1].value, plain(d1Feed0 + e));
                        }
                    }
                }
            }
    });
}

// For each group, how many of its smoothers in both trees have a target other than
// their value.
template <class Core>
std::vector<int> movingPerGroup(Core& c)
{
    std::vector<int> moving(6, 0);
    auto count = [&](int group, const auto& smoother) { moving[size_t(group)] += smoother.target != smoother.value; };
    // The groups are numbered as in the seeds: 0 time, 1 inner feed, 2 level-1 outer feed, 3
    // level-2, 4 level-3 and 5 the outer feed of the tree.
    for (auto& tree : c.lattice)
        for (auto& l3 : tree.sub) {
            for (auto& l2 : l3.sub) {
                for (auto& l1 : l2.sub)
                    for (int i = 0; i < 4; ++i) {
                        count(0, l1.time[i]);
                        count(1, l1.innerFeed[i]);
                        count(2, l1.outerFeed[i]);
                    }
                for (auto& k : l2.outerFeed)
                    count(3, k);
            }
            for (auto& k : l3.outerFeed)
                count(4, k);
        }
    for (auto& tree : c.lattice)
        for (auto& k : tree.outerFeed)
            count(5, k);
    return moving;
}

// Without modulation the next block's targets are the values reset set; with it they
// move on. startup restarts every group as a reset would.
TEST_P(Engine, ModulatedGroupsDrawNewFactorsEveryBlock)
{
    auto engine = make();
    randomizeParameters(*engine, 59); // time, d1 and d3 modulated
    engine->setup(testRate);
    engine->setParameters(0.0f);
    withCore(*engine, [](auto& c) {
        const std::vector<int> moving = movingPerGroup(c);
        for (int g = 0; g < 6; ++g) {
            // The modulated groups (time, d1, d3) are the even ones and must have moving
            // smoothers. The odd ones must have none.
            if (g % 2 == 0)
                EXPECT_GT(moving[size_t(g)], 0) << "group " << g;
            else
                EXPECT_EQ(moving[size_t(g)], 0) << "group " << g;
        }
    });
    // After startup every target is back at its value in all six groups, as after a reset.
    engine->startup();
    engine->setParameters(0.0f);
    withCore(*engine, [](auto& c) { EXPECT_EQ(movingPerGroup(c), std::vector<int>(6, 0)); });
}

// Different smoothing times, run interleaved: each engine sounds as it does alone.
TEST_P(Engine, EnginesShareNothing)
{
    const Stereo in = noiseInput(2048, 61);
    // Smoothness is set after setup. A wet of 0.9 and a cross of -0.7 give the smoothers a
    // distance to glide, so 0.6 and 0.05 sound different.
    auto prepare = [&](double smoothnessNormalized) {
        auto engine = make();
        randomizeParameters(*engine, 67);
        engine->setup(testRate);
        setNormalized(*engine, smoothness, smoothnessNormalized);
        setNormalized(*engine, wet, 0.9); // something to glide toward
        setPlain(*engine, stereoCross, -0.7);
        return engine;
    };
    auto slowAlone = prepare(0.6);
    auto fastAlone = prepare(0.05);
    const Stereo slowExpected = run(*slowAlone, in, 128);
    const Stereo fastExpected = run(*fastAlone, in, 128);
    // Unless the two speeds sound different, interleaving could not reveal state the engines
    // share.
    ASSERT_FALSE(slowExpected == fastExpected);

    auto slow = prepare(0.6);
    auto fast = prepare(0.05);
    Stereo slowOut{std::vector<float>(in.left.size()), std::vector<float>(in.left.size())};
    Stereo fastOut = slowOut;
    for (size_t start = 0; start < in.left.size(); start += 128) {
        slow->setParameters(0.0f);
        fast->setParameters(0.0f);
        // Within each block `fast` processes before `slow`, the reverse of their setParameters
        // order, so state shared through either call would leak into the other.
        fast->process(128, in.left.data() + start, in.right.data() + start, fastOut.left.data() + start,
                      fastOut.right.data() + start);
        slow->process(128, in.left.data() + start, in.right.data() + start, slowOut.left.data() + start,
                      slowOut.right.data() + start);
    }
    EXPECT_TRUE(slowOut == slowExpected);
    EXPECT_TRUE(fastOut == fastExpected);

    // And on two threads at once (the ThreadSanitizer tree sees any shared state).
    auto slowThreaded = prepare(0.6);
    auto fastThreaded = prepare(0.05);
    Stereo slowThreadedOut, fastThreadedOut;
    // The same pair runs on two threads at once and must still match the outputs each engine gives
    // alone.
    std::thread other([&] { slowThreadedOut = run(*slowThreaded, in, 128); });
    fastThreadedOut = run(*fastThreaded, in, 128);
    other.join();
    EXPECT_TRUE(slowThreadedOut == slowExpected);
    EXPECT_TRUE(fastThreadedOut == fastExpected);
}

INSTANTIATE_TEST_SUITE_P(Builds, Engine, testing::Values(0, 1, 2), buildName);

} // namespace
