// The processor's block rules, driven with an engine that records what it is told.
#include "parameters/stateformat.hpp"
#include "plugin/classids.hpp"
#include "plugin/plugprocessor.hpp"
#include "tests/host/testhost.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Synth;
using TestHost::ParameterChanges;
using TestHost::StereoBlock;

namespace {

// Counters the spy engine writes into. They live in the fixture rather than in the engine, so they
// stay readable while the processor owns the engine and after it is destroyed; setups keeps every
// sample rate in the order setup received it.
struct Calls {
    std::vector<double> setups;
    int resets = 0;
    int startups = 0;
    int setParameters = 0;
    int processes = 0;
    int restarts = 0;
    // The table's dry value as setParameters saw it.
    double dryAtSetParameters = -1.0;
    // Length of the most recent process call, checked against the block size to show the engine
    // got the whole block.
    size_t processedLength = 0;
};

// Engine that counts every call into a shared Calls and whose output, input plus 10, can be told
// apart from a bypass copy (equal to the input), an untouched buffer (-7) and silence (0).
class SpyEngine : public DSPInterface {
public:
    SpyEngine(Calls& calls, bool setupFails) : calls(calls), setupFails(setupFails) {}

    // ready is cleared when the spy was built to fail, and the processor then answers activation
    // with kOutOfMemory and never calls the engine again.
    void setup(double sampleRate) override
    {
        calls.setups.push_back(sampleRate);
        ready = !setupFails;
    }
    void reset() override { ++calls.resets; }
    void restart() override { ++calls.restarts; }
    void startup() override { ++calls.startups; }
    void setParameters(float) override
    {
        ++calls.setParameters;
        // Reads the engine's parameter table at the moment of the call, so a test can check that
        // the table was already updated when the engine was told to use it.
        calls.dryAtSetParameters = param.value[ParameterID::dry]->getNormalized();
    }
    void process(size_t length, const float* in0, const float* in1, float* out0, float* out1) override
    {
        ++calls.processes;
        calls.processedLength = length;
        // The +10 offset is what later checks compare against, for example an input of 0.5 must
        // come out as 10.5.
        for (size_t i = 0; i < length; ++i) {
            out0[i] = in0[i] + 10.0f;
            out1[i] = in1[i] + 10.0f;
        }
        // at defaults to the largest size_t, which is never below a block length, so no sample is
        // replaced until a test sets it.
        if (poison.at < length)
            (poison.right ? out1 : out0)[poison.at] = poison.value;
    }

    // One output sample of every block replaced, as a runaway reverb gives it.
    struct Poison {
        size_t at = size_t(-1);
        bool right = false;
        float value = 0.0f;
    } poison;

private:
    Calls& calls;
    bool setupFails;
};

// Small enough that the per-sample loops stay short; the fixture's block and outputsUntouched both
// use it.
constexpr int32 blockSize = 64;

class ProcessorTest : public ::testing::Test {
protected:
    // Ownership of the engine moves into the processor, while spy keeps a raw pointer that stays
    // valid only as long as the processor lives.
    void make(bool setupFails = false)
    {
        auto engine = std::make_unique<SpyEngine>(calls, setupFails);
        spy = engine.get();
        processor = new PlugProcessor(std::move(engine));
        ASSERT_EQ(processor->initialize(&host), kResultOk);
    }

    // processor may be null here, because the startup test destroys each processor itself and
    // clears the pointer.
    void TearDown() override
    {
        if (processor) {
            processor->terminate();
            processor->release();
        }
    }

    // The buses are set to stereo before activation because the processor refuses any other
    // layout; the activation result is returned so a failing engine can be checked for
    // kOutOfMemory.
    tresult activate()
    {
        Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
        Vst::SpeakerArrangement stereo2 = Vst::SpeakerArr::kStereo;
        EXPECT_EQ(processor->setBusArrangements(&stereo, 1, &stereo2, 1), kResultTrue);
        return processor->setActive(true);
    }

    // Runs the block and answers whether its outputs are still as filled.
    static bool outputsUntouched(const StereoBlock& b, float fill = -7.0f)
    {
        // Only the first blockSize samples are compared. With fill 0.0f the same check answers
        // whether the block was silenced rather than left alone.
        for (int32 i = 0; i < blockSize; ++i)
            if (b.outL[i] != fill || b.outR[i] != fill)
                return false;
        return true;
    }
    // Same check on the fixture's own block.
    bool outputsUntouched(float fill = -7.0f) const { return outputsUntouched(block, fill); }

