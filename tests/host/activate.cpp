// Activates instances of the bundle as a host opening a session does, all at the same
// moment on threads of their own (or one after the other), and says of each whether it
// was refused or plays a patch that is heard at once. For trying activations by hand
// under real limits, such as in a memory cgroup:
//
//   brimlark_activate [--bundle DIR] [--rate HZ] [--instances N] [--one-by-one]
//                     [--cgroup DIR] [--unshare-cgroup] [--read FILE] [--read-times K]
//                     [--hold-mib M] [--start-at SECONDS] [--hold-seconds S]
//
// --cgroup first moves this process, and nothing else, into the group; --unshare-cgroup
// then gives it a cgroup namespace of its own with the mounts as they are. --read reads
// a file K times (its page cache charged to the group), --hold-mib takes and touches the
// host's own memory, --start-at waits for that time of the clock (seconds since the
// epoch) so that several processes activate together, and --hold-seconds keeps
// everything a while after playing. Exit status 0: every instance either refused with
// kOutOfMemory or plays.
#include "tests/host/patch.hpp"
#include "tests/host/testhost.hpp"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace TestHost;

namespace {

struct Options {
    std::string bundle = BRIMLARK_BUNDLE_PATH;
    double rate = 48000.0;
    int instances = 1;
    bool oneByOne = false;
    std::string cgroup;
    bool unshareCgroup = false;
    std::string read;
    int readTimes = 1;
    double holdMiB = 0.0;
    double startAt = 0.0;
    double holdSeconds = 0.0;
};

bool parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool value = i + 1 < argc;
        if (arg == "--bundle" && value)
            o.bundle = argv[++i];
        else if (arg == "--rate" && value)
            o.rate = std::atof(argv[++i]);
        else if (arg == "--instances" && value)
            o.instances = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--one-by-one")
            o.oneByOne = true;
        else if (arg == "--cgroup" && value)
            o.cgroup = argv[++i];
        else if (arg == "--unshare-cgroup")
            o.unshareCgroup = true;
        else if (arg == "--read" && value)
            o.read = argv[++i];
        else if (arg == "--read-times" && value)
            o.readTimes = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--hold-mib" && value)
            o.holdMiB = std::atof(argv[++i]);
        else if (arg == "--start-at" && value)
            o.startAt = std::atof(argv[++i]);
        else if (arg == "--hold-seconds" && value)
            o.holdSeconds = std::atof(argv[++i]);
        else
            return false;
    }
    return true;
}

bool moveInto(const std::string& cgroup)
{
    const int fd = open((cgroup + "/cgroup.procs").c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const std::string pid = std::to_string(getpid()) + "\n";
    const bool moved = write(fd, pid.data(), pid.size()) == ssize_t(pid.size());
    close(fd);
    return moved;
}

bool readThrough(const std::string& path, int times)
{
    std::vector<char> buffer(1 << 20);
    for (int t = 0; t < times; ++t) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        while (read(fd, buffer.data(), buffer.size()) > 0) {
        }
        close(fd);
    }
    return true;
}

// The memory cgroup lines of /proc/self/cgroup and the mounts of memory cgroups, as this
// process sees them.
void describeCgroup()
{
    for (const char* path : {"/proc/self/cgroup", "/proc/self/mountinfo"}) {
        std::ifstream file(path);
        for (std::string line; std::getline(file, line);)
            if (line.find("memory") != std::string::npos || line.rfind("0::", 0) == 0
                || line.find(" - cgroup2 ") != std::string::npos)
                std::printf("  %s: %s\n", path, line.c_str());
    }
}

double residentMiB()
{
    long size = 0, pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &size, &pages) != 2)
            pages = 0;
        std::fclose(statm);
    }
    return double(pages) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

const char* resultName(tresult result)
{
    switch (result) {
    case kResultOk:
        return "kResultOk";
    case kOutOfMemory:
        return "kOutOfMemory";
    default:
        return "another result";
    }
}

