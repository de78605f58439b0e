// What a host may send, and settings that run the reverb away, through the bundle.
#include "tests/plugin/faultsettings.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace ModuleTesting;

namespace {

constexpr int32 longBlock = 512;

class FaultTest : public ModuleTest {};

// Seen by the engine driven directly as blocks that cannot finish finite; the host gets
// silence for each, and the block after it is what a restarted engine gives.
TEST_F(FaultTest, RunawaySettingsNeverReachTheHostAndTheNextBlockIsClean)
{
    const Setting settings[] = {
        {"every feed at -1, as a state", everyFeedAt(-1.0), false, 48000.0, 0.1},
        {"every feed at -1, as automation", everyFeedAt(-1.0), true, 48000.0, 0.1},
        {"every feed at +1, as a state", everyFeedAt(1.0), false, 48000.0, 0.25},
        {"every feed at +1, as automation", everyFeedAt(1.0), true, 44100.0, 0.25},
    };
    for (const Setting& setting : settings) {
        open(setting.sampleRate, longBlock);
        expectRecovered(play(*plugin, setting, longBlock), setting.what);
        plugin.reset();
    }
}

// Every way a user tries to bring a broken instance back works, and ends where a fresh
// instance starts.
TEST_F(FaultTest, AfterAFaultTheInstanceComesBack)
{
    open(48000.0, longBlock);
    const std::vector<uint8> defaults = saveState(plugin->component.get());
    const Played played = play(*plugin, {"every feed at -1", everyFeedAt(-1.0), false, 48000.0, 0.05}, longBlock);
    ASSERT_GE(played.faults, 1);
    ASSERT_EQ(played.nonFiniteBlocks, 0);

    StereoBlock block(longBlock);
    ParameterChanges changes;
    block.data.inputParameterChanges = &changes;
    for (double bypass : {1.0, 0.0}) {
        changes.clear();
        changes.add(876, 0, bypass);
        run(block, -7.0f, 3);
        EXPECT_TRUE(allFinite(block)) << "bypass " << bypass;
    }
    block.data.inputParameterChanges = nullptr;

    // A patch whose reverb is heard at once, then a reactivation: the same as a fresh
    // instance that got the patch before its activation, and audible. (At the defaults
    // only the dry signal would be compared.)
    const std::vector<uint8> patch = Patch().state();
    ASSERT_EQ(loadState(plugin->component.get(), patch), kResultOk);
    for (uint32 n = 0; n < 4; ++n) {
        run(block, -7.0f, 10 + n);
        EXPECT_TRUE(allFinite(block)) << "block " << n << " after the patch";
    }
    ASSERT_EQ(plugin->setActive(false), kResultOk);
    ASSERT_EQ(plugin->setActive(true), kResultOk);
    Plugin& fresh = anotherWith(patch, 48000.0, longBlock);
    StereoBlock expected(longBlock);
    for (uint32 n = 0; n < 8; ++n) {
        run(block, -7.0f, 20 + n);
        expected.fill(20 + n, -7.0f);
        ASSERT_EQ(fresh.processor->process(expected.data), kResultOk);
        EXPECT_EQ(block.outL, expected.outL) << "block " << n << " after reactivation";
        EXPECT_EQ(block.outR, expected.outR) << "block " << n << " after reactivation";
    }
    EXPECT_NE(block.outL, std::vector<float>(longBlock, 0.0f));
}

// A block with one channel pointer null on either side, with bypass off and on: nothing
// is dereferenced and the outputs that exist keep what the host put there.
TEST_F(FaultTest, ANullChannelPointerLeavesTheBlockAlone)
{
    ASSERT_NO_FATAL_FAILURE(open());
    ParameterChanges changes;
    StereoBlock block(blockSize);
    block.data.inputParameterChanges = &changes;
    struct Case {
        bool output;
        int channel;
    };
    const Case cases[] = {{false, 0}, {false, 1}, {true, 0}, {true, 1}};
    for (double bypass : {0.0, 1.0}) {
        for (const Case& c : cases) {
            changes.clear();
            changes.add(876, 0, bypass);
            block.fill(4, -7.0f);
            float** pointers = c.output ? block.outputs : block.inputs;
            float* kept = pointers[c.channel];
            pointers[c.channel] = nullptr;
            EXPECT_EQ(plugin->processor->process(block.data), kResultOk);
            pointers[c.channel] = kept;
            EXPECT_TRUE(untouched(block)) << (c.output ? "output " : "input ") << c.channel << ", bypass " << bypass;
        }
    }
    // A complete block afterwards is processed.
    run(block, -7.0f, 5);
    EXPECT_FALSE(untouched(block));
}

// The rate shows only in the reverb: a patch that is heard at once.
TEST_F(FaultTest, NumbersThatAreNoSampleRatesAreRefusedAndTheOldSetupStays)
{
    constexpr double previous = 8000.0;
    const std::vector<uint8> patch = Patch().state();
    Plugin& reference = anotherWith(patch, previous);
    StereoBlock expected(blockSize);
    expected.fill(6, -7.0f);
    ASSERT_EQ(reference.processor->process(expected.data), kResultOk);
    Plugin& otherRate = anotherWith(patch, 11025.0);
    StereoBlock other(blockSize);
    other.fill(6, -7.0f);
    ASSERT_EQ(otherRate.processor->process(other.data), kResultOk);
    ASSERT_NE(other.outL, expected.outL) << "the patch does not show the rate";

    ASSERT_NO_FATAL_FAILURE(open(previous));
    ASSERT_EQ(loadState(plugin->component.get(), patch), kResultOk);
    StereoBlock block(blockSize);
    const double refused[] = {std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              0.0,
                              -0.0,
                              1e-300,
                              0.999,
                              -44100.0};
    for (double rate : refused) {
        ASSERT_EQ(plugin->setActive(false), kResultOk);
        testing::internal::CaptureStderr();
        EXPECT_EQ(plugin->setupProcessing(rate, blockSize), kResultFalse) << rate;
        EXPECT_NE(testing::internal::GetCapturedStderr(), "") << rate;
        ASSERT_EQ(plugin->setActive(true), kResultOk) << rate;
        run(block, -7.0f, 6);
        EXPECT_EQ(block.outL, expected.outL) << rate;
        EXPECT_EQ(block.outR, expected.outR) << rate;
    }

    ASSERT_EQ(plugin->setActive(false), kResultOk);
    for (double rate : {1.0, 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0,
                        176400.0, 192000.0, 352800.0, 384000.0, 705600.0, 768000.0, 1234567.8, 1.0e9})
        EXPECT_EQ(plugin->setupProcessing(rate, blockSize), kResultOk) << rate;
}

// The SDK validator's rate: about 4.7 GiB of delay lines, which a machine with 24 GiB holds.
TEST_F(FaultTest, TheValidatorsHugeSampleRateRuns)
{
    ASSERT_NO_FATAL_FAILURE(open(1234567.8));
    StereoBlock block(blockSize);
    run(block, -7.0f, 7);
    EXPECT_TRUE(allFinite(block));
    EXPECT_FALSE(untouched(block, 0.0f));
    EXPECT_FALSE(untouched(block));
}

// Only stereo in and out is processed, so nothing else is agreed on; after a refusal the
// buses stay stereo and blocks are processed as before.
TEST_F(FaultTest, OnlyStereoToStereoIsAccepted)
{
    ASSERT_NO_FATAL_FAILURE(open());
    using namespace SpeakerArr;
    struct Case {
        const char* what;
        std::vector<SpeakerArrangement> in, out;
        tresult result;
    };
    const SpeakerArrangement surround51 = 0x3F;
    const Case cases[] = {
        {"stereo/stereo", {kStereo}, {kStereo}, kResultTrue},
        {"mono/mono", {kMono}, {kMono}, kResultFalse},
        {"5.1/5.1", {surround51}, {surround51}, kResultFalse},
        {"stereo/mono", {kStereo}, {kMono}, kResultFalse},
        {"mono/stereo", {kMono}, {kStereo}, kResultFalse},
        {"two buses each way", {kStereo, kStereo}, {kStereo, kStereo}, kResultFalse},
        {"two inputs", {kStereo, kStereo}, {kStereo}, kResultFalse},
        {"none", {}, {}, kResultFalse},
    };
    StereoBlock block(blockSize);
    for (const Case& c : cases) {
        ASSERT_EQ(plugin->setActive(false), kResultOk);
        auto in = c.in;
        auto out = c.out;
        EXPECT_EQ(plugin->processor->setBusArrangements(in.data(), int32(in.size()), out.data(), int32(out.size())),
                  c.result)
            << c.what;
        for (BusDirection direction : {kInput, kOutput}) {
            SpeakerArrangement arrangement = 0;
            ASSERT_EQ(plugin->processor->getBusArrangement(direction, 0, arrangement), kResultTrue) << c.what;
            EXPECT_EQ(arrangement, kStereo) << c.what;
            BusInfo info{};
            ASSERT_EQ(plugin->component->getBusInfo(kAudio, direction, 0, info), kResultTrue) << c.what;
            EXPECT_EQ(info.channelCount, 2) << c.what;
        }
        ASSERT_EQ(plugin->setActive(true), kResultOk);
        run(block, -7.0f, 8);
        EXPECT_FALSE(untouched(block)) << c.what;
    }
}

// Blocks without a process context are processed; only the transport waits for a context.
// Every group is modulated and the patch is heard at once, so a start of the transport at
// the wrong block shows.
TEST_F(FaultTest, BlocksWithAndWithoutAContextEqualTheEngineDrivenDirectly)
{
    constexpr double rate = 8000.0;
    const std::vector<uint8> patch = Patch().state();
    Plugin& instance = anotherWith(patch, rate);
    DirectEngine direct(rate, blockSize);
    direct.load(patch);
    direct.activate();
    ParameterChanges changes;
    StereoBlock block(blockSize);
    block.data.inputParameterChanges = &changes;
    const uint32 playing = ProcessContext::kPlaying | ProcessContext::kTempoValid;
    const uint32 stopped = ProcessContext::kTempoValid;
    enum Context { none, play, stop };
    struct Step {
        Context context;
        ParamID id; // changed in this block, 877 for none
        double value;
    };
    const Step steps[] = {
        {none, 864, 1.0},   {none, 865, 1.0},   {none, 858, 0.4}, {play, 866, 1.0},  {none, 859, 0.3},
        {stop, 867, 1.0},   {none, 868, 1.0},   {none, 869, 1.0}, {play, 860, 0.2},  {play, 873, 0.3},
        {none, 871, 0.9},   {stop, 877, 0.0},   {none, 877, 0.0}, {play, 877, 0.0},  {none, 874, 0.7},
    };
    int index = 0;
    for (const Step& step : steps) {
        changes.clear();
        if (step.id < 877)
            changes.add(step.id, 3, step.value);
        block.context.state = step.context == play ? playing : stopped;
        block.data.processContext = step.context == none ? nullptr : &block.context;
        block.fill(uint32(30 + index), -7.0f);
        ASSERT_EQ(instance.processor->process(block.data), kResultOk);
        direct.block(block);
        EXPECT_FALSE(untouched(block)) << "step " << index;
        EXPECT_TRUE(direct.sameOutput(block)) << "step " << index;
        ++index;
    }
}

// However damaged a state is, one load prints one line, with the count of numbers that
// are not finite.
TEST_F(FaultTest, AStateLoadPrintsOneLine)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<uint8> defaults = saveState(plugin->component.get());
    struct Case {
        const char* what;
        std::vector<uint8> state;
        const char* says; // empty: nothing printed
    };
    auto allFloating = [&](double value) { return stateWith([value](uint32) { return value; }); };
    StateFields mixed(defaults);
    mixed.setNormalized(0, nan);
    mixed.setNormalized(300, inf);
    mixed.setNormalized(871, -inf);
    std::vector<uint8> shortAndDamaged = allFloating(nan);
    shortAndDamaged.resize(StateFields::offset(100) + 3);
    const Case cases[] = {
        {"every number NaN", allFloating(nan), "869 numbers"},
        {"every number +inf", allFloating(inf), "869 numbers"},
        {"three damaged", mixed.bytes, "3 numbers"},
        {"short and damaged", shortAndDamaged, "100 numbers"},
        {"short", std::vector<uint8>(defaults.begin(), defaults.end() - 1), "876 of 877"},
        {"clean", defaults, ""},
    };
    for (const Case& c : cases) {
        for (bool controller : {false, true}) {
            testing::internal::CaptureStderr();
            if (controller)
                loadControllerState(plugin->controller.get(), c.state);
            else
                loadState(plugin->component.get(), c.state);
            const std::string printed = testing::internal::GetCapturedStderr();
            const char* side = controller ? ", controller" : ", processor";
            if (*c.says == '\0') {
                EXPECT_EQ(printed, "") << c.what << side;
                continue;
            }
            EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << c.what << side << ": " << printed;
            EXPECT_EQ(printed.back(), '\n') << c.what << side;
            EXPECT_NE(printed.find(c.says), std::string::npos) << c.what << side << ": " << printed;
        }
    }
}

} // namespace
