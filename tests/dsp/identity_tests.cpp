// The shipped engine of each build against the reference of the same build: every
// output sample equal to the bit, over parameters, block sizes, rates and call
// sequences, with and without flush-to-zero and denormals-are-zero set by the caller.
#include "tests/dsp/engines.hpp"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace EngineTesting;

namespace {

constexpr unsigned ftzDaz = 0x8040; // MXCSR flush-to-zero and denormals-are-zero

// The caller's floating-point modes for one scope.
struct FloatModes {
    explicit FloatModes(bool flush) : saved(_mm_getcsr()) { _mm_setcsr(flush ? saved | ftzDaz : saved & ~ftzDaz); }
    ~FloatModes() { _mm_setcsr(saved); }
    unsigned saved;
};

// One stream of calls, made on both engines alike.
struct Scenario {
    std::string name;
    double rate = 8000.0;
    size_t length = 6000;
    std::vector<size_t> blocks = {64}; // cycled
    std::function<void(DSPInterface&)> parameters = [](DSPInterface&) {};
    // Called before each block's setParameters, with the block's index.
    std::function<void(DSPInterface&, size_t)> beforeBlock = [](DSPInterface&, size_t) {};
    Stereo input;
    bool inPlace = false;
    bool flush = false;
};

bool isSubnormal(float x)
{
    return std::fpclassify(x) == FP_SUBNORMAL;
}

struct Outcome {
    std::string mismatch; // empty when every block matched
    size_t subnormals = 0;
    double peak = 0;
};

Outcome compare(const EngineBuild& build, const Scenario& s)
{
    auto reference = build.makeReference();
    auto shipped = build.make();
    DSPInterface* engines[2] = {reference.get(), shipped.get()};
    const Stereo in = s.input.left.empty() ? noiseInput(s.length, 5) : s.input;
    Outcome outcome;
    FloatModes modes(s.flush);
    for (DSPInterface* e : engines) {
        s.parameters(*e);
        e->setup(s.rate);
    }
    if (reference->isReady() != shipped->isReady())
        return {"readiness after setup differs", 0, 0};
    Stereo out[2];
    for (Stereo& o : out)
        o = s.inPlace ? in : Stereo{std::vector<float>(in.left.size()), std::vector<float>(in.left.size())};
    size_t start = 0;
    for (size_t b = 0; start < in.left.size(); ++b) {
        const size_t length = std::min(s.blocks[b % s.blocks.size()], in.left.size() - start);
        for (int k = 0; k < 2; ++k) {
            DSPInterface& e = *engines[k];
            s.beforeBlock(e, b);
            e.setParameters(120.0f);
            const float* in0 = s.inPlace ? out[k].left.data() + start : in.left.data() + start;
            const float* in1 = s.inPlace ? out[k].right.data() + start : in.right.data() + start;
            e.process(length, in0, in1, out[k].left.data() + start, out[k].right.data() + start);
        }
        // The exception flags (the low six bits) may change; the modes may not.
        if ((_mm_getcsr() | 0x3f) != ((s.flush ? modes.saved | ftzDaz : modes.saved & ~ftzDaz) | 0x3f))
            return {"the engine changed the floating-point modes", 0, 0};
        for (size_t n = start; n < start + length; ++n) {
            const float* a[2] = {&out[0].left[n], &out[0].right[n]};
            const float* c[2] = {&out[1].left[n], &out[1].right[n]};
            for (int ch = 0; ch < 2; ++ch) {
                if (std::memcmp(a[ch], c[ch], sizeof(float)) != 0) {
                    char text[160];
                    std::snprintf(text, sizeof text, "block %zu, sample %zu, channel %d: reference %a, shipped %a", b,
                                  n, ch, double(*a[ch]), double(*c[ch]));
                    outcome.mismatch = text;
                    return outcome;
                }
                outcome.subnormals += isSubnormal(*a[ch]);
                outcome.peak = std::max(outcome.peak, double(std::abs(*a[ch])));
            }
        }
        start += length;
    }
    return outcome;
}

class Identity : public testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        build = engineBuilds()[size_t(GetParam())];
        if (!build.supported)
            GTEST_SKIP() << build.name << " is not supported by this processor";
    }

    Outcome expectSame(const Scenario& s)
    {
        const Outcome o = compare(build, s);
        EXPECT_EQ(o.mismatch, "") << s.name;
        return o;
    }

    EngineBuild build{};
};

std::string buildName(const testing::TestParamInfo<int>& info)
{
    return engineBuilds()[size_t(info.param)].name;
}

// Delay times (in seconds) for every line; offsets off so that both trees get them.
std::function<void(DSPInterface&)> times(std::function<double(int)> seconds, bool feedback = true)
{
    return [seconds, feedback](DSPInterface& e) {
        randomizeParameters(e, 17, false);
        if (!feedback)
            for (int id = innerFeed0; id <= d4Feed3; ++id)
                setPlain(e, id, 0.0);
        for (int id = time0; id <= time255; ++id)
            setPlain(e, id, seconds(id));
        setNormalized(e, timeMultiply, 1.0);
        setNormalized(e, timeOffsetRange, 0.0);
    };
}

