// The host side of an editor window: a plug frame that offers the host's Linux run
// loop, and that run loop, turned by the test as a DAW turns its own.
#pragma once

#include "tests/host/testhost.hpp"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace TestHost {

// Owned by the test; the counts show what the plug-in kept.
class RunLoop : public Linux::IRunLoop, public RefCounter {
public:
    using Clock = std::chrono::steady_clock;

    // Answers IRunLoop and FUnknown with the same pointer and one added reference; any other iid
    // gets a null pointer and kNoInterface.
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        if (Linux::IRunLoop::iid.matches(iid) || FUnknown::iid.matches(iid)) {
            addRef();
            *obj = static_cast<Linux::IRunLoop*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return up(); }
    uint32 release() override { return down(); }

    // Each registration adds one reference to the handler, dropped again by
    // unregisterEventHandler, so eventHandlerCount shows how many the plug-in left registered.
    tresult registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        if (!handler)
            return kInvalidArgument;
        handler->addRef();
        events.push_back({handler, fd});
        return kResultTrue;
    }
    tresult unregisterEventHandler(Linux::IEventHandler* handler) override
    {
        // Only the first entry for the handler is removed, so a handler registered twice needs two
        // calls.
        auto it = std::find_if(events.begin(), events.end(), [&](const Event& e) { return e.handler == handler; });
        if (it == events.end())
            return kResultFalse;
        events.erase(it);
        handler->release();
        return kResultTrue;
    }
    tresult registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
    {
        if (!handler)
            return kInvalidArgument;
        handler->addRef();
        // The first call falls due one interval after registration, not at once.
        timers.push_back({handler, milliseconds, Clock::now() + std::chrono::milliseconds(milliseconds)});
        return kResultTrue;
    }
    tresult unregisterTimer(Linux::ITimerHandler* handler) override
    {
        auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.handler == handler; });
        if (it == timers.end())
            return kResultFalse;
        timers.erase(it);
        handler->release();
        return kResultTrue;
    }

    // One turn: the descriptors that are ready, then the timers that are due.
    void turn(int waitMilliseconds = 2)
    {
        // fds and events share indexes here, which lets a ready descriptor be mapped back to its
        // handler before any callback runs.
        std::vector<pollfd> fds;
        std::vector<Linux::IEventHandler*> ready;
        for (const Event& e : events)
            fds.push_back({e.fd, POLLIN, 0});
        ::poll(fds.data(), fds.size(), waitMilliseconds);
        // Any returned event, hang-up and error included, counts as ready. With no descriptors
        // registered, poll still waits waitMilliseconds, so the loops below do not spin.
        for (size_t i = 0; i < fds.size(); ++i)
            if (fds[i].revents)
                ready.push_back(events[i].handler);
        // A callback may unregister other handlers, so each one is checked again, its descriptor
        // is looked up afresh, and it is held by a reference for the length of its call.
        for (Linux::IEventHandler* handler : ready)
            if (isRegistered(handler)) {
                handler->addRef();
                handler->onFDIsSet(fdOf(handler));
                handler->release();
            }
        std::vector<Linux::ITimerHandler*> due;
        // The next time is set from the current clock, not from the missed time, so a late turn
        // fires a timer once rather than catching up.
        for (Timer& t : timers)
            if (t.next <= Clock::now()) {
                due.push_back(t.handler);
                t.next = Clock::now() + std::chrono::milliseconds(t.interval);
            }
        // As with descriptors, a timer unregistered by an earlier callback in this turn is
        // skipped.
        for (Linux::ITimerHandler* handler : due)
            if (std::any_of(timers.begin(), timers.end(), [&](const Timer& t) { return t.handler == handler; })) {
                handler->addRef();
                handler->onTimer();
                handler->release();
            }
    }

    // Turns until done() holds; false when the time ran out first.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        // done is checked before each turn, so a condition already true returns at once; the
        // deadline is checked only between turns, so a slow callback can run past it.
        const Clock::time_point end = Clock::now() + timeout;
        while (!done()) {
            if (Clock::now() >= end)
                return false;
            turn();
        }
        return true;
    }
    void runFor(std::chrono::milliseconds duration)
    {
        const Clock::time_point end = Clock::now() + duration;
        // Each turn waits up to 2 ms in poll, so the loop sleeps rather than spinning for the
        // whole duration.
        while (Clock::now() < end)
            turn();
    }

    size_t eventHandlerCount() const { return events.size(); }
    size_t timerCount() const { return timers.size(); }

private:
    struct Event {
        Linux::IEventHandler* handler;
        Linux::FileDescriptor fd;
    };
    struct Timer {
        Linux::ITimerHandler* handler;
        Linux::TimerInterval interval;
        Clock::time_point next;
    };

    bool isRegistered(Linux::IEventHandler* handler) const
    {
        return std::any_of(events.begin(), events.end(), [&](const Event& e) { return e.handler == handler; });
    }
    Linux::FileDescriptor fdOf(Linux::IEventHandler* handler) const
    {
        for (const Event& e : events)
            if (e.handler == handler)
                return e.fd;
        // -1 comes back only for a handler that is no longer registered, which turn avoids by
        // checking first.
        return -1;
    }

    // Each handler here is held by the one reference taken at registration.
    std::vector<Event> events;
    std::vector<Timer> timers;
};

// The host's frame around a view; answers its run loop when it has one.
class PlugFrame : public IPlugFrame, public RefCounter {
public:
    // Not owned: assigning it adds no reference, and while it is null queryInterface refuses
    // IRunLoop.
    RunLoop* runLoop = nullptr;
    std::vector<ViewRect> resizes;

    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        // The run loop's own queryInterface adds the reference the caller receives.
        if (runLoop && Linux::IRunLoop::iid.matches(iid))
            return runLoop->queryInterface(iid, obj);
        if (IPlugFrame::iid.matches(iid) || FUnknown::iid.matches(iid)) {
            addRef();
            *obj = static_cast<IPlugFrame*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return up(); }
    uint32 release() override { return down(); }
    tresult resizeView(IPlugView*, ViewRect* newSize) override
    {
        // Only non-null sizes are recorded; the request is accepted either way.
        if (newSize)
            resizes.push_back(*newSize);
        return kResultTrue;
    }
};

} // namespace TestHost
