#include "tests/dsp/engines.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

using namespace EngineTesting;

namespace {

// The builds against each other on the same calls: the two FMA builds to the bit, the
// AVX build within the rounding of the fused operations.
TEST(Builds, FusedBuildsAreBitIdenticalAndAvxStaysClose)
{
    const auto builds = engineBuilds();
    const double rate = 48000.0;
    const size_t length = size_t(rate) * 2;
    const Stereo in = noiseInput(length, 71);
    std::vector<Stereo> outputs(3);
    for (size_t b = 0; b < 3; ++b) {
        if (!builds[b].supported)
            continue;
        auto engine = builds[b].make();
        randomizeParameters(*engine, 73);
        engine->setup(rate);
        engine->startup();
        outputs[b] = run(*engine, in, 512);
    }
    if (builds[1].supported && builds[2].supported) {
        EXPECT_TRUE(outputs[1] == outputs[2]) << "AVX2 and AVX512 differ";
    }
    const size_t fused = builds[2].supported ? 2 : 1;
    if (!builds[0].supported || !builds[fused].supported)
        GTEST_SKIP() << "needs the AVX build and an FMA build";
    double peak = 0, worst = 0, sumSquares = 0, sumDiffSquares = 0;
    for (auto [a, f] : {std::pair{&outputs[0].left, &outputs[fused].left}, {&outputs[0].right, &outputs[fused].right}})
        for (size_t n = 0; n < length; ++n) {
            const double d = double((*a)[n]) - (*f)[n];
            peak = std::max(peak, std::abs(double((*f)[n])));
            worst = std::max(worst, std::abs(d));
            sumSquares += double((*f)[n]) * (*f)[n];
            sumDiffSquares += d * d;
        }
    EXPECT_FALSE(outputs[0] == outputs[fused]) << "the AVX build should round differently";
    EXPECT_GT(peak, 0.1);
    // Rounding differences, recirculated through the feedback, stay far below the signal.
    EXPECT_LT(worst, 1e-4 * peak);
    EXPECT_LT(std::sqrt(sumDiffSquares / sumSquares), 2e-5);
    std::printf("AVX vs FMA: peak %g, worst difference %g, relative rms %g\n", peak, worst,
                std::sqrt(sumDiffSquares / sumSquares));
}

} // namespace
