// The module's exported entry points. ModuleEntry and ModuleExit live here; the
// plug-in defines InitModule, DeinitModule and GetPluginFactory.
#pragma once

#include "platform/vst3/factoryinterfaces.hpp"

#define BRIMLARK_EXPORT __attribute__((visibility("default")))

extern "C" {
// Called right after the library is loaded, possibly more than once; only the first
// call keeps the handle and runs InitModule.
BRIMLARK_EXPORT bool ModuleEntry(void* sharedLibraryHandle);
// Pairs with ModuleEntry; the last call forgets the handle and runs DeinitModule.
BRIMLARK_EXPORT bool ModuleExit();
// Defined by the plug-in; declared here so the definition is exported.
BRIMLARK_EXPORT Steinberg::IPluginFactory* GetPluginFactory();
}

bool InitModule();
bool DeinitModule();

namespace Steinberg {
// The handle ModuleEntry kept, or null outside a load. Kept in the layer's library, so
// code that asks for it links without the entry points.
void* getModuleHandle();
void setModuleHandle(void* handle);
} // namespace Steinberg
