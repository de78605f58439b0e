// A minimal module on the entry points, loaded by the entry tests.
#include "platform/vst3/moduleentry.hpp"
#include "platform/vst3/pluginfactory.hpp"

#include <cstring>

bool InitModule()
{
    return true;
}

bool DeinitModule()
{
    return true;
}

Steinberg::IPluginFactory* GetPluginFactory()
{
    Steinberg::PFactoryInfo info{};
    std::strcpy(info.vendor, "Probe");
    return new Steinberg::CPluginFactory(info);
}
