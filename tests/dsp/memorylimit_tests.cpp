/*
 * Checks MemoryLimit::freeBytes against invented machines. FakeSource serves file contents from a
 * map, plus two fixed numbers, to the code under test. Each Case names a machine, the bytes the
 * caller already holds and the free bytes the function must return exactly. Helpers build version
 * 1 and 2 cgroup files, mount tables and meminfo texts, and joined merges them. The parameterized
 * suite covers the machine's own figures, cgroup limits, usage net of reclaimable page cache, and
 * cgroup namespaces found through the mount table; a last test runs against the real system.
 */
#include "dsp/memorylimit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <map>
#include <ostream>
#include <set>
#include <string>

#include <unistd.h>

namespace {

// Binary multiples are exact in a double, so sums and differences of them in the cases compare
// equal under EXPECT_EQ.
constexpr double MiB = 1024.0 * 1024.0;
constexpr double GiB = 1024.0 * MiB;
// Infinity means no limit from a source; the NothingKnown case expects freeBytes to return it when
// the physical size is 0 and no file exists.
constexpr double none = std::numeric_limits<double>::infinity();

// A machine described by its files and two numbers; its directories are those that
// hold a file.
class FakeSource : public MemoryLimit::Source {
public:
    // Defaults only: TheSmallestLimitHolds overwrites all three from its Case.
    double physical = 16 * GiB;
    double addressLeft = none;
    // Full path to contents; a path not in the map reads as a missing file, and directories exist
    // only through the files under them.
    std::map<std::string, std::string> files;