// A quarter of a second of noise through an active instance: the largest output after
// its first 50 ms, or -1 once any output is not finite.
double peakPlayed(Plugin& plugin, double rate)
{
    constexpr int32 blockSize = 1024;
    StereoBlock block(blockSize);
    const int blocks = int(std::ceil(0.25 * rate / blockSize));
    const int quiet = int(0.05 * rate / blockSize);
    double peak = 0.0;
    for (int n = 0; n < blocks; ++n) {
        block.fill(uint32(n), 0.0f);
        plugin.processor->process(block.data);
        for (int i = 0; i < blockSize; ++i) {
            const double l = std::fabs(block.outL[size_t(i)]), r = std::fabs(block.outR[size_t(i)]);
            if (!std::isfinite(l) || !std::isfinite(r))
                return -1.0;
            if (n >= quiet)
                peak = std::max({peak, l, r});
        }
    }
    return peak;
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: %s [--bundle DIR] [--rate HZ] [--instances N] [--one-by-one] [--cgroup DIR] "
                     "[--unshare-cgroup] [--read FILE] [--read-times K] [--hold-mib M] [--start-at SECONDS] "
                     "[--hold-seconds S]\n",
                     argv[0]);
        return 2;
    }
    if (!o.cgroup.empty() && !moveInto(o.cgroup)) {
        std::perror("moving into the cgroup");
        return 3;
    }
    if (o.unshareCgroup && unshare(CLONE_NEWCGROUP) != 0) {
        std::perror("unshare(CLONE_NEWCGROUP)");
        return 3;
    }
    if (o.unshareCgroup)
        describeCgroup();
    if (!o.read.empty() && !readThrough(o.read, o.readTimes)) {
        std::perror("reading the file");
        return 3;
    }
    std::vector<char> held(size_t(o.holdMiB * 1024.0 * 1024.0));
    for (size_t i = 0; i < held.size(); i += 4096)
        held[i] = 1;

    Module module(o.bundle);
    if (!module.ok()) {
        std::fprintf(stderr, "%s\n", module.error().c_str());
        return 3;
    }
    Ref<IPluginFactory> factory(module.callGetPluginFactory());
    HostApplication host;
    ComponentHandler handler;
    const std::vector<uint8> patch = ModuleTesting::Patch().state();
    std::vector<std::unique_ptr<Plugin>> plugins;
    for (int i = 0; i < o.instances; ++i) {
        auto plugin = std::make_unique<Plugin>(factory.get(), host, handler);
        if (plugin->createComponent() != kResultOk || plugin->createController() != kResultOk
            || plugin->initialize() != kResultOk || plugin->connect() != kResultOk
            || plugin->setHandler() != kResultOk || loadState(plugin->component.get(), patch) != kResultOk
            || plugin->syncControllerState() != kResultOk || plugin->stereoBuses() != kResultOk
            || plugin->setupProcessing(o.rate, 1024) != kResultOk) {
            std::fprintf(stderr, "instance %d could not be set up: %s\n", i + 1, plugin->error().c_str());
            return 3;
        }
        plugins.push_back(std::move(plugin));
    }
    std::printf("pid %d, %d instance(s) at %g Hz, resident %.1f MiB before activating\n", int(getpid()), o.instances,
                o.rate, residentMiB());
    std::fflush(stdout);

    if (o.startAt > 0.0) {
        const auto at = std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(o.startAt)));
        std::this_thread::sleep_until(at);
    }
    std::vector<tresult> results(size_t(o.instances), kResultFalse);
    std::vector<double> took(size_t(o.instances), 0.0);
    const auto activate = [&](int i) {
        const auto t0 = std::chrono::steady_clock::now();
        results[size_t(i)] = plugins[size_t(i)]->setActive(true);
        took[size_t(i)] = seconds(std::chrono::steady_clock::now() - t0);
    };
    if (o.oneByOne) {
        for (int i = 0; i < o.instances; ++i)
            activate(i);
    } else {
        std::atomic<int> waiting{o.instances};
        std::vector<std::thread> threads;
        for (int i = 0; i < o.instances; ++i)
            threads.emplace_back([&, i] {
                waiting.fetch_sub(1);
                while (waiting.load() > 0)
                    std::this_thread::yield();
                activate(i);
            });
        for (auto& thread : threads)
            thread.join();
    }

    int faults = 0;
    for (int i = 0; i < o.instances; ++i) {
        if (results[size_t(i)] != kResultOk) {
            std::printf("instance %d: %s after %.3f s\n", i + 1, resultName(results[size_t(i)]), took[size_t(i)]);
            faults += results[size_t(i)] != kOutOfMemory;
            continue;
        }
        const double peak = peakPlayed(*plugins[size_t(i)], o.rate);
        std::printf("instance %d: kResultOk after %.3f s, %s (peak %.3f)\n", i + 1, took[size_t(i)],
                    peak > 0.0 ? "plays" : peak < 0.0 ? "NOT FINITE" : "SILENT", peak);
        faults += peak > 0.0 ? 0 : 1;
    }
    std::printf("resident %.1f MiB\n", residentMiB());
    std::fflush(stdout);
    if (o.holdSeconds > 0.0)
        std::this_thread::sleep_for(std::chrono::duration<double>(o.holdSeconds));
    for (auto& plugin : plugins)
        plugin->close();
    return faults == 0 ? 0 : 1;
}
