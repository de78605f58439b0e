// Host objects built from plain function tables, as a host written against the real
// interfaces lays them out.
#pragma once

#include "platform/vst3/controllerinterfaces.hpp"
#include "tests/vst3/rawabi.hpp"

#include <cstddef>
#include <typeinfo>

#include <string>
#include <vector>

namespace rawhost {

// A vtable as the C++ ABI lays it out: offset to the whole object and type information
// before the slots. The type information is the interface's, as a host's own class
// would carry, so run-time type checks accept the object; the slots are ours.
template <size_t N>
struct Table {
    std::ptrdiff_t offsetToTop;
    const std::type_info* type;
    const void* slots[N];
};

// Answers FUnknown only; counts references.
struct Unknown {
    const void* const* vtable;
    int refs = 1;

    static int queryInterface(Unknown* self, const char* iid, void** obj)
    {
        if (rawabi::same(iid, rawabi::FUnknown)) {
            ++self->refs;
            *obj = self;
            return 0;
        }
        *obj = nullptr;
        return -1;
    }
    static unsigned addRef(Unknown* self) { return static_cast<unsigned>(++self->refs); }
    static unsigned release(Unknown* self) { return static_cast<unsigned>(--self->refs); }

    static inline const Table<3> table{0,
                                       &typeid(Steinberg::FUnknown),
                                       {reinterpret_cast<const void*>(&queryInterface),
                                        reinterpret_cast<const void*>(&addRef),
                                        reinterpret_cast<const void*>(&release)}};
    Unknown() : vtable(table.slots) {}
};

// A component handler recording the edits it receives, one line per call.
struct ComponentHandler {
    const void* const* vtable;
    int refs = 1;
    std::vector<std::string> calls;

    static int queryInterface(ComponentHandler* self, const char* iid, void** obj)
    {
        if (rawabi::same(iid, rawabi::FUnknown) || rawabi::same(iid, rawabi::IComponentHandler)) {
            ++self->refs;
            *obj = self;
            return 0;
        }
        *obj = nullptr;
        return -1;
    }
    static unsigned addRef(ComponentHandler* self) { return static_cast<unsigned>(++self->refs); }
    static unsigned release(ComponentHandler* self) { return static_cast<unsigned>(--self->refs); }
    static int beginEdit(ComponentHandler* self, unsigned id)
    {
        self->calls.push_back("begin " + std::to_string(id));
        return 0;
    }
    static int performEdit(ComponentHandler* self, unsigned id, double value)
    {
        self->calls.push_back("perform " + std::to_string(id) + " " + std::to_string(value));
        return 0;
    }
    static int endEdit(ComponentHandler* self, unsigned id)
    {
        self->calls.push_back("end " + std::to_string(id));
        return 0;
    }
    static int restartComponent(ComponentHandler* self, int flags)
    {
        self->calls.push_back("restart " + std::to_string(flags));
        return 0;
    }

    static inline const Table<7> table{
        0,
        &typeid(Steinberg::Vst::IComponentHandler),
        {reinterpret_cast<const void*>(&queryInterface), reinterpret_cast<const void*>(&addRef),
         reinterpret_cast<const void*>(&release), reinterpret_cast<const void*>(&beginEdit),
         reinterpret_cast<const void*>(&performEdit), reinterpret_cast<const void*>(&endEdit),
         reinterpret_cast<const void*>(&restartComponent)}};
    ComponentHandler() : vtable(table.slots) {}
};

} // namespace rawhost
