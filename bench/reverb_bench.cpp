// Real-time factor of each engine build this processor supports, the shipped engine
// and the reference of its build side by side: seconds of stereo audio processed per
// second of CPU time, at 48 kHz, and the ratio of the medians.
//
//   reverb_bench [--runs N] [--seconds S] [--tail-seconds S] [--builds AVX,AVX2,AVX512]
//                [--no-reference] [--no-tail]
//
// Cases: the default parameters and a randomized set, in blocks of 64 and 512 samples;
// a tail that really reaches subnormal numbers (inner feed +0.8, level-1 feed +0.5,
// delay times x0.018: 1 s of noise, then silence, measured from 30 s into the silence),
// with the caller's flush-to-zero and denormals-are-zero off and on. Also the delay
// memory per engine at 48 and 96 kHz, setParameters per call, setup at an unchanged
// rate and reset (what activation and deactivation cost), and a fresh setup at another
// rate (an activation that takes new delay memory). Each figure is the median (and
// minimum) over the runs.
#include "tests/dsp/engines.hpp"

#include <xmmintrin.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

Summary summarize(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return {values.front(), n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2])};
}

size_t shippedDelayBytes(const char* build, double sampleRate)
{
    if (std::strcmp(build, "AVX") == 0)
        return DSPCore_AVX::delayBytes(sampleRate);
    if (std::strcmp(build, "AVX2") == 0)
        return DSPCore_AVX2::delayBytes(sampleRate);
    return DSPCore_AVX512::delayBytes(sampleRate);
}

double referenceDelayMiB(double sampleRate)
{
    const double slots = std::trunc(2.0 * sampleRate) + 1.0;
    return 512.0 * slots * sizeof(float) / (1024.0 * 1024.0);
}

// The tail found by fuzzing: its smallest subnormals times 0.8 round back to themselves.
void subnormalTail(DSPInterface& engine)
{
    for (int id = innerFeed0; id <= innerFeed255; ++id)
        setPlain(engine, id, 0.8);
    for (int id = d1Feed0; id <= d1Feed255; ++id)
        setPlain(engine, id, 0.5);
    setPlain(engine, timeMultiply, 0.018);
}

struct FloatModes {
    explicit FloatModes(bool flush) : saved(_mm_getcsr()) { _mm_setcsr(flush ? saved | 0x8040 : saved & ~0x8040u); }
    ~FloatModes() { _mm_setcsr(saved); }
    unsigned saved;
};

double microseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    double seconds = 2.0;
    double tailSeconds = 40.0;
    bool withReference = true;
    bool withTail = true;
    std::string builds = "AVX,AVX2,AVX512";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--seconds" && i + 1 < argc)
            seconds = std::max(0.01, std::atof(argv[++i]));
        else if (arg == "--tail-seconds" && i + 1 < argc)
            tailSeconds = std::max(31.0, std::atof(argv[++i]));
        else if (arg == "--builds" && i + 1 < argc)
            builds = argv[++i];
        else if (arg == "--no-reference")
            withReference = false;
        else if (arg == "--no-tail")
            withTail = false;
        else {
            std::fprintf(stderr,
                         "usage: %s [--runs N] [--seconds S] [--tail-seconds S] [--builds AVX,AVX2,AVX512] "
                         "[--no-reference] [--no-tail]\n",
                         argv[0]);
            return 2;
        }
    }

    const Stereo input = noiseInput(size_t(seconds * rate), 1);
    Stereo output = input;
    std::printf("48 kHz stereo, %g s per run, %d runs; real-time factor median (min)\n", seconds, runs);
    std::printf("reference delay memory: %.1f MiB at 48 kHz, %.1f MiB at 96 kHz\n", referenceDelayMiB(48000.0),
                referenceDelayMiB(96000.0));

    for (const EngineBuild& build : engineBuilds()) {
        if (("," + builds + ",").find("," + std::string(build.name) + ",") == std::string::npos)
            continue;
        if (!build.supported) {
            std::printf("\n%s: not supported by this processor\n", build.name);
            continue;
        }
        std::printf("\n%s: shipped delay memory %.1f MiB at 48 kHz, %.1f MiB at 96 kHz\n", build.name,
                    double(shippedDelayBytes(build.name, 48000.0)) / (1024.0 * 1024.0),
                    double(shippedDelayBytes(build.name, 96000.0)) / (1024.0 * 1024.0));
        std::printf("  %-22s %17s %17s %7s\n", "case", "reference", "shipped", "ratio");
        auto row = [&](const char* name, const std::vector<double>& ref, const std::vector<double>& fast) {
            const Summary f = summarize(fast);
            if (ref.empty()) {
                std::printf("  %-22s %17s %8.2f (%6.2f)\n", name, "-", f.median, f.min);
                return;
            }
            const Summary r = summarize(ref);
            std::printf("  %-22s %8.2f (%6.2f) %8.2f (%6.2f) %6.1fx\n", name, r.median, r.min, f.median, f.min,
                        f.median / r.median);
        };
        for (const char* set : {"default", "randomized"}) {
            for (size_t block : {64, 512}) {
                std::vector<double> factors[2];
                for (int kind = withReference ? 0 : 1; kind < 2; ++kind) {
                    auto engine = kind == 0 ? build.makeReference() : build.make();
                    if (std::strcmp(set, "randomized") == 0)
                        randomizeParameters(*engine, 7);
                    engine->setup(rate);
                    if (!engine->isReady()) {
                        std::fprintf(stderr, "%s: no memory for the delay lines\n", build.name);
                        return 1;
                    }
                    for (int r = 0; r < runs; ++r)
                        factors[kind].push_back(seconds / processTimed(*engine, input, output, block));
                }
                const std::string name = std::string(set) + ", block " + std::to_string(block);
                row(name.c_str(), factors[0], factors[1]);
            }
        }

        // The tail: one engine per kind and mode, timed in one-second pieces, noise first.
        for (bool flush : {false, true}) {
            if (!withTail)
                break;
            FloatModes modes(flush);
            std::vector<double> noiseFactors[2], silentFactors[2];
            const Stereo burst = noiseInput(size_t(rate), 2);
            const Stereo silence{std::vector<float>(size_t(rate)), std::vector<float>(size_t(rate))};
            Stereo scratch = burst;
            for (int kind = withReference ? 0 : 1; kind < 2; ++kind) {
                auto engine = kind == 0 ? build.makeReference() : build.make();
                subnormalTail(*engine);
                engine->setup(rate);
                noiseFactors[kind].push_back(1.0 / processTimed(*engine, burst, scratch, 512));
                for (int s = 0; s < int(tailSeconds); ++s) {
                    const double factor = 1.0 / processTimed(*engine, silence, scratch, 512);
                    if (s >= 30)
                        silentFactors[kind].push_back(factor);
                }
            }
            row(flush ? "tail noise, FTZ/DAZ" : "tail noise", noiseFactors[0], noiseFactors[1]);
            row(flush ? "tail 30 s on, FTZ/DAZ" : "tail 30 s on", silentFactors[0], silentFactors[1]);
        }

        // setParameters per call (randomized, half the groups modulated), and setup at
        // an unchanged rate and reset, as activation and deactivation make them.
        for (int kind = withReference ? 0 : 1; kind < 2; ++kind) {
            auto engine = kind == 0 ? build.makeReference() : build.make();
            randomizeParameters(*engine, 9);
            engine->setup(rate);
            std::vector<double> perCall, setupTimes, resetTimes;
            for (int r = 0; r < std::max(runs, 5); ++r) {
                const int calls = 2000;
                const auto t0 = std::chrono::steady_clock::now();
                for (int c = 0; c < calls; ++c)
                    engine->setParameters(120.0f);
                perCall.push_back(microseconds(std::chrono::steady_clock::now() - t0) / calls);
                engine->process(input.left.size() / 4, input.left.data(), input.right.data(), output.left.data(),
                                output.right.data());
                const auto t1 = std::chrono::steady_clock::now();
                engine->setup(rate);
                const auto t2 = std::chrono::steady_clock::now();
                engine->reset();
                const auto t3 = std::chrono::steady_clock::now();
                setupTimes.push_back(microseconds(t2 - t1) / 1000.0);
                resetTimes.push_back(microseconds(t3 - t2) / 1000.0);
            }
            const Summary p = summarize(perCall), s = summarize(setupTimes), r = summarize(resetTimes);
            std::printf("  %-9s setParameters %6.2f us (%5.2f), setup again %7.3f ms (%6.3f), reset %7.3f ms (%6.3f)\n",
                        kind == 0 ? "reference" : "shipped", p.median, p.min, s.median, s.min, r.median, r.min);

            // A fresh activation: the rate alternates, so that every setup gives its delay
            // memory back and takes and clears new memory.
            std::vector<double> freshTimes;
            for (int r = 0; r < std::max(runs, 15); ++r) {
                const auto t0 = std::chrono::steady_clock::now();
                engine->setup(r % 2 == 0 ? 44100.0 : rate);
                freshTimes.push_back(microseconds(std::chrono::steady_clock::now() - t0) / 1000.0);
            }
            const Summary f = summarize(freshTimes);
            std::printf("  %-9s fresh setup %7.3f ms (%6.3f), 44.1 and 48 kHz in turn\n", kind == 0 ? "reference" : "shipped",
                        f.median, f.min);
        }
    }
    return 0;
}
