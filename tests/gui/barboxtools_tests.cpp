// The bar graph's key tools as operations on the value array, and the undo ring.
#include "gui/barboxtools.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>

using namespace VSTGUI;

namespace {

using Values = std::vector<double>;

// The largest size_t, passed as k when no bar is meant; with it "d" still resets every bar and "f"
// leaves the array as it was.
constexpr size_t none = size_t(-1);
// Arithmetic tools are checked to a few units in the last place of their inputs.
constexpr double arithmetic = 1e-12;

// One call to applyBarTool and its answer: the key, the line z, the bars, the bar index k and the
// expected array. A tolerance of 0 asks for exact equality, which the cases use for tools that
// only copy, sort, rotate or set fixed levels. Empty defaults become 0.5 for every bar when the
// case runs.
struct ToolCase {
    const char* name;
    BarKey key;
    double z;
    Values input;
    size_t k;
    Values expected;
    double tolerance = arithmetic;
    Values defaults = {};
};

// The step only matters for BarTool::decrease, where the key test below shows it is the digit
// typed.
BarKey key(BarTool tool, int step = 1) { return BarKey{tool, step}; }

// Worked traces: "a clamps" reflects 0.1 about 0.8 to 1.5 and clamps it to 1, while 0.9 goes to
// 0.7. In "f runs left to right" each bar becomes the mean of its already filtered left neighbour,
// itself and its right neighbour, with z for a missing one: (0+1+0)/3 = 1/3, then (1/3+0+0)/3 =
// 1/9. In "1 toward the line", 0.1 becomes 0.5 - 0.9 * 0.4 = 0.14. The "E" cases fit a factor of
// 0.9 + 0.1 * (i + 1) / 4 for the whole array's index i.
const ToolCase toolCases[] = {
    {"a reflects every other bar from k", key(BarTool::alternateSign), 0.5, {0.2, 0.2, 0.2}, 0, {0.8, 0.2, 0.8}},
    {"a from bar 1", key(BarTool::alternateSign), 0.5, {0.2, 0.2, 0.2, 0.2}, 1, {0.2, 0.8, 0.2, 0.8}},
    {"a clamps", key(BarTool::alternateSign), 0.8, {0.1, 0.9, 0.9}, 0, {1, 0.9, 0.7}},
    {"d resets all, whatever k", key(BarTool::resetToDefault), 0, {0.1, 0.2, 0.3}, none, {0.5, 1, 0},
     0, {0.5, 1, 0}},
    {"D at 0 gives 0.5 from k", key(BarTool::toggleMinMidMax), 0, {0.3, 0, 0.9, 0.1}, 1, {0.3, 0.5, 0.5, 0.5}, 0},
    {"D at 0.5 gives 1", key(BarTool::toggleMinMidMax), 0, {0.5, 0.2}, 0, {1, 1}, 0},
    {"D at 1 gives 0", key(BarTool::toggleMinMidMax), 0, {1, 0.2}, 0, {0, 0}, 0},
    {"D past the end does nothing", key(BarTool::toggleMinMidMax), 0, {0, 0.2}, 2, {0, 0.2}, 0},
    {"e shrinks by (i+1)^(1/16)", key(BarTool::emphasizeLow), 0, {1, 1, 1}, 1,
     {1, 1 / std::pow(2.0, 0.0625), 1 / std::pow(3.0, 0.0625)}},
    {"e around the line", key(BarTool::emphasizeLow), 0.5, {0, 1}, 0, {0, 0.5 + 0.5 / std::pow(2.0, 0.0625)}},
    // (i + 1) / N divides as real numbers: the factor grows from 0.925 to 1.
    {"E ramps the factor", key(BarTool::emphasizeHigh), 0, {1, 1, 1, 1}, 0, {0.925, 0.95, 0.975, 1}},
    {"E around the line from k", key(BarTool::emphasizeHigh), 0.5, {0, 0, 0, 1}, 2, {0, 0, 0.5 - 0.5 * 0.975, 1}},
    {"f runs left to right in place", key(BarTool::lowpass), 0, {1, 0, 0, 0}, 0,
     {1.0 / 3, 1.0 / 9, 1.0 / 27, 1.0 / 81}},
    {"f from k reads the bar before it", key(BarTool::lowpass), 0, {0.9, 0, 0}, 1, {0.9, 0.3, 0.1}},
    {"f missing neighbours sit on the line", key(BarTool::lowpass), 0.5, {0.8}, 0, {0.6}},
    {"F missing neighbours are the bar", key(BarTool::highpass), 0, {0, 1, 0}, 0, {0, 1, 0}},
    {"F sharpens", key(BarTool::highpass), 0.5, {0.5, 0.6, 0.5, 0.5}, 0, {0.45, 0.625, 0.4375, 0.53125}},
    {"i mirrors within the band", key(BarTool::invertInRange), 0, {0.2, 0.5, 0.9}, 0, {0.9, 0.6, 0.2}},
    {"i on both sides", key(BarTool::invertInRange), 0.5, {0.1, 0.3, 0.6, 0.8}, 0, {0.3, 0.1, 0.8, 0.6}},
    // A bar on the line widens both bands to the line itself.
    {"i with a bar on the line", key(BarTool::invertInRange), 0.5, {0.3, 0.5, 0.8}, 0, {0.5, 0.8, 0.5}},
    {"i from k", key(BarTool::invertInRange), 0, {0.7, 0.2, 0.4}, 1, {0.7, 0.4, 0.2}},
    {"I flips each side", key(BarTool::invertFull), 0.5, {0.2, 0.5, 0.9}, 0, {0.3, 1, 0.6}},
    {"I under a low line", key(BarTool::invertFull), 0.2, {0.1, 0.0}, 0, {0.1, 0.2}},
    {"n keeps the nearest", key(BarTool::normalizePreserveMin), 0, {0.2, 0.5}, 0, {0.2, 1}},
    {"n below the line", key(BarTool::normalizePreserveMin), 0.5, {0.1, 0.3, 0.5}, 0, {0, 0.3, 0.5}},
    {"n one distance per side", key(BarTool::normalizePreserveMin), 0.5, {0.4, 0.4, 0.7}, 0, {0, 0, 1}},
    {"N fills the half", key(BarTool::normalizeFull), 0, {0.2, 0.5}, 0, {0, 1}},
    {"N on a line at 0.5", key(BarTool::normalizeFull), 0.5, {0.1, 0.3, 0.5, 0.7}, 0, {0, 0.5, 0.5, 1}},
    {"N from k", key(BarTool::normalizeFull), 0, {0.3, 0.2, 0.4, 0.6}, 1, {0.3, 0, 0.5, 1}},
    {"s sorts from k, largest first", key(BarTool::sortDescending), 0, {0.1, 0.3, 0.9, 0.2}, 1,
     {0.1, 0.9, 0.3, 0.2}, 0},
    {"S sorts ascending", key(BarTool::sortAscending), 0, {0.4, 0.3, 0.9, 0.2}, 0, {0.2, 0.3, 0.4, 0.9}, 0},
    {", on the last bar rotates all", key(BarTool::rotateBack), 0, {1, 2, 3, 4}, 3, {2, 3, 4, 1}, 0},
    {", on bar 1", key(BarTool::rotateBack), 0, {1, 2, 3, 4}, 1, {1, 3, 4, 2}, 0},
    {", past the end", key(BarTool::rotateBack), 0, {1, 2, 3, 4}, 4, {1, 2, 3, 4}, 0},
    {". on bar 0 rotates all", key(BarTool::rotateForward), 0, {1, 2, 3, 4}, 0, {4, 1, 2, 3}, 0},
    {". on bar 2", key(BarTool::rotateForward), 0, {1, 2, 3, 4}, 2, {3, 1, 2, 4}, 0},
    {". past the end", key(BarTool::rotateForward), 0, {1, 2, 3, 4}, 7, {1, 2, 3, 4}, 0},
    {"3 decreases every third bar", key(BarTool::decrease, 3), 0, {1, 1, 1, 1, 1, 1, 1, 1}, 1,
     {1, 0.9, 1, 1, 0.9, 1, 1, 0.9}},
    {"1 toward the line", key(BarTool::decrease, 1), 0.5, {0.1, 0.9}, 0, {0.14, 0.86}},
    {"9 from the last bar", key(BarTool::decrease, 9), 0, {1, 1}, 1, {1, 0.9}},
    {"e past the end", key(BarTool::emphasizeLow), 0, {1, 1}, 2, {1, 1}, 0},
    {"f with no bar", key(BarTool::lowpass), 0, {1, 1}, none, {1, 1}, 0},
};

// Every table case runs on a fresh copy of its input, so the cases cannot leak into one another.
TEST(BarBoxTools, EachDeterministicToolGivesItsArray)
{
    for (const ToolCase& c : toolCases) {
        SCOPED_TRACE(c.name);
        Values v = c.input;
        const Values defaults = c.defaults.empty() ? Values(v.size(), 0.5) : c.defaults;
        // The array is changed in place. The seed is fixed at 1 because none of these tools draw
        // random numbers.
        applyBarTool(c.key, v, defaults, c.k, c.z, 1);
        ASSERT_EQ(v.size(), c.expected.size());
        for (size_t i = 0; i < v.size(); ++i) {
            // With a tolerance of 0 the check is exact. Otherwise the check allows arithmetic
            // rounding, or the wider tolerance a case sets for itself.
            if (c.tolerance == 0)
                EXPECT_EQ(v[i], c.expected[i]) << "bar " << i;
            else
                EXPECT_NEAR(v[i], c.expected[i], c.tolerance) << "bar " << i;
        }
    }
}

// barKeyFor maps a character and a modifier mask to a tool. The cases show the shifted tool is
// chosen only when Shift is the sole modifier, whatever the letter's case. Digits 1 to 9 give
// decrease with that step, and 0, unmapped letters and non-letters give nothing.
TEST(BarBoxTools, KeysNameToolsInEitherCaseShiftedOnlyByShiftAlone)
{
    // The bit values this test passes as the modifier mask.
    constexpr uint8_t shift = 1, alt = 2, super = 4, control = 8;
    struct Case {
        int32_t character;
        uint8_t modifier;
        std::optional<BarKey> expected;
    };
    const Case cases[] = {
        {'d', 0, BarKey{BarTool::resetToDefault}},
        {'d', shift, BarKey{BarTool::toggleMinMidMax}},
        // The X11 layer reports Shift+d as 'D' with Shift; Caps Lock gives 'D' alone.
        {'D', shift, BarKey{BarTool::toggleMinMidMax}},
        {'D', 0, BarKey{BarTool::resetToDefault}},
        // Any other modifier, with Shift or without, leaves the plain tool.
        {'D', shift | control, BarKey{BarTool::resetToDefault}},
        {'z', control, BarKey{BarTool::undo}},
        {'Z', shift | control, BarKey{BarTool::undo}},
        {'s', control, BarKey{BarTool::sortDescending}},
        {'S', shift | control, BarKey{BarTool::sortDescending}},
        {'r', alt, BarKey{BarTool::randomize}},
        {'d', super, BarKey{BarTool::resetToDefault}},
        {'e', shift | super, BarKey{BarTool::emphasizeLow}},
        {'Z', shift, BarKey{BarTool::redo}},
        {'E', shift, BarKey{BarTool::emphasizeHigh}},
        {'F', shift, BarKey{BarTool::highpass}},
        {'I', shift, BarKey{BarTool::invertFull}},
        {'N', shift, BarKey{BarTool::normalizeFull}},
        {'R', shift, BarKey{BarTool::sparseRandomize}},
        {'S', shift, BarKey{BarTool::sortAscending}},
        {'T', shift, BarKey{BarTool::randomWalkToZero}},
        {'t', shift | alt, BarKey{BarTool::randomWalk}},
        {'A', shift, BarKey{BarTool::alternateSign}},
        {'P', shift, BarKey{BarTool::permute}},
        {',', 0, BarKey{BarTool::rotateBack}},
        {'.', shift, BarKey{BarTool::rotateForward}},
        {'1', 0, BarKey{BarTool::decrease, 1}},
        {'7', shift, BarKey{BarTool::decrease, 7}},
        {'0', 0, std::nullopt},
        {'b', 0, std::nullopt},
        {'[', 0, std::nullopt}, // just past 'Z'
        {'@', 0, std::nullopt}, // just before 'A'
        {0, 0, std::nullopt},
    };
    // The trace prints the character and the mask, so a failing case can be told apart from the
    // others.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, char(c.character)) + " modifier " + std::to_string(c.modifier));
        EXPECT_EQ(barKeyFor(c.character, c.modifier), c.expected);
    }
}

