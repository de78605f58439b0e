// The module's factory and its two classes.
#include "platform/vst3/moduleentry.hpp"
#include "platform/vst3/pluginfactory.hpp"
#include "plugin/classids.hpp"
#include "plugin/controller.hpp"
#include "plugin/plugprocessor.hpp"

#include <cstdio>

namespace {

using namespace Steinberg;

constexpr char vendor[] = "Pelmor";
constexpr char email[] = "support@pelmor.example";
// Written into the version field of both classes.
constexpr char version[] = "0.1.0.0";

// Copies text into a fixed field, cut to leave room for the terminator.
template <size_t N>
void copyField(char8 (&field)[N], const char* text)
{
    size_t i = 0;
    // Stops one byte short of N so the last byte always ends the string, then zero-fills the rest;
    // with N of 4 and text "hello" the field holds "hel" and one zero.
    for (; text[i] != '\0' && i + 1 < N; ++i)
        field[i] = text[i];
    for (; i < N; ++i)
        field[i] = '\0';
}

const PFactoryInfo& factoryInfo()
{
    // Built once, on the first call, and the same object is handed out after that.
    static const PFactoryInfo info = [] {
        PFactoryInfo result{};
        copyField(result.vendor, vendor);
        copyField(result.url, "");
        copyField(result.email, email);
        result.flags = PFactoryInfo::kUnicode;
        return result;
    }();
    return info;
}

PClassInfo2 classInfo(const FUID& cid, const char* category, const char* name, uint32 flags,
                      const char* subCategories)
{
    PClassInfo2 info{};
    cid.toTUID(info.cid);
    // The host may create any number of objects from each class.
    info.cardinality = PClassInfo::kManyInstances;
    copyField(info.category, category);
    copyField(info.name, name);
    info.classFlags = flags;
    copyField(info.subCategories, subCategories);
    copyField(info.vendor, "");
    copyField(info.version, version);
    copyField(info.sdkVersion, kVstVersionString);
    return info;
}

const PClassInfo2& processorClassInfo()
{
    // The distributable flag lets the host run processor and controller apart; categories in the
    // last argument are separated by '|'.
    static const PClassInfo2 info = classInfo(Synth::processorClassID, kVstAudioEffectClass, "Brimlark",
                                              Vst::kDistributable, "Fx|Reverb");
    return info;
}

const PClassInfo2& controllerClassInfo()
{
    static const PClassInfo2 info =
        classInfo(Synth::controllerClassID, kVstComponentControllerClass, "BrimlarkController", 0, "");
    return info;
}

IPluginFactory* makeFactory()
{
    auto* factory = new CPluginFactory(factoryInfo());
    gPluginFactory = factory;
    // The && stops at the first failure, so the controller class is only registered after the
    // processor class was.
    const bool registered = factory->registerClass(&processorClassInfo(), Synth::PlugProcessor::createInstance) &&
                            factory->registerClass(&controllerClassInfo(), Synth::Controller::createInstance);
    if (!registered) {
        // A factory without both classes is of no use to a host.
        factory->release();
        std::fputs("Brimlark: not enough memory to build the plug-in factory\n", stderr);
        return nullptr;
    }
    return factory;
}

} // namespace

bool InitModule() { return true; }

bool DeinitModule() { return true; }

extern "C" BRIMLARK_EXPORT IPluginFactory* GetPluginFactory()
{
    try {
        // Later calls hand out the one factory with an added reference instead of building
        // another.
        if (gPluginFactory) {
            gPluginFactory->addRef();
            return gPluginFactory;
        }
        return makeFactory();
    } catch (...) {
        std::fputs("Brimlark: not enough memory to build the plug-in factory\n", stderr);
    }
    return nullptr;
}
