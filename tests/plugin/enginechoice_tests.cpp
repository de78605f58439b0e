/*
 * Checks how an instruction-set level picks an engine build, and what a processor and the factory
 * do on chips that no build can run. The fixture installs a FakeChip through setChipIdentification
 * and clears the cached level before and after each test, so each test probes afresh and later
 * tests see the real machine. Tests may reassign `chip` before probing, since the installed
 * pointer is the member's address.
 */
#include "dsp/dspcore.hpp"
#include "platform/vst3/moduleentry.hpp"
#include "plugin/classids.hpp"
#include "plugin/enginechoice.hpp"
#include "plugin/instructionset.hpp"
#include "plugin/plugprocessor.hpp"
#include "tests/plugin/fakechip.hpp"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

using namespace Steinberg;
using namespace Steinberg::Synth;

namespace {

// typeid on the dereferenced pointer compares the exact dynamic type. A class derived from one of
// these three falls through to "another class".
const char* buildName(const DSPInterface* engine)
{
    if (!engine)
        return "none";
    if (typeid(*engine) == typeid(DSPCore_AVX512))
        return "DSPCore_AVX512";
    if (typeid(*engine) == typeid(DSPCore_AVX2))
        return "DSPCore_AVX2";
    if (typeid(*engine) == typeid(DSPCore_AVX))
        return "DSPCore_AVX";
    return "another class";
}

TEST(EngineChoice, EachLevelGetsTheBestBuildItRuns)
{
    struct Case {
        EngineKind kind;
        const char* build;
    };
    const Case none{EngineKind::none, "none"}, avx{EngineKind::avx, "DSPCore_AVX"},
        avx2{EngineKind::avx2, "DSPCore_AVX2"}, avx512{EngineKind::avx512, "DSPCore_AVX512"};
    // Levels 0–6 get no engine, level 7 gets AVX, levels 8–9 get AVX2 and level 10 gets AVX-512.
    // For example, level 9 expects DSPCore_AVX2.
    const Case expected[] = {none, none, none, none, none, none, none, avx, avx2, avx2, avx512};
    // An engine above this machine's level would end the test on an illegal instruction.
    const int runnable = instructionSetLevel();
    for (int level = 0; level <= 10; ++level) {
        EXPECT_EQ(engineKindFor(level), expected[level].kind) << "level " << level;
        // engineKindFor is checked for every level, but an engine is built only for levels this
        // machine can run.
        if (level <= runnable)
            EXPECT_STREQ(buildName(createEngine(level).get()), expected[level].build) << "level " << level;
    }
}

class UnsupportedChipTest : public ::testing::Test {
protected:
    // The chip is installed before the cached level is cleared, so the next probe reads the fake
    // registers.
    void SetUp() override
    {
        setChipIdentification(&chip);
        resetInstructionSetLevel();
    }
    void TearDown() override
    {
        setChipIdentification(nullptr);
        resetInstructionSetLevel();
    }

    TestChips::FakeChip chip = TestChips::chipWithoutAvx();
};

TEST_F(UnsupportedChipTest, TheProcessorIsRefusedWithTheMessageAndTheProcessGoesOn)
{
    // Standard error is captured so that the exact refusal message can be compared.
    testing::internal::CaptureStderr();
    FUnknown* processor = PlugProcessor::createInstance(nullptr);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(processor, nullptr);
    EXPECT_EQ(written, "\nError: Instruction set AVX or later not supported on this computer");
}

TEST_F(UnsupportedChipTest, TheFactoryAnswersAFailureAndStillMakesControllers)
{
    IPluginFactory* factory = GetPluginFactory();
    ASSERT_NE(factory, nullptr);
    // `obj` is preset to a non-null value, so the test shows that a failed createInstance clears
    // it.
    void* obj = reinterpret_cast<void*>(1);
    testing::internal::CaptureStderr();
    const tresult result = factory->createInstance(processorClassID, Vst::IComponent::iid, &obj);
    testing::internal::GetCapturedStderr();
    EXPECT_NE(result, kResultOk);
    EXPECT_EQ(obj, nullptr);

    FUnknown* controller = nullptr;
    ASSERT_EQ(factory->createInstance(controllerClassID, Vst::IEditController::iid,
                                      reinterpret_cast<void**>(&controller)),
              kResultOk);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->release(), 0u);
    EXPECT_EQ(factory->release(), 0u);
}

TEST_F(UnsupportedChipTest, AChipWithAvxButNoSavedStateIsRefusedToo)
{
    chip = TestChips::fullChip();
    // CPUID still reports AVX, but XCR0 bit 2 is cleared. The processor is refused and something
    // is printed.
    chip.xcr0 &= ~uint64_t(TestChips::b(2));
    testing::internal::CaptureStderr();
    EXPECT_EQ(PlugProcessor::createInstance(nullptr), nullptr);
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
}

TEST_F(UnsupportedChipTest, ProcessorsAfterTheFirstDoNotProbeAgain)
{
    chip = TestChips::fullChip();
    chip.leaf(7).ebx &= ~TestChips::b(16); // AVX2: the smallest engine that is not the host's
    FUnknown* first = PlugProcessor::createInstance(nullptr);
    ASSERT_NE(first, nullptr);
    // The probe count after the first creation must not move when a second processor is made,
    // because the level is probed once and cached.
    const int calls = chip.cpuidCalls;
    FUnknown* second = PlugProcessor::createInstance(nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(chip.cpuidCalls, calls);
    first->release();
    second->release();
}

} // namespace
