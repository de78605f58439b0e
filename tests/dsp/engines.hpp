// The engine builds this processor can run, each with the reference of its build, and
// parameter sets shared by the engine tests and the benchmark.
#pragma once

#include "dsp/dspcore.hpp"
#include "tests/dsp/reference/referencecore.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace EngineTesting {

// Pairs the shipped engine and the reference engine for one instruction set; supported is read
// from the running processor, and each factory returns a new engine owned by the caller.
struct EngineBuild {
    const char* name;
    bool supported;
    std::unique_ptr<DSPInterface> (*make)();
    std::unique_ptr<DSPInterface> (*makeReference)();
};

template <class Core>
std::unique_ptr<DSPInterface> makeEngine()
{
    return std::unique_ptr<DSPInterface>(new Core);
}

inline std::vector<EngineBuild> engineBuilds()
{
    // Fills the processor feature data that the __builtin_cpu_supports calls below read.
    __builtin_cpu_init();
    // The list order fixes each build's index: AVX is 0, AVX2 is 1 and AVX512 is 2. The last two
    // also require FMA.
    return {
        {"AVX", __builtin_cpu_supports("avx") != 0, makeEngine<DSPCore_AVX>, makeEngine<ReferenceCore_AVX>},
        {"AVX2", __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"), makeEngine<DSPCore_AVX2>,
         makeEngine<ReferenceCore_AVX2>},
        {"AVX512",
         __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")
             && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq")
             && __builtin_cpu_supports("fma"),
         makeEngine<DSPCore_AVX512>, makeEngine<ReferenceCore_AVX512>},
    };
}

inline void setNormalized(DSPInterface& engine, int id, double normalized)
{
    engine.param.value[size_t(id)]->setFromNormalized(normalized);
}

inline void setPlain(DSPInterface& engine, int id, double plain)
{
    engine.param.value[size_t(id)]->setFromFloat(plain);
}

// Delay times spread over their scale, feedbacks in -0.9..0.9, every offset range
// nonzero, the time, d1 and d3 groups modulated.
inline void randomizeParameters(DSPInterface& engine, uint32_t seed, bool modulation = true)
{
    // A given seed always yields the same parameter set, so the shipped and reference engines can
    // be given identical settings by calling this twice.
    std::mt19937 rng(seed);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    for (int id = time0; id <= time255; ++id)
        setNormalized(engine, id, uniform(0.05, 1.0));
    for (int id = innerFeed0; id <= d4Feed3; ++id)
        setPlain(engine, id, uniform(-0.9, 0.9));
    setNormalized(engine, timeMultiply, uniform(0.6, 1.0));
    for (int id = innerFeedMultiply; id <= d4FeedMultiply; ++id)
        setNormalized(engine, id, uniform(0.7, 1.0));
    setNormalized(engine, timeOffsetRange, uniform(0.1, 0.5));
    for (int id = innerFeedOffsetRange; id <= d4FeedOffsetRange; ++id)
        setNormalized(engine, id, uniform(0.05, 0.3));
    // Sets six flags starting at timeModulation. With modulation on, groups 0, 2 and 4 get 1.0 and
    // groups 1, 3 and 5 get 0.0. With it off, all six are 0.0.
    for (int g = 0; g < 6; ++g)
        setNormalized(engine, timeModulation + g, modulation && g % 2 == 0 ? 1.0 : 0.0);
    // The qualification is required because the function parameter named seed hides the
    // enumerator.
    setNormalized(engine, ParameterID::seed, uniform(0.0, 1.0));
    setPlain(engine, stereoCross, uniform(-0.5, 0.5));
    setPlain(engine, stereoSpread, uniform(0.0, 1.0));
    setNormalized(engine, dry, uniform(0.3, 0.7));
    setNormalized(engine, wet, uniform(0.3, 0.7));
    setNormalized(engine, smoothness, uniform(0.1, 0.5));
}

// Returns deterministic noise for a seed, uniform in -amplitude..amplitude.
inline std::vector<float> noise(size_t length, uint32_t seed, float amplitude = 1.0f)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-amplitude, amplitude);
    std::vector<float> out(length);
    for (float& x : out)
        x = dist(rng);
    return out;
}

struct Stereo {
    std::vector<float> left, right;
    bool operator==(const Stereo& other) const
    {
        // Compares bit patterns rather than values, so +0 and -0 count as different.
        return left.size() == other.left.size()
            && std::memcmp(left.data(), other.left.data(), left.size() * sizeof(float)) == 0
            && std::memcmp(right.data(), other.right.data(), right.size() * sizeof(float)) == 0;
    }
};

// The processor's order: setParameters before every block, then process.
inline Stereo run(DSPInterface& engine, const Stereo& in, size_t block)
{
    // Sizes both outputs from the left input, so the right input must be at least as long.
    Stereo out{std::vector<float>(in.left.size()), std::vector<float>(in.left.size())};
    for (size_t start = 0; start < in.left.size(); start += block) {
        // Only the last block can be shorter. For example, 5000 samples in blocks of 64 give 78
        // full blocks and a final block of 8.
        const size_t length = std::min(block, in.left.size() - start);
        // Runs before each process call, as in the processor's own call order.
        engine.setParameters(120.0f);
        engine.process(length, in.left.data() + start, in.right.data() + start, out.left.data() + start,
                       out.right.data() + start);
    }
    return out;
}

inline Stereo noiseInput(size_t length, uint32_t seed)
{
    // Uses seeds seed and seed + 1, so the two channels carry different noise.
    return {noise(length, seed), noise(length, seed + 1)};
}

// The members every reference build shares, reached through whichever build the
// reference engine is.
template <class F>
inline void withCore(DSPInterface& engine, F&& f)
{
    // Tries the AVX and AVX2 reference types in turn. The final reference cast throws
    // std::bad_cast if the engine is none of the three reference builds.
    if (auto* a = dynamic_cast<ReferenceCore_AVX*>(&engine))
        f(*a);
    else if (auto* b = dynamic_cast<ReferenceCore_AVX2*>(&engine))
        f(*b);
    else
        f(dynamic_cast<ReferenceCore_AVX512&>(engine));
}

} // namespace EngineTesting
