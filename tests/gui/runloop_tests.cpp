// The bridge from the kit's run loop to the host's, against a host run loop that
// writes down every call and answers as it is told.
#include "gui/runloop.hpp"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Steinberg;
using Bridge = Steinberg::Vst::RunLoop;

namespace {

// A fake host run loop. It records each call in calls, counts references starting at 1 for its
// owner, answers registrations with answer and unregistrations with unregisterAnswer, and can hold
// references to the handlers it is given.
class CountingRunLoop : public Linux::IRunLoop {
public:
    struct HostCall {
        std::string what;
        FUnknown* handler;
        uint64 argument;
        bool operator==(const HostCall&) const = default;
    };
    std::vector<HostCall> calls;
    int references = 1;
    tresult answer = kResultTrue;
    tresult unregisterAnswer = kResultTrue;
    // Hosts keep their own reference on what they accept; some even on what they refuse.
    bool keepsReferences = true;
    // Each IPtr made from a raw handler adds a reference, playing the host's own. Clearing the
    // list gives them back.
    std::vector<IPtr<FUnknown>> kept;

    tresult queryInterface(const TUID iid, void** obj) override
    {
        // Answers both the run-loop and the base interface with the same pointer, adding a
        // reference as a successful query must.
        if (Linux::IRunLoop::iid.matches(iid) || FUnknown::iid.matches(iid)) {
            ++references;
            *obj = static_cast<Linux::IRunLoop*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return static_cast<uint32>(++references); }
    uint32 release() override
    {
        // Releases are recorded, so tests can see when the bridge gives back its reference to the
        // run loop.
        calls.push_back({"release", nullptr, 0});
        return static_cast<uint32>(--references);
    }
    tresult registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        calls.push_back({"registerEvent", handler, static_cast<uint64>(fd)});
        if (keepsReferences)
            kept.emplace_back(handler);
        return answer;
    }
    tresult unregisterEventHandler(Linux::IEventHandler* handler) override
    {
        calls.push_back({"unregisterEvent", handler, 0});
        return unregisterAnswer;
    }
    tresult registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
    {
        calls.push_back({"registerTimer", handler, milliseconds});
        if (keepsReferences)
            kept.emplace_back(handler);
        return answer;
    }
    tresult unregisterTimer(Linux::ITimerHandler* handler) override
    {
        calls.push_back({"unregisterTimer", handler, 0});
        return unregisterAnswer;
    }
};

// A fake plug frame whose reference count is fixed. It hands out the run loop only when one is
// set, and counts every query.
class PlugFrame : public IPlugFrame {
public:
    Linux::IRunLoop* runLoop = nullptr;
    int queries = 0;
    tresult queryInterface(const TUID iid, void** obj) override
    {
        ++queries;
        if (runLoop && Linux::IRunLoop::iid.matches(iid))
            return runLoop->queryInterface(iid, obj);
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 2; }
    uint32 release() override { return 1; }
    tresult resizeView(IPlugView*, ViewRect*) override { return kResultTrue; }
};

struct KitEvents : VSTGUI::X11::IEventHandler {
    int calls = 0;
    bool throws = false;
    void onEvent() override
    {
        ++calls;
        if (throws)
            throw std::bad_alloc();
    }
};

struct KitTimer : VSTGUI::X11::ITimerHandler {
    int calls = 0;
    bool throws = false;
    void onTimer() override
    {
        ++calls;
        if (throws)
            throw std::runtime_error("timer");
    }
};

class RunLoopBridge : public ::testing::Test {
protected:
    void SetUp() override { plugFrame.runLoop = &host; }

    // A raw new, so each test ends with forget to drop the bridge's only reference.
    Bridge* make() { return new Bridge(&plugFrame); }