// Random tools: what must hold whatever the draws.
TEST(BarBoxTools, RandomToolsKeepTheirPromises)
{
    // A fixed seed makes all fifty rounds repeat exactly from run to run.
    std::mt19937 pick(20240611);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int round = 0; round < 50; ++round) {
        // The array has 1 to 256 bars, k lies inside it, and both z and the tool's own seed are
        // drawn as well.
        const size_t n = 1 + pick() % 256;
        Values start(n);
        for (double& x : start)
            x = unit(pick);
        const size_t k = pick() % n;
        const double z = unit(pick);
        const uint32_t seed = pick();
        SCOPED_TRACE("round " + std::to_string(round) + " n " + std::to_string(n) + " k " + std::to_string(k));

        // Each random tool starts from the same array, so the rounds compare like with like.
        for (BarTool tool : {BarTool::permute, BarTool::randomize, BarTool::sparseRandomize, BarTool::randomWalk,
                             BarTool::randomWalkToZero}) {
            Values v = start;
            applyBarTool(BarKey{tool}, v, Values(n, 0.5), k, z, seed);
            // Whatever the draws, every bar stays within 0 to 1.
            for (double x : v) {
                EXPECT_GE(x, 0.0);
                EXPECT_LE(x, 1.0);
            }
            // No random tool may touch a bar before k.
            EXPECT_TRUE(std::equal(v.begin(), v.begin() + k, start.begin())) << "bars before k changed";
            // A permutation from k on keeps the same values and only reorders them, so both sorted
            // tails must match.
            if (tool == BarTool::permute) {
                Values a(start.begin() + k, start.end()), b(v.begin() + k, v.end());
                std::sort(a.begin(), a.end());
                std::sort(b.begin(), b.end());
                EXPECT_EQ(a, b);
            }
            // A random walk moves each bar by less than 0.01.
            if (tool == BarTool::randomWalk) {
                for (size_t i = k; i < n; ++i)
                    EXPECT_LT(std::abs(v[i] - start[i]), 0.01);
            }
            // The step toward z scales with the bar's distance from it. For example, a bar at 0.2
            // with z at 0.9 may move at most 0.02 * (0.7 + 0.5) = 0.024.
            if (tool == BarTool::randomWalkToZero) {
                for (size_t i = k; i < n; ++i)
                    EXPECT_LE(std::abs(v[i] - start[i]), 0.02 * (std::abs(z - start[i]) + 0.5));
            }
        }
    }
}

