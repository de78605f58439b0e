// Runs a few blocks through every engine build that this processor supports, as
// CPUID reports it, checks each against the reference of its build to the bit and the
// builds against each other. Run under an emulated processor, an instruction from
// outside a build's set ends it with SIGILL.
//
// Arguments: the names of the builds expected to run, so that an emulator that
// reports another processor than asked for fails too; or --cpuinfo, to expect the
// builds the kernel's flags in /proc/cpuinfo allow, as on whatever machine runs it.
#include "tests/dsp/engines.hpp"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

using namespace EngineTesting;

namespace {

// The builds the kernel says this machine runs, by the same flags the builds need;
// empty when there is no flags line to read.
std::string buildsFromCpuinfo()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        if (line.rfind("flags", 0) != 0)
            continue;
        std::istringstream words(line.substr(line.find(':') + 1));
        std::set<std::string> flags;
        for (std::string flag; words >> flag;)
            flags.insert(flag);
        auto has = [&](std::initializer_list<const char*> names) {
            for (const char* name : names)
                if (!flags.count(name))
                    return false;
            return true;
        };
        // Each build needs the flags of the one before it too.
        if (!has({"avx"}))
            return {};
        if (!has({"avx2", "fma"}))
            return "AVX";
        if (!has({"avx512f", "avx512vl", "avx512bw", "avx512dq"}))
            return "AVX AVX2";
        return "AVX AVX2 AVX512";
    }
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    std::string expected, ran;
    int status = 0;
    if (argc == 2 && std::string(argv[1]) == "--cpuinfo") {
        expected = buildsFromCpuinfo();
        if (expected.empty()) {
            std::fprintf(stderr, "/proc/cpuinfo names no flags of any build\n");
            return 1;
        }
    } else {
        for (int i = 1; i < argc; ++i)
            expected += std::string(i > 1 ? " " : "") + argv[i];
    }

    const Stereo in = noiseInput(1024, 3);
    std::vector<Stereo> outputs;
    std::vector<std::string> names;
    for (const EngineBuild& build : engineBuilds()) {
        if (!build.supported)
            continue;
        Stereo out[2];
        for (int kind = 0; kind < 2; ++kind) {
            auto engine = kind == 0 ? build.makeReference() : build.make();
            randomizeParameters(*engine, 5);
            engine->setup(4096.0);
            engine->startup();
            out[kind] = run(*engine, in, 256);
        }
        const bool same = out[0] == out[1];
        std::printf("%s against its reference: %s\n", build.name, same ? "bit-identical" : "FAILED");
        status |= same ? 0 : 1;
        outputs.push_back(out[1]);
        names.push_back(build.name);
        ran += std::string(ran.empty() ? "" : " ") + build.name;
    }
    std::printf("builds run: %s\n", ran.c_str());
    if (ran != expected) {
        std::fprintf(stderr, "expected the builds \"%s\"\n", expected.c_str());
        return 1;
    }
    for (size_t b = 1; b < outputs.size(); ++b) {
        double worst = 0, peak = 0;
        for (size_t n = 0; n < in.left.size(); ++n) {
            peak = std::max(peak, double(std::abs(outputs[0].left[n])));
            worst = std::max(worst, double(std::abs(outputs[0].left[n] - outputs[b].left[n])));
            worst = std::max(worst, double(std::abs(outputs[0].right[n] - outputs[b].right[n])));
        }
        const bool bothFused = names[0] != "AVX";
        const bool ok = peak > 0.01 && (bothFused ? outputs[0] == outputs[b] : worst < 1e-4 * peak);
        std::printf("%s against %s: largest difference %g of peak %g: %s\n", names[b].c_str(), names[0].c_str(),
                    worst, peak, ok ? "ok" : "FAILED");
        status |= ok ? 0 : 1;
    }
    return status;
}
