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

// The smallest limit in the cgroup at path and in each of its parents: the kernel
// enforces all of them. In a cgroup namespace the path need not exist under the mount,
// and its root is then the namespace's own cgroup.
double smallestOnPath(const Source& source, const char* mount, const char* path, size_t pathLength,
                      const char* file)
{
    double smallest = unlimited;
    char name[4096 + 128];
    char text[64];
    for (;;) {
        while (pathLength > 0 && path[pathLength - 1] == '/')
            --pathLength;
        const int n = std::snprintf(name, sizeof name, "%s%.*s/%s", mount, int(pathLength), path, file);
        if (n > 0 && size_t(n) < sizeof name && source.readFile(name, text, sizeof text))
            smallest = std::fmin(smallest, parseLimit(text));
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
double cgroupLimit(const Source& source)
{
    char lines[4096];
    if (!source.readFile("/proc/self/cgroup", lines, sizeof lines))
        return unlimited;
    // A file that fills the buffer was cut: its last line may hold half a path.
    const bool cut = std::strlen(lines) + 1 == sizeof lines;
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
                    smallest = std::fmin(smallest, smallestOnPath(source, mount, path, pathLength, "memory.max"));
            } else if (listsController(first + 1, controllersLength, "memory")) {
                smallest = std::fmin(smallest, smallestOnPath(source, "/sys/fs/cgroup/memory", path, pathLength,
                                                              "memory.limit_in_bytes"));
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

double usableBytes(const Source& source)
{
    const double physical = source.physicalBytes();
    double usable = physical > 0.0 ? physical : unlimited;
    usable = std::fmin(usable, cgroupLimit(source));
    return std::fmin(usable, source.addressSpaceLeft());
}

} // namespace MemoryLimit
