/*
 * Keeps the module handle in one file-local pointer with plain, unsynchronized get and set.
 */
#include "platform/vst3/moduleentry.hpp"

namespace Steinberg {
namespace {
void* moduleHandle = nullptr;
} // namespace

void* getModuleHandle()
{
    return moduleHandle;
}

void setModuleHandle(void* handle)
{
    moduleHandle = handle;
}

} // namespace Steinberg
