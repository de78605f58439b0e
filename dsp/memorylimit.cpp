#include "dsp/memorylimit.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>

namespace MemoryLimit {

namespace {

constexpr double unlimited = std::numeric_limits<double>::infinity();
constexpr double MiB = 1024.0 * 1024.0;

// The kernel takes the advice for huge pages only for whole ones: the delay memory starts
// on one, as 512 lines read and written a chunk at a time touch far more small pages than
// the TLB holds.
constexpr size_t hugePage = size_t(2) << 20;

// A limit file holds a byte count or "max"; anything else says nothing.
double parseLimit(const char* text)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (end == text || errno != 0 || (*end != '\0' && *end != '\n'))
        return unlimited;
    return double(value);
}

// A count of digits after blanks, at the start of text; false for anything else.
bool parseCount(const char* text, double& value)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    if (*text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long count = std::strtoull(text, &end, 10);
    if (errno != 0)
        return false;
    value = double(count);
    return true;
}

// Calls f(line, length) for each line of the file, NUL-terminated in place, until f
// answers false; false when the file cannot be read. The file is read a piece at a time,
// so it may be of any length; a line longer than a piece is skipped.
template <class F>
bool forEachLine(const Source& source, const char* path, F&& f)
{
    char piece[4096];
    size_t offset = 0;
    bool skipping = false;
    for (;;) {
        if (!source.readFile(path, offset, piece, sizeof piece))
            return offset > 0;
        const size_t length = std::strlen(piece);
        const bool more = length + 1 == sizeof piece;
        size_t start = 0;
        while (char* end = static_cast<char*>(std::memchr(piece + start, '\n', length - start))) {
            *end = '\0';
            if (!skipping && !f(piece + start, size_t(end - piece) - start))
                return true;
            skipping = false;
            start = size_t(end - piece) + 1;
        }
        if (!more) {
            if (start < length && !skipping)
                f(piece + start, length - start);
            return true;
        }
        if (start == 0) {
            skipping = true;
            start = length;
        }
        offset += start;
    }
}

// The count on a line that reads "key value", key holding its separator.
bool keyedCount(const char* line, size_t length, const char* key, double& value)
{
    const size_t keyLength = std::strlen(key);
    return length > keyLength && std::memcmp(line, key, keyLength) == 0 && parseCount(line + keyLength, value);
}

// One cgroup version's files: the limit, the usage, and the statistics' names for the
// file pages the usage includes and for those among them the kernel cannot reclaim at
// once.
struct CgroupFiles {
    const char* limit;
    const char* usage;
    const char* filePages[2];
    const char* busyFilePages[3];
    const char* usualMounts[2];
};

constexpr CgroupFiles v2Files{"memory.max",
                              "memory.current",
                              {"active_file ", "inactive_file "},
                              {"file_dirty ", "file_writeback ", "file_mapped "},
                              {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"}};
// Version 1's usage covers the children, and so do the statistics' total_ lines.
constexpr CgroupFiles v1Files{"memory.limit_in_bytes",
                              "memory.usage_in_bytes",
                              {"total_active_file ", "total_inactive_file "},
                              {"total_dirty ", "total_writeback ", "total_mapped_file "},
                              {"/sys/fs/cgroup/memory", nullptr}};

// The file pages of memory.stat that the kernel would reclaim before it runs out, as its
// own estimate counts them.
double reclaimableFilePages(const Source& source, const char* stat, const CgroupFiles& files)
{
    double file = 0.0;
    double busy = 0.0;
    forEachLine(source, stat, [&](const char* line, size_t length) {
        double value = 0.0;
        for (const char* key : files.filePages)
            if (keyedCount(line, length, key, value))
                file += value;
        for (const char* key : files.busyFilePages)
            if (keyedCount(line, length, key, value))
                busy += value;
        return true;
    });
    return std::fmax(0.0, file - busy);
}

constexpr size_t pathCapacity = 4096;

// The directory of one of the process's memory cgroups, and where its mount's root ends
// in it: the levels up to that root are the ones this process can read.
struct Cgroup {
    char directory[pathCapacity];
    size_t rootLength;
    const CgroupFiles* files;
};

struct Cgroups {
    // One for version 1, two for version 2 where it is mounted twice.
    Cgroup found[3];
    int count = 0;

    // The directory is prefix and below joined; the mount's root its first rootLength bytes.
    void add(const CgroupFiles& files, const char* prefix, size_t prefixLength, const char* below, size_t belowLength,
             size_t rootLength)
    {
        if (count == 3 || prefixLength + belowLength >= pathCapacity)
            return;
        Cgroup& c = found[count++];
        std::memcpy(c.directory, prefix, prefixLength);
        std::memcpy(c.directory + prefixLength, below, belowLength);
        c.directory[prefixLength + belowLength] = '\0';
        c.rootLength = rootLength;
        c.files = &files;
    }
};

// What the cgroup and each of its parents up to the mount's root leaves below its limit,
// the smallest: the kernel enforces all of them.
double smallestOnPath(const Source& source, const Cgroup& cgroup, double heldBytes)
{
    double smallest = unlimited;
    char name[pathCapacity + 64];
    char text[64];
    size_t length = std::strlen(cgroup.directory);
    const auto path = [&](const char* file) {
        const int n = std::snprintf(name, sizeof name, "%.*s/%s", int(length), cgroup.directory, file);
        return n > 0 && size_t(n) < sizeof name ? name : nullptr;
    };
    const auto read = [&](const char* file, char* buffer, size_t size) {
        const char* p = path(file);
        return p != nullptr && source.readFile(p, buffer, size);
    };
    for (;;) {
        const double limit = read(cgroup.files->limit, text, sizeof text) ? parseLimit(text) : unlimited;
        if (limit < unlimited) {
            // Without the usage the limit alone is known.
            double left = limit;
            double usage = 0.0;
            if (read(cgroup.files->usage, text, sizeof text) && parseCount(text, usage)) {
                const char* stat = path("memory.stat");
                const double reclaimable = stat ? reclaimableFilePages(source, stat, *cgroup.files) : 0.0;
                const double used = std::fmax(0.0, usage - reclaimable);
                left = std::fmin(limit, std::fmax(0.0, limit - used) + heldBytes);
            }
            smallest = std::fmin(smallest, left);
        }
        if (length <= cgroup.rootLength)
            return smallest;
        while (length > cgroup.rootLength && cgroup.directory[length - 1] != '/')
            --length;
        while (length > cgroup.rootLength && cgroup.directory[length - 1] == '/')
            --length;
    }
}

bool listsName(const char* list, size_t length, const char* name)
{
    const size_t nameLength = std::strlen(name);
    size_t start = 0;
    while (start <= length) {
        size_t end = start;
        while (end < length && list[end] != ',')
            ++end;
        if (end - start == nameLength && std::memcmp(list + start, name, nameLength) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// A path in a mount table's field, its escapes (\040 for a blank) undone in place.
size_t unescape(char* field, size_t length)
{
    const auto octal = [](char c, char highest) { return c >= '0' && c <= highest; };
    size_t out = 0;
    for (size_t i = 0; i < length; ++i) {
        const char* d = field + i + 1;
        if (field[i] == '\\' && i + 3 < length && octal(d[0], '3') && octal(d[1], '7') && octal(d[2], '7')) {
            field[out++] = char((d[0] - '0') * 64 + (d[1] - '0') * 8 + (d[2] - '0'));
            i += 3;
        } else {
            field[out++] = field[i];
        }
    }
    return out;
}

template <class F>
class VisitWith final : public DirectoryVisitor {
public:
    explicit VisitWith(F& f) : f(f) {}
    bool visit(const char* name) override { return f(name); }

private:
    F& f;
};

// A group inside a cgroup namespace whose root lies levels below the mount's root: its
// names are not told, so the directories that many levels down are searched for the one
// whose group lists this process. Bounded, as a host's hierarchy may be large.
constexpr int searchedDirectories = 4096;
constexpr int deepestSearch = 8;

bool listsThisProcess(const Source& source, const char* procs)
{
    char pid[24];
    const int pidLength = std::snprintf(pid, sizeof pid, "%ld", long(getpid()));
    bool listed = false;
    forEachLine(source, procs, [&](const char* line, size_t length) {
        listed = length == size_t(pidLength) && std::memcmp(line, pid, length) == 0;
        return !listed;
    });
    return listed;
}

// Appends to directory, length bytes long, the names of a subdirectory `depth` levels
// below whose group at `below` lists this process; false where none within the budget
// does, directory then holding its first length bytes again.
bool findBelow(const Source& source, char* directory, size_t length, int depth, const char* below,
               size_t belowLength, int& budget)
{
    directory[length] = '\0';
    if (depth == 0) {
        char procs[pathCapacity + 64];
        const int n = std::snprintf(procs, sizeof procs, "%s%.*s/cgroup.procs", directory, int(belowLength), below);
        return n > 0 && size_t(n) < sizeof procs && listsThisProcess(source, procs);
    }
    bool found = false;
    auto visit = [&](const char* name) {
        const size_t nameLength = std::strlen(name);
        if (--budget < 0)
            return false;
        if (length + 1 + nameLength + belowLength >= pathCapacity)
            return true;
        directory[length] = '/';
        std::memcpy(directory + length + 1, name, nameLength + 1);
        found = findBelow(source, directory, length + 1 + nameLength, depth - 1, below, belowLength, budget);
        if (!found)
            directory[length] = '\0';
        return !found;
    };
    VisitWith<decltype(visit)> visitor(visit);
    source.listDirectories(directory, visitor);
    return found;
}

// Places the group at `path` in /proc/self/cgroup, which is relative to this process's
// cgroup namespace, under a mount whose root `root` is relative to it as well: the root
// below the namespace's (a mount of the group's own subtree) is a prefix of the path;
// above it ("/.." once per level) the namespace's own names are unknown and searched for.
// True where this mount settles where the group is.
bool place(const Source& source, Cgroups& cgroups, const CgroupFiles& files, const char* root, size_t rootLength,
           const char* mount, size_t mountLength, const char* path, size_t pathLength)
{
    while (mountLength > 0 && mount[mountLength - 1] == '/')
        --mountLength;
    while (pathLength > 0 && path[pathLength - 1] == '/')
        --pathLength;
    int ups = 0;
    while (rootLength >= 3 * size_t(ups + 1) && std::memcmp(root + 3 * ups, "/..", 3) == 0
           && (rootLength == 3 * size_t(ups + 1) || root[3 * (ups + 1)] == '/'))
        ++ups;
    if (ups == 0) {
        while (rootLength > 0 && root[rootLength - 1] == '/')
            --rootLength;
        if (pathLength < rootLength || std::memcmp(path, root, rootLength) != 0
            || (pathLength > rootLength && path[rootLength] != '/'))
            return false;
        cgroups.add(files, mount, mountLength, path + rootLength, pathLength - rootLength, mountLength);
        return true;
    }
    // A root beside the namespace's, up and then down elsewhere, holds no group of ours.
    if (rootLength > 3 * size_t(ups) || mountLength >= pathCapacity)
        return false;
    char directory[pathCapacity];
    std::memcpy(directory, mount, mountLength);
    int budget = searchedDirectories;
    // The levels between the mount's root and the namespace's limit this process too.
    if (ups <= deepestSearch && findBelow(source, directory, mountLength, ups, path, pathLength, budget))
        cgroups.add(files, directory, std::strlen(directory), path, pathLength, mountLength);
    else // not found: only the mount's root is known to hold the group
        cgroups.add(files, mount, mountLength, "", 0, mountLength);
    return true;
}

// The fields of a mount table line wanted here: the mount's root (the fourth), its mount
// point (the fifth), and after the separator its file system type and its options.
struct MountLine {
    char* root = nullptr;
    size_t rootLength = 0;
    char* mount = nullptr;
    size_t mountLength = 0;
    const char* type = nullptr;
    size_t typeLength = 0;
    const char* options = nullptr;
    size_t optionsLength = 0;
};

bool splitMountLine(char* line, size_t length, MountLine& m)
{
    // id, parent, device, root, mount point, options, optional fields, "-", type,
    // source, options.
    size_t index = 0;
    int afterSeparator = -1;
    for (size_t start = 0; start <= length;) {
        size_t end = start;
        while (end < length && line[end] != ' ')
            ++end;
        char* const field = line + start;
        const size_t fieldLength = end - start;
        if (afterSeparator < 0) {
            if (index == 3) {
                m.root = field;
                m.rootLength = fieldLength;
            } else if (index == 4) {
                m.mount = field;
                m.mountLength = fieldLength;
            } else if (index >= 6 && fieldLength == 1 && *field == '-') {
                afterSeparator = 0;
            }
            ++index;
        } else {
            if (afterSeparator == 0) {
                m.type = field;
                m.typeLength = fieldLength;
            } else if (afterSeparator == 2) {
                m.options = field;
                m.optionsLength = fieldLength;
            }
            ++afterSeparator;
        }
        start = end + 1;
    }
    if (afterSeparator < 3)
        return false;
    m.rootLength = unescape(m.root, m.rootLength);
    m.mountLength = unescape(m.mount, m.mountLength);
    return true;
}

bool mountsHierarchy(const MountLine& m, const CgroupFiles& files)
{
    if (&files == &v2Files)
        return m.typeLength == 7 && std::memcmp(m.type, "cgroup2", 7) == 0;
    return m.typeLength == 6 && std::memcmp(m.type, "cgroup", 6) == 0 && listsName(m.options, m.optionsLength, "memory");
}

void findCgroup(const Source& source, Cgroups& cgroups, const CgroupFiles& files, const char* path, size_t pathLength)
{
    bool placed = false;
    const bool readable = forEachLine(source, "/proc/self/mountinfo", [&](char* line, size_t length) {
        MountLine m{};
        if (splitMountLine(line, length, m) && mountsHierarchy(m, files))
            placed = place(source, cgroups, files, m.root, m.rootLength, m.mount, m.mountLength, path, pathLength);
        return !placed;
    });
    // Without the table, the usual mount points, with the host's root.
    if (!readable)
        for (const char* mount : files.usualMounts)
            if (mount != nullptr)
                place(source, cgroups, files, "/", 1, mount, std::strlen(mount), path, pathLength);
}

// Lines of /proc/self/cgroup read "hierarchy:controllers:path"; cgroup v2 is the one
// with hierarchy 0 and no controllers, v1's memory hierarchy the one listing "memory".
void findCgroups(const Source& source, Cgroups& cgroups)
{
    forEachLine(source, "/proc/self/cgroup", [&](const char* line, size_t length) {
        const char* first = static_cast<const char*>(std::memchr(line, ':', length));
        const char* second = first ? static_cast<const char*>(std::memchr(first + 1, ':', length - size_t(first + 1 - line)))
                                   : nullptr;
        if (second == nullptr)
            return true;
        const char* path = second + 1;
        const size_t pathLength = length - size_t(path - line);
        const size_t controllersLength = size_t(second - first - 1);
        if (first - line == 1 && line[0] == '0' && controllersLength == 0)
            findCgroup(source, cgroups, v2Files, path, pathLength);
        else if (listsName(first + 1, controllersLength, "memory"))
            findCgroup(source, cgroups, v1Files, path, pathLength);
        return true;
    });
}

// What the machine has available, never more than it has; its whole memory on kernels
// that do not say.
double machineLeft(const Source& source, double heldBytes)
{
    double total = -1.0;
    double available = -1.0;
    forEachLine(source, "/proc/meminfo", [&](const char* line, size_t length) {
        double kibibytes = 0.0;
        if (keyedCount(line, length, "MemTotal:", kibibytes))
            total = kibibytes * 1024.0;
        else if (keyedCount(line, length, "MemAvailable:", kibibytes))
            available = kibibytes * 1024.0;
        return total < 0.0 || available < 0.0;
    });
    if (available >= 0.0)
        return total >= 0.0 ? std::fmin(available + heldBytes, total) : available + heldBytes;
    if (total >= 0.0)
        return total;
    const double physical = source.physicalBytes();
    return physical > 0.0 ? physical : unlimited;
}

// What new memory may still be charged: the machine's and every cgroup level's room.
double memoryLeft(const Source& source, const Cgroups& cgroups, double heldBytes)
{
    double smallest = machineLeft(source, heldBytes);
    for (int i = 0; i < cgroups.count; ++i)
        smallest = std::fmin(smallest, smallestOnPath(source, cgroups.found[i], heldBytes));
    return smallest;
}

size_t pageMultiple(size_t bytes)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

std::mutex delayMemoryLock;
const Source* standing = nullptr;

} // namespace

double Source::physicalBytes() const
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? double(pages) * double(pageSize) : 0.0;
}

double Source::addressSpaceLeft() const
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return unlimited;
    // The first field of statm is the address space in use, in pages.
    char text[128];
    const long pageSize = sysconf(_SC_PAGESIZE);
    double used = 0.0;
    if (pageSize > 0 && readFile("/proc/self/statm", text, sizeof text))
        used = std::strtod(text, nullptr) * double(pageSize);
    return std::fmax(0.0, double(limit.rlim_cur) - used);
}

bool Source::readFile(const char* path, size_t offset, char* buffer, size_t size) const
{
    if (size == 0)
        return false;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    size_t length = 0;
    while (length + 1 < size) {
        const ssize_t got = ::pread(fd, buffer + length, size - 1 - length, off_t(offset + length));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        length += size_t(got);
    }
    ::close(fd);
    buffer[length] = '\0';
    return true;
}

bool Source::listDirectories(const char* path, DirectoryVisitor& visitor) const
{
    // getdents64 straight, as opendir allocates.
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    alignas(8) char entries[2048];
    bool going = true;
    while (going) {
        const long got = ::syscall(SYS_getdents64, fd, entries, sizeof entries);
        if (got <= 0)
            break;
        for (long at = 0; at < got && going;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            const char* name = entry->d_name;
            if (entry->d_type == DT_DIR && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
                going = visitor.visit(name);
            at += entry->d_reclen;
        }
    }
    ::close(fd);
    return true;
}

void* Source::map(size_t bytes, size_t alignment) const
{
    // Mapped with room to slide to the alignment; the ends beyond it go back at once.
    const size_t reach = bytes + alignment;
    void* const mapped = ::mmap(nullptr, reach, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const uintptr_t at = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t start = (at + alignment - 1) / alignment * alignment;
    if (start > at)
        ::munmap(mapped, start - at);
    if (at + reach > start + bytes)
        ::munmap(reinterpret_cast<void*>(start + bytes), at + reach - (start + bytes));
    ::madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(start);
}

void Source::unmap(void* start, size_t bytes) const
{
    ::munmap(start, bytes);
}

const Source& system()
{
    static const Source source;
    return source;
}

const Source& current()
{
    return standing != nullptr ? *standing : system();
}

void standIn(const Source* source)
{
    const std::lock_guard<std::mutex> lock(delayMemoryLock);
    standing = source;
}

double freeBytes(const Source& source, double heldBytes)
{
    Cgroups cgroups;
    findCgroups(source, cgroups);
    return std::fmin(memoryLeft(source, cgroups, heldBytes), source.addressSpaceLeft() + heldBytes);
}

double overheadBytes(double bytes)
{
    // A page table entry of 8 bytes per page of 4 KiB, and room for the kernel's own
    // records of the mapping and for the host's other threads meanwhile.
    return bytes / 512.0 + 2.0 * MiB;
}

void* renewDelayMemory(void* held, size_t heldBytes, size_t bytes)
{
    const std::lock_guard<std::mutex> lock(delayMemoryLock);
    const Source& source = current();
    Cgroups cgroups;
    findCgroups(source, cgroups);
    const size_t mapped = pageMultiple(bytes);
    double slack = memoryLeft(source, cgroups, double(heldBytes)) - double(mapped) - overheadBytes(double(mapped));
    // The alignment takes address space, if only for a moment.
    const bool fits = bytes > 0 && slack >= 0.0
                      && double(mapped + hugePage) <= source.addressSpaceLeft() + double(heldBytes);
    if (held != nullptr)
        source.unmap(held, heldBytes);
    char* const start = fits ? static_cast<char*>(source.map(mapped, hugePage)) : nullptr;
    if (start == nullptr)
        return nullptr;

    // Cleared, and so charged, a piece at a time, each weighed again: another process
    // clearing at the same moment grows by its own piece meanwhile, and half the slack
    // each keeps two of them inside the limit.
    constexpr double largestPiece = 32.0 * MiB;
    for (size_t done = 0; done < bytes;) {
        if (done > 0) {
            const double rest = double(mapped - done);
            slack = memoryLeft(source, cgroups, 0.0) - rest - overheadBytes(rest);
            if (!(slack >= 0.0)) {
                source.unmap(start, mapped);
                return nullptr;
            }
        }
        const double piece = std::clamp(std::floor(slack / 2.0 / double(hugePage)) * double(hugePage),
                                        double(hugePage), largestPiece);
        const size_t length = std::min(size_t(piece), bytes - done);
        std::memset(start + done, 0, length);
        done += length;
    }
    return start;
}

void releaseDelayMemory(void* memory, size_t bytes)
{
    if (memory != nullptr)
        current().unmap(memory, bytes);
}

} // namespace MemoryLimit