// Every bar starts at 0.5, so a bar counts as changed only if the tool moved it off 0.5. The count
// is summed over forty seeds of 256 bars each.
TEST(BarBoxTools, SparseRandomizeChangesAboutOneBarInTen)
{
    size_t changed = 0, total = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        Values v(256, 0.5);
        applyBarTool(BarKey{BarTool::sparseRandomize}, v, v, 0, 0, seed);
        changed += size_t(std::count_if(v.begin(), v.end(), [](double x) { return x != 0.5; }));
        total += v.size();
    }
    // 10240 bars at 1 in 10: the count lies within 5 standard deviations (about 150) of 1024.
    EXPECT_GT(changed, 870u);
    EXPECT_LT(changed, 1180u);
}

// Identical inputs with the same seed must give identical arrays, while a different seed must give
// a different array.
TEST(BarBoxTools, RandomToolsDependOnTheSeedOnly)
{
    Values a(64, 0.3), b(64, 0.3), c(64, 0.3);
    applyBarTool(BarKey{BarTool::randomize}, a, a, 0, 0, 7);
    applyBarTool(BarKey{BarTool::randomize}, b, b, 0, 0, 7);
    applyBarTool(BarKey{BarTool::randomize}, c, c, 0, 0, 8);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Sorted bars of a shuffle are rarely still sorted.
    Values p(64);
    // The array starts at 0, 1/64 up to 63/64: distinct and ascending, so any shuffle other than
    // the identity shows.
    std::iota(p.begin(), p.end(), 0.0);
    for (double& x : p)
        x /= 64;
    Values q = p;
    applyBarTool(BarKey{BarTool::permute}, q, q, 0, 0, 7);
    EXPECT_NE(p, q);
}

// The ring has four slots, all filled with the first snapshot at construction, and
// snapshots().back() is the newest. The ring holds s1 to s4 after the pushes. Undo steps back
// through them and wraps from the oldest to the newest, and redo steps forward again.
TEST(BarBoxTools, TheRingWalksBackAndForthOverFourSnapshots)
{
    const Values s0{0.1}, s1{0.2}, s2{0.3}, s3{0.4}, s4{0.5};
    UndoRing ring(s0);
    EXPECT_EQ(ring.snapshots(), (std::vector<Values>{s0, s0, s0, s0}));
    for (const Values& s : {s1, s2, s3, s4})
        ring.push(s);
    EXPECT_EQ(ring.undo(), s3);
    EXPECT_EQ(ring.undo(), s2);
    EXPECT_EQ(ring.undo(), s1);
    EXPECT_EQ(ring.undo(), s4); // wraps
    EXPECT_EQ(ring.redo(), s1);
    EXPECT_EQ(ring.redo(), s2);
    // A push after an undo takes the place the undo moved to the front.
    ring.undo();
    ring.push(s0);
    EXPECT_EQ(ring.snapshots(), (std::vector<Values>{s3, s4, s1, s0}));
}

} // namespace
