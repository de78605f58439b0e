// The host's byte stream interface and the typed reader/writer over it.
#pragma once

#include "platform/vst3/base.hpp"

#include <atomic>
#include <vector>

namespace Steinberg {

class IBStream : public FUnknown {
public:
    enum IStreamSeekMode { kIBSeekSet = 0, kIBSeekCur, kIBSeekEnd };

    virtual tresult read(void* buffer, int32 numBytes, int32* numBytesRead = nullptr) = 0;
    virtual tresult write(void* buffer, int32 numBytes, int32* numBytesWritten = nullptr) = 0;
    virtual tresult seek(int64 pos, int32 mode, int64* result = nullptr) = 0;
    virtual tresult tell(int64* pos) = 0;

    static constexpr InterfaceID iid{0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B};
};

enum : int16 { kLittleEndian = 0, kBigEndian = 1 };

// Typed access to a stream in a fixed byte order. A transfer succeeds only when the
// stream reports every byte moved; the result code alone is not trusted, since
// hosts differ in what they answer for a short read.
class IBStreamer {
public:
    explicit IBStreamer(IBStream* stream, int16 byteOrder = kLittleEndian);

    bool readInt32u(uint32& value);
    bool writeInt32u(uint32 value);
    bool readDouble(double& value);
    bool writeDouble(double value);

    bool readRaw(void* buffer, int32 numBytes);
    bool writeRaw(const void* buffer, int32 numBytes);

    IBStream* getStream() const { return stream; }
    // How many of the doubles read so far were infinite or NaN, for readers that report
    // a damaged stream once instead of once per number.
    int32 nonFiniteDoublesRead() const { return nonFiniteDoubles; }

private:
    IBStream* stream;
    bool swap;
    int32 nonFiniteDoubles = 0;
};

// A growable in-memory stream with one position for reading and writing.
class MemoryStream : public IBStream {
public:
    MemoryStream() = default;
    MemoryStream(const void* data, size_t size);
    virtual ~MemoryStream() = default;

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;

    tresult read(void* buffer, int32 numBytes, int32* numBytesRead = nullptr) override;
    tresult write(void* buffer, int32 numBytes, int32* numBytesWritten = nullptr) override;
    tresult seek(int64 pos, int32 mode, int64* result = nullptr) override;
    tresult tell(int64* pos) override;

    const std::vector<uint8>& bytes() const { return data; }
    std::vector<uint8>& bytes() { return data; }

private:
    std::vector<uint8> data;
    int64 position = 0;
    std::atomic<uint32> refCount{1};
};

} // namespace Steinberg