    // Reads the processor's saved state back into a fresh parameter table. The stream is rewound
    // because getState leaves it after the bytes it wrote, and reading from there would find
    // nothing.
    double stored(ParameterID id)
    {
        MemoryStream stream;
        EXPECT_EQ(processor->getState(&stream), kResultOk);
        auto table = tryMakeGlobalParameter();
        stream.seek(0, IBStream::kIBSeekSet);
        EXPECT_EQ(ParameterStateFormat::readState(*table, &stream), kResultOk);
        return table->value[id]->getNormalized();
    }

    TestHost::HostApplication host;
    Calls calls;
    PlugProcessor* processor = nullptr;
    SpyEngine* spy = nullptr;
    StereoBlock block{blockSize};
    ParameterChanges changes;
};

// Two points for dry, 0.2 at offset 10 and 0.8 at offset 100 (past the end of the 64-sample
// block): the engine already sees 0.8 at setParameters, so the points are not spread over the
// block.
TEST_F(ProcessorTest, OnlyTheLastPointOfAQueueCountsAndBeforeTheBlock)
{
    make();
    ASSERT_EQ(activate(), kResultOk);
    changes.add(ParameterID::dry, 10, 0.2);
    changes.add(ParameterID::dry, 100, 0.8);
    block.data.inputParameterChanges = &changes;
    block.fill(1, -7.0f);
    processor->process(block.data);
    EXPECT_DOUBLE_EQ(calls.dryAtSetParameters, 0.8);
    EXPECT_DOUBLE_EQ(stored(ParameterID::dry), 0.8);
}

// Snapshot of the state before any of the unusable entries arrive.
TEST_F(ProcessorTest, ChangesOutsideTheTableAndEmptyEntriesAreSkipped)
{
    make();
    ASSERT_EQ(activate(), kResultOk);
    MemoryStream before;
    ASSERT_EQ(processor->getState(&before), kResultOk);

    // A null entry, three ids that are not in the table (877, 900, 0xFFFFFFFF) and an empty queue
    // for wet must all leave the state byte-for-byte as it was.
    ASSERT_TRUE(changes.addNullEntry());
    changes.add(877, 0, 1.0);
    changes.add(900, 0, 1.0);
    changes.add(0xFFFFFFFF, 0, 1.0);
    int32 index = 0;
    changes.addParameterData(ParameterID::wet, index); // a queue with no points
    block.data.inputParameterChanges = &changes;
    block.fill(1, -7.0f);
    EXPECT_EQ(processor->process(block.data), kResultOk);

    MemoryStream after;
    ASSERT_EQ(processor->getState(&after), kResultOk);
    EXPECT_EQ(before.bytes(), after.bytes());

    // The entries after the skipped ones still count.
    changes.add(ParameterID::bypass, 3, 1.0);
    // The bypass entry is appended after the skipped ones in the same list, so it is only reached
    // if skipping moves on instead of stopping.
    processor->process(block.data);
    EXPECT_DOUBLE_EQ(stored(ParameterID::bypass), 1.0);
}

// The block's default context counts as playing, so the first block gives the one startup the rest
// of the test builds on.
TEST_F(ProcessorTest, WithoutContextTheBlockRunsAndTheTransportWaits)
{
    make();
    ASSERT_EQ(activate(), kResultOk);
    block.fill(1, -7.0f);
    processor->process(block.data); // playing: one startup
    ASSERT_EQ(calls.startups, 1);
    // Copy of the counters, to measure exactly one more setParameters and one more process in the
    // block without a context.
    const Calls withContext = calls;

    changes.add(ParameterID::dry, 0, 0.3);
    block.data.inputParameterChanges = &changes;
    block.data.processContext = nullptr;
    block.fill(2, -7.0f);
    EXPECT_EQ(processor->process(block.data), kResultOk);
    EXPECT_DOUBLE_EQ(calls.dryAtSetParameters, 0.3);
    EXPECT_EQ(calls.setParameters, withContext.setParameters + 1);
    EXPECT_EQ(calls.processes, withContext.processes + 1);
    EXPECT_EQ(block.outL[5], block.inL[5] + 10.0f);
    EXPECT_EQ(calls.startups, 1);

    // The transport state from before the gap still stands: no new start.
    block.data.processContext = &block.context;
    // Back to a playing context: it matches the state remembered from before the gap, so there is
    // no second startup.
    block.data.inputParameterChanges = nullptr;
    processor->process(block.data);
    EXPECT_EQ(calls.startups, 1);

    // Nor does a block without a context stop it.
    block.context.state = Vst::ProcessContext::kTempoValid;
    // A stopped block followed by one without a context still counts as stopped, so the next
    // playing block is a new start and gives startup number two.
    processor->process(block.data);
    block.data.processContext = nullptr;
    processor->process(block.data);
    block.data.processContext = &block.context;
    block.context.state = Vst::ProcessContext::kPlaying;
    processor->process(block.data);
    EXPECT_EQ(calls.startups, 2);
}

// Only a block whose output is not finite is silenced, and the engine restarts once for it.
TEST_F(ProcessorTest, ABlockThatIsNotFiniteGoesSilentAndTheEngineRestarts)
{
    // Non-finite outputs (NaN, either infinity, a signalling NaN) must be silenced, while extreme
    // finite values (the largest float, the smallest subnormal) pass through unchanged.
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        SpyEngine::Poison poison;
        bool bypass;
        bool silenced;
    };
    const Case cases[] = {
        {"NaN first on the left", {0, false, std::numeric_limits<float>::quiet_NaN()}, false, true},
        {"+inf last on the right", {blockSize - 1, true, inf}, false, true},
        {"-inf inside on the left", {17, false, -inf}, false, true},
        {"a signalling NaN", {30, true, std::numeric_limits<float>::signaling_NaN()}, false, true},
        {"the largest finite number", {3, false, std::numeric_limits<float>::max()}, false, false},
        {"the smallest subnormal", {4, true, std::numeric_limits<float>::denorm_min()}, false, false},
        {"bypass: the engine is not asked", {0, false, inf}, true, false},
    };
    make();
    ASSERT_EQ(activate(), kResultOk);
    // One processor serves every case, so each case sets bypass explicitly and compares the
    // restart count with its own value from before.
    for (const Case& c : cases) {
        spy->poison = c.poison;
        changes.clear();
        changes.add(ParameterID::bypass, 0, c.bypass ? 1.0 : 0.0);
        block.data.inputParameterChanges = &changes;
        block.fill(8, -7.0f);
        const int restartsBefore = calls.restarts;
        EXPECT_EQ(processor->process(block.data), kResultOk) << c.what;
        EXPECT_EQ(calls.restarts, restartsBefore + (c.silenced ? 1 : 0)) << c.what;
        // A silenced block is all zeros; a block that is not silenced still holds the +10 engine
        // output or the bypass copy, so it is never all zero.
        EXPECT_EQ(outputsUntouched(0.0f), c.silenced) << c.what;
        if (!c.silenced && !c.bypass) {
            EXPECT_EQ((c.poison.right ? block.outR : block.outL)[c.poison.at], c.poison.value) << c.what;
        }

        // The next block is the engine's again.
        spy->poison = {};
        // No parameter changes here, so bypass keeps the value the case set, and the expected
        // first sample is either the input copy or input plus 10.
        block.data.inputParameterChanges = nullptr;
        block.fill(9, -7.0f);
        processor->process(block.data);
        EXPECT_EQ(block.outL[0], c.bypass ? block.inL[0] : block.inL[0] + 10.0f) << c.what;
    }
}

