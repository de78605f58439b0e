// A run loop of the tests' own: it watches the registered descriptors with poll
// and fires the registered timers by the clock, as a host's loop would.
#pragma once

#include "platform/vstgui/x11/frameconfig.hpp"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace BrimlarkTest {

class TestRunLoop final : public VSTGUI::X11::IRunLoop, public VSTGUI::AtomicReferenceCounted {
public:
    using Clock = std::chrono::steady_clock;

    struct EventEntry {
        int fd;
        VSTGUI::X11::IEventHandler* handler;
    };
    struct TimerEntry {
        uint64_t interval;
        VSTGUI::X11::ITimerHandler* handler;
        Clock::time_point next;
    };

    bool refuse = false;
    // False: a host that registers the descriptor but never calls back for it.
    bool callsDescriptors = true;
    std::vector<EventEntry> events;
    std::vector<TimerEntry> timers;
    int eventRegistrations = 0;
    int eventUnregistrations = 0;

    bool registerEventHandler(int fd, VSTGUI::X11::IEventHandler* handler) override
    {
        if (refuse)
            return false;
        events.push_back({fd, handler});
        ++eventRegistrations;
        return true;
    }
    bool unregisterEventHandler(VSTGUI::X11::IEventHandler* handler) override
    {
        auto it = std::find_if(events.begin(), events.end(), [&](const EventEntry& e) { return e.handler == handler; });
        if (it == events.end())
            return false;
        events.erase(it);
        ++eventUnregistrations;
        return true;
    }
    bool registerTimer(uint64_t interval, VSTGUI::X11::ITimerHandler* handler) override
    {
        if (refuse)
            return false;
        timers.push_back({interval, handler, Clock::now() + std::chrono::milliseconds(interval)});
        return true;
    }
    bool unregisterTimer(VSTGUI::X11::ITimerHandler* handler) override
    {
        auto it = std::find_if(timers.begin(), timers.end(), [&](const TimerEntry& t) { return t.handler == handler; });
        if (it == timers.end())
            return false;
        timers.erase(it);
        return true;
    }

    int references() const { return getNbReference(); }

    // Turns the loop until done() holds or the time runs out; answers done().
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        const Clock::time_point end = Clock::now() + timeout;
        while (!done()) {
            if (Clock::now() >= end)
                return false;
            turn(std::chrono::milliseconds(5));
        }
        return true;
    }

    // Turns the loop for a while, whatever happens.
    void runFor(std::chrono::milliseconds time)
    {
        const Clock::time_point end = Clock::now() + time;
        while (Clock::now() < end)
            turn(std::chrono::milliseconds(5));
    }

private:
    // Handlers may unregister themselves or others while called, so each call
    // first checks that its handler is still registered.
    void turn(std::chrono::milliseconds wait)
    {
        std::vector<pollfd> fds;
        std::vector<VSTGUI::X11::IEventHandler*> handlers;
        for (const EventEntry& e : events) {
            fds.push_back({e.fd, POLLIN, 0});
            handlers.push_back(e.handler);
        }
        ::poll(fds.data(), fds.size(), static_cast<int>(wait.count()));
        for (size_t i = 0; i < fds.size() && callsDescriptors; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            if (std::any_of(events.begin(), events.end(), [&](const EventEntry& e) { return e.handler == handlers[i]; }))
                handlers[i]->onEvent();
        }
        const Clock::time_point now = Clock::now();
        std::vector<VSTGUI::X11::ITimerHandler*> due;
        for (TimerEntry& t : timers) {
            if (t.next <= now) {
                due.push_back(t.handler);
                t.next = now + std::chrono::milliseconds(t.interval);
            }
        }
        for (VSTGUI::X11::ITimerHandler* handler : due) {
            if (std::any_of(timers.begin(), timers.end(), [&](const TimerEntry& t) { return t.handler == handler; }))
                handler->onTimer();
        }
    }

    ~TestRunLoop() noexcept override = default;
};

} // namespace BrimlarkTest
