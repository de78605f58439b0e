// A host as the editor sees it: a component handler, a plug frame that may offer
// a Linux run loop, that run loop, and a controller that reports what its editors
// tell it. Also the editor a plug-in would build on the glue, and a bridge from
// the kit's run loop to the host's.
#pragma once

#include "platform/vst3/editor/vstguieditor.hpp"
#include "platform/vstgui/x11/frameconfig.hpp"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace BrimlarkTest {

using namespace Steinberg;

// Counts references without ever deleting: the tests own these objects.
template <class I> class Counted : public I {
public:
    // Starts at 1 for the reference its creator holds. release only lowers the count and never
    // deletes, so the count can reach zero or go below it while the object still lives. The value
    // lets a test compare the references taken with those given back.
    int references = 1;
    tresult queryInterface(const TUID iid, void** obj) override
    {
        // Answers both the wrapped interface and FUnknown with the same pointer and counts one
        // reference for each successful answer. Any other iid gets a null pointer and
        // kNoInterface.
        if (I::iid.matches(iid) || FUnknown::iid.matches(iid)) {
            ++references;
            *obj = static_cast<I*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return static_cast<uint32>(++references); }
    uint32 release() override { return static_cast<uint32>(--references); }
};

// Logs each edit callback as a string such as "begin 3", "perform 3" or "end 3", in the order the
// calls arrive, so a test can check the sequence an editor produces. The edited value is dropped,
// and restartComponent is accepted without a log entry.
class FakeComponentHandler : public Counted<Vst::IComponentHandler> {
public:
    std::vector<std::string> log;
    tresult beginEdit(Vst::ParamID id) override { return note("begin " + std::to_string(id)); }
    tresult performEdit(Vst::ParamID id, Vst::ParamValue) override { return note("perform " + std::to_string(id)); }
    tresult endEdit(Vst::ParamID id) override { return note("end " + std::to_string(id)); }
    tresult restartComponent(int32) override { return kResultOk; }

private:
    // Each edit callback returns this kResultOk, so every edit is reported as accepted after it is
    // logged.
    tresult note(const std::string& entry)
    {
        log.push_back(entry);
        return kResultOk;
    }
};

// Keeps descriptor handlers and timers the way a host does. runUntil drives them by polling the
// descriptors and firing the timers that are due. Each entry holds an IPtr, so a handler keeps an
// extra reference for as long as it is listed.
class HostRunLoop : public Counted<Linux::IRunLoop> {
public:
    using Clock = std::chrono::steady_clock;
    // next is the deadline of the next firing. Registration sets it to now plus the interval, and
    // each firing moves it to the time of firing plus the interval.
    struct Timer {
        IPtr<Linux::ITimerHandler> handler;
        Linux::TimerInterval interval;
        Clock::time_point next;
    };
    // Entries stay in registration order. The same handler may appear more than once, and
    // unregistering removes only its first entry.
    std::vector<std::pair<IPtr<Linux::IEventHandler>, Linux::FileDescriptor>> events;
    std::vector<Timer> timers;

    tresult registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        // Registration never checks for duplicates and always succeeds.
        events.emplace_back(handler, fd);
        return kResultTrue;
    }
    tresult unregisterEventHandler(Linux::IEventHandler* handler) override
    {
        // Gives kResultFalse for a handler that is not listed. Otherwise it removes the first
        // match and gives kResultTrue.
        return erase(events, [&](const auto& e) { return e.first.get() == handler; });
    }
    tresult registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
    {
        // Example: a 16 ms timer registered at time t fires on the first turn that begins at or
        // after t+16 ms.
        timers.push_back({IPtr<Linux::ITimerHandler>(handler), milliseconds,
                          Clock::now() + std::chrono::milliseconds(milliseconds)});
        return kResultTrue;
    }
    tresult unregisterTimer(Linux::ITimerHandler* handler) override
    {
        return erase(timers, [&](const Timer& t) { return t.handler.get() == handler; });
    }

    // Turns the loop as a host does until done() holds or the time runs out.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        // done() is tested before the deadline, so a condition that already holds returns true
        // without turning the loop. The deadline is only checked between turns, so a turn that has
        // begun always finishes.
        const Clock::time_point end = Clock::now() + timeout;
        while (!done()) {
            if (Clock::now() >= end)
                return false;
            // Copies the descriptors and handler references before polling, because callbacks may
            // register or unregister handlers while the turn runs. The IPtr copies keep every
            // handler alive until the turn ends.
            std::vector<pollfd> fds;
            std::vector<IPtr<Linux::IEventHandler>> handlers;
            for (auto& e : events) {
                fds.push_back({e.second, POLLIN, 0});
                handlers.push_back(e.first);
            }
            ::poll(fds.data(), fds.size(), 5);
            // Any nonzero revents counts as ready, including error or hangup. A handler that an
            // earlier callback in this turn unregistered is skipped.
            for (size_t i = 0; i < fds.size(); ++i)
                if (fds[i].revents && registered(handlers[i].get()))
                    handlers[i]->onFDIsSet(fds[i].fd);
            // Collects the due timers first and fires them only after the scan, so a callback that
            // changes timers cannot disturb the loop over them. Rescheduling counts from now
            // rather than from the missed deadline, so a late turn fires each timer at most once.
            std::vector<IPtr<Linux::ITimerHandler>> due;
            for (Timer& t : timers) {
                if (t.next <= Clock::now()) {
                    due.push_back(t.handler);
                    t.next = Clock::now() + std::chrono::milliseconds(t.interval);
                }
            }
            // A timer removed by an earlier callback in the same batch is not fired.
            for (auto& handler : due)
                if (std::any_of(timers.begin(), timers.end(), [&](const Timer& t) { return t.handler == handler; }))
                    handler->onTimer();
        }
        return true;
    }