TEST_P(Identity, ParameterSetsAndBlockSizes)
{
    const size_t blockSizes[] = {1, 7, 31, 32, 33, 64, 511, 512, 4096};
    for (int set = 0; set <= 8; ++set)
        for (size_t block : blockSizes) {
            Scenario s;
            s.name = "set " + std::to_string(set) + ", blocks of " + std::to_string(block);
            s.length = block == 1 ? 1500 : 5000;
            s.blocks = {block};
            if (set > 0)
                s.parameters = [set](DSPInterface& e) { randomizeParameters(e, uint32_t(100 + set), set % 2 == 0); };
            expectSame(s);
        }
}

TEST_P(Identity, SampleRatesAndSetupAgain)
{
    for (double rate : {22050.0, 44100.0, 48000.0, 96000.0, 192000.0}) {
        Scenario s;
        s.name = "rate " + std::to_string(rate);
        s.rate = rate;
        s.length = 12000;
        s.blocks = {512, 97};
        s.parameters = [](DSPInterface& e) { randomizeParameters(e, 31, true); };
        expectSame(s);
    }
    // setup again at another rate, twice, in the middle of a stream.
    Scenario s;
    s.name = "setup again";
    s.rate = 44100.0;
    s.length = 24000;
    s.blocks = {256, 33};
    s.parameters = [](DSPInterface& e) { randomizeParameters(e, 37, true); };
    s.beforeBlock = [](DSPInterface& e, size_t b) {
        if (b == 30)
            e.setup(22050.0);
        if (b == 60)
            e.setup(96000.0);
        if (b == 90)
            e.restart();
    };
    expectSame(s);
}

TEST_P(Identity, CallSequencesAsAHostMakesThem)
{
    Scenario s;
    s.name = "startup, reset, automation and smoothing every block";
    s.length = 20000;
    s.blocks = {64, 1, 100, 32, 512, 31};
    s.parameters = [](DSPInterface& e) { randomizeParameters(e, 41, true); };
    s.beforeBlock = [](DSPInterface& e, size_t b) {
        std::mt19937 rng{uint32_t(b)};
        std::uniform_real_distribution<double> u(0.0, 1.0);
        // Automation: a few members, a multiplier, the seed now and then, smoothing.
        for (int k = 0; k < 8; ++k)
            setNormalized(e, int(u(rng) * 852), u(rng));
        setNormalized(e, timeMultiply + int(b % 6), 0.5 + 0.5 * u(rng));
        setNormalized(e, timeModulation + int(b % 6), double(b % 2));
        setNormalized(e, smoothness, u(rng) * 0.3);
        if (b % 17 == 0)
            setNormalized(e, ParameterID::seed, u(rng));
        if (b == 20 || b == 70)
            e.startup();
        if (b == 45)
            e.reset();
    };
    expectSame(s);

    // The table changes between blocks while the engine is inactive, and the engine is
    // reset before the next setParameters, as on a state loaded before an activation;
    // or the transport starts in the block right after the reset. Groups 0, 2 and 4 are
    // modulated, the others not: a change to an unmodulated group's draws shows in the
    // targets of the next block, the startup's restart of a modulated group likewise.
    struct Change {
        const char* name;
        std::function<void(DSPInterface&, int)> apply;
    };
    const Change changes[] = {
        {"nothing", [](DSPInterface&, int) {}},
        {"seed", [](DSPInterface& e, int k) { setNormalized(e, ParameterID::seed, 0.2 + 0.3 * k); }},
        {"a multiplier", [](DSPInterface& e, int k) { setNormalized(e, innerFeedMultiply, 0.5 - 0.2 * k); }},
        {"an offset range", [](DSPInterface& e, int k) { setNormalized(e, d2FeedOffsetRange, 0.6 + 0.2 * k); }},
    };
    struct Reset {
        const char* name;
        std::function<void(DSPInterface&)> apply;
    };
    const Reset resets[] = {
        {"reset", [](DSPInterface& e) { e.reset(); }},
        {"restart", [](DSPInterface& e) { e.restart(); }},
        {"setup at the same rate", [](DSPInterface& e) { e.setup(8000.0); }},
        // Longer lines in a ring of the same size, which setup keeps: what the lines
        // held before is not cleared, only forgotten.
        {"setup at a rate with the same ring", [](DSPInterface& e) { e.setup(8003.0); }},
        {"setup at another rate", [](DSPInterface& e) { e.setup(11025.0); }},
    };
    ASSERT_EQ(DSPCore_AVX::delayBytes(8003.0), DSPCore_AVX::delayBytes(8000.0)) << "the rates need another ring";
    for (const Change& change : changes)
        for (const Reset& reset : resets)
            for (bool startup : {false, true}) {
                Scenario t;
                t.name = std::string(change.name) + " changed, then " + reset.name + (startup ? " and startup" : "");
                t.rate = 8000.0;
                t.length = 3500;
                t.blocks = {64, 33};
                t.parameters = [](DSPInterface& e) { randomizeParameters(e, 59, true); };
                auto apply = change.apply;
                auto again = reset.apply;
                t.beforeBlock = [apply, again, startup](DSPInterface& e, size_t b) {
                    if (b != 20 && b != 50)
                        return;
                    apply(e, b == 20 ? 0 : 1);
                    again(e);
                    if (startup)
                        e.startup();
                };
                expectSame(t);
            }
}

