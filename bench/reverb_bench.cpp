// Real-time factor of each engine build this processor supports: seconds of stereo
// audio processed per second of CPU time, at 48 kHz.
//
//   reverb_bench [--runs N] [--seconds S] [--tail-runs N]
//
// Cases: the default parameters and a randomized set, in blocks of 64 and 512 samples;
// and a tail: 1 s of noise, then 20 s of silence with feedbacks near 0.9, where the
// decaying feedback runs into subnormal numbers (the engine leaves the floating-point
// modes alone, so this is only measured). Each figure is the minimum and the median
// over the runs.
#include "tests/dsp/engines.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

using namespace EngineTesting;

namespace {

constexpr double rate = 48000.0;

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// CPU seconds for the block loop over the whole input.
double processTimed(DSPInterface& engine, const Stereo& in, Stereo& out, size_t block)
{
    const double start = cpuSeconds();
    for (size_t first = 0; first < in.left.size(); first += block) {
        const size_t length = std::min(block, in.left.size() - first);
        engine.setParameters(120.0f);
        engine.process(length, in.left.data() + first, in.right.data() + first, out.left.data() + first,
                       out.right.data() + first);
    }
    return cpuSeconds() - start;
}

struct Summary {
    double min, median;
};

Summary summarize(std::vector<double> factors)
{
    std::sort(factors.begin(), factors.end());
    const size_t n = factors.size();
    return {factors.front(), n % 2 ? factors[n / 2] : 0.5 * (factors[n / 2 - 1] + factors[n / 2])};
}

double delayMemoryMiB(DSPInterface& engine)
{
    double slots = 0;
    withCore(engine, [&](auto& c) {
        for (auto& l4 : c.lattice)
            for (auto& l3 : l4.sub)
                for (auto& l2 : l3.sub)
                    for (auto& l1 : l2.sub)
                        for (auto& section : l1.allpass)
                            slots += section.delay.size;
    });
    return slots * sizeof(float) / (1024.0 * 1024.0);
}

// Feedbacks of magnitude 0.85 to 0.9 everywhere, no modulation.
void longTail(DSPInterface& engine)
{
    randomizeParameters(engine, 101, false);
    std::mt19937 rng(103);
    std::uniform_real_distribution<double> magnitude(0.85, 0.9);
    std::bernoulli_distribution negative(0.5);
    for (int id = innerFeed0; id <= d4Feed3; ++id)
        setPlain(engine, id, negative(rng) ? -magnitude(rng) : magnitude(rng));
    for (int id = innerFeedMultiply; id <= d4FeedMultiply; ++id)
        setNormalized(engine, id, 1.0);
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    int tailRuns = 3;
    double seconds = 2.0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--tail-runs" && i + 1 < argc)
            tailRuns = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--seconds" && i + 1 < argc)
            seconds = std::max(0.01, std::atof(argv[++i]));
        else {
            std::fprintf(stderr, "usage: %s [--runs N] [--seconds S] [--tail-runs N]\n", argv[0]);
            return 2;
        }
    }

    const Stereo input = noiseInput(size_t(seconds * rate), 1);
    Stereo output = input;
    std::printf("48 kHz stereo, %g s per run, %d runs (tail: %d runs); real-time factor min / median\n", seconds,
                runs, tailRuns);

    for (const EngineBuild& build : engineBuilds()) {
        if (!build.supported) {
            std::printf("\n%s: not supported by this processor\n", build.name);
            continue;
        }
        auto engine = build.make();
        engine->setup(rate);
        if (!engine->isReady()) {
            std::fprintf(stderr, "%s: no memory for the delay lines\n", build.name);
            return 1;
        }
        std::printf("\n%s: delay memory %.1f MiB\n", build.name, delayMemoryMiB(*engine));
        for (const char* set : {"default", "randomized"}) {
            for (size_t block : {64, 512}) {
                auto fresh = build.make();
                if (std::strcmp(set, "randomized") == 0)
                    randomizeParameters(*fresh, 7);
                fresh->setup(rate);
                std::vector<double> factors;
                for (int r = 0; r < runs; ++r)
                    factors.push_back(seconds / processTimed(*fresh, input, output, block));
                const Summary s = summarize(factors);
                std::printf("  %-10s block %3zu: %7.2f / %7.2f\n", set, block, s.min, s.median);
            }
        }

        const Stereo burst = noiseInput(size_t(rate), 2);
        const Stereo silence{std::vector<float>(size_t(20 * rate)), std::vector<float>(size_t(20 * rate))};
        Stereo burstOut = burst, silenceOut = silence;
        std::vector<double> noiseFactors, silenceFactors;
        for (int r = 0; r < tailRuns; ++r) {
            auto tail = build.make();
            longTail(*tail);
            tail->setup(rate);
            noiseFactors.push_back(1.0 / processTimed(*tail, burst, burstOut, 512));
            silenceFactors.push_back(20.0 / processTimed(*tail, silence, silenceOut, 512));
        }
        const Summary n = summarize(noiseFactors);
        const Summary q = summarize(silenceFactors);
        std::printf("  tail, 1 s noise   block 512: %7.2f / %7.2f\n", n.min, n.median);
        std::printf("  tail, 20 s silent block 512: %7.2f / %7.2f\n", q.min, q.median);
    }
    return 0;
}
