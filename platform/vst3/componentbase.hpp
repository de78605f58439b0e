// What the processor and the controller share: the host context, the peer
// connection and the object identity.
#pragma once

#include "platform/vst3/controllerinterfaces.hpp"
#include "platform/vst3/fobject.hpp"

namespace Steinberg {
namespace Vst {

class ComponentBase : public FObject, public IPluginBase, public IConnectionPoint {
public:
    ComponentBase() = default;
    ~ComponentBase() override = default;

    FClassID isA() const override { return getFClassID(); }
    bool isA(FClassID name) const override { return isTypeOf(name, false); }
    bool isTypeOf(FClassID name, bool askBaseClass = true) const override
    {
        return classIDsEqual(name, getFClassID()) || (askBaseClass && FObject::isTypeOf(name, true));
    }
    static FClassID getFClassID() { return "ComponentBase"; }

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // Keeps the context; a second one is refused while the first is kept.
    tresult initialize(FUnknown* context) override;
    tresult terminate() override;

    tresult connect(IConnectionPoint* other) override;
    tresult disconnect(IConnectionPoint* other) override;
    tresult notify(IMessage* message) override;

    FUnknown* getHostContext() const { return hostContext; }
    IConnectionPoint* getPeer() const { return peerConnection; }

    // A new message from the host, or null; the caller releases it.
    IMessage* allocateMessage() const;
    tresult sendMessage(IMessage* message) const;

protected:
    IPtr<FUnknown> hostContext;
    IPtr<IConnectionPoint> peerConnection;
};

} // namespace Vst
} // namespace Steinberg
