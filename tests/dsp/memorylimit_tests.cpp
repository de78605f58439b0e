#include "dsp/memorylimit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <ostream>
#include <string>

namespace {

constexpr double MiB = 1024.0 * 1024.0;
constexpr double GiB = 1024.0 * MiB;
constexpr double none = std::numeric_limits<double>::infinity();

// A machine described by its files and two numbers.
class FakeSource : public MemoryLimit::Source {
public:
    double physical = 16 * GiB;
    double addressLeft = none;
    std::map<std::string, std::string> files;

    double physicalBytes() const override { return physical; }
    double addressSpaceLeft() const override { return addressLeft; }
    bool readFile(const char* path, char* buffer, size_t size) const override
    {
        const auto it = files.find(path);
        if (it == files.end())
            return false;
        const size_t n = std::min(size - 1, it->second.size());
        std::memcpy(buffer, it->second.data(), n);
        buffer[n] = '\0';
        return true;
    }
};

struct Case {
    const char* name;
    double physical;
    double addressLeft;
    std::map<std::string, std::string> files;
    double expected;
    double held = 0.0;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

const std::string v1Unlimited = "9223372036854771712\n";

class Limits : public testing::TestWithParam<Case> {};

std::string bytes(double count)
{
    return std::to_string((unsigned long long)count) + "\n";
}

// A meminfo whose MemAvailable line starts at byte `at`, padded with lines the reader
// skips.
std::string meminfoWithAvailableAt(size_t at)
{
    std::string text = "MemTotal:       16777216 kB\nMemFree:        1 kB\n";
    while (text.size() + 16 <= at)
        text += "Padding:     0\n";
    text.append(at - text.size() - 1, ' ');
    return text + "\nMemAvailable:   1048576 kB\n";
}

TEST_P(Limits, TheSmallestLimitHolds)
{
    FakeSource source;
    source.physical = GetParam().physical;
    source.addressLeft = GetParam().addressLeft;
    source.files = GetParam().files;
    EXPECT_EQ(MemoryLimit::freeBytes(source, GetParam().held), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, Limits,
    testing::Values(
        Case{"PhysicalOnly", 16 * GiB, none, {}, 16 * GiB},
        Case{"NothingKnown", 0.0, none, {}, none},
        Case{"V2OwnCgroup",
             16 * GiB,
             none,
             {{"/proc/self/cgroup", "0::/user.slice/daw.scope\n"},
              {"/sys/fs/cgroup/user.slice/daw.scope/memory.max", "1073741824\n"},
              {"/sys/fs/cgroup/user.slice/memory.max", "max\n"}},
             1 * GiB},
        Case{"V2ParentLimitsAnUnlimitedChild",
             16 * GiB,
             none,
             {{"/proc/self/cgroup", "0::/box/app\n"},
              {"/sys/fs/cgroup/box/app/memory.max", "max\n"},
              {"/sys/fs/cgroup/box/memory.max", "2147483648\n"}},
             2 * GiB},
        Case{"V2NamespaceRootOnly",
             16 * GiB,
             none,
             {{"/proc/self/cgroup", "0::/\n"}, {"/sys/fs/cgroup/memory.max", "536870912\n"}},
             0.5 * GiB},
        Case{"V2HybridMount",
             16 * GiB,
             none,
             {{"/proc/self/cgroup", "1:name=systemd:/\n0::/c\n"},
              {"/sys/fs/cgroup/unified/c/memory.max", "3221225472\n"}},
             3 * GiB},
        Case{"V1MemoryHierarchy",
             16 * GiB,
             none,
             {{"/proc/self/cgroup", "5:cpu,cpuacct:/x\n4:memory:/a/b\n0::/\n"},
              {"/sys/fs/cgroup/memory/a/b/memory.limit_in_bytes", "1073741824\n"},
              {"/sys/fs/cgroup/memory/a/memory.limit_in_bytes", v1Unlimited},
              {"/sys/fs/cgroup/memory/memory.limit_in_bytes", v1Unlimited},
              {"/sys/fs/cgroup/memory/x/memory.limit_in_bytes", "1"}},
             1 * GiB},
        Case{"V1UnlimitedLeavesThePhysical",
             16 * GiB,
             none,
             {{"/proc/self/cgroup", "4:memory:/a\n"},
              {"/sys/fs/cgroup/memory/memory.limit_in_bytes", v1Unlimited}},
             16 * GiB},
        Case{"V1ControllerNamedInsideAnother",
             16 * GiB,
             none,
             {{"/proc/self/cgroup", "4:nomemory,memoryx:/a\n"},
              {"/sys/fs/cgroup/memory/a/memory.limit_in_bytes", "1"}},
             16 * GiB},
        Case{"UnreadableLimitsSayNothing",
             16 * GiB,
             none,
             {{"/proc/self/cgroup", "0::/a\n"}, {"/sys/fs/cgroup/a/memory.max", "lots\n"}},
             16 * GiB},
        Case{"AddressSpaceLeftIsSmallest",
             16 * GiB,
             0.25 * GiB,
             {{"/proc/self/cgroup", "0::/a\n"}, {"/sys/fs/cgroup/a/memory.max", "1073741824\n"}},
             0.25 * GiB},
        Case{"AddressSpaceLeftGainsTheHeld", 16 * GiB, 0.25 * GiB, {}, 0.75 * GiB, 0.5 * GiB},
        Case{"MachineAvailableNotTotal",
             16 * GiB,
             none,
             {{"/proc/meminfo", "MemTotal:       16777216 kB\nMemFree:         524288 kB\n"
                                "MemAvailable:    3145728 kB\nBuffers:           1024 kB\n"}},
             3 * GiB},
        Case{"MachineAvailableGainsTheHeld",
             16 * GiB,
             none,
             {{"/proc/meminfo", "MemTotal:       16777216 kB\nMemAvailable:    1048576 kB\n"}},
             1.5 * GiB,
             0.5 * GiB},
        Case{"MachineTotalWithoutAvailable",
             16 * GiB,
             none,
             {{"/proc/meminfo", "MemTotal:        8388608 kB\nMemFree:         524288 kB\n"}},
             8 * GiB},
        // Cut by the reader's 2 KiB inside its digits: the line says nothing, MemTotal holds.
        Case{"MachineAvailableCutByTheBuffer", 16 * GiB, none, {{"/proc/meminfo", meminfoWithAvailableAt(2030)}},
             16 * GiB},
        Case{"MachineAvailableJustInsideTheBuffer",
             16 * GiB,
             none,
             {{"/proc/meminfo", meminfoWithAvailableAt(2000)}},
             1 * GiB},
        Case{"V2UsageNearTheLimit",
             16 * GiB,
             none,
             {{"/proc/self/cgroup", "0::/daw\n"},
              {"/sys/fs/cgroup/daw/memory.max", bytes(1 * GiB)},
              {"/sys/fs/cgroup/daw/memory.current", bytes(900 * MiB)},
              {"/sys/fs/cgroup/daw/memory.stat", "anon 943718400\nfile 0\ninactive_file 0\n"}},
             124 * MiB},
        Case{"V2InactivePageCacheIsNotUsed",
             16 * GiB,
             none,
             {{"/proc/self/cgroup", "0::/daw\n"},
              {"/sys/fs/cgroup/daw/memory.max", bytes(1 * GiB)},
              {"/sys/fs/cgroup/daw/memory.current", bytes(900 * MiB)},
              {"/sys/fs/cgroup/daw/memory.stat",
               "anon 314572800\nfile 629145600\nactive_anon 314572800\ninactive_file 536870912\n"
               "active_file 92274688\n"}},
             636 * MiB},
        Case{"V2TightestLevelOnThePath",
             16 * GiB,
             none,
             {{"/proc/self/cgroup", "0::/box/app\n"},
              {"/sys/fs/cgroup/box/app/memory.max", bytes(2 * GiB)},
              {"/sys/fs/cgroup/box/app/memory.current", bytes(1 * GiB)},
              {"/sys/fs/cgroup/box/memory.max", bytes(4 * GiB)},
              {"/sys/fs/cgroup/box/memory.current", bytes(3.75 * GiB)},
              {"/sys/fs/cgroup/box/memory.stat", "inactive_file 0\n"}},
             0.25 * GiB},
        Case{"V2UsageAboveTheLimitLeavesNothing",
             16 * GiB,
             none,
             {{"/proc/self/cgroup", "0::/daw\n"},
              {"/sys/fs/cgroup/daw/memory.max", bytes(1 * GiB)},
              {"/sys/fs/cgroup/daw/memory.current", bytes(1.25 * GiB)}},
             0.0},
        Case{"V2UnreadableUsageLeavesTheLimit",
             16 * GiB,
             none,
             {{"/proc/self/cgroup", "0::/daw\n"},
              {"/sys/fs/cgroup/daw/memory.max", bytes(1 * GiB)},
              {"/sys/fs/cgroup/daw/memory.current", "-5\n"}},
             1 * GiB},
        // The hierarchy's total, not this level's own inactive_file.
        Case{"V1UsageLessTotalInactiveFile",
             16 * GiB,
             none,
             {{"/proc/self/cgroup", "4:memory:/a/b\n"},
              {"/sys/fs/cgroup/memory/a/b/memory.limit_in_bytes", bytes(1 * GiB)},
              {"/sys/fs/cgroup/memory/a/b/memory.usage_in_bytes", bytes(800 * MiB)},
              {"/sys/fs/cgroup/memory/a/b/memory.stat",
               "cache 209715200\nrss 629145600\ninactive_file 734003200\nactive_file 0\n"
               "hierarchical_memory_limit 1073741824\ntotal_cache 209715200\ntotal_inactive_file 104857600\n"},
              {"/sys/fs/cgroup/memory/a/memory.limit_in_bytes", v1Unlimited},
              {"/sys/fs/cgroup/memory/a/memory.usage_in_bytes", bytes(2 * GiB)},
              {"/sys/fs/cgroup/memory/memory.limit_in_bytes", v1Unlimited}},
             324 * MiB},
        Case{"V1HeldRingCountsAsFree",
             16 * GiB,
             none,
             {{"/proc/self/cgroup", "4:memory:/a\n"},
              {"/sys/fs/cgroup/memory/a/memory.limit_in_bytes", bytes(1 * GiB)},
              {"/sys/fs/cgroup/memory/a/memory.usage_in_bytes", bytes(900 * MiB)},
              {"/sys/fs/cgroup/memory/a/memory.stat", "total_inactive_file 0\n"}},
             874 * MiB,
             750 * MiB},
        // A usage read before the held ring was charged never frees more than the limit.
        Case{"V1HeldNeverBeyondTheLimit",
             16 * GiB,
             none,
             {{"/proc/self/cgroup", "4:memory:/a\n"},
              {"/sys/fs/cgroup/memory/a/memory.limit_in_bytes", bytes(1 * GiB)},
              {"/sys/fs/cgroup/memory/a/memory.usage_in_bytes", bytes(100 * MiB)}},
             1 * GiB,
             750 * MiB}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(SystemLimits, NeverExceedTheMachine)
{
    const double usable = MemoryLimit::freeBytes(MemoryLimit::system());
    const double physical = MemoryLimit::system().physicalBytes();
    EXPECT_GT(usable, 0.0);
    if (physical > 0.0) {
        EXPECT_LE(usable, physical);
    }
}

} // namespace