TEST_F(ProcessorTest, StartupRunsWhenTheTransportStartsPlaying)
{
    enum Step { play, stop, reactivate };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int startups;
    };
    const Case cases[] = {
        {"playing twice", {play, play}, 1},
        {"stopped", {stop, stop}, 0},
        {"stopped then playing", {stop, play}, 1},
        {"playing, stopped, playing", {play, stop, play}, 2},
        {"playing on across a reactivation", {play, reactivate, play}, 2},
    };
    for (const auto& c : cases) {
        // Each case starts from fresh counters and a fresh processor, so startups count only that
        // case's steps.
        calls = Calls();
        make();
        ASSERT_EQ(activate(), kResultOk);
        for (Step step : c.steps) {
            if (step == reactivate) {
                processor->setActive(false);
                processor->setActive(true);
                continue;
            }
            // Play sets kPlaying together with kTempoValid; stop keeps only kTempoValid, so only
            // the playing bit differs between the two.
            block.context.state = step == play ? (Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid)
                                               : Vst::ProcessContext::kTempoValid;
            block.fill(1, 0.0f);
            processor->process(block.data);
        }
        EXPECT_EQ(calls.startups, c.startups) << c.what;
        // The processor is torn down inside the loop and the pointer cleared, so TearDown does not
        // release it a second time.
        processor->terminate();
        processor->release();
        processor = nullptr;
    }
}