    double physicalBytes() const override { return physical; }
    double addressSpaceLeft() const override { return addressLeft; }
    // Copies the file's contents from offset on, at most size - 1 bytes, and always ends them with
    // a NUL. For example, "abc\n" at offset 2 with size 3 gives "c\n". An offset at or past the
    // end gives an empty string but still returns true, so only an absent file reports failure.
    // Reading a file in pieces goes through the offset.
    bool readFile(const char* path, size_t offset, char* buffer, size_t size) const override
    {
        const auto it = files.find(path);
        if (it == files.end())
            return false;
        const std::string rest = offset < it->second.size() ? it->second.substr(offset) : "";
        const size_t n = std::min(size - 1, rest.size());
        std::memcpy(buffer, rest.data(), n);
        buffer[n] = '\0';
        return true;
    }
    // Names each immediate subdirectory of path once, in sorted order, derived from file paths.
    // Under "/m", "/m/sessions/a/cgroup.procs" yields "sessions", while "/m/memory.limit_in_bytes"
    // yields nothing because no '/' follows the prefix. Returns false when there are none, and
    // stops visiting as soon as the visitor returns false.
    bool listDirectories(const char* path, MemoryLimit::DirectoryVisitor& visitor) const override
    {
        const std::string prefix = std::string(path) + "/";
        std::set<std::string> names;
        for (const auto& [name, text] : files) {
            // Searching from the prefix's length skips the slash that ends it; the prefix check
            // then discards names outside path.
            const size_t end = name.find('/', prefix.size());
            if (name.compare(0, prefix.size(), prefix) == 0 && end != std::string::npos)
                names.insert(name.substr(prefix.size(), end - prefix.size()));
        }
        if (names.empty())
            return false;
        for (const std::string& name : names)
            if (!visitor.visit(name.c_str()))
                break;
        return true;
    }
};

// One machine for TheSmallestLimitHolds. The name is also the test's name. held is what the caller
// already owns: the cases expect freeBytes to add it back as free, capped by the limit or total it
// sits under.
struct Case {
    const char* name;
    double physical;
    double addressLeft;
    std::map<std::string, std::string> files;
    double expected;
    double held = 0.0;
};

// gtest prints a failing parameter with this: the name alone, in place of the whole file map.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// The cases expect a limit file holding this to mean no limit, so the physical size or a tighter
// level decides.
const std::string v1Unlimited = "9223372036854771712\n";

class Limits : public testing::TestWithParam<Case> {};

// Whole bytes, newline-ended, as a kernel counter file writes them: bytes(3.75 * GiB) is
// "4026531840\n".
std::string bytes(double count)
{
    return std::to_string((unsigned long long)count) + "\n";
}

// A meminfo whose MemAvailable line starts at byte `at`, after lines the reader skips;
// `longLine` makes the first of them that long.
std::string meminfoWithAvailableAt(size_t at, size_t longLine = 0)
{
    // This first line is 28 bytes, and the optional long line is exactly longLine bytes with its
    // newline; at must lie beyond both.
    std::string text = "MemTotal:       16777216 kB\n";
    if (longLine > 0)
        text += "Padding:" + std::string(longLine - 9, ' ') + "\n";
    // Padding lines are 15 bytes each, added while another still fits before at; a line of blanks
    // then pads up to at. For at = 4090: 28 + 270 * 15 = 4078, then 11 spaces and a newline, so
    // MemAvailable starts at byte 4090 and crosses the 4 KiB piece boundary.
    while (text.size() + 16 <= at)
        text += "Padding:     0\n";
    text.append(at - text.size() - 1, ' ');
    return text + "\nMemAvailable:   1048576 kB\n";
}

// Written into cgroup.procs files so that exactly the chosen group lists this process.
const std::string pid = std::to_string(getpid());

// A mount table: the mounts around cgroup file systems, then `lines`.
std::string mountTable(const std::string& lines)
{
    // A version 1 cpu controller mount precedes any memory line, so a reader has to choose the
    // mount by controller, not take the first cgroup mount.
    return "22 1 0:21 / /sys rw,nosuid,nodev - sysfs sysfs rw\n"
           "31 22 0:28 / /sys/fs/cgroup ro,nosuid - tmpfs tmpfs ro,mode=755\n"
           "32 31 0:29 /../.. /sys/fs/cgroup/cpu rw,relatime shared:10 - cgroup cgroup rw,cpu\n"
           + lines;
}

// A version 1 memory mount line. root fills the mount-root field, such as "/../.." for a namespace
// whose root lies two levels below the mount's.
std::string memoryMount(const std::string& root, const std::string& point = "/sys/fs/cgroup/memory")
{
    return "35 31 0:32 " + root + " " + point + " rw,nosuid,relatime shared:13 - cgroup cgroup rw,memory\n";
}

// The files of a version 1 group: its limit, and its usage with no page cache.
std::map<std::string, std::string> v1Group(const std::string& directory, double limit, double usage)
{
    // With usage counted whole and no page cache, this level leaves limit - usage free.
    return {{directory + "/memory.limit_in_bytes", std::to_string((unsigned long long)limit) + "\n"},
            {directory + "/memory.usage_in_bytes", std::to_string((unsigned long long)usage) + "\n"},
            {directory + "/memory.stat", "total_inactive_file 0\n"}};
}

// std::map::insert keeps an existing key, so on a duplicate path the earlier part wins.
std::map<std::string, std::string> joined(std::initializer_list<std::map<std::string, std::string>> parts)
{
    std::map<std::string, std::string> all;
    for (const auto& part : parts)
        all.insert(part.begin(), part.end());
    return all;
}

// A namespace whose root is two levels below the mount's, as after unshare -C in a
// session's group: the group is the one of the host's at that depth that lists this
// process, beside groups that list others (one of them this process's id with a digit
// more) and tighter limits.
std::map<std::string, std::string> namespaceTwoLevelsDown()
{
    const std::string m = "/sys/fs/cgroup/memory";
    // Expected 924 MiB: only sessions/b lists this process at that depth, giving its 1 GiB less
    // 100 MiB used. sessions/a lists the id with a trailing 0 and must not match. cron.service's
    // 16 MiB belongs to other processes. sessions' 4 GiB above is looser, and the root is
    // unlimited.
    return joined({{{"/proc/self/cgroup", "5:cpu:/\n4:memory:/\n0::/\n"},
                    {"/proc/self/mountinfo", mountTable(memoryMount("/../.."))},
                    {m + "/memory.limit_in_bytes", v1Unlimited},
                    {m + "/system.slice/cron.service/cgroup.procs", "1\n2\n"},
                    {m + "/sessions/a/cgroup.procs", "7\n" + pid + "0\n"},
                    {m + "/sessions/b/cgroup.procs", "7\n8\n" + pid + "\n9\n"},
                    {m + "/sessions/memory.limit_in_bytes", bytes(4 * GiB)}},
                   v1Group(m + "/system.slice/cron.service", 16 * MiB, 0),
                   v1Group(m + "/sessions/a", 64 * MiB, 0),
                   v1Group(m + "/sessions/b", 1 * GiB, 100 * MiB)});
}

// More groups at the searched depth than the search reads, the process's the last.
std::map<std::string, std::string> namespaceBeyondTheSearch()
{
    const std::string m = "/sys/fs/cgroup/memory";
    std::map<std::string, std::string> files{{"/proc/self/cgroup", "4:memory:/\n"},
                                             {"/proc/self/mountinfo", mountTable(memoryMount("/.."))},
                                             {m + "/memory.limit_in_bytes", bytes(2 * GiB)}};
    // Five-digit suffixes make the sorted listing follow the numbers, so g14999, the only group
    // listing this process, comes last. The case expects its 1 GiB to stay unread and the mount
    // root's 2 GiB to hold.
    for (int i = 0; i < 5000; ++i)
        files[m + "/g" + std::to_string(10000 + i) + "/cgroup.procs"] = i == 4999 ? pid + "\n" : "1\n";
    files[m + "/g14999/memory.limit_in_bytes"] = bytes(1 * GiB);
    return files;
}

// freeBytes must equal the expected value exactly, not within a tolerance.
TEST_P(Limits, TheSmallestLimitHolds)
{
    FakeSource source;
    source.physical = GetParam().physical;
    source.addressLeft = GetParam().addressLeft;
    source.files = GetParam().files;
    EXPECT_EQ(MemoryLimit::freeBytes(source, GetParam().held), GetParam().expected);
}

// The cases count file pages as reclaimable: inactive plus active, less mapped, dirty and
// writeback, never below zero. In V2ActiveFileCacheLessWhatIsBusy, 100 + 600 - (70 + 20 + 10)
// frees 600 MiB, so 900 MiB current counts as 300 and 1024 - 300 leaves 724 MiB. In
// V2BusyBeyondTheCacheFreesNothing, 200 MiB mapped exceed the 100 MiB cache, so all 900 MiB count
// and 124 MiB remain. Each name becomes the test's name, so names must be unique identifiers.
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
        // The reader's pieces are 4 KiB: one ends inside the line, and a line is longer.
        Case{"MachineAvailableAcrossTheReadersPieces",
             16 * GiB,
             none,
             {{"/proc/meminfo", meminfoWithAvailableAt(4090)}},
             1 * GiB},
        Case{"MachineAvailableAfterALineLongerThanAPiece",
             16 * GiB,
             none,
             {{"/proc/meminfo", meminfoWithAvailableAt(9000, 5000)}},
             1 * GiB},
        Case{"MachineAvailableNeverAboveTotal",
             16 * GiB,
             none,
             {{"/proc/meminfo", "MemTotal:        1048576 kB\nMemAvailable: 1099511627776 kB\n"}},
             1 * GiB,
             0.5 * GiB},
        Case{"V2UsageNearTheLimit",
             16 * GiB,
             none,
             {{"/proc/self/cgroup", "0::/daw\n"},
              {"/sys/fs/cgroup/daw/memory.max", bytes(1 * GiB)},
              {"/sys/fs/cgroup/daw/memory.current", bytes(900 * MiB)},
              {"/sys/fs/cgroup/daw/memory.stat", "anon 943718400\nfile 0\ninactive_file 0\n"}},
             124 * MiB},
        Case{"V2PageCacheIsNotUsed",
             16 * GiB,
             none,
             {{"/proc/self/cgroup", "0::/daw\n"},
              {"/sys/fs/cgroup/daw/memory.max", bytes(1 * GiB)},
              {"/sys/fs/cgroup/daw/memory.current", bytes(900 * MiB)},
              {"/sys/fs/cgroup/daw/memory.stat",
               "anon 314572800\nfile 629145600\nactive_anon 314572800\ninactive_file 536870912\n"
               "active_file 92274688\n"}},
             724 * MiB},
        // A host re-reading its audio files keeps them active; dirty, written back and
        // mapped file pages are not reclaimed at once.
        Case{"V2ActiveFileCacheLessWhatIsBusy",
             16 * GiB,
             none,
             {{"/proc/self/cgroup", "0::/daw\n"},
              {"/sys/fs/cgroup/daw/memory.max", bytes(1 * GiB)},
              {"/sys/fs/cgroup/daw/memory.current", bytes(900 * MiB)},
              {"/sys/fs/cgroup/daw/memory.stat",
               "anon 104857600\nfile 786432000\nfile_mapped 73400320\nfile_dirty 20971520\n"
               "file_writeback 10485760\ninactive_file 104857600\nactive_file 629145600\n"}},
             724 * MiB},
        Case{"V2BusyBeyondTheCacheFreesNothing",
             16 * GiB,
             none,
             {{"/proc/self/cgroup", "0::/daw\n"},
              {"/sys/fs/cgroup/daw/memory.max", bytes(1 * GiB)},
              {"/sys/fs/cgroup/daw/memory.current", bytes(900 * MiB)},
              {"/sys/fs/cgroup/daw/memory.stat", "file_mapped 209715200\ninactive_file 104857600\n"}},
             124 * MiB},
        Case{"V1ActiveFileCacheLessWhatIsBusy",
             16 * GiB,
             none,
             {{"/proc/self/cgroup", "4:memory:/a\n"},
              {"/sys/fs/cgroup/memory/a/memory.limit_in_bytes", bytes(1 * GiB)},
              {"/sys/fs/cgroup/memory/a/memory.usage_in_bytes", bytes(900 * MiB)},
              {"/sys/fs/cgroup/memory/a/memory.stat",
               "mapped_file 0\ndirty 0\nactive_file 0\ntotal_mapped_file 73400320\ntotal_dirty 20971520\n"
               "total_writeback 10485760\ntotal_inactive_file 104857600\ntotal_active_file 629145600\n"}},
             724 * MiB},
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
             750 * MiB},
        // cgroup namespaces, with the mount table. A mount of the group's own subtree: its
        // root is the path's prefix.
        Case{"V1NamespaceMountOfTheGroupsSubtree",
             16 * GiB,
             none,
             {{"/proc/self/cgroup", "4:memory:/docker/abc/sub\n"},
              {"/proc/self/mountinfo", mountTable(memoryMount("/docker/abc"))},
              {"/sys/fs/cgroup/memory/sub/memory.limit_in_bytes", bytes(256 * MiB)},
              {"/sys/fs/cgroup/memory/memory.limit_in_bytes", bytes(1 * GiB)}},
             256 * MiB},
        Case{"V1NamespaceTwoLevelsBelowTheMountsRoot", 16 * GiB, none, namespaceTwoLevelsDown(), 924 * MiB},
        // The namespace's group is a parent, with the host's limit on the namespace.
        Case{"V1NamespaceAboveTheProcesssGroup",
             16 * GiB,
             none,
             joined({{{"/proc/self/cgroup", "4:memory:/inner\n"},
                      {"/proc/self/mountinfo", mountTable(memoryMount("/.."))},
                      {"/sys/fs/cgroup/memory/x/inner/cgroup.procs", "3\n"},
                      {"/sys/fs/cgroup/memory/y/inner/cgroup.procs", pid + "\n"}},
                     v1Group("/sys/fs/cgroup/memory/y", 512 * MiB, 0),
                     v1Group("/sys/fs/cgroup/memory/y/inner", 1 * GiB, 0)}),
             512 * MiB},
        // Where no group lists the process, only the mount's root is known to hold it.
        Case{"V1NamespaceGroupNotFoundLeavesTheMountsRoot",
             16 * GiB,
             none,
             joined({{{"/proc/self/cgroup", "4:memory:/\n"},
                      {"/proc/self/mountinfo", mountTable(memoryMount("/../.."))},
                      {"/sys/fs/cgroup/memory/a/b/cgroup.procs", "3\n"}},
                     v1Group("/sys/fs/cgroup/memory/a/b", 64 * MiB, 0),
                     v1Group("/sys/fs/cgroup/memory", 2 * GiB, 0)}),
             2 * GiB},
        Case{"V1NamespaceSearchIsBounded", 16 * GiB, none, namespaceBeyondTheSearch(), 2 * GiB},
        // A mount of another group's subtree holds nothing of this process.
        Case{"V1MountOfAnotherSubtreeSaysNothing",
             16 * GiB,
             none,
             {{"/proc/self/cgroup", "4:memory:/mine\n"},
              {"/proc/self/mountinfo", mountTable(memoryMount("/other"))},
              {"/sys/fs/cgroup/memory/memory.limit_in_bytes", bytes(64 * MiB)},
              {"/sys/fs/cgroup/memory/mine/memory.limit_in_bytes", bytes(64 * MiB)}},
             16 * GiB},
        Case{"V2NamespaceAtAnEscapedMountPoint",
             16 * GiB,
             none,
             joined({{{"/proc/self/cgroup", "0::/\n"},
                      {"/proc/self/mountinfo",
                       mountTable("40 31 0:38 /.. /srv/cgroup\\040two rw,relatime - cgroup2 cgroup2 rw\n")},
                      {"/srv/cgroup two/box/cgroup.procs", pid + "\n"},
                      {"/srv/cgroup two/box/memory.max", bytes(1 * GiB)},
                      {"/srv/cgroup two/box/memory.current", bytes(256 * MiB)},
                      {"/srv/cgroup two/box/memory.stat", "inactive_file 0\n"}}}),
             768 * MiB}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Against the real machine only bounds can be checked: something is free, and no more than the
// physical size.
TEST(SystemLimits, NeverExceedTheMachine)
{
    const double usable = MemoryLimit::freeBytes(MemoryLimit::system());
    const double physical = MemoryLimit::system().physicalBytes();
    EXPECT_GT(usable, 0.0);
    // A physical size of 0 is treated as unknown, as in the NothingKnown case, so the upper bound
    // is skipped then.
    if (physical > 0.0) {
        EXPECT_LE(usable, physical);
    }
}

} // namespace
