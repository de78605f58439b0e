#include "dsp/memorylimit.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace MemoryLimit {

namespace {

constexpr double unlimited = std::numeric_limits<double>::infinity();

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

// A buffer that readFile filled up was cut: its last line may have lost digits.
bool wasCut(const char* text, size_t size)
{
    return std::strlen(text) + 1 == size;
}

// The count on the line of text that starts with key, key holding its separator.
bool field(const char* text, bool cut, const char* key, double& value)
{
    const size_t keyLength = std::strlen(key);
    for (const char* line = text; *line != '\0';) {
        const char* end = std::strchr(line, '\n');
        if (end == nullptr) {
            if (cut)
                return false;
            end = line + std::strlen(line);
        }
        if (size_t(end - line) > keyLength && std::memcmp(line, key, keyLength) == 0)
            return parseCount(line + keyLength, value);
        line = *end == '\n' ? end + 1 : end;
    }
    return false;
}

// One cgroup version's files: the limit, the usage, and in the statistics the page
// cache the kernel reclaims before it runs out, which the usage includes.
struct CgroupFiles {
    const char* limit;
    const char* usage;
    const char* reclaimable;
};

constexpr CgroupFiles v2Files{"memory.max", "memory.current", "inactive_file "};
// Version 1's usage covers the children, and so does the statistic's total_ line.
constexpr CgroupFiles v1Files{"memory.limit_in_bytes", "memory.usage_in_bytes", "total_inactive_file "};

// What the cgroup at path and each of its parents leaves below its limit, the smallest:
// the kernel enforces all of them. In a cgroup namespace the path need not exist under
// the mount, and its root is then the namespace's own cgroup.
double smallestOnPath(const Source& source, const char* mount, const char* path, size_t pathLength,
                      const CgroupFiles& files, double heldBytes)
{
    double smallest = unlimited;
    char name[4096 + 128];
    char text[64];
    char stat[4096];
    const auto read = [&](const char* file, char* buffer, size_t size) {
        const int n = std::snprintf(name, sizeof name, "%s%.*s/%s", mount, int(pathLength), path, file);
        return n > 0 && size_t(n) < sizeof name && source.readFile(name, buffer, size);
    };
    for (;;) {
        while (pathLength > 0 && path[pathLength - 1] == '/')
            --pathLength;
        const double limit = read(files.limit, text, sizeof text) ? parseLimit(text) : unlimited;
        if (limit < unlimited) {
            // Without the usage the limit alone is known.
            double left = limit;
            double usage = 0.0;
            if (read(files.usage, text, sizeof text) && parseCount(text, usage)) {
                double reclaimable = 0.0;
                if (read("memory.stat", stat, sizeof stat))
                    field(stat, wasCut(stat, sizeof stat), files.reclaimable, reclaimable);
                const double used = std::fmax(0.0, usage - reclaimable);
                left = std::fmin(limit, std::fmax(0.0, limit - used) + heldBytes);
            }
            smallest = std::fmin(smallest, left);
        }
        if (pathLength == 0)
            return smallest;
        while (pathLength > 0 && path[pathLength - 1] != '/')
            --pathLength;
    }
}

bool listsController(const char* list, size_t length, const char* name)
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

// Lines of /proc/self/cgroup read "hierarchy:controllers:path"; cgroup v2 is the one
// with hierarchy 0 and no controllers, v1's memory hierarchy the one listing "memory".
double cgroupLeft(const Source& source, double heldBytes)
{
    char lines[4096];
    if (!source.readFile("/proc/self/cgroup", lines, sizeof lines))
        return unlimited;
    const bool cut = wasCut(lines, sizeof lines);
    double smallest = unlimited;
    for (const char* line = lines; *line != '\0';) {
        const char* end = std::strchr(line, '\n');
        if (end == nullptr) {
            if (cut)
                break;
            end = line + std::strlen(line);
        }
        const char* first = static_cast<const char*>(std::memchr(line, ':', size_t(end - line)));
        const char* second =
            first ? static_cast<const char*>(std::memchr(first + 1, ':', size_t(end - first - 1))) : nullptr;
        if (second != nullptr) {
            const char* path = second + 1;
            const size_t pathLength = size_t(end - path);
            const size_t controllersLength = size_t(second - first - 1);
            if (first - line == 1 && line[0] == '0' && controllersLength == 0) {
                for (const char* mount : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"})
                    smallest = std::fmin(smallest, smallestOnPath(source, mount, path, pathLength, v2Files, heldBytes));
            } else if (listsController(first + 1, controllersLength, "memory")) {
                smallest = std::fmin(
                    smallest, smallestOnPath(source, "/sys/fs/cgroup/memory", path, pathLength, v1Files, heldBytes));
            }
        }
        line = *end == '\n' ? end + 1 : end;
    }
    return smallest;
}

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

bool Source::readFile(const char* path, char* buffer, size_t size) const
{
    if (size == 0)
        return false;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    size_t length = 0;
    while (length + 1 < size) {
        const ssize_t got = ::read(fd, buffer + length, size - 1 - length);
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

const Source& system()
{
    static const Source source;
    return source;
}

namespace {

const Source* standing = nullptr;

// What the machine has available; its whole memory on kernels that do not say.
double machineLeft(const Source& source, double heldBytes)
{
    // The lines wanted come first.
    char text[2048];
    if (source.readFile("/proc/meminfo", text, sizeof text)) {
        const bool cut = wasCut(text, sizeof text);
        double kibibytes = 0.0;
        if (field(text, cut, "MemAvailable:", kibibytes))
            return kibibytes * 1024.0 + heldBytes;
        if (field(text, cut, "MemTotal:", kibibytes))
            return kibibytes * 1024.0;
    }
    const double physical = source.physicalBytes();
    return physical > 0.0 ? physical : unlimited;
}

} // namespace

const Source& current()
{
    return standing != nullptr ? *standing : system();
}

void standIn(const Source* source)
{
    standing = source;
}

double freeBytes(const Source& source, double heldBytes)
{
    const double machine = machineLeft(source, heldBytes);
    const double cgroup = cgroupLeft(source, heldBytes);
    return std::fmin(std::fmin(machine, cgroup), source.addressSpaceLeft() + heldBytes);
}

} // namespace MemoryLimit
