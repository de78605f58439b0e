/*
 * Moves typed values and raw bytes between callers and an IBStream. IBStreamer decides once, in
 * its constructor, whether each value must have its bytes reversed, and counts a transfer as done
 * only when the stream reports every byte moved. MemoryStream keeps a byte vector and one position
 * that read, write and seek all share. The position may sit past the end: reads there return no
 * bytes, and a write there first grows the vector with zero bytes.
 */
#include "platform/vst3/stream.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>

namespace Steinberg {

namespace {

// Goes through a byte array rather than casting the pointer, so it works for doubles as well as
// integers; 0x11223344 comes back as 0x44332211.
template <class T>
T byteSwapped(T value)
{
    uint8 bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    std::reverse(bytes, bytes + sizeof(T));
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

} // namespace

// Swap is true when the requested order differs from the machine's: kBigEndian on a little-endian
// machine gives (false) != (true), so true.
IBStreamer::IBStreamer(IBStream* stream, int16 byteOrder)
    : stream(stream),
      swap((byteOrder == kLittleEndian) != (std::endian::native == std::endian::little))
{
}

bool IBStreamer::readRaw(void* buffer, int32 numBytes)
{
    if (!stream)
        return false;
    // Starting at 0 means a stream that never fills in the count is taken as a failed read.
    int32 done = 0;
    stream->read(buffer, numBytes, &done);
    return done == numBytes;
}

bool IBStreamer::writeRaw(const void* buffer, int32 numBytes)
{
    if (!stream)
        return false;
    int32 done = 0;
    // The interface takes a non-const pointer, so the cast is needed to pass the buffer.
    stream->write(const_cast<void*>(buffer), numBytes, &done);
    return done == numBytes;
}

bool IBStreamer::readInt32u(uint32& value)
{
    uint32 read;
    if (!readRaw(&read, sizeof read))
        return false;
    value = swap ? byteSwapped(read) : read;
    if (!std::isfinite(value))
        ++nonFiniteDoubles;
    return true;
}

bool IBStreamer::writeInt32u(uint32 value)
{
    if (swap)
        value = byteSwapped(value);
    return writeRaw(&value, sizeof value);
}

bool IBStreamer::readDouble(double& value)
{
    double read;
    if (!readRaw(&read, sizeof read))
        return false;
    value = swap ? byteSwapped(read) : read;
    if (!std::isfinite(value))
        ++nonFiniteDoubles;
    return true;
}

bool IBStreamer::writeDouble(double value)
{
    if (swap)
        value = byteSwapped(value);
    return writeRaw(&value, sizeof value);
}

// Copies the given bytes; the position starts at 0.
MemoryStream::MemoryStream(const void* bytes, size_t size)
    : data(static_cast<const uint8*>(bytes), static_cast<const uint8*>(bytes) + size)
{
}

tresult MemoryStream::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (answerInterface<IBStream>(this, iid, obj) || answerInterface<FUnknown>(this, iid, obj))
        return kResultOk;
    *obj = nullptr;
    return kNoInterface;
}

uint32 MemoryStream::addRef() { return ++refCount; }

uint32 MemoryStream::release()
{
    // Keeps the decremented count in a local so nothing of the object is read after it is deleted.
    const uint32 left = --refCount;
    if (left == 0)
        delete this;
    return left;
}

tresult MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
    if (numBytesRead)
        *numBytesRead = 0;
    if (numBytes < 0 || (numBytes > 0 && !buffer))
        return kInvalidArgument;
    // Zero when the position is at or past the end. With 10 bytes at position 8, a request for 4
    // gets count 2, moves the position to 10 and returns kResultFalse.
    const int64 available = std::max<int64>(0, static_cast<int64>(data.size()) - position);
    const int32 count = static_cast<int32>(std::min<int64>(numBytes, available));
    if (count > 0)
        std::memcpy(buffer, data.data() + position, static_cast<size_t>(count));
    position += count;
    if (numBytesRead)
        *numBytesRead = count;
    return count == numBytes ? kResultOk : kResultFalse;
}

tresult MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytesWritten)
        *numBytesWritten = 0;
    if (numBytes < 0 || (numBytes > 0 && !buffer))
        return kInvalidArgument;
    // Writing 3 bytes at position 12 of a 10-byte vector grows it to 15, and bytes 10 and 11
    // become zero.
    const size_t end = static_cast<size_t>(position) + static_cast<size_t>(numBytes);
    try {
        if (end > data.size())
            data.resize(end);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    if (numBytes > 0)
        std::memcpy(data.data() + position, buffer, static_cast<size_t>(numBytes));
    position = static_cast<int64>(end);
    if (numBytesWritten)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult MemoryStream::seek(int64 pos, int32 mode, int64* result)
{
    int64 base;
    switch (mode) {
    case kIBSeekSet: base = 0; break;
    case kIBSeekCur: base = position; break;
    case kIBSeekEnd: base = static_cast<int64>(data.size()); break;
    default: return kInvalidArgument;
    }
    // A negative target is refused and leaves the position unchanged; a target past the end is
    // allowed.
    if (base + pos < 0)
        return kInvalidArgument;
    position = base + pos;
    if (result)
        *result = position;
    return kResultOk;
}

tresult MemoryStream::tell(int64* pos)
{
    if (!pos)
        return kInvalidArgument;
    *pos = position;
    return kResultOk;
}

} // namespace Steinberg
