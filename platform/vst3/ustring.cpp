/*
 * Keeps UTF-16 text in a buffer owned by the caller, with thisSize counting units including the
 * terminator. Every write stops at thisSize - 1 and then terminates. Numbers go through 8-bit
 * text: the print methods format into a char array and widen it with fromAscii, and the scan
 * methods narrow the text with toUtf8 and parse it with sscanf. CLocaleScope switches the calling
 * thread to the C locale around the float conversions, so the decimal separator is always a point.
 */
#include "platform/vst3/ustring.hpp"

#include <algorithm>
#include <cinttypes>
#include <clocale>
#include <cstdio>
#include <locale.h>

namespace Steinberg {
namespace {

// The host may run in any locale; numbers are always written and read with a point.
class CLocaleScope {
public:
    CLocaleScope()
    {
        // Created once and shared by every scope; uselocale changes only the calling thread. If
        // newlocale fails, previous stays null and the destructor restores nothing.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        if (cLocale)
            previous = uselocale(cLocale);
    }
    ~CLocaleScope()
    {
        if (previous)
            uselocale(previous);
    }
    // Copying is not allowed, so the previous locale is restored exactly once.
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t previous = static_cast<locale_t>(0);
};

constexpr char16 kReplacement = 0xFFFD;

} // namespace

// A null text or a maxUnits of 0 or less gives 0.
int32 strnlen16(const char16* text, int32 maxUnits)
{
    if (!text)
        return 0;
    int32 n = 0;
    while (n < maxUnits && text[n] != 0)
        ++n;
    return n;
}

// A null buffer or a negative size becomes size 0, which turns every operation into a no-op.
UString::UString(char16* buffer, int32 size) : thisBuffer(buffer), thisSize(buffer ? std::max(size, 0) : 0) {}

int32 UString::getLength() const
{
    // Looks at no more than size - 1 units, so a buffer with no terminator reports size - 1.
    return thisSize > 0 ? strnlen16(thisBuffer, thisSize - 1) : 0;
}

UString& UString::assign(const char16* src, int32 srcSize)
{
    // Emptying the text first lets append's fitting rules handle the copy.
    if (thisSize > 0)
        thisBuffer[0] = 0;
    return append(src, srcSize);
}

UString& UString::append(const char16* src, int32 srcSize)
{
    if (thisSize <= 0 || !src)
        return *this;
    int32 length = getLength();
    // With size 8 and length 5, room is 2, so appending "abc" adds only "ab".
    const int32 room = thisSize - 1 - length;
    const int32 limit = srcSize < 0 ? room : std::min(room, srcSize);
    const int32 n = strnlen16(src, limit);
    // src may lie inside our own buffer; memmove keeps that safe.
    std::memmove(thisBuffer + length, src, static_cast<size_t>(n) * sizeof(char16));
    length += n;
    thisBuffer[length] = 0;
    return *this;
}

UString& UString::fromAscii(const char* src, int32 srcSize)
{
    if (thisSize <= 0)
        return *this;
    int32 n = 0;
    if (src) {
        // Stops at the first zero byte or when the buffer is full, whichever comes first; the byte
        // 0xE9 is stored as U+FFFD.
        const int32 limit = srcSize < 0 ? thisSize - 1 : std::min(thisSize - 1, srcSize);
        for (; n < limit && src[n] != 0; ++n) {
            const auto byte = static_cast<unsigned char>(src[n]);
            thisBuffer[n] = byte < 0x80 ? static_cast<char16>(byte) : kReplacement;
        }
    }
    thisBuffer[n] = 0;
    return *this;
}

bool UString::toAscii(char* dst, int32 dstSize) const
{
    if (!dst || dstSize <= 0)
        return false;
    const int32 length = getLength();
    // With length 10 and dstSize 5, n is 4, so only 4 characters are copied and the result is
    // false.
    const int32 n = std::min(length, dstSize - 1);
    bool exact = n == length;
    for (int32 i = 0; i < n; ++i) {
        const char16 unit = thisBuffer[i];
        if (unit < 0x80) {
            dst[i] = static_cast<char>(unit);
        } else {
            dst[i] = '?';
            exact = false;
        }
    }
    dst[n] = 0;
    return exact;
}

const UString& UString::copyTo(char16* dst, int32 dstSize) const
{
    if (!dst || dstSize <= 0)
        return *this;
    const int32 n = std::min(getLength(), dstSize - 1);
    std::memmove(dst, thisBuffer, static_cast<size_t>(n) * sizeof(char16));
    dst[n] = 0;
    return *this;
}

int32 UString::toUtf8(char* dst, int32 dstSize) const
{
    if (!dst || dstSize <= 0)
        return 0;
    const int32 length = getLength();
    int32 out = 0;
    for (int32 i = 0; i < length; ++i) {
        // A high surrogate followed by a low one is joined into a single code point: D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        uint32 code = thisBuffer[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < length && thisBuffer[i + 1] >= 0xDC00 &&
            thisBuffer[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (thisBuffer[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            // A surrogate that is not part of a pair becomes U+FFFD, which is then written as
            // three bytes.
            code = kReplacement;
        }
        char bytes[4];
        int32 count;
        // For example, 0xE9 is below 0x800 and becomes the two bytes C3 A9.
        if (code < 0x80) {
            bytes[0] = static_cast<char>(code);
            count = 1;
        } else if (code < 0x800) {
            bytes[0] = static_cast<char>(0xC0 | (code >> 6));
            bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
            count = 2;
        } else if (code < 0x10000) {
            bytes[0] = static_cast<char>(0xE0 | (code >> 12));
            bytes[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | (code & 0x3F));
            count = 3;
        } else {
            bytes[0] = static_cast<char>(0xF0 | (code >> 18));
            bytes[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            bytes[3] = static_cast<char>(0x80 | (code & 0x3F));
            count = 4;
        }
        // A character that does not fit whole ends the output, so no partial sequence is written.
        // The count returned leaves out the terminator.
        if (out + count > dstSize - 1)
            break;
        std::memcpy(dst + out, bytes, static_cast<size_t>(count));
        out += count;
    }
    dst[out] = 0;
    return out;
}

bool UString::printFloat(double value, int32 precision)
{
    // Wide enough for the longest double written with 64 decimals.
    char text[400];
    {
        CLocaleScope c;
        std::snprintf(text, sizeof(text), "%.*lf", std::clamp(precision, 0, 64), value);
    }
    fromAscii(text);
    // True only when the whole formatted text fit. A buffer of size 4 given "3.1416" keeps "3.1"
    // and returns false.
    return thisSize > 0 && getLength() == static_cast<int32>(std::strlen(text));
}

bool UString::scanFloat(double& value) const
{
    // A String128 of 3-byte characters fits; anything longer is cut, which cannot turn
    // a text without a leading number into one.
    char text[512];
    toUtf8(text, sizeof(text));
    double scanned = 0;
    int matched;
    {
        CLocaleScope c;
        matched = std::sscanf(text, "%lf", &scanned);
    }
    // Also false for an empty or non-numeric text; value is left untouched in that case.
    if (matched != 1)
        return false;
    value = scanned;
    return true;
}

bool UString::printInt(int64 value)
{
    char text[32];
    // 32 bytes hold any int64 in decimal, which needs at most 20 characters.
    std::snprintf(text, sizeof(text), "%" PRId64, value);
    fromAscii(text);
    return thisSize > 0 && getLength() == static_cast<int32>(std::strlen(text));
}

bool UString::scanInt(int64& value) const
{
    char text[512];
    toUtf8(text, sizeof(text));
    int64 scanned = 0;
    // Uses the same narrowing and untouched-on-failure rule as scanFloat.
    if (std::sscanf(text, "%" SCNd64, &scanned) != 1)
        return false;
    value = scanned;
    return true;
}

} // namespace Steinberg
