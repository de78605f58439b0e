// What the kit's Linux layer needs from its surroundings: an event loop that
// watches the X connection's descriptor and fires timers, handed over with the
// configuration of the first frame that opens.
#pragma once

#include "platform/vstgui/base.hpp"
#include "platform/vstgui/platform.hpp"

#include <cstdint>

namespace VSTGUI::X11 {

class IEventHandler {
public:
    // The registered descriptor is readable.
    virtual void onEvent() = 0;

protected:
    ~IEventHandler() = default;
};

class ITimerHandler {
public:
    virtual void onTimer() = 0;

protected:
    ~ITimerHandler() = default;
};

class IRunLoop : virtual public IReference {
public:
    virtual bool registerEventHandler(int fd, IEventHandler* handler) = 0;
    virtual bool unregisterEventHandler(IEventHandler* handler) = 0;
    // Calls the handler about every intervalMs milliseconds until it is unregistered.
    virtual bool registerTimer(uint64_t intervalMs, ITimerHandler* handler) = 0;
    virtual bool unregisterTimer(ITimerHandler* handler) = 0;
};

struct FrameConfig : IPlatformFrameConfig {
    SharedPointer<IRunLoop> runLoop;
};

} // namespace VSTGUI::X11
