// The kit's run loop on top of the host's: every descriptor and timer the kit's X11
// layer registers becomes a registration of a small counted wrapper with the host.
#pragma once

#include "platform/vst3/fobject.hpp"
#include "platform/vst3/viewinterfaces.hpp"
#include "platform/vstgui/x11/frameconfig.hpp"

#include <atomic>
#include <vector>

namespace Steinberg {
namespace Vst {

class RunLoop final : public VSTGUI::X11::IRunLoop, public VSTGUI::ReferenceCounted<std::atomic<int>> {
public:
    class EventHandler final : public Linux::IEventHandler, public FObject {
    public:
        tresult queryInterface(const TUID iid, void** obj) override;
        uint32 addRef() override { return FObject::addRef(); }
        uint32 release() override { return FObject::release(); }
        void onFDIsSet(Linux::FileDescriptor fd) override;

        // Not owned; cleared when the kit unregisters it, as hosts may still call afterwards.
        VSTGUI::X11::IEventHandler* handler = nullptr;
    };

    class TimerHandler final : public Linux::ITimerHandler, public FObject {
    public:
        tresult queryInterface(const TUID iid, void** obj) override;
        uint32 addRef() override { return FObject::addRef(); }
        uint32 release() override { return FObject::release(); }
        void onTimer() override;

        VSTGUI::X11::ITimerHandler* handler = nullptr;
    };

    // Asks plugFrame (may be null) for the host's run loop.
    explicit RunLoop(FUnknown* plugFrame);

    bool registerEventHandler(int fd, VSTGUI::X11::IEventHandler* handler) override;
    bool unregisterEventHandler(VSTGUI::X11::IEventHandler* handler) override;
    bool registerTimer(uint64_t interval, VSTGUI::X11::ITimerHandler* handler) override;
    bool unregisterTimer(VSTGUI::X11::ITimerHandler* handler) override;

    // The wrappers the host accepted, in registration order; one reference each.
    std::vector<IPtr<EventHandler>> eventHandlers;
    std::vector<IPtr<TimerHandler>> timerHandlers;
    // One reference, given back at destruction; null without a host run loop.
    Linux::IRunLoop* runLoop = nullptr;

private:
    ~RunLoop() noexcept override;
};

} // namespace Vst
} // namespace Steinberg
