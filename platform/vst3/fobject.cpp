/*
 * Writes class ids as hex text and implements the object base's interface lookup and atomic
 * reference count; the release that brings the count to zero deletes the object.
 */
#include "platform/vst3/fobject.hpp"

namespace Steinberg {

void FUID::toString(char8* string) const
{
    static constexpr char8 digits[] = "0123456789ABCDEF";
    if (!string)
        return;
    // Each byte gives two digits, high nibble first: byte 0xA5 becomes 'A' then '5', so the 16
    // bytes fill characters 0 to 31.
    for (int i = 0; i < 16; ++i) {
        const auto byte = static_cast<uint8>(data[i]);
        string[2 * i] = digits[byte >> 4];
        string[2 * i + 1] = digits[byte & 0x0F];
    }
    // The caller's buffer must hold 33 characters, because index 32 takes the terminator.
    string[32] = 0;
}

tresult FObject::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    // The cast to IDependent fixes which FUnknown base is handed out. This matters in subclasses
    // that also inherit other FUnknown-derived interfaces.
    if (answerInterface<FUnknown>(static_cast<IDependent*>(this), iid, obj) ||
        answerInterface<IDependent>(this, iid, obj))
        return kResultOk;
    // Asking with FObject's own id answers the object itself, with one reference added.
    if (FObject::iid.matches(iid)) {
        addRef();
        *obj = this;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 FObject::addRef()
{
    // fetch_add returns the old count, so 1 is added to answer the new one.
    return static_cast<uint32>(refCount.fetch_add(1, std::memory_order_relaxed) + 1);
}

uint32 FObject::release()
{
    // acq_rel makes the earlier writes of other holders visible to the thread that runs the
    // destructor.
    const int32 left = refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    // After the delete, only the local count is read.
    return static_cast<uint32>(left);
}

} // namespace Steinberg