private:
    // Shared by both unregister methods. It removes only the first entry that matches.
    template <class V, class P> static tresult erase(V& list, P matches)
    {
        auto it = std::find_if(list.begin(), list.end(), matches);
        if (it == list.end())
            return kResultFalse;
        list.erase(it);
        return kResultTrue;
    }
    // Checks the live list, not the snapshot, so a handler removed during the turn is seen as
    // gone.
    bool registered(Linux::IEventHandler* handler) const
    {
        return std::any_of(events.begin(), events.end(), [&](const auto& e) { return e.first.get() == handler; });
    }
};

// When runLoop is set, queryInterface hands out that run loop, as a host that offers one does.
// Every resize request is recorded.
class FakePlugFrame : public Counted<IPlugFrame> {
public:
    HostRunLoop* runLoop = nullptr; // answered to queryInterface when set
    std::vector<ViewRect> resizes;

    tresult queryInterface(const TUID iid, void** obj) override
    {
        // Adds a reference before handing the run loop out, so the caller owns one. With runLoop
        // null, the query falls through to Counted and fails with kNoInterface.
        if (runLoop && Linux::IRunLoop::iid.matches(iid)) {
            runLoop->addRef();
            *obj = static_cast<Linux::IRunLoop*>(runLoop);
            return kResultOk;
        }
        return Counted<IPlugFrame>::queryInterface(iid, obj);
    }
    tresult resizeView(IPlugView*, ViewRect* newSize) override
    {
        // Accepts every resize and stores a copy of the requested rectangle; newSize must not be
        // null.
        resizes.push_back(*newSize);
        return kResultTrue;
    }
};

// Appends each editor lifecycle event to a vector owned by the caller, which must outlive the
// controller. destroyedEditor is null until the first editorDestroyed call, then holds the editor
// passed to the latest one.
class RecordingController : public Vst::EditController {
public:
    std::vector<std::string>* log;
    explicit RecordingController(std::vector<std::string>* log_) : log(log_) {}
    void editorAttached(Vst::EditorView*) override { log->push_back("attached"); }
    void editorRemoved(Vst::EditorView*) override { log->push_back("removed"); }
    void editorDestroyed(Vst::EditorView* editor) override
    {
        log->push_back("destroyed");
        destroyedEditor = editor;
    }
    Vst::EditorView* destroyedEditor = nullptr;
};

// Hands the kit's registrations to the host's run loop in small counted wrappers.
class HostBridge final : public VSTGUI::X11::IRunLoop, public VSTGUI::AtomicReferenceCounted {
public:
    // Asks the plug frame for the host's run loop. The reference a successful query returns is
    // adopted (false means no extra addRef), so it is given back exactly once. With no frame, or a
    // frame that offers no run loop, host stays empty and every registration returns false.
    explicit HostBridge(FUnknown* plugFrame)
    {
        void* obj = nullptr;
        if (plugFrame && plugFrame->queryInterface(Linux::IRunLoop::iid, &obj) == kResultOk)
            host = IPtr<Linux::IRunLoop>(static_cast<Linux::IRunLoop*>(obj), false);
    }

