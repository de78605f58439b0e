/*
 * Counts loads so that only the first ModuleEntry and the matching last ModuleExit store or clear
 * the module handle and run the plug-in's init or deinit hook, each through guarded with its name.
 */
#include "platform/vst3/moduleentry.hpp"
#include "platform/guarded.hpp"

#include <cstdio>
#include <exception>

namespace {

int loadCount = 0;

bool runHook(bool (*hook)(), const char* name)
{
    return Brimlark::guarded(name, false, hook);
}

} // namespace

extern "C" BRIMLARK_EXPORT bool ModuleEntry(void* sharedLibraryHandle)
{
    if (++loadCount > 1)
        return true;
    Steinberg::setModuleHandle(sharedLibraryHandle);
    if (runHook(InitModule, "InitModule"))
        return true;
    // A failed first load is undone, so the host's next attempt starts afresh.
    loadCount = 0;
    Steinberg::setModuleHandle(nullptr);
    return false;
}

extern "C" BRIMLARK_EXPORT bool ModuleExit()
{
    // An exit with no matching entry is refused and changes nothing.
    if (loadCount == 0)
        return false;
    if (--loadCount > 0)
        return true;
    Steinberg::setModuleHandle(nullptr);
    return runHook(DeinitModule, "DeinitModule");
}
