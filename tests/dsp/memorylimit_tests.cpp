#include "dsp/memorylimit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <ostream>
#include <string>

namespace {

constexpr double GiB = 1024.0 * 1024.0 * 1024.0;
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
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

const std::string v1Unlimited = "9223372036854771712\n";

class Limits : public testing::TestWithParam<Case> {};

TEST_P(Limits, TheSmallestLimitHolds)
{
    FakeSource source;
    source.physical = GetParam().physical;
    source.addressLeft = GetParam().addressLeft;
    source.files = GetParam().files;
    EXPECT_EQ(MemoryLimit::usableBytes(source), GetParam().expected);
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
             0.25 * GiB}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(SystemLimits, NeverExceedTheMachine)
{
    const double usable = MemoryLimit::usableBytes(MemoryLimit::system());
    const double physical = MemoryLimit::system().physicalBytes();
    EXPECT_GT(usable, 0.0);
    if (physical > 0.0) {
        EXPECT_LE(usable, physical);
    }
}

} // namespace