    bool registerEventHandler(int fd, VSTGUI::X11::IEventHandler* handler) override
    {
        // The bridge holds the wrapper's only reference until the host takes its own. If the host
        // is missing or refuses, that reference is dropped when wrapper goes out of scope.
        auto wrapper = owned(static_cast<Linux::IEventHandler*>(new EventWrapper(handler)));
        if (!host || host->registerEventHandler(wrapper, fd) != kResultTrue)
            return false;
        // Keeps the kit's handler paired with the wrapper the host knows, so unregistering can
        // find that wrapper.
        eventWrappers.push_back({handler, wrapper});
        return true;
    }
    bool unregisterEventHandler(VSTGUI::X11::IEventHandler* handler) override
    {
        // A handler that was never registered gives false. An entry exists only after the host
        // accepted it, so host is set whenever the callback runs.
        return drop(eventWrappers, handler, [&](Linux::IEventHandler* w) { host->unregisterEventHandler(w); });
    }
    bool registerTimer(uint64_t interval, VSTGUI::X11::ITimerHandler* handler) override
    {
        // Same path as event handlers; the kit's interval goes to the host unchanged as
        // milliseconds.
        auto wrapper = owned(static_cast<Linux::ITimerHandler*>(new TimerWrapper(handler)));
        if (!host || host->registerTimer(wrapper, interval) != kResultTrue)
            return false;
        timerWrappers.push_back({handler, wrapper});
        return true;
    }
    bool unregisterTimer(VSTGUI::X11::ITimerHandler* handler) override
    {
        return drop(timerWrappers, handler, [&](Linux::ITimerHandler* w) { host->unregisterTimer(w); });
    }

private:
    template <class I, class H> struct Wrapper : FObject, I {
        H* handler;
        explicit Wrapper(H* h) : handler(h) {}
        tresult queryInterface(const TUID iid, void** obj) override
        {
            if (answerInterface<I>(this, iid, obj))
                return kResultOk;
            return FObject::queryInterface(iid, obj);
        }
        uint32 addRef() override { return FObject::addRef(); }
        uint32 release() override { return FObject::release(); }
    };
    struct EventWrapper : Wrapper<Linux::IEventHandler, VSTGUI::X11::IEventHandler> {
        using Wrapper::Wrapper;
        // The descriptor is dropped because the kit's onEvent takes none.
        void onFDIsSet(Linux::FileDescriptor) override { handler->onEvent(); }
    };
    struct TimerWrapper : Wrapper<Linux::ITimerHandler, VSTGUI::X11::ITimerHandler> {
        using Wrapper::Wrapper;
        void onTimer() override { handler->onTimer(); }
    };
    template <class H, class I> using Entries = std::vector<std::pair<H*, IPtr<I>>>;

    // Unregisters from the host before erasing the entry, so the entry's IPtr keeps the wrapper
    // alive during that call.
    template <class H, class I, class F> bool drop(Entries<H, I>& list, H* handler, F unregister)
    {
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.first == handler; });
        if (it == list.end())
            return false;
        unregister(it->second.get());
        list.erase(it);
        return true;
    }

    // A private destructor blocks stack instances and outside deletes; the object goes away only
    // through its reference count. Destroying it releases host and every remaining wrapper.
    ~HostBridge() noexcept override = default;

    IPtr<Linux::IRunLoop> host{nullptr, false};
    Entries<VSTGUI::X11::IEventHandler, Linux::IEventHandler> eventWrappers;
    Entries<VSTGUI::X11::ITimerHandler, Linux::ITimerHandler> timerWrappers;
};

// Counts draw calls, so a test can tell whether a redraw reached the view.
class CountingView : public VSTGUI::CView {
public:
    using CView::CView;
    int draws = 0;
    void draw(VSTGUI::CDrawContext* context) override
    {
        ++draws;
        CView::draw(context);
    }
};

// An editor of one view, built the way a plug-in builds its editor on the glue.
class TestEditor : public Vst::VSTGUIEditor {
public:
    TestEditor(void* controller, const ViewRect& size) : VSTGUIEditor(controller, &size) {}

    int opens = 0;
    int closes = 0;
    CountingView* view = nullptr;

    // Counts every call, including refused ones. While a frame exists it returns false and builds
    // nothing. Otherwise it builds a 320×200 frame holding one 50×30 view at (10,10); CRect takes
    // left, top, right and bottom. It then opens the frame with a bridge to the host run loop
    // found through plugFrame.
    bool open(void* parent, const VSTGUI::PlatformType& type) override
    {
        ++opens;
        if (frame)
            return false;
        setIdleRate(16);
        frame = new VSTGUI::CFrame(VSTGUI::CRect(0, 0, 320, 200), this);
        view = new CountingView(VSTGUI::CRect(10, 10, 60, 40));
        frame->addView(view);
        VSTGUI::X11::FrameConfig config;
        // The bridge is created with one reference, which passes to config.runLoop.
        config.runLoop = VSTGUI::owned(static_cast<VSTGUI::X11::IRunLoop*>(new HostBridge(plugFrame)));
        frame->open(parent, type, &config);
        return true;
    }
    void close() override
    {
        ++closes;
        // Counts every call, with or without a frame. Clearing both pointers lets a later open
        // build afresh and keeps view from pointing into a released frame.
        if (frame)
            frame->forget();
        frame = nullptr;
        view = nullptr;
    }
};

} // namespace BrimlarkTest
