// UTF-16 text in a fixed buffer. Every operation stays inside the buffer's size and
// leaves the text terminated, whatever it is given.
#pragma once

#include "platform/vst3/base.hpp"

namespace Steinberg {

class UString {
public:
    // size counts char16 units, the terminator included.
    UString(char16* buffer, int32 size);

    int32 getSize() const { return thisSize; }
    operator const char16*() const { return thisBuffer; }

    // Units before the terminator, at most size - 1.
    int32 getLength() const;

    // Copy at most srcSize units (-1: up to the terminator), cut to fit.
    UString& assign(const char16* src, int32 srcSize = -1);
    UString& append(const char16* src, int32 srcSize = -1);
    // Widen 8-bit text; bytes above 127 become U+FFFD.
    UString& fromAscii(const char* src, int32 srcSize = -1);
    // Narrow into dst (dstSize bytes, terminator included); false when anything did not fit
    // or was not ASCII ('?' stands in for it).
    bool toAscii(char* dst, int32 dstSize) const;
    // Copies into dst (dstSize units) and always terminates it.
    const UString& copyTo(char16* dst, int32 dstSize) const;

    // printf "%.*lf" in the C locale; precision is kept within 0..64.
    bool printFloat(double value, int32 precision = 4);
    // One number as scanf "%lf" in the C locale reads it: leading white space skipped,
    // anything after the number ignored. False, with value untouched, without a number.
    bool scanFloat(double& value) const;
    bool printInt(int64 value);
    bool scanInt(int64& value) const;

    // The text as UTF-8 (unpaired surrogates become U+FFFD), cut at a character
    // boundary to fit dstSize bytes, terminator included.
    int32 toUtf8(char* dst, int32 dstSize) const;

protected:
    char16* thisBuffer;
    int32 thisSize;
};

template <int32 N>
class UStringBuffer : public UString {
public:
    UStringBuffer() : UString(data, N) { data[0] = 0; }
    explicit UStringBuffer(const char16* src, int32 srcSize = -1) : UStringBuffer() { assign(src, srcSize); }
    UStringBuffer(const UStringBuffer& other) : UStringBuffer() { assign(other.data); }
    UStringBuffer& operator=(const UStringBuffer& other)
    {
        assign(other.data);
        return *this;
    }

    char16* buffer() { return data; }

private:
    char16 data[N];
};

using UString128 = UStringBuffer<128>;
using UString256 = UStringBuffer<256>;

// Units before the terminator, looking at no more than maxUnits of them.
int32 strnlen16(const char16* text, int32 maxUnits);

} // namespace Steinberg