// Each case spoils one property of an otherwise good stereo block. Parameter changes are still
// applied, but the engine is not run and the outputs keep their -7 fill rather than being
// silenced.
TEST_F(ProcessorTest, BlocksItCannotUseAreLeftAlone)
{
    struct Case {
        const char* what;
        std::function<void(StereoBlock&)> change;
    };
    const Case cases[] = {
        {"no samples", [](StereoBlock& b) { b.data.numSamples = 0; }},
        {"no inputs", [](StereoBlock& b) { b.data.numInputs = 0; }},
        {"no outputs", [](StereoBlock& b) { b.data.numOutputs = 0; }},
        {"mono input", [](StereoBlock& b) { b.inputBus.numChannels = 1; }},
        {"mono output", [](StereoBlock& b) { b.outputBus.numChannels = 1; }},
        {"64-bit samples", [](StereoBlock& b) { b.data.symbolicSampleSize = Vst::kSample64; }},
    };
    make();
    ASSERT_EQ(activate(), kResultOk);
    for (const auto& c : cases) {
        // A fresh block per case, so one case's change does not carry into the next.
        StereoBlock b(blockSize);
        b.fill(3, -7.0f);
        c.change(b);
        const int setParametersBefore = calls.setParameters;
        const int processesBefore = calls.processes;
        changes.clear();
        changes.add(ParameterID::dry, 0, 0.25);
        b.data.inputParameterChanges = &changes;
        EXPECT_EQ(processor->process(b.data), kResultOk) << c.what;
        EXPECT_TRUE(outputsUntouched(b)) << c.what;
        EXPECT_EQ(calls.setParameters, setParametersBefore + 1) << c.what;
        EXPECT_EQ(calls.processes, processesBefore) << c.what;
        EXPECT_DOUBLE_EQ(calls.dryAtSetParameters, 0.25) << c.what;
    }
}

TEST_F(ProcessorTest, AStereoBlockRunsTheEngine)
{
    make();
    ASSERT_EQ(activate(), kResultOk);
    block.fill(4, -7.0f);
    processor->process(block.data);
    EXPECT_EQ(calls.processes, 1);
    EXPECT_EQ(calls.processedLength, size_t(blockSize));
    for (int32 i = 0; i < blockSize; ++i) {
        EXPECT_EQ(block.outL[i], block.inL[i] + 10.0f);
        EXPECT_EQ(block.outR[i], block.inR[i] + 10.0f);
    }
}

// Bypass with separate buffers copies each input sample into the outputs.
TEST_F(ProcessorTest, BypassCopiesTheInputAndInPlaceLeavesItAsItCame)
{
    make();
    ASSERT_EQ(activate(), kResultOk);
    changes.add(ParameterID::bypass, 0, 1.0);
    block.data.inputParameterChanges = &changes;
    block.fill(5, -7.0f);
    processor->process(block.data);
    EXPECT_EQ(block.outL, block.inL);
    EXPECT_EQ(block.outR, block.inR);

    block.fill(6, -7.0f);
    const std::vector<float> left = block.inL;
    const std::vector<float> right = block.inR;
    // In place, the outputs share the input buffers: the input must come back unchanged and the
    // separate output vectors are never written. The engine is not called in either block.
    block.useInPlace(true);
    processor->process(block.data);
    EXPECT_EQ(block.inL, left);
    EXPECT_EQ(block.inR, right);
    EXPECT_TRUE(outputsUntouched());
    EXPECT_EQ(calls.processes, 0);
}

