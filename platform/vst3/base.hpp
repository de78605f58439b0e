// Basic types, result codes and the root interface of the VST3 binary interface
// on Linux x86-64 (GCC, non-COM layout).
#pragma once

#include <cstdint>
#include <cstring>

namespace Steinberg {

using int8 = char;
using uint8 = unsigned char;
using uchar = unsigned char;
using int16 = short;
using uint16 = unsigned short;
using int32 = int;
using uint32 = unsigned int;
using int64 = long;
using uint64 = unsigned long;
using TSize = int64;
using TBool = uint8;
using tresult = int32;
using char8 = char;
using char16 = char16_t;
using tchar = char16;
using FIDString = const char8*;
using UCoord = int32;
using TUID = char[16];

// Non-COM values: "true" is 0 and "false" is 1.
enum : tresult {
    kNoInterface = -1,
    kResultOk = 0,
    kResultTrue = kResultOk,
    kResultFalse = 1,
    kInvalidArgument = 2,
    kNotImplemented = 3,
    kInternalError = 4,
    kNotInitialized = 5,
    kOutOfMemory = 6,
};

// An interface id: four 32-bit words, each stored most significant byte first.
struct InterfaceID {
    char8 bytes[16];

    constexpr InterfaceID(uint32 w1, uint32 w2, uint32 w3, uint32 w4) : bytes{}
    {
        const uint32 words[4] = {w1, w2, w3, w4};
        for (int w = 0; w < 4; ++w)
            for (int b = 0; b < 4; ++b)
                bytes[w * 4 + b] = static_cast<char8>((words[w] >> (24 - 8 * b)) & 0xFF);
    }

    bool matches(const char8* other) const { return other && std::memcmp(bytes, other, 16) == 0; }
    operator const char8*() const { return bytes; }
};

// Interfaces hold only pure virtual functions and no destructor, as the ABI requires.
class FUnknown {
public:
    virtual tresult queryInterface(const TUID iid, void** obj) = 0;
    virtual uint32 addRef() = 0;
    virtual uint32 release() = 0;

    static constexpr InterfaceID iid{0x00000000, 0x00000000, 0xC0000000, 0x00000046};
};

// Answers iid with `self` seen as interface I, adding the reference the caller now owns.
template <class I, class T>
bool answerInterface(T* self, const char8* iid, void** obj)
{
    if (!I::iid.matches(iid))
        return false;
    I* face = static_cast<I*>(self);
    face->addRef();
    *obj = face;
    return true;
}

} // namespace Steinberg
