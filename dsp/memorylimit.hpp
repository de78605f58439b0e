// How much memory this process can still take for its delay lines: what the machine has
// available, what each level of its memory cgroup leaves below its limit, and what its
// address-space limit leaves, whichever is smallest. Reading them allocates nothing, so
// an engine's setup can weigh a request without a request. And the delay memory itself:
// a mapping of its own, weighed, mapped and cleared so that no activation gets the host
// killed.
#pragma once

#include <cstddef>

namespace MemoryLimit {

// Told the name of each subdirectory in turn; answers false to stop.
class DirectoryVisitor {
public:
    virtual bool visit(const char* name) = 0;

protected:
    ~DirectoryVisitor() = default;
};

// Where the limits and the delay memory come from; tests hand in their own.
class Source {
public:
    virtual ~Source() = default;
    // The machine's physical memory in bytes, for where /proc/meminfo cannot be read; 0
    // where unknown.
    virtual double physicalBytes() const;
    // What the address-space limit (RLIMIT_AS) still leaves this process; infinity
    // without a limit.
    virtual double addressSpaceLeft() const;
    // Reads the file from byte offset on into buffer, NUL-terminated and cut at size - 1
    // bytes; false when it cannot be read.
    virtual bool readFile(const char* path, size_t offset, char* buffer, size_t size) const;
    bool readFile(const char* path, char* buffer, size_t size) const { return readFile(path, 0, buffer, size); }
    // Visits the subdirectories of path, whose text the visitor may change meanwhile;
    // false when it cannot be listed.
    virtual bool listDirectories(const char* path, DirectoryVisitor& visitor) const;
    // Fresh zero pages of a mapping of their own, bytes a multiple of the page size,
    // starting at a multiple of alignment; null where they cannot be had.
    virtual void* map(size_t bytes, size_t alignment) const;
    virtual void unmap(void* start, size_t bytes) const;
};

// This process's limits, read anew at each call, and its own mappings.
const Source& system();

// The source the engines weigh and map with: system() unless a test stands in another
// (null goes back to system()); standing one in waits for a setup taking delay memory.
const Source& current();
void standIn(const Source* source);

// The bytes a new request may take; infinity where nothing says. heldBytes, touched
// memory this process gives back before the request, counts as free.
double freeBytes(const Source& source, double heldBytes = 0.0);

// What a request of bytes costs beyond itself: its page tables and a little headroom
// for the kernel's own bookkeeping.
double overheadBytes(double bytes);

// Delay memory for the engines, from current(). Gives back held (heldBytes long, null
// for none) and answers bytes of zeroed memory starting on a huge page, or null where
// they do not fit what the process can still take, held counting as free. One setup at
// a time in the process weighs, maps and clears, and the clearing is weighed again as
// it goes, so that other instances and processes taking memory meanwhile get this one
// refused rather than the host killed. Takes a lock: never on the audio thread.
void* renewDelayMemory(void* held, size_t heldBytes, size_t bytes);
void releaseDelayMemory(void* memory, size_t bytes);

} // namespace MemoryLimit