TEST_F(ProcessorTest, ActivationUsesTheStoredSampleRate)
{
    make();
    // Activating without setupProcessing gives the engine 44100, and deactivating resets it once.
    ASSERT_EQ(processor->setActive(true), kResultOk);
    ASSERT_EQ(processor->setActive(false), kResultOk);
    EXPECT_EQ(calls.resets, 1);

    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 512, 96000.0};
    ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
    ASSERT_EQ(processor->setActive(true), kResultOk);
    EXPECT_EQ(calls.setups, (std::vector<double>{44100.0, 96000.0}));

    // A 64-bit setup is refused with kResultFalse.
    Vst::ProcessSetup wide{Vst::kRealtime, Vst::kSample64, 512, 48000.0};
    EXPECT_EQ(processor->setupProcessing(wide), kResultFalse);
}

TEST_F(ProcessorTest, AnEngineWithoutItsMemoryIsLeftAloneAndGivesSilence)
{
    // The spy's setup fails, so activation reports kOutOfMemory.
    make(true);
    EXPECT_EQ(activate(), kOutOfMemory);
    for (bool bypass : {false, true}) {
        changes.clear();
        changes.add(ParameterID::bypass, 0, bypass ? 1.0 : 0.0);
        block.data.inputParameterChanges = &changes;
        block.fill(7, -7.0f);
        EXPECT_EQ(processor->process(block.data), kResultOk);
        EXPECT_TRUE(outputsUntouched(0.0f)) << "bypass " << bypass;
    }
    // Unlike an unusable block, even the parameter changes are held back: the engine is never
    // called at all, whatever the bypass value.
    EXPECT_EQ(calls.startups, 0);
    EXPECT_EQ(calls.setParameters, 0);
    EXPECT_EQ(calls.processes, 0);
}

TEST_F(ProcessorTest, OnlyStereoBusesAreAgreedOn)
{
    using namespace Vst::SpeakerArr;
    struct Case {
        std::vector<Vst::SpeakerArrangement> in, out;
        tresult result;
    };
    // Only exactly one stereo input and one stereo output are accepted; mono, mixed, two buses or
    // none are refused.
    const Case cases[] = {
        {{kStereo}, {kStereo}, kResultTrue}, {{kMono}, {kMono}, kResultFalse},
        {{kStereo}, {kMono}, kResultFalse},  {{kStereo, kStereo}, {kStereo}, kResultFalse},
        {{}, {}, kResultFalse},
    };
    make();
    for (const auto& c : cases) {
        // Copies, because the call takes non-const pointers.
        auto in = c.in;
        auto out = c.out;
        EXPECT_EQ(processor->setBusArrangements(in.data(), int32(in.size()), out.data(), int32(out.size())), c.result)
            << in.size() << " in, " << out.size() << " out";
    }
    // Null arrays are refused, and the refused layouts before them leave the stereo layout from
    // the first case in place.
    EXPECT_EQ(processor->setBusArrangements(nullptr, 1, nullptr, 1), kResultFalse);
    Vst::SpeakerArrangement arrangement = 0;
    ASSERT_EQ(processor->getBusArrangement(Vst::kOutput, 0, arrangement), kResultOk);
    EXPECT_EQ(arrangement, kStereo);
}

// Controller class id, names, channel counts and flags of the two audio buses, and no event buses.
TEST_F(ProcessorTest, NamesItsControllerAndBuses)
{
    make();
    TUID cid{};
    ASSERT_EQ(processor->getControllerClassId(cid), kResultTrue);
    EXPECT_EQ(FUID(cid), controllerClassID);
    Vst::BusInfo info{};
    ASSERT_EQ(processor->getBusInfo(Vst::kAudio, Vst::kInput, 0, info), kResultOk);
    EXPECT_EQ(TestHost::toUtf8(info.name), "StereoInput");
    EXPECT_EQ(info.channelCount, 2);
    EXPECT_EQ(info.flags, uint32(Vst::BusInfo::kDefaultActive));
    ASSERT_EQ(processor->getBusInfo(Vst::kAudio, Vst::kOutput, 0, info), kResultOk);
    EXPECT_EQ(TestHost::toUtf8(info.name), "StereoOutput");
    EXPECT_EQ(processor->getBusCount(Vst::kEvent, Vst::kInput), 0);
}

} // namespace
