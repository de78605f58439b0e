// The module's class factory: lists the registered classes in every info form and
// creates their instances.
#pragma once

#include "platform/vst3/factoryinterfaces.hpp"
#include "platform/vst3/fobject.hpp"

#include <vector>

namespace Steinberg {

class CPluginFactory : public FObject, public IPluginFactory3 {
public:
    using CreateFunction = FUnknown* (*)(void* context);

    // Vendor, url and email are cut to their fields; the flags always include kUnicode.
    explicit CPluginFactory(const PFactoryInfo& info);
    ~CPluginFactory() override;

    FClassID isA() const override { return getFClassID(); }
    bool isA(FClassID name) const override { return isTypeOf(name, false); }
    bool isTypeOf(FClassID name, bool askBaseClass = true) const override
    {
        return classIDsEqual(name, getFClassID()) || (askBaseClass && FObject::isTypeOf(name, true));
    }
    static FClassID getFClassID() { return "CPluginFactory"; }

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // False when the class id is already registered, an argument is missing or memory runs out.
    bool registerClass(const PClassInfo* info, CreateFunction createFunc, void* context = nullptr);
    bool registerClass(const PClassInfo2* info, CreateFunction createFunc, void* context = nullptr);
    bool isClassRegistered(const FUID& cid) const;
    void removeAllClasses() { classes.clear(); }

    tresult getFactoryInfo(PFactoryInfo* info) override;
    int32 countClasses() override;
    tresult getClassInfo(int32 index, PClassInfo* info) override;
    // The creation reference is dropped once the requested interface is held, so the
    // caller owns exactly the one reference it gets.
    tresult createInstance(FIDString cid, FIDString iid, void** obj) override;
    tresult getClassInfo2(int32 index, PClassInfo2* info) override;
    tresult getClassInfoUnicode(int32 index, PClassInfoW* info) override;
    tresult setHostContext(FUnknown* context) override;

    FUnknown* getHostContext() const { return hostContext; }

private:
    struct ClassEntry {
        PClassInfo2 info;
        CreateFunction create;
        void* context;
    };

    const ClassEntry* entry(int32 index) const;

    PFactoryInfo factoryInfo;
    std::vector<ClassEntry> classes;
    IPtr<FUnknown> hostContext;
};

// The module's one factory while it lives; its destructor clears this when it is the one kept.
extern CPluginFactory* gPluginFactory;

} // namespace Steinberg
