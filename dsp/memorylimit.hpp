// How much memory this process may take for its delay lines: the machine's, its memory
// cgroup's and what is left of its address-space limit, whichever is smallest. Reading
// them allocates nothing, so an engine's setup can weigh a request without a request.
#pragma once

#include <cstddef>

namespace MemoryLimit {

// Where the limits come from; tests hand in their own.
class Source {
public:
    virtual ~Source() = default;
    // The machine's physical memory in bytes; 0 where unknown.
    virtual double physicalBytes() const;
    // What the address-space limit (RLIMIT_AS) still leaves this process; infinity
    // without a limit.
    virtual double addressSpaceLeft() const;
    // Reads a file into buffer, NUL-terminated and cut at size - 1 bytes; false when it
    // cannot be read.
    virtual bool readFile(const char* path, char* buffer, size_t size) const;
};

// This process's limits, read anew at each call.
const Source& system();

// The bytes the process may use; infinity where nothing says.
double usableBytes(const Source& source);

} // namespace MemoryLimit