    CountingRunLoop host;
    PlugFrame plugFrame;
    KitEvents events;
    KitTimer timer;
};

TEST_F(RunLoopBridge, WithoutAHostRunLoopNothingIsRegistered)
{
    plugFrame.runLoop = nullptr;
    // Covers both a null plug frame and one that has no run loop to give.
    for (Bridge* bridge : {new Bridge(nullptr), new Bridge(&plugFrame)}) {
        EXPECT_EQ(bridge->runLoop, nullptr);
        EXPECT_FALSE(bridge->registerEventHandler(7, &events));
        EXPECT_FALSE(bridge->registerTimer(16, &timer));
        EXPECT_FALSE(bridge->unregisterEventHandler(&events));
        EXPECT_FALSE(bridge->unregisterTimer(&timer));
        EXPECT_TRUE(bridge->eventHandlers.empty());
        EXPECT_TRUE(bridge->timerHandlers.empty());
        // The bridge holds only the reference from new.
        EXPECT_EQ(bridge->getNbReference(), 1);
        bridge->forget();
    }
    EXPECT_EQ(plugFrame.queries, 1); // a null plug frame is not asked
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(RunLoopBridge, RegistrationsReachTheHostAndTheWrappersCallTheKit)
{
    Bridge* bridge = make();
    // The bridge's query of the plug frame added one reference to the owner's 1.
    EXPECT_EQ(host.references, 2);
    ASSERT_TRUE(bridge->registerEventHandler(42, &events));
    // An interval of 2^40 milliseconds reaches the host unchanged.
    ASSERT_TRUE(bridge->registerTimer(uint64(1) << 40, &timer));
    ASSERT_EQ(bridge->eventHandlers.size(), 1u);
    ASSERT_EQ(bridge->timerHandlers.size(), 1u);
    Bridge::EventHandler* eventWrapper = bridge->eventHandlers[0].get();
    Bridge::TimerHandler* timerWrapper = bridge->timerHandlers[0].get();
    EXPECT_EQ(host.calls, (std::vector<CountingRunLoop::HostCall>{
                              {"registerEvent", static_cast<Linux::IEventHandler*>(eventWrapper), 42},
                              {"registerTimer", static_cast<Linux::ITimerHandler*>(timerWrapper), uint64(1) << 40}}));
    // One reference for the bridge's list, one the host took.
    EXPECT_EQ(eventWrapper->getRefCount(), 2);
    EXPECT_EQ(timerWrapper->getRefCount(), 2);

    // The descriptor given is not compared, so any descriptor calls the kit's handler: 3 calls for
    // 3 descriptors.
    for (Linux::FileDescriptor fd : {42, -1, 0})
        eventWrapper->onFDIsSet(fd);
    EXPECT_EQ(events.calls, 3);
    timerWrapper->onTimer();
    EXPECT_EQ(timer.calls, 1);
    EXPECT_EQ(events.calls, 3);

    // Unregistering by the kit's handler finds its wrapper, removes it and passes the wrapper to
    // the host.
    ASSERT_TRUE(bridge->unregisterEventHandler(&events));
    ASSERT_TRUE(bridge->unregisterTimer(&timer));
    EXPECT_TRUE(bridge->eventHandlers.empty());
    EXPECT_TRUE(bridge->timerHandlers.empty());
    EXPECT_EQ(host.calls.back(), (CountingRunLoop::HostCall{"unregisterTimer", static_cast<Linux::ITimerHandler*>(timerWrapper), 0}));
    // Only the reference held in host.kept remains.
    EXPECT_EQ(eventWrapper->getRefCount(), 1);
    EXPECT_EQ(timerWrapper->getRefCount(), 1);

    // A host may call a wrapper after it was unregistered; the kit's handler may be gone by then.
    eventWrapper->onFDIsSet(42);
    timerWrapper->onTimer();
    EXPECT_EQ(events.calls, 3);
    EXPECT_EQ(timer.calls, 1);

    // The handler is no longer listed, so a second unregister finds nothing.
    EXPECT_FALSE(bridge->unregisterEventHandler(&events));
    EXPECT_FALSE(bridge->unregisterTimer(&timer));
    const size_t calls = host.calls.size();
    bridge->forget();
    ASSERT_EQ(host.calls.size(), calls + 1);
    // forget's only effect on the host is releasing the run loop, which brings its count back to
    // 1.
    EXPECT_EQ(host.calls.back().what, "release");
    EXPECT_EQ(host.references, 1);
    // Dropping the host's references frees the wrappers.
    host.kept.clear();
}

// The host's loop calls in from C code of its own: nothing the kit throws may reach it,
// and the wrapper keeps working afterwards.
TEST_F(RunLoopBridge, WhatTheKitThrowsStopsAtTheWrapper)
{
    Bridge* bridge = make();
    ASSERT_TRUE(bridge->registerEventHandler(9, &events));
    ASSERT_TRUE(bridge->registerTimer(16, &timer));
    Linux::IEventHandler* eventWrapper = bridge->eventHandlers[0].get();
    Linux::ITimerHandler* timerWrapper = bridge->timerHandlers[0].get();
    events.throws = true;
    timer.throws = true;
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(eventWrapper->onFDIsSet(9));
    EXPECT_NO_THROW(timerWrapper->onTimer());
    const std::string message = ::testing::internal::GetCapturedStderr();
    // Each report carries the exception's message.
    EXPECT_NE(message.find("std::bad_alloc"), std::string::npos) << message;
    EXPECT_NE(message.find("timer"), std::string::npos) << message;
    events.throws = false;
    timer.throws = false;
    eventWrapper->onFDIsSet(9);
    timerWrapper->onTimer();
    // Each wrapper counted one call before the throw and one after it.
    EXPECT_EQ(events.calls, 2);
    EXPECT_EQ(timer.calls, 2);
    bridge->unregisterEventHandler(&events);
    bridge->unregisterTimer(&timer);
    bridge->forget();
    host.kept.clear();
}

TEST_F(RunLoopBridge, ARefusedRegistrationKeepsNoWrapper)
{
    Bridge* bridge = make();
    host.answer = kResultFalse;
    EXPECT_FALSE(bridge->registerTimer(16, &timer));
    EXPECT_FALSE(bridge->registerEventHandler(3, &events));
    EXPECT_TRUE(bridge->timerHandlers.empty());
    EXPECT_TRUE(bridge->eventHandlers.empty());
    // Only the host's own reference keeps a refused wrapper, and it no longer reaches the kit.
    ASSERT_EQ(host.kept.size(), 2u);
    // addRef answering 2 and release answering 1 shows the host's is the only reference left.
    for (auto& wrapper : host.kept) {
        FUnknown* raw = wrapper.get();
        EXPECT_EQ(raw->addRef(), 2u);
        EXPECT_EQ(raw->release(), 1u);
    }
    // The host's first kept handler is the refused timer wrapper, and it no longer calls the kit's
    // timer.
    static_cast<Linux::ITimerHandler*>(host.kept[0].get())->onTimer();
    EXPECT_EQ(timer.calls, 0);
    EXPECT_FALSE(bridge->unregisterTimer(&timer));
    // Unregistering a refused timer finds no wrapper and makes no host call. Only the two
    // registrations were recorded.
    EXPECT_EQ(host.calls.size(), 2u);
    host.kept.clear(); // the wrappers go here; LeakSanitizer checks that they do

    // A host that keeps nothing: the wrapper is gone at once (LeakSanitizer again).
    host.keepsReferences = false;
    EXPECT_FALSE(bridge->registerTimer(16, &timer));
    bridge->forget();
}

TEST_F(RunLoopBridge, TheSameHandlerTwiceGivesTwoWrappersRemovedEarliestFirst)
{
    Bridge* bridge = make();
    // A second timer, interleaved with the first, shows that removal searches by handler and not
    // by position.
    KitTimer other;
    ASSERT_TRUE(bridge->registerTimer(10, &timer));
    ASSERT_TRUE(bridge->registerTimer(20, &other));
    ASSERT_TRUE(bridge->registerTimer(30, &timer));
    ASSERT_TRUE(bridge->registerTimer(40, &other));
    ASSERT_EQ(bridge->timerHandlers.size(), 4u);
    std::vector<Bridge::TimerHandler*> wrappers;
    for (auto& w : bridge->timerHandlers)
        wrappers.push_back(w.get());

    // The host's answer to an unregister is not looked at.
    host.unregisterAnswer = kResultFalse;
    // The first registration of the timer, wrappers[0], is removed, not the later one at index 2.
    ASSERT_TRUE(bridge->unregisterTimer(&timer));
    EXPECT_EQ(host.calls.back(), (CountingRunLoop::HostCall{"unregisterTimer", static_cast<Linux::ITimerHandler*>(wrappers[0]), 0}));
    ASSERT_TRUE(bridge->unregisterTimer(&other));
    EXPECT_EQ(host.calls.back(), (CountingRunLoop::HostCall{"unregisterTimer", static_cast<Linux::ITimerHandler*>(wrappers[1]), 0}));
    ASSERT_EQ(bridge->timerHandlers.size(), 2u);
    // The remaining wrappers keep their order.
    EXPECT_EQ(bridge->timerHandlers[0].get(), wrappers[2]);
    EXPECT_EQ(bridge->timerHandlers[1].get(), wrappers[3]);

    // The later registration of the same handler still works.
    wrappers[2]->onTimer();
    // wrappers[0] is detached, so only wrappers[2] adds a call.
    wrappers[0]->onTimer();
    EXPECT_EQ(timer.calls, 1);

    // Destruction only gives references back: no unregister reaches the host.
    const size_t calls = host.calls.size();
    // The bridge's one extra host call is the run loop's release. The two still-registered
    // wrappers are not unregistered.
    bridge->forget();
    ASSERT_EQ(host.calls.size(), calls + 1);
    EXPECT_EQ(host.calls.back().what, "release");
    EXPECT_EQ(wrappers[3]->getRefCount(), 1); // the host's
    // Once the bridge is gone, its leftover wrapper no longer reaches the kit.
    wrappers[3]->onTimer();
    EXPECT_EQ(other.calls, 0);
    host.kept.clear();
}

TEST_F(RunLoopBridge, AWrapperAnswersOnlyItsOwnInterface)
{
    Bridge* bridge = make();
    ASSERT_TRUE(bridge->registerEventHandler(5, &events));
    ASSERT_TRUE(bridge->registerTimer(5, &timer));
    Bridge::EventHandler* eventWrapper = bridge->eventHandlers[0].get();
    Bridge::TimerHandler* timerWrapper = bridge->timerHandlers[0].get();

    // obj is preset to a non-null value to show that a failed query clears it.
    void* obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(eventWrapper->queryInterface(Linux::ITimerHandler::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    // A failed query adds no reference.
    EXPECT_EQ(eventWrapper->getRefCount(), 2);
    EXPECT_EQ(timerWrapper->queryInterface(Linux::IEventHandler::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);

    ASSERT_EQ(eventWrapper->queryInterface(Linux::IEventHandler::iid, &obj), kResultOk);
    EXPECT_EQ(obj, static_cast<Linux::IEventHandler*>(eventWrapper));
    // A successful query adds a reference, which is released again on the next line.
    EXPECT_EQ(eventWrapper->getRefCount(), 3);
    static_cast<Linux::IEventHandler*>(obj)->release();
    ASSERT_EQ(timerWrapper->queryInterface(Linux::ITimerHandler::iid, &obj), kResultOk);
    EXPECT_EQ(obj, static_cast<Linux::ITimerHandler*>(timerWrapper));
    static_cast<Linux::ITimerHandler*>(obj)->release();
    // The object's own interfaces are FObject's.
    ASSERT_EQ(timerWrapper->queryInterface(FUnknown::iid, &obj), kResultOk);
    static_cast<FUnknown*>(obj)->release();
    // After each query was balanced by a release, the count is back to the list's and the host's 2
    // references.
    EXPECT_EQ(timerWrapper->getRefCount(), 2);

    bridge->unregisterEventHandler(&events);
    bridge->unregisterTimer(&timer);
    bridge->forget();
    host.kept.clear();
}

TEST_F(RunLoopBridge, TheKitKeepsTheBridgeAliveByItsCount)
{
    auto config = std::make_unique<VSTGUI::X11::FrameConfig>();
    // owned takes over the reference from make(), and the copy in kept adds a second one.
    config->runLoop = VSTGUI::owned(static_cast<VSTGUI::X11::IRunLoop*>(make()));
    VSTGUI::SharedPointer<VSTGUI::X11::IRunLoop> kept = config->runLoop;
    auto* bridge = static_cast<Bridge*>(kept.get());
    EXPECT_EQ(bridge->getNbReference(), 2);
    // Destroying the config drops its reference. The bridge lives on in kept and still holds the
    // host's run loop.
    config.reset();
    EXPECT_EQ(bridge->getNbReference(), 1);
    EXPECT_EQ(host.references, 2);
    kept = nullptr;
    // The last reference gone, the bridge is destroyed and releases the host's run loop.
    EXPECT_EQ(host.references, 1);
}

} // namespace
