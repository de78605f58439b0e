// Byte-level helpers shared by the parameter suites.
#pragma once

#include "platform/vst3/stream.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

namespace TestSupport {

inline double doubleAt(const std::vector<Steinberg::uint8>& bytes, size_t offset)
{
    double value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

inline Steinberg::uint32 uint32At(const std::vector<Steinberg::uint8>& bytes, size_t offset)
{
    Steinberg::uint32 value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

inline void putDouble(std::vector<Steinberg::uint8>& bytes, size_t offset, double value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

inline void putUint32(std::vector<Steinberg::uint8>& bytes, size_t offset, Steinberg::uint32 value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// A stream that takes at most `capacity` bytes in total and counts the write calls,
// as a host stream on a full disk would.
class LimitedStream : public Steinberg::MemoryStream {
public:
    explicit LimitedStream(size_t capacity) : capacity(capacity) {}

    Steinberg::tresult write(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override
    {
        ++writeCalls;
        const size_t room = capacity - bytes().size();
        const auto count = static_cast<Steinberg::int32>(std::min<size_t>(room, static_cast<size_t>(numBytes)));
        Steinberg::int32 done = 0;
        MemoryStream::write(buffer, count, &done);
        if (numBytesWritten)
            *numBytesWritten = done;
        return done == numBytes ? Steinberg::kResultOk : Steinberg::kResultFalse;
    }

    size_t capacity;
    int writeCalls = 0;
};

} // namespace TestSupport
