// Class ids, the reference-counted object base and counted pointers.
#pragma once

#include "platform/vst3/base.hpp"

#include <atomic>
#include <cstring>

namespace Steinberg {

// A 16-byte class id built from four 32-bit words, each stored most significant byte first.
class FUID {
public:
    constexpr FUID() : data{} {}
    constexpr FUID(uint32 w1, uint32 w2, uint32 w3, uint32 w4) : data{}
    {
        const uint32 words[4] = {w1, w2, w3, w4};
        for (int w = 0; w < 4; ++w)
            for (int b = 0; b < 4; ++b)
                data[w * 4 + b] = static_cast<char8>((words[w] >> (24 - 8 * b)) & 0xFF);
    }
    explicit FUID(const TUID uid) : data{} { std::memcpy(data, uid, sizeof(TUID)); }
    static FUID fromTUID(const TUID uid) { return FUID(uid); }

    // False for the all-zero id, which names no class.
    bool isValid() const
    {
        for (char8 byte : data)
            if (byte != 0)
                return true;
        return false;
    }

    void toTUID(TUID result) const { std::memcpy(result, data, sizeof(TUID)); }
    const TUID& toTUID() const { return data; }
    operator const char8*() const { return data; }

    uint32 getLong1() const { return word(0); }
    uint32 getLong2() const { return word(1); }
    uint32 getLong3() const { return word(2); }
    uint32 getLong4() const { return word(3); }

    // The 32 upper-case hex digits of the four words, then a terminator (33 characters).
    void toString(char8* string) const;

    bool operator==(const FUID& other) const { return std::memcmp(data, other.data, sizeof(TUID)) == 0; }
    bool operator!=(const FUID& other) const { return !(*this == other); }
    bool operator<(const FUID& other) const { return std::memcmp(data, other.data, sizeof(TUID)) < 0; }

private:
    uint32 word(int index) const
    {
        uint32 value = 0;
        for (int b = 0; b < 4; ++b)
            value = (value << 8) | static_cast<uint8>(data[index * 4 + b]);
        return value;
    }

    TUID data;
};

// Class names for the object system's run-time type questions.
using FClassID = const char*;

class IDependent : public FUnknown {
public:
    enum ChangeMessage : int32 { kWillChange, kChanged, kDestroyed, kWillDestroy, kStdChangeMessageLast = kWillDestroy };

    virtual void update(FUnknown* changedUnknown, int32 message) = 0;

    static constexpr InterfaceID iid{0xF52B7AAE, 0xDE72416D, 0x8AF18ACE, 0x9DD7BD5E};
};

// The base of every reference-counted host-facing object: a thread-safe count that
// starts at one for the creator and deletes the object when it reaches zero.
class FObject : public IDependent {
public:
    FObject() = default;
    // A copy is a new object with its own single reference.
    FObject(const FObject&) : IDependent() {}
    FObject& operator=(const FObject&) { return *this; }
    virtual ~FObject() = default;

    virtual FClassID isA() const { return getFClassID(); }
    virtual bool isA(FClassID name) const { return isTypeOf(name, false); }
    virtual bool isTypeOf(FClassID name, bool /*askBaseClass*/ = true) const
    {
        return classIDsEqual(name, getFClassID());
    }
    static FClassID getFClassID() { return "FObject"; }

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;
    void update(FUnknown* /*changedUnknown*/, int32 /*message*/) override {}

    int32 getRefCount() const { return refCount.load(std::memory_order_relaxed); }
    FUnknown* unknownCast() { return static_cast<FUnknown*>(static_cast<IDependent*>(this)); }

    static bool classIDsEqual(FClassID a, FClassID b) { return a && b && std::strcmp(a, b) == 0; }

    // Our own id for asking an interface pointer for the object behind it.
    static constexpr InterfaceID iid{0x42524C4B, 0x464F424A, 0x8C3E51A7, 0x0D29B6F4};

private:
    std::atomic<int32> refCount{1};
};

// Holds one counted reference on an interface.
template <class I>
class IPtr {
public:
    IPtr() = default;
    IPtr(I* p, bool addRef = true) : ptr(p)
    {
        if (ptr && addRef)
            ptr->addRef();
    }
    IPtr(const IPtr& other) : IPtr(other.ptr, true) {}
    template <class T>
    IPtr(const IPtr<T>& other) : IPtr(other.get(), true)
    {
    }
    IPtr(IPtr&& other) noexcept : ptr(other.ptr) { other.ptr = nullptr; }
    ~IPtr()
    {
        if (ptr)
            ptr->release();
    }

    IPtr& operator=(I* p)
    {
        if (p)
            p->addRef();
        I* old = ptr;
        ptr = p;
        if (old)
            old->release();
        return *this;
    }
    IPtr& operator=(const IPtr& other) { return *this = other.ptr; }
    IPtr& operator=(IPtr&& other) noexcept
    {
        if (this != &other) {
            I* old = ptr;
            ptr = other.ptr;
            other.ptr = nullptr;
            if (old)
                old->release();
        }
        return *this;
    }

    I* get() const { return ptr; }
    operator I*() const { return ptr; }
    I* operator->() const { return ptr; }
    explicit operator bool() const { return ptr != nullptr; }

    // Hands the reference to the caller.
    I* take()
    {
        I* p = ptr;
        ptr = nullptr;
        return p;
    }
    void reset() { *this = static_cast<I*>(nullptr); }

protected:
    I* ptr = nullptr;
};

// Adopts the reference a creation handed out instead of adding one.
template <class I>
class OPtr : public IPtr<I> {
public:
    OPtr() = default;
    OPtr(I* p) : IPtr<I>(p, false) {}
    OPtr& operator=(I* p)
    {
        IPtr<I> adopted(p, false);
        IPtr<I>::operator=(std::move(adopted));
        return *this;
    }
};

template <class I>
IPtr<I> owned(I* p)
{
    return IPtr<I>(p, false);
}

template <class I>
IPtr<I> shared(I* p)
{
    return IPtr<I>(p, true);
}

// Asks an object for interface I and holds the answer.
template <class I>
class FUnknownPtr : public IPtr<I> {
public:
    explicit FUnknownPtr(FUnknown* unknown)
    {
        void* obj = nullptr;
        if (unknown && unknown->queryInterface(I::iid, &obj) == kResultOk && obj)
            this->ptr = static_cast<I*>(obj);
    }
};

} // namespace Steinberg
