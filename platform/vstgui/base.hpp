// Reference counting of the window kit: every object starts with one reference,
// held by its creator; remember adds one, forget gives one back and deletes the
// object when none is left.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

namespace VSTGUI {

// Text is UTF-8 throughout the kit.
using UTF8String = std::string;
using UTF8StringPtr = const char*;

class IReference {
public:
    virtual void forget() = 0;
    virtual void remember() = 0;
    virtual ~IReference() noexcept = default;
};

template <typename T> class ReferenceCounted : virtual public IReference {
public:
    ReferenceCounted() = default;
    // A copy is a new object with a count of its own.
    ReferenceCounted(const ReferenceCounted&) {}
    ReferenceCounted& operator=(const ReferenceCounted&) { return *this; }

    void forget() override
    {
        if (--nbReference == 0) {
            beforeDelete();
            delete this;
        }
    }
    void remember() override { ++nbReference; }
    int32_t getNbReference() const { return nbReference; }

protected:
    ~ReferenceCounted() noexcept override = default;
    virtual void beforeDelete() {}

private:
    T nbReference{1};
};

using NonAtomicReferenceCounted = ReferenceCounted<int32_t>;
using AtomicReferenceCounted = ReferenceCounted<std::atomic<int32_t>>;

class CBaseObject : public NonAtomicReferenceCounted {
public:
    CBaseObject() = default;
    CBaseObject(const CBaseObject&) = default;
    CBaseObject& operator=(const CBaseObject&) = default;

protected:
    ~CBaseObject() noexcept override = default;
};

// Holds one reference on its object.
template <typename T> class SharedPointer {
public:
    SharedPointer() noexcept = default;
    SharedPointer(std::nullptr_t) noexcept {}
    // Takes a reference of its own unless told to adopt the caller's.
    SharedPointer(T* object, bool rememberObject = true) noexcept : ptr(object)
    {
        if (ptr && rememberObject)
            ptr->remember();
    }
    SharedPointer(const SharedPointer& other) noexcept : SharedPointer(other.ptr) {}
    SharedPointer(SharedPointer&& other) noexcept : ptr(std::exchange(other.ptr, nullptr)) {}
    template <typename U> SharedPointer(const SharedPointer<U>& other) noexcept : SharedPointer(other.get()) {}
    ~SharedPointer() noexcept
    {
        if (ptr)
            ptr->forget();
    }

    SharedPointer& operator=(const SharedPointer& other) noexcept { return *this = other.ptr; }
    SharedPointer& operator=(SharedPointer&& other) noexcept
    {
        if (this != &other) {
            T* old = std::exchange(ptr, std::exchange(other.ptr, nullptr));
            if (old)
                old->forget();
        }
        return *this;
    }
    SharedPointer& operator=(T* object) noexcept
    {
        if (object)
            object->remember();
        T* old = std::exchange(ptr, object);
        if (old)
            old->forget();
        return *this;
    }

    T* get() const noexcept { return ptr; }
    T* operator->() const noexcept { return ptr; }
    T& operator*() const noexcept { return *ptr; }
    explicit operator bool() const noexcept { return ptr != nullptr; }
    operator T*() const noexcept { return ptr; }
    void reset() noexcept { *this = nullptr; }

    template <typename U> SharedPointer<U> cast() const { return SharedPointer<U>(dynamic_cast<U*>(ptr)); }

private:
    T* ptr = nullptr;
};

// Adopts the creator's reference.
template <typename T> SharedPointer<T> owned(T* object) noexcept { return SharedPointer<T>(object, false); }
template <typename T> SharedPointer<T> shared(T* object) noexcept { return SharedPointer<T>(object, true); }
template <typename T, typename... Args> SharedPointer<T> makeOwned(Args&&... args)
{
    return SharedPointer<T>(new T(std::forward<Args>(args)...), false);
}

} // namespace VSTGUI
