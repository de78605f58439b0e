/*
 * Implements the engine's non-virtual side: parameter reads, either through per-value calls or in
 * bulk from cached pointers to each value's plain storage, and forwards of delay-memory checks and
 * allocations to MemoryLimit.
 */
#include "dsp/dspinterface.hpp"

#include "dsp/memorylimit.hpp"

DSPInterface::DSPInterface()
{
    // The plain-storage pointers are cached once here, so readFloats can load them directly; a
    // null entry makes it fall back to getFloat.
    for (size_t id = 0; id < ::parameterCount; ++id)
        plainStorage[id] = param.value[id]->plainStorage();
}

DSPInterface::~DSPInterface() = default;

double DSPInterface::readFloat(int id) const
{
    return param.value[size_t(id)]->getFloat();
}

uint32_t DSPInterface::readInt(int id) const
{
    return param.value[size_t(id)]->getInt();
}

void DSPInterface::readFloats(int first, int count, double* out) const
{
    constexpr int ahead = 16;
    const double* const* const storage = plainStorage + first;
    const auto* values = param.value.data() + first;
    // Prefetches the first 16 pointers; the loop then stays 16 ahead, so at i = 0 it fetches entry
    // 16.
    for (int i = 0; i < count && i < ahead; ++i)
        __builtin_prefetch(storage[i]);
    for (int i = 0; i < count; ++i) {
        if (i + ahead < count)
            __builtin_prefetch(storage[i + ahead]);
        if (storage[i] != nullptr)
            __atomic_load(storage[i], &out[i], __ATOMIC_RELAXED);
        else
            out[i] = values[i]->getFloat();
    }
}

double DSPInterface::maxDelaySeconds()
{
    return Scales::time.max;
}

bool DSPInterface::fitsInUsableMemory(double bytes, double heldBytes)
{
    // Negative sizes never fit; overhead is bytes/512 plus 2 MiB, so 512 MiB needs 515 MiB free.
    return bytes >= 0.0
           && bytes + MemoryLimit::overheadBytes(bytes) <= MemoryLimit::freeBytes(MemoryLimit::current(), heldBytes);
}

void* DSPInterface::renewDelayMemory(void* held, size_t heldBytes, size_t bytes)
{
    return MemoryLimit::renewDelayMemory(held, heldBytes, bytes);
}

void DSPInterface::releaseDelayMemory(void* memory, size_t bytes)
{
    MemoryLimit::releaseDelayMemory(memory, bytes);
}
