/*
 * Tests the function that grades the CPU into a level from 0 to 10 and caches the result. A fake
 * chip is installed in place of the real identification, one feature is changed, and the level is
 * probed. Each case in the table clears one bit named by its description, or lowers the highest
 * leaf, or removes a state bit the system saves. It then checks the level below that feature.
 * Further tests show that the extended-state read is skipped without OSXSAVE, that later calls
 * answer from the cache even at level 0, and that the real chip agrees with the compiler's
 * built-in detection.
 */
#include "plugin/instructionset.hpp"
#include "tests/plugin/fakechip.hpp"

#include <gtest/gtest.h>

#include <functional>

using namespace Steinberg::Synth;

namespace {

using namespace TestChips;

class ProbeTest : public ::testing::Test {
protected:
    // Every test starts with an empty cache. TearDown also removes the fake chip, so later tests
    // read the real one.
    void SetUp() override { resetInstructionSetLevel(); }
    void TearDown() override
    {
        setChipIdentification(nullptr);
        resetInstructionSetLevel();
    }

    int probe(const FakeChip& chip)
    {
        setChipIdentification(&chip);
        // Clears the cache after installing the chip, so this call really reads the fake chip and
        // not a level cached from earlier.
        resetInstructionSetLevel();
        return instructionSetLevel();
    }
};

struct LevelCase {
    const char* what;
    std::function<void(FakeChip&)> change;
    int level;
};

TEST_F(ProbeTest, EachMissingFeatureGivesTheLevelBelowIt)
{
    const LevelCase cases[] = {
        {"everything", [](FakeChip&) {}, 10},
        {"no leaves", [](FakeChip& c) { c.leaf(0).eax = 0; }, 0},
        {"no FPU", [](FakeChip& c) { c.leaf(1).edx &= ~b(0); }, 0},
        {"no MMX", [](FakeChip& c) { c.leaf(1).edx &= ~b(23); }, 0},
        {"no CMOV", [](FakeChip& c) { c.leaf(1).edx &= ~b(15); }, 0},
        {"no FXSR", [](FakeChip& c) { c.leaf(1).edx &= ~b(24); }, 0},
        {"no SSE", [](FakeChip& c) { c.leaf(1).edx &= ~b(25); }, 0},
        {"no SSE2", [](FakeChip& c) { c.leaf(1).edx &= ~b(26); }, 1},
        {"no SSE3", [](FakeChip& c) { c.leaf(1).ecx &= ~b(0); }, 2},
        {"no SSSE3", [](FakeChip& c) { c.leaf(1).ecx &= ~b(9); }, 3},
        {"no SSE4.1", [](FakeChip& c) { c.leaf(1).ecx &= ~b(19); }, 4},
        {"no SSE4.2", [](FakeChip& c) { c.leaf(1).ecx &= ~b(20); }, 5},
        {"no POPCNT", [](FakeChip& c) { c.leaf(1).ecx &= ~b(23); }, 5},
        {"no OSXSAVE", [](FakeChip& c) { c.leaf(1).ecx &= ~b(27); }, 6},
        {"system does not save SSE state", [](FakeChip& c) { c.xcr0 &= ~uint64_t(b(1)); }, 6},
        {"system does not save AVX state", [](FakeChip& c) { c.xcr0 &= ~uint64_t(b(2)); }, 6},
        {"no AVX", [](FakeChip& c) { c.leaf(1).ecx &= ~b(28); }, 6},
        {"no AVX2", [](FakeChip& c) { c.leaf(7).ebx &= ~b(5); }, 7},
        {"AVX2 without FMA", [](FakeChip& c) { c.leaf(1).ecx &= ~b(12); }, 7},
        {"highest leaf 6", [](FakeChip& c) { c.leaf(0).eax = 6; }, 7},
        {"no AVX-512F", [](FakeChip& c) { c.leaf(7).ebx &= ~b(16); }, 8},
        {"no opmask state", [](FakeChip& c) { c.leaf(0xD).eax &= ~b(5); }, 8},
        {"no upper ZMM state", [](FakeChip& c) { c.leaf(0xD).eax &= ~b(6); }, 8},
        {"highest leaf 0xC", [](FakeChip& c) { c.leaf(0).eax = 0xC; }, 8},
        {"system does not save ZMM16-31", [](FakeChip& c) { c.xcr0 &= ~uint64_t(b(7)); }, 8},
        {"system does not save opmask", [](FakeChip& c) { c.xcr0 &= ~uint64_t(b(5)); }, 8},
        {"no AVX-512VL", [](FakeChip& c) { c.leaf(7).ebx &= ~b(31); }, 9},
        {"no AVX-512BW", [](FakeChip& c) { c.leaf(7).ebx &= ~b(30); }, 9},
        {"no AVX-512DQ", [](FakeChip& c) { c.leaf(7).ebx &= ~b(17); }, 9},
    };
    for (const auto& c : cases) {
        FakeChip chip = fullChip();
        c.change(chip);
        EXPECT_EQ(probe(chip), c.level) << c.what;
    }
}

TEST_F(ProbeTest, XgetbvIsNotExecutedWithoutOsxsave)
{
    FakeChip chip = fullChip();
    chip.leaf(1).ecx &= ~b(27);
    EXPECT_EQ(probe(chip), 6);
    EXPECT_EQ(chip.xgetbvCalls, 0);
}

TEST_F(ProbeTest, LaterCallsAnswerFromTheCache)
{
    FakeChip chip = fullChip();
    chip.leaf(7).ebx &= ~b(16);
    ASSERT_EQ(probe(chip), 8);
    const int calls = chip.cpuidCalls;
    ASSERT_GT(calls, 0);

    chip.leaf(7).ebx |= b(16);
    // The feature was restored on the fake chip, but the cached 8 is returned without any further
    // identification calls. Only after a reset does the level read 10.
    EXPECT_EQ(instructionSetLevel(), 8);
    EXPECT_EQ(chip.cpuidCalls, calls);

    resetInstructionSetLevel();
    EXPECT_EQ(instructionSetLevel(), 10);
}

TEST_F(ProbeTest, AChipWithoutSseIsNotProbedAgain)
{
    FakeChip chip = fullChip();
    chip.leaf(1).edx &= ~b(25);
    ASSERT_EQ(probe(chip), 0);
    const int calls = chip.cpuidCalls;

    chip.leaf(1).edx |= b(25);
    // Level 0 is cached as well, so restoring SSE afterwards changes nothing until a reset.
    EXPECT_EQ(instructionSetLevel(), 0);
    EXPECT_EQ(chip.cpuidCalls, calls);
}

// The compiler's own feature detection is an independent reading of this chip.
TEST_F(ProbeTest, TheRealChipAgreesWithTheCompilersDetection)
{
    setChipIdentification(nullptr);
    resetInstructionSetLevel();
    const int level = instructionSetLevel();
    __builtin_cpu_init();
    int expected = 6;
    if (__builtin_cpu_supports("avx"))
        expected = 7;
    if (expected == 7 && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        expected = 8;
    if (expected == 8 && __builtin_cpu_supports("avx512f"))
        expected = __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw") &&
                           __builtin_cpu_supports("avx512dq")
                       ? 10
                       : 9;
    // The builtins checked here cannot tell the levels at or below 6 apart, so in that case only
    // an upper bound is checked.
    if (expected == 6)
        EXPECT_LE(level, 6);
    else
        EXPECT_EQ(level, expected);
}

} // namespace
