/*
 * Implements the identity, lifecycle and peer link shared by the processor and controller halves.
 * initialize keeps one host context until terminate drops it together with the peer. connect
 * accepts one peer until disconnect is given that same pointer. Outgoing messages are created
 * through the host's IHostApplication and handed to the peer's notify.
 */
#include "platform/vst3/componentbase.hpp"

namespace Steinberg {
namespace Vst {

tresult ComponentBase::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (answerInterface<IPluginBase>(this, iid, obj) || answerInterface<IConnectionPoint>(this, iid, obj))
        return kResultOk;
    return FObject::queryInterface(iid, obj);
}

tresult ComponentBase::initialize(FUnknown* context)
{
    // terminate clears the context, so initialize, terminate, initialize succeeds each time.
    if (hostContext)
        return kResultFalse;
    hostContext = context;
    return kResultOk;
}

tresult ComponentBase::terminate()
{
    peerConnection.reset();
    hostContext.reset();
    return kResultOk;
}

tresult ComponentBase::connect(IConnectionPoint* other)
{
    if (!other)
        return kInvalidArgument;
    if (peerConnection)
        return kResultFalse;
    peerConnection = other;
    return kResultOk;
}

tresult ComponentBase::disconnect(IConnectionPoint* other)
{
    // Only the pointer passed to connect can undo the link; a null or different peer leaves it in
    // place.
    if (!peerConnection || other != peerConnection.get())
        return kResultFalse;
    peerConnection.reset();
    return kResultOk;
}

tresult ComponentBase::notify(IMessage* /*message*/)
{
    return kResultFalse;
}

IMessage* ComponentBase::allocateMessage() const
{
    // The query gives null when the context lacks IHostApplication, and also before initialize.
    FUnknownPtr<IHostApplication> host(hostContext);
    if (!host)
        return nullptr;
    TUID iid;
    // IMessage's id serves as both class id and interface id, copied into a writable TUID because
    // createInstance takes non-const ids.
    std::memcpy(iid, IMessage::iid.bytes, sizeof(TUID));
    void* obj = nullptr;
    if (host->createInstance(iid, iid, &obj) != kResultOk)
        return nullptr;
    return static_cast<IMessage*>(obj);
}

tresult ComponentBase::sendMessage(IMessage* message) const
{
    if (!message || !peerConnection)
        return kResultFalse;
    return peerConnection->notify(message);
}

} // namespace Vst
} // namespace Steinberg
