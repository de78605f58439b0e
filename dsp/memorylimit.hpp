// How much memory this process can still take for its delay lines: what the machine has
// available, what each level of its memory cgroup leaves below its limit, and what its
// address-space limit leaves, whichever is smallest. Reading them allocates nothing, so
// an engine's setup can weigh a request without a request.
#pragma once

#include <cstddef>

namespace MemoryLimit {

// Where the limits come from; tests hand in their own.
class Source {
public:
    virtual ~Source() = default;
    // The machine's physical memory in bytes, for where /proc/meminfo cannot be read; 0
    // where unknown.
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

// The source the engines weigh their requests with: system() unless a test stands in
// another (null goes back to system()). Not for use while an engine is being set up.
const Source& current();
void standIn(const Source* source);

// The bytes a new request may take; infinity where nothing says. heldBytes, touched
// memory this process gives back before the request, counts as free.
double freeBytes(const Source& source, double heldBytes = 0.0);

} // namespace MemoryLimit