TEST_P(Identity, DelayTimesAtTheEdges)
{
    struct Case {
        const char* name;
        std::function<double(int, double)> seconds;
    };
    // The chunk the shipped engine reads ahead is 32 samples; times just under, at and
    // over it, zero, and the maximum, where the read reaches back the whole line.
    const Case cases[] = {
        {"zero", [](int, double) { return 0.0; }},
        {"around the chunk", [](int id, double rate) { return (30.0 + id % 5) / rate + (id % 3) * 0.25 / rate; }},
        {"maximum", [](int, double) { return 1.0; }},
        {"just under the maximum",
         [](int id, double rate) { return std::nextafter(1.0, 0.0) - (id % 4) * 0.3 / rate; }},
        {"mixed",
         [](int id, double rate) { return id % 4 == 0 ? 0.0 : id % 4 == 1 ? 1.0 : id % 4 == 2 ? 32.0 / rate : 0.01; }},
    };
    // At these rates the longest delay falls between the last two slots of the line,
    // which holds an odd number of slots at the first rate and an even number at the
    // second: the one read that takes the slot just written along with the oldest.
    for (double rate : {8000.25, 8000.75})
        for (const Case& c : cases)
            for (bool feedback : {false, true}) {
                Scenario s;
                s.name = std::string(c.name) + (feedback ? " with feedback" : " without feedback") + " at "
                    + std::to_string(rate);
                s.rate = rate;
                s.length = 20000; // more than two seconds: the maximum delay comes round
                s.blocks = {512, 64, 7};
                auto seconds = c.seconds;
                s.parameters = times([seconds, rate](int id) { return seconds(id, rate); }, feedback);
                expectSame(s);
            }
    // Modulated times gliding across the chunk's length.
    Scenario s;
    s.name = "times gliding across the chunk";
    s.rate = 8000.0;
    s.length = 16000;
    s.blocks = {128};
    s.parameters = times([](int id) { return (20.0 + id % 30) / 8000.0; });
    s.beforeBlock = [](DSPInterface& e, size_t b) {
        setNormalized(e, timeOffsetRange, 0.3);
        setNormalized(e, timeModulation, 1.0);
        setNormalized(e, smoothness, 0.05 + 0.01 * double(b % 3));
    };
    expectSame(s);
}

TEST_P(Identity, InPlaceBuffers)
{
    Scenario s;
    s.name = "in place";
    s.length = 8000;
    s.blocks = {100, 1, 512};
    s.inPlace = true;
    s.parameters = [](DSPInterface& e) { randomizeParameters(e, 43, true); };
    expectSame(s);
}

// Feedback near 1 for many seconds, and a tail that decays into subnormal numbers:
// with the caller's flush-to-zero and denormals-are-zero off and on.
TEST_P(Identity, LongFeedbackAndSubnormalTails)
{
    const double rate = 4000.0;
    for (bool flush : {false, true}) {
        Scenario loud;
        loud.name = std::string("feedback near 1") + (flush ? ", FTZ/DAZ" : "");
        loud.rate = rate;
        loud.length = size_t(rate * 10);
        loud.blocks = {512};
        loud.flush = flush;
        loud.parameters = [](DSPInterface& e) {
            randomizeParameters(e, 47, false);
            for (int id = innerFeed0; id <= d4Feed3; ++id)
                setPlain(e, id, id % 2 ? 0.99 : -0.99);
            for (int id = innerFeedMultiply; id <= d4FeedMultiply; ++id)
                setNormalized(e, id, 1.0);
        };
        const Outcome o = expectSame(loud);
        EXPECT_GT(o.peak, 0.5) << loud.name;

        Scenario tail;
        tail.name = std::string("subnormal tail") + (flush ? ", FTZ/DAZ" : "");
        tail.rate = rate;
        tail.length = size_t(rate * 20);
        tail.blocks = {512};
        tail.flush = flush;
        tail.input = noiseInput(tail.length, 53);
        for (size_t n = size_t(rate) / 2; n < tail.length; ++n)
            tail.input.left[n] = tail.input.right[n] = 0.0f;
        tail.parameters = [](DSPInterface& e) {
            for (int id = innerFeed0; id <= innerFeed255; ++id)
                setPlain(e, id, 0.8);
            for (int id = d1Feed0; id <= d1Feed255; ++id)
                setPlain(e, id, 0.5);
            setPlain(e, timeMultiply, 0.018);
        };
        const Outcome t = expectSame(tail);
        if (flush)
            EXPECT_EQ(t.subnormals, 0u);
        else
            EXPECT_GT(t.subnormals, 1000u) << "the tail should reach subnormal numbers";
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, Identity, testing::Values(0, 1, 2), buildName);

} // namespace
