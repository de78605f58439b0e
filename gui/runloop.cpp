/*
 * Bridges the kit's X11 run-loop interface onto the run loop the host offers through the plug
 * frame. Each registered descriptor or timer handler is wrapped in a reference-counted object that
 * the host holds and calls, and the wrapper forwards to the kit's handler through guarded. The
 * wrapper vectors keep one reference for each accepted registration. Unregistering finds the
 * wrapper by its kit handler, clears its pointer, tells the host and drops it. Without a host run
 * loop, every call returns false.
 */
#include "gui/runloop.hpp"
#include "platform/guarded.hpp"

#include <algorithm>

namespace Steinberg {
namespace Vst {

tresult RunLoop::EventHandler::queryInterface(const TUID iid, void** obj)
{
    // A null out-pointer is refused before any lookup; this interface is answered here and every
    // other id goes to FObject.
    if (!obj)
        return kInvalidArgument;
    if (answerInterface<Linux::IEventHandler>(this, iid, obj))
        return kResultOk;
    return FObject::queryInterface(iid, obj);
}

void RunLoop::EventHandler::onFDIsSet(Linux::FileDescriptor)
{
    // The kit's handler drains the X connection itself, whatever the descriptor. The
    // host's loop is the boundary: nothing thrown may reach it.
    if (handler)
        Brimlark::guarded("handling window events", false, [this] {
            handler->onEvent();
            return true;
        });
}

tresult RunLoop::TimerHandler::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (answerInterface<Linux::ITimerHandler>(this, iid, obj))
        return kResultOk;
    return FObject::queryInterface(iid, obj);
}

void RunLoop::TimerHandler::onTimer()
{
    // A wrapper whose kit handler was cleared by unregistering or destruction does nothing if the
    // host still fires it.
    if (handler)
        Brimlark::guarded("a window timer", false, [this] {
            handler->onTimer();
            return true;
        });
}

RunLoop::RunLoop(FUnknown* plugFrame)
{
    if (!plugFrame)
        return;
    void* obj = nullptr;
    // A successful query hands back a counted reference, which the destructor releases; on any
    // other result runLoop stays null.
    if (plugFrame->queryInterface(Linux::IRunLoop::iid, &obj) == kResultOk)
        runLoop = static_cast<Linux::IRunLoop*>(obj);
}

RunLoop::~RunLoop() noexcept
{
    if (runLoop)
        runLoop->release();
    runLoop = nullptr;
    // A host that still holds a wrapper must not reach a handler that may be gone.
    for (auto& wrapper : timerHandlers)
        wrapper->handler = nullptr;
    for (auto& wrapper : eventHandlers)
        wrapper->handler = nullptr;
    timerHandlers.clear();
    eventHandlers.clear();
}

bool RunLoop::registerEventHandler(int fd, VSTGUI::X11::IEventHandler* handler)
{
    if (!runLoop)
        return false;
    // Adopts the creation reference, given back when this call ends.
    IPtr<EventHandler> wrapper(new EventHandler, false);
    wrapper->handler = handler;
    // Only kResultTrue counts as accepted. On refusal the kit handler is cleared before the
    // wrapper's last reference here goes, so a copy the host kept never reaches it.
    if (runLoop->registerEventHandler(wrapper.get(), fd) != kResultTrue) {
        wrapper->handler = nullptr;
        return false;
    }
    eventHandlers.push_back(wrapper);
    return true;
}

bool RunLoop::registerTimer(uint64_t interval, VSTGUI::X11::ITimerHandler* handler)
{
    if (!runLoop)
        return false;
    IPtr<TimerHandler> wrapper(new TimerHandler, false);
    wrapper->handler = handler;
    if (runLoop->registerTimer(wrapper.get(), interval) != kResultTrue) {
        wrapper->handler = nullptr;
        return false;
    }
    timerHandlers.push_back(wrapper);
    return true;
}

bool RunLoop::unregisterEventHandler(VSTGUI::X11::IEventHandler* handler)
{
    if (!runLoop)
        return false;
    // Matches the first wrapper holding this kit handler, so a handler registered twice needs two
    // calls; erasing drops the reference taken at registration.
    const auto found = std::find_if(eventHandlers.begin(), eventHandlers.end(),
                                    [handler](const IPtr<EventHandler>& w) { return w->handler == handler; });
    if (found == eventHandlers.end())
        return false;
    (*found)->handler = nullptr;
    runLoop->unregisterEventHandler(found->get());
    eventHandlers.erase(found);
    return true;
}

bool RunLoop::unregisterTimer(VSTGUI::X11::ITimerHandler* handler)
{
    if (!runLoop)
        return false;
    const auto found = std::find_if(timerHandlers.begin(), timerHandlers.end(),
                                    [handler](const IPtr<TimerHandler>& w) { return w->handler == handler; });
    if (found == timerHandlers.end())
        return false;
    (*found)->handler = nullptr;
    runLoop->unregisterTimer(found->get());
    timerHandlers.erase(found);
    return true;
}

} // namespace Vst
} // namespace Steinberg
