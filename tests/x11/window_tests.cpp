// The X11 layer against a real X server: a parent window, frames opened in it,
// the tests' own run loop driving the connection, input injected through XTest
// and the window's pixels read back.
#include "platform/vstgui/frame.hpp"
#include "platform/vstgui/timer.hpp"
#include "platform/vstgui/x11/connection.hpp"
#include "platform/vstgui/x11/frameconfig.hpp"
#include "tests/x11/fakeembedder.hpp"
#include "tests/x11/recordingframe.hpp"
#include "tests/x11/testdisplay.hpp"
#include "tests/x11/testrunloop.hpp"

#include <gtest/gtest.h>
#include <xcb/render.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>

using namespace VSTGUI;
using namespace BrimlarkTest;
using namespace std::chrono_literals;

namespace {

constexpr int parentX = 100;
constexpr int parentY = 80;

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display.ok()) << "window tests need an X display";
        parent = display.makeParent(parentX, parentY, 400, 300);
        runLoop = owned(new TestRunLoop);
        config.runLoop = runLoop.get();
    }

    std::unique_ptr<IPlatformFrame> open(RecordingFrame& frame)
    {
        return makePlatformFrame(&frame, frame.size, reinterpret_cast<void*>(static_cast<uintptr_t>(parent)),
                                 PlatformType::kX11EmbedWindowID, &config);
    }

    // Null when the window never shows its marker.
    std::unique_ptr<IPlatformFrame> openShown(RecordingFrame& frame)
    {
        auto window = open(frame);
        const auto children = display.children(parent);
        if (window && (children.empty() || !pixelIs(children[0], 20, 20, frame.markerColor)))
            window.reset();
        return window;
    }

    bool pixelIs(xcb_window_t window, int x, int y, const CColor& colour)
    {
        return runLoop->runUntil([&] { return display.pixel(window, x, y) == colour; }, 3s);
    }

    TestDisplay display;
    xcb_window_t parent = 0;
    SharedPointer<TestRunLoop> runLoop;
    X11::FrameConfig config;
};

TEST_F(WindowTest, OpensOneChildWindowThatShowsWhatTheFrameDraws)
{
    RecordingFrame frame(CRect(0, 0, 120, 90));
    auto window = open(frame);
    ASSERT_TRUE(window);

    const auto children = display.children(parent);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(display.geometry(children[0]), CRect(0, 0, 120, 90));
    CRect size;
    EXPECT_TRUE(window->getSize(size));
    EXPECT_EQ(size, CRect(0, 0, 120, 90));

    EXPECT_TRUE(pixelIs(children[0], 20, 20, frame.markerColor));
    EXPECT_TRUE(pixelIs(children[0], 100, 70, frame.background));
    EXPECT_EQ(display.pixel(children[0], 9, 9), frame.background);

    window.reset();
    EXPECT_TRUE(TestDisplay::eventually([&] { return display.children(parent).empty(); }));
}

TEST_F(WindowTest, InvalidRectanglesAreRedrawnFromTheRunLoop)
{
    RecordingFrame frame(CRect(0, 0, 120, 90));
    auto window = open(frame);
    ASSERT_TRUE(window);
    const xcb_window_t child = display.children(parent).at(0);
    ASSERT_TRUE(pixelIs(child, 20, 20, frame.markerColor));
    runLoop->runFor(50ms);

    // The new picture reaches the screen only inside the invalid rectangles.
    frame.drawn.clear();
    frame.background = CColor(10, 20, 250);
    frame.markerColor = CColor(240, 240, 0);
    EXPECT_TRUE(window->invalidRect(CRect(60, 40, 80.5, 50)));
    EXPECT_TRUE(window->invalidRect(CRect(65, 42, 70, 48))); // inside the first
    EXPECT_TRUE(window->invalidRect(CRect(0, 0, 5, 5)));
    EXPECT_TRUE(window->invalidRect(CRect(500, 500, 600, 600))); // outside the window
    EXPECT_TRUE(pixelIs(child, 70, 45, frame.background));
    runLoop->runFor(50ms);
    EXPECT_EQ(display.pixel(child, 2, 2), frame.background);
    EXPECT_EQ(display.pixel(child, 20, 20), CColor(20, 180, 60));
    EXPECT_EQ(display.pixel(child, 100, 45), CColor(200, 30, 40));
    ASSERT_EQ(frame.drawn.size(), 2u);
    EXPECT_EQ(frame.drawn[0], CRect(60, 40, 81, 50));
    EXPECT_EQ(frame.drawn[1], CRect(0, 0, 5, 5));
}

TEST_F(WindowTest, ARectangleMadeInvalidWhileDrawingIsDrawnLater)
{
    RecordingFrame frame(CRect(0, 0, 120, 90));
    std::unique_ptr<IPlatformFrame> window;
    bool again = true;
    frame.afterDraw = [&] {
        if (!again)
            return;
        again = false;
        frame.background = CColor(0, 0, 200);
        window->invalidRect(CRect(50, 50, 60, 60));
    };
    window = open(frame);
    ASSERT_TRUE(window);
    EXPECT_TRUE(pixelIs(display.children(parent).at(0), 55, 55, CColor(0, 0, 200)));
    EXPECT_EQ(frame.drawn.back(), CRect(50, 50, 60, 60));
}

TEST_F(WindowTest, PointerInputReachesTheFrameInItsCoordinates)
{
    RecordingFrame frame(CRect(0, 0, 200, 150));
    auto window = openShown(frame);
    ASSERT_TRUE(window) << "the window never showed";

    display.movePointer(parentX + 30, parentY + 40);
    display.click(1);
    display.click(3);
    display.movePointer(parentX + 50, parentY + 60);
    display.click(4);
    display.click(5);
    display.movePointer(parentX + 300, parentY + 60); // out of the frame, still in the parent
    ASSERT_TRUE(runLoop->runUntil([&] { return !frame.callsOf(Call::exited).empty(); }));

    const auto downs = frame.callsOf(Call::down);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0].where, CPoint(30, 40));
    EXPECT_EQ(downs[0].buttons, kLButton);
    EXPECT_EQ(downs[1].buttons, kRButton);
    const auto ups = frame.callsOf(Call::up);
    ASSERT_EQ(ups.size(), 2u);
    EXPECT_EQ(ups[0].where, CPoint(30, 40));
    EXPECT_EQ(ups[0].buttons & kButtonMask, kLButton);
    EXPECT_EQ(ups[1].buttons & kButtonMask, kRButton);

    const auto wheels = frame.callsOf(Call::wheel);
    ASSERT_EQ(wheels.size(), 2u);
    EXPECT_EQ(wheels[0].where, CPoint(50, 60));
    EXPECT_EQ(wheels[0].axis, kMouseWheelAxisY);
    EXPECT_EQ(wheels[0].distance, 1.0f);
    EXPECT_EQ(wheels[1].distance, -1.0f);

    const auto moves = frame.callsOf(Call::moved);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().where, CPoint(50, 60));
    EXPECT_EQ(frame.callsOf(Call::exited).back().where, CPoint(300, 60));
}

TEST_F(WindowTest, HeldButtonsAndModifiersGoWithThePointer)
{
    RecordingFrame frame(CRect(0, 0, 200, 150));
    auto window = openShown(frame);
    ASSERT_TRUE(window) << "the window never showed";
    const uint8_t control = display.keycodeOf(XKB_KEY_Control_L);
    ASSERT_NE(control, 0);

    display.movePointer(parentX + 10, parentY + 10);
    display.key(control, true);
    display.button(1, true);
    display.movePointer(parentX + 20, parentY + 30);
    display.button(1, false);
    display.key(control, false);
    ASSERT_TRUE(runLoop->runUntil([&] { return !frame.callsOf(Call::up).empty(); }));

    EXPECT_EQ(frame.callsOf(Call::down).at(0).buttons, kLButton | kControl);
    const auto moves = frame.callsOf(Call::moved);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().where, CPoint(20, 30));
    EXPECT_EQ(moves.back().buttons, kLButton | kControl);
}

// A right press during a left drag is no right click: hosts open their menus on those.
TEST_F(WindowTest, APressDuringADragCarriesTheButtonsAlreadyHeld)
{
    RecordingFrame frame(CRect(0, 0, 200, 150));
    auto window = openShown(frame);
    ASSERT_TRUE(window) << "the window never showed";

    display.movePointer(parentX + 30, parentY + 30);
    display.button(1, true);
    display.button(3, true);
    display.button(3, false);
    display.button(1, false);
    display.click(3);
    ASSERT_TRUE(runLoop->runUntil([&] { return frame.callsOf(Call::down).size() == 3; }));
    const auto downs = frame.callsOf(Call::down);
    EXPECT_EQ(downs[0].buttons, kLButton);
    EXPECT_EQ(downs[1].buttons, kLButton | kRButton);
    EXPECT_EQ(downs[2].buttons & kButtonMask, kRButton); // a double click with the first right press
}

TEST_F(WindowTest, TwoQuickClicksMakeADoubleClick)
{
    RecordingFrame frame(CRect(0, 0, 200, 150));
    auto window = openShown(frame);
    ASSERT_TRUE(window) << "the window never showed";

    display.movePointer(parentX + 30, parentY + 30);
    display.click(1);
    display.click(1);
    display.click(1);
    ASSERT_TRUE(runLoop->runUntil([&] { return frame.callsOf(Call::down).size() == 3; }));
    const auto downs = frame.callsOf(Call::down);
    EXPECT_EQ(downs[0].buttons, kLButton);
    EXPECT_EQ(downs[1].buttons, kLButton | kDoubleClick);
    EXPECT_EQ(downs[2].buttons, kLButton);
}

TEST_F(WindowTest, KeysTypedAfterAClickReachTheFrame)
{
    RecordingFrame frame(CRect(0, 0, 200, 150));
    auto window = openShown(frame);
    ASSERT_TRUE(window) << "the window never showed";
    const uint8_t a = display.keycodeOf(XKB_KEY_a);
    const uint8_t shift = display.keycodeOf(XKB_KEY_Shift_L);
    const uint8_t left = display.keycodeOf(XKB_KEY_Left);
    ASSERT_TRUE(a && shift && left);

    display.movePointer(parentX + 30, parentY + 30);
    display.click(1);
    ASSERT_TRUE(runLoop->runUntil([&] { return !frame.callsOf(Call::down).empty(); }));
    const xcb_window_t child = display.children(parent).at(0);
    ASSERT_TRUE(TestDisplay::eventually([&] { return display.focus() == child; }));
    // Away from the window: the keys follow the focus that the click gave.
    display.movePointer(parentX + 350, parentY + 250);
    display.key(a, true);
    display.key(a, false);
    display.key(shift, true);
    display.key(a, true);
    display.key(a, false);
    display.key(shift, false);
    display.key(left, true);
    display.key(left, false);
    ASSERT_TRUE(runLoop->runUntil([&] { return frame.callsOf(Call::keyUp).size() >= 4; }));

    std::vector<VstKeyCode> downs;
    for (const Call& call : frame.callsOf(Call::keyDown))
        downs.push_back(call.key);
    ASSERT_EQ(downs.size(), 4u);
    EXPECT_EQ(downs[0].character, 'a');
    EXPECT_EQ(downs[0].modifier, 0);
    EXPECT_EQ(downs[1].virt, VKEY_SHIFT);
    EXPECT_EQ(downs[2].character, 'A');
    EXPECT_EQ(downs[2].modifier, MODIFIER_SHIFT);
    EXPECT_EQ(downs[3].virt, VKEY_LEFT);
    EXPECT_EQ(downs[3].character, 0);
}

// Typed with the pointer over the window while the host's window has the focus: what
// the frame leaves reaches the host's window as it would without the editor there.
TEST_F(WindowTest, KeysTheFrameLeavesGoToTheParentWindow)
{
    RecordingFrame frame(CRect(0, 0, 200, 150));
    auto window = open(frame);
    ASSERT_TRUE(window);
    const xcb_window_t child = display.children(parent).at(0);
    ASSERT_TRUE(pixelIs(child, 20, 20, frame.markerColor));
    const uint8_t a = display.keycodeOf(XKB_KEY_a);
    ASSERT_NE(a, 0);
    // As a GtkSocket: the host's window has the focus but selects no key events; only
    // its maker, the host, hears keys sent to it.
    display.setFocus(parent);
    display.movePointer(parentX + 50, parentY + 50);

    std::vector<TestDisplay::KeyEvent> heard;
    auto typeAndListen = [&](uint8_t keycode, int expected) {
        heard.clear();
        const size_t before = frame.callsOf(Call::keyUp).size();
        display.key(keycode, true);
        display.key(keycode, false);
        EXPECT_TRUE(runLoop->runUntil([&] { return frame.callsOf(Call::keyUp).size() == before + 1; }));
        runLoop->runUntil(
            [&] {
                for (const auto& k : display.keyEvents())
                    heard.push_back(k);
                return int(heard.size()) >= expected && expected > 0;
            },
            expected ? 2s : 200ms);
    };

    frame.takesKeys = true;
    typeAndListen(a, 0);
    EXPECT_TRUE(heard.empty());

    frame.takesKeys = false;
    typeAndListen(a, 2);
    EXPECT_EQ(heard, (std::vector<TestDisplay::KeyEvent>{{parent, a, true, true, child}, {parent, a, false, true, child}}));
    // A press the frame took keeps its release, whatever the frame answers to that.
    frame.takesKeys = true;
    display.key(a, true);
    ASSERT_TRUE(runLoop->runUntil([&] { return frame.callsOf(Call::keyDown).size() == 3; }));
    frame.takesKeys = false;
    display.key(a, false);
    ASSERT_TRUE(runLoop->runUntil([&] { return frame.callsOf(Call::keyUp).size() == 3; }));
    runLoop->runFor(100ms);
    EXPECT_TRUE(display.keyEvents().empty());

    // A key the host hands on is the host's already: sent back, it would go round for ever.
    display.sendKey(child, a, true);
    display.sendKey(child, a, false);
    ASSERT_TRUE(runLoop->runUntil([&] { return frame.callsOf(Call::keyUp).size() == 4; }));
    runLoop->runFor(100ms);
    EXPECT_TRUE(display.keyEvents().empty());
}

// A host hides its editor by unmapping its own window, with the editor's still inside.
TEST_F(WindowTest, AHiddenWindowDrawsNothingUntilItIsShownAgain)
{
    RecordingFrame frame(CRect(0, 0, 120, 90));
    auto window = open(frame);
    ASSERT_TRUE(window);
    const xcb_window_t child = display.children(parent).at(0);
    ASSERT_TRUE(pixelIs(child, 20, 20, frame.markerColor));
    runLoop->runFor(50ms);

    display.unmap(parent);
    frame.drawn.clear();
    frame.background = CColor(10, 20, 250);
    for (int i = 0; i < 10; ++i) {
        window->invalidRect(CRect(0, 0, 60, 45));
        runLoop->runFor(20ms);
    }
    EXPECT_TRUE(frame.drawn.empty());

    display.map(parent);
    EXPECT_TRUE(pixelIs(child, 100, 70, frame.background));
    runLoop->runFor(100ms);
    EXPECT_EQ(frame.drawn, std::vector<CRect>{CRect(0, 0, 120, 90)});
}

// Stands in for an allocation that fails in the middle of an event round.
class FailingWindow : public X11::WindowTarget {
public:
    mutable bool fails = true;
    xcb_window_t windowId() const override { return XCB_WINDOW_NONE; }
    void handleEvent(const xcb_generic_event_t&) override {}
    void drawPending() override {}
    bool hasPending() const override
    {
        if (fails) {
            fails = false;
            throw std::bad_alloc();
        }
        return false;
    }
};

TEST_F(WindowTest, AFailureInTheEventRoundLeavesTheWindowsWorking)
{
    RecordingFrame frame(CRect(0, 0, 120, 90));
    auto window = open(frame);
    ASSERT_TRUE(window);
    const xcb_window_t child = display.children(parent).at(0);
    ASSERT_TRUE(pixelIs(child, 20, 20, frame.markerColor));
    FailingWindow failing;
    X11::Connection::current()->addWindow(&failing);

    ::testing::internal::CaptureStderr();
    bool escaped = false;
    window->invalidRect(CRect(0, 0, 10, 10));
    try {
        runLoop->runFor(100ms);
    } catch (const std::bad_alloc&) {
        escaped = true;
    }
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(failing.fails);
    EXPECT_FALSE(escaped);
    EXPECT_NE(message.find("could not be handled"), std::string::npos) << message;

    // A redraw asked for afterwards still happens, and a click still arrives.
    frame.markerColor = CColor(240, 240, 0);
    window->invalidRect(CRect(0, 0, 120, 90));
    EXPECT_TRUE(pixelIs(child, 20, 20, frame.markerColor));
    display.movePointer(parentX + 30, parentY + 30);
    display.click(1);
    EXPECT_TRUE(runLoop->runUntil([&] { return !frame.callsOf(Call::down).empty(); }));
    X11::Connection::current()->removeWindow(&failing);
}

// xcb names only the core errors: an extension's error is reported by its codes.
TEST_F(WindowTest, XErrorsAreReportedByNameOrElseByTheirCodes)
{
    RecordingFrame frame(CRect(0, 0, 120, 90));
    auto window = open(frame);
    ASSERT_TRUE(window);
    xcb_connection_t* c = X11::Connection::current()->xcb();
    const xcb_query_extension_reply_t* render = xcb_get_extension_data(c, &xcb_render_id);
    ASSERT_TRUE(render && render->present);

    ::testing::internal::CaptureStderr();
    xcb_map_window(c, 0x1F);           // no such window
    xcb_render_free_picture(c, 0x1F); // no such picture
    X11::Connection::current()->flush();
    runLoop->runFor(200ms);
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("X error BadWindow (request 8, resource 0x1f)"), std::string::npos) << message;
    const std::string codes = "X error " + std::to_string(render->first_error + XCB_RENDER_PICTURE) + " (request " +
                              std::to_string(render->major_opcode) + "." + std::to_string(XCB_RENDER_FREE_PICTURE) +
                              ", resource 0x1f)";
    EXPECT_NE(message.find(codes), std::string::npos) << message;
}

TEST_F(WindowTest, SetSizeResizesTheWindowAndRedrawsIt)
{
    RecordingFrame frame(CRect(0, 0, 100, 80));
    auto window = open(frame);
    ASSERT_TRUE(window);
    const xcb_window_t child = display.children(parent).at(0);
    ASSERT_TRUE(pixelIs(child, 20, 20, frame.markerColor));

    frame.size = CRect(0, 0, 250, 180);
    EXPECT_TRUE(window->setSize(frame.size));
    EXPECT_TRUE(TestDisplay::eventually([&] { return display.geometry(child) == CRect(0, 0, 250, 180); }));
    CRect size;
    window->getSize(size);
    EXPECT_EQ(size, CRect(0, 0, 250, 180));
    EXPECT_TRUE(pixelIs(child, 240, 170, frame.background));
}

TEST_F(WindowTest, FramesShareOneConnectionForTheirLifetime)
{
    const int before = runLoop->references();
    RecordingFrame first(CRect(0, 0, 50, 50));
    RecordingFrame second(CRect(0, 0, 60, 60));
    auto a = open(first);
    ASSERT_TRUE(a);
    EXPECT_EQ(runLoop->references(), before + 1);
    EXPECT_EQ(runLoop->events.size(), 1u);

    // A later frame's run loop is not taken while the first one is held.
    auto other = owned(new TestRunLoop);
    X11::FrameConfig otherConfig;
    otherConfig.runLoop = other.get();
    auto b = makePlatformFrame(&second, second.size, reinterpret_cast<void*>(static_cast<uintptr_t>(parent)),
                               PlatformType::kDefaultNative, &otherConfig);
    ASSERT_TRUE(b);
    EXPECT_TRUE(other->events.empty());
    EXPECT_EQ(other->references(), 2);
    EXPECT_EQ(runLoop->events.size(), 1u);
    EXPECT_TRUE(TestDisplay::eventually([&] { return display.children(parent).size() == 2; }));

    a.reset();
    EXPECT_EQ(runLoop->events.size(), 1u);
    ASSERT_TRUE(TestDisplay::eventually([&] { return display.children(parent).size() == 1; }));
    // The remaining frame is still driven by the first frame's loop.
    const xcb_window_t child = display.children(parent).at(0);
    EXPECT_TRUE(pixelIs(child, 20, 20, second.markerColor));

    b.reset();
    EXPECT_TRUE(runLoop->events.empty());
    EXPECT_EQ(runLoop->eventUnregistrations, 1);
    EXPECT_EQ(runLoop->references(), before);

    // The next first frame connects anew on its own run loop.
    auto c = makePlatformFrame(&second, second.size, reinterpret_cast<void*>(static_cast<uintptr_t>(parent)),
                               PlatformType::kX11EmbedWindowID, &otherConfig);
    ASSERT_TRUE(c);
    EXPECT_EQ(other->events.size(), 1u);
    c.reset();
    EXPECT_TRUE(other->events.empty());
    EXPECT_EQ(other->references(), 2);
}

class CountingTimer : public IPlatformTimerCallback {
public:
    int fired = 0;
    void fire() override { ++fired; }
};

TEST_F(WindowTest, TimersRunOnTheLoopOfTheOpenFrames)
{
    CountingTimer callback;
    auto timer = makePlatformTimer(&callback);
    ASSERT_TRUE(timer);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(timer->start(10));
    EXPECT_NE(::testing::internal::GetCapturedStderr(), "");

    RecordingFrame frame(CRect(0, 0, 50, 50));
    auto window = open(frame);
    ASSERT_TRUE(window);
    EXPECT_TRUE(timer->start(10));
    ASSERT_EQ(runLoop->timers.size(), 1u);
    EXPECT_EQ(runLoop->timers[0].interval, 10u);
    EXPECT_TRUE(runLoop->runUntil([&] { return callback.fired >= 3; }, 2s));

    // Restarting changes the interval without a second registration.
    EXPECT_TRUE(timer->start(25));
    ASSERT_EQ(runLoop->timers.size(), 1u);
    EXPECT_EQ(runLoop->timers[0].interval, 25u);

    // Stopping after the last frame closed still reaches the loop it runs on.
    window.reset();
    EXPECT_EQ(runLoop->timers.size(), 1u);
    timer->stop();
    EXPECT_TRUE(runLoop->timers.empty());
    const int fired = callback.fired;
    runLoop->runFor(50ms);
    EXPECT_EQ(callback.fired, fired);

    // A timer destroyed while running leaves the loop too.
    window = open(frame);
    ASSERT_TRUE(timer->start(10));
    timer.reset();
    EXPECT_TRUE(runLoop->timers.empty());
}

TEST_F(WindowTest, ParentsThatAreNoWindowAreRefused)
{
    const xcb_window_t inputOnly = display.makeParent(0, 0, 10, 10, XCB_WINDOW_CLASS_INPUT_ONLY);
    const uintptr_t nowhere = display.root() + 0x3FFFFF; // an id that names nothing
    for (const uintptr_t bad : {nowhere, static_cast<uintptr_t>(inputOnly)}) {
        SCOPED_TRACE(bad);
        RecordingFrame frame(CRect(0, 0, 50, 50));
        ::testing::internal::CaptureStderr();
        auto window = makePlatformFrame(&frame, frame.size, reinterpret_cast<void*>(bad),
                                        PlatformType::kX11EmbedWindowID, &config);
        const std::string message = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(window);
        EXPECT_NE(message.find("parent"), std::string::npos) << message;
        // The connection made for it is gone again, and so is the hold on the run loop.
        EXPECT_TRUE(runLoop->events.empty());
        EXPECT_EQ(runLoop->references(), 2);
    }
}

TEST_F(WindowTest, ARunLoopThatRefusesTheConnectionOpensNoWindow)
{
    runLoop->refuse = true;
    RecordingFrame frame(CRect(0, 0, 50, 50));
    ::testing::internal::CaptureStderr();
    auto window = open(frame);
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(window);
    EXPECT_NE(message.find("run loop"), std::string::npos) << message;
    EXPECT_EQ(runLoop->references(), 2);

    // Nothing is left behind that would spoil the next frame.
    runLoop->refuse = false;
    window = open(frame);
    EXPECT_TRUE(window);
}

// A view of one colour that takes the keys after a click and turns yellow.
class ClickView : public CView {
public:
    ClickView(const CRect& size, const CColor& colour_) : CView(size), colour(colour_) {}
    CColor colour;
    bool grabsFocus = true;
    std::vector<CPoint> presses;
    std::vector<VstKeyCode> keys;

    void draw(CDrawContext* context) override
    {
        context->setFillColor(colour);
        context->drawRect(getViewSize(), kDrawFilled);
        setDirty(false);
    }
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override
    {
        if (buttons.getButtonState() != kLButton)
            return kMouseEventNotHandled;
        presses.push_back(where);
        if (grabsFocus)
            getFrame()->setFocusView(this);
        colour = CColor(250, 250, 0);
        invalid();
        return kMouseEventHandled;
    }
    int32_t onKeyDown(VstKeyCode& code) override
    {
        keys.push_back(code);
        return 1;
    }
};

TEST_F(WindowTest, AClickAndAKeyReachTheViewUnderThePointerInAKitFrame)
{
    auto* frame = new CFrame(CRect(0, 0, 300, 200), nullptr);
    auto* left = new ClickView(CRect(10, 10, 110, 110), CColor(0, 0, 255));
    auto* right = new ClickView(CRect(150, 10, 250, 110), CColor(0, 255, 0));
    frame->addView(left);
    frame->addView(right);
    ASSERT_TRUE(frame->open(reinterpret_cast<void*>(static_cast<uintptr_t>(parent)), PlatformType::kX11EmbedWindowID,
                            &config));
    const xcb_window_t child = display.children(parent).at(0);
    ASSERT_TRUE(pixelIs(child, 60, 60, CColor(0, 0, 255)));
    ASSERT_TRUE(pixelIs(child, 200, 60, CColor(0, 255, 0)));

    display.movePointer(parentX + 200, parentY + 60);
    display.click(1);
    EXPECT_TRUE(pixelIs(child, 200, 60, CColor(250, 250, 0)));
    ASSERT_TRUE(TestDisplay::eventually([&] { return display.focus() == child; }));
    const uint8_t x = display.keycodeOf(XKB_KEY_x);
    ASSERT_NE(x, 0);
    display.key(x, true);
    display.key(x, false);
    ASSERT_TRUE(runLoop->runUntil([&] { return !right->keys.empty(); }));

    ASSERT_EQ(right->presses.size(), 1u);
    EXPECT_EQ(right->presses[0], CPoint(200, 60));
    EXPECT_EQ(right->keys[0].character, 'x');
    EXPECT_TRUE(left->presses.empty());
    EXPECT_TRUE(left->keys.empty());
    EXPECT_EQ(display.pixel(child, 60, 60), CColor(0, 0, 255));

    frame->forget();
    EXPECT_TRUE(runLoop->events.empty());
}

// Space and the host's other shortcuts keep working after a click on a knob: the
// keyboard goes back to the window that had it before a view that takes keys took it.
TEST_F(WindowTest, AClickOnAViewThatTakesNoKeysLeavesTheKeyboardWithTheHost)
{
    auto* frame = new CFrame(CRect(0, 0, 300, 200), nullptr);
    auto* plain = new ClickView(CRect(10, 10, 110, 110), CColor(0, 0, 255));
    plain->grabsFocus = false;
    auto* keyed = new ClickView(CRect(150, 10, 250, 110), CColor(0, 255, 0));
    keyed->grabsFocus = false;
    keyed->setWantsFocus(true);
    frame->addView(plain);
    frame->addView(keyed);
    ASSERT_TRUE(frame->open(reinterpret_cast<void*>(static_cast<uintptr_t>(parent)), PlatformType::kX11EmbedWindowID,
                            &config));
    const xcb_window_t child = display.children(parent).at(0);
    ASSERT_TRUE(pixelIs(child, 60, 60, CColor(0, 0, 255)));
    // The host's own window with the keyboard, as a DAW's main window has it.
    const xcb_window_t hostWindow = display.makeParent(600, 80, 100, 100);
    display.setFocus(hostWindow);

    auto clickOn = [&](ClickView* view) {
        const size_t before = view->presses.size();
        display.movePointer(parentX + int(view->getViewSize().getCenter().x),
                            parentY + int(view->getViewSize().getCenter().y));
        display.click(1);
        ASSERT_TRUE(runLoop->runUntil([&] { return view->presses.size() == before + 1; }));
        runLoop->runFor(50ms);
    };

    ASSERT_NO_FATAL_FAILURE(clickOn(plain));
    EXPECT_EQ(display.focus(), hostWindow);
    EXPECT_EQ(frame->getFocusView(), nullptr);

    ASSERT_NO_FATAL_FAILURE(clickOn(keyed));
    EXPECT_EQ(display.focus(), child);
    EXPECT_EQ(frame->getFocusView(), keyed);

    ASSERT_NO_FATAL_FAILURE(clickOn(plain));
    EXPECT_EQ(display.focus(), hostWindow);
    EXPECT_EQ(frame->getFocusView(), nullptr);

    // With the window that had it gone, the keyboard goes to the window the frame is in.
    ASSERT_NO_FATAL_FAILURE(clickOn(keyed));
    EXPECT_EQ(display.focus(), child);
    display.destroy(hostWindow);
    ::testing::internal::CaptureStderr();
    ASSERT_NO_FATAL_FAILURE(clickOn(plain));
    EXPECT_EQ(display.focus(), parent);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    frame->forget();
}

TEST_F(WindowTest, AHostThatOnlyFiresTimersStillGetsAWorkingWindow)
{
    runLoop->callsDescriptors = false;
    auto* frame = new CFrame(CRect(0, 0, 300, 200), nullptr);
    auto* view = new ClickView(CRect(10, 10, 110, 110), CColor(0, 0, 255));
    frame->addView(view);
    ASSERT_TRUE(frame->open(reinterpret_cast<void*>(static_cast<uintptr_t>(parent)), PlatformType::kX11EmbedWindowID,
                            &config));
    // Any of the kit's timers will do, as the editor's idle timer does in a host.
    auto idle = owned(new CVSTGUITimer([](CVSTGUITimer*) {}, 16));
    ASSERT_TRUE(idle->isRunning());
    const xcb_window_t child = display.children(parent).at(0);
    ASSERT_TRUE(pixelIs(child, 60, 60, CColor(0, 0, 255)));

    display.movePointer(parentX + 60, parentY + 60);
    display.click(1);
    EXPECT_TRUE(pixelIs(child, 60, 60, CColor(250, 250, 0)));
    EXPECT_EQ(view->presses.size(), 1u);
    idle->stop();
    frame->forget();
    EXPECT_TRUE(runLoop->timers.empty());
    EXPECT_TRUE(runLoop->events.empty());
}

} // namespace

namespace {

// A host window made as a GtkSocket makes it, around a frame with a view that takes keys
// (a bar graph) and one that takes none (a knob). Under a window manager, when the run says
// there is one, the host's top-level is managed as a DAW's plug-in window is.
class EmbeddedKeyboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display.ok()) << "window tests need an X display";
        const char* manager = std::getenv("BRIMLARK_WINDOW_MANAGER");
        underManager = manager && *manager;
        if (underManager) {
            ASSERT_TRUE(TestDisplay::eventually([&] { return managerRunning(); }))
                << "the run was to have the window manager " << manager << " on the display";
        }
        runLoop = owned(new TestRunLoop);
        config.runLoop = runLoop.get();
        const uint8_t x = display.keycodeOf(XKB_KEY_x);
        ASSERT_NE(x, 0);
        xKey = x;
    }

    void TearDown() override
    {
        if (frame)
            frame->forget();
    }

    bool managerRunning()
    {
        xcb_connection_t* c = display.xcb();
        const char name[] = "_NET_SUPPORTING_WM_CHECK";
        auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
        if (!atom)
            return false;
        auto* property = xcb_get_property_reply(
            c, xcb_get_property(c, 0, display.root(), atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
        const bool found = property && xcb_get_property_value_length(property) == 4;
        std::free(property);
        std::free(atom);
        return found;
    }

    // Opens the frame in the host's socket; false if it never showed.
    bool openIn(FakeEmbedder& host)
    {
        frame = new CFrame(CRect(0, 0, 300, 200), nullptr);
        knob = new ClickView(CRect(10, 10, 110, 110), CColor(0, 0, 255));
        knob->grabsFocus = false;
        graph = new ClickView(CRect(150, 10, 250, 110), CColor(0, 255, 0));
        graph->grabsFocus = false;
        graph->setWantsFocus(true);
        frame->addView(knob);
        frame->addView(graph);
        if (!frame->open(reinterpret_cast<void*>(static_cast<uintptr_t>(host.socket)),
                         PlatformType::kX11EmbedWindowID, &config))
            return false;
        if (!runLoop->runUntil([&] {
                host.pump();
                return host.client != XCB_WINDOW_NONE && display.pixel(host.client, 60, 60) == CColor(0, 0, 255);
            }))
            return false;
        // The window has read what the host told it.
        runLoop->runFor(50ms);
        return true;
    }

    void clickOn(FakeEmbedder& host, ClickView* view)
    {
        const auto [x, y] = host.socketOnScreen();
        const size_t before = view->presses.size();
        display.movePointer(x + int(view->getViewSize().getCenter().x), y + int(view->getViewSize().getCenter().y));
        display.click(1);
        ASSERT_TRUE(runLoop->runUntil([&] {
            host.pump();
            return view->presses.size() == before + 1;
        }));
        runLoop->runFor(30ms);
        host.pump();
    }

    void type(uint8_t keycode)
    {
        display.key(keycode, true);
        display.key(keycode, false);
    }

    // Runs the loop for the host until `window` has heard the key x.
    bool hostHears(FakeEmbedder& host, xcb_window_t window)
    {
        return runLoop->runUntil([&] { return host.heard(window, xKey); }, 2s);
    }

    // Runs the loop for the host until `view` (or none) has the keys, without a click.
    bool focusViewBecomes(FakeEmbedder& host, ClickView* view)
    {
        return runLoop->runUntil([&] {
            host.pump();
            return frame->getFocusView() == view;
        }, 2s);
    }

    // The graph takes the keys from a click, then another top-level of the host has the focus.
    void clickGraphThenFocus(FakeEmbedder& host, xcb_window_t other)
    {
        host.takeFocus();
        ASSERT_NO_FATAL_FAILURE(clickOn(host, graph));
        display.setFocus(other);
        ASSERT_TRUE(focusViewBecomes(host, nullptr));
    }

    void pointerOverGraph(FakeEmbedder& host)
    {
        const auto [x, y] = host.socketOnScreen();
        const CPoint centre = graph->getViewSize().getCenter();
        display.movePointer(x + int(centre.x), y + int(centre.y));
    }

    // A key typed now reaches `window` of the host and not the graph.
    void expectOnlyHostHears(FakeEmbedder& host, xcb_window_t window)
    {
        graph->keys.clear();
        host.keys.clear();
        type(xKey);
        EXPECT_TRUE(hostHears(host, window));
        runLoop->runFor(50ms);
        host.pump();
        EXPECT_TRUE(graph->keys.empty());
    }

    // Whether the graph gets the key, which the host may have to hand on first.
    bool graphHears(FakeEmbedder& host)
    {
        return runLoop->runUntil([&] {
            host.pump();
            return graph->keys.size() == 1;
        }, 2s);
    }

    TestDisplay display;
    SharedPointer<TestRunLoop> runLoop;
    X11::FrameConfig config;
    bool underManager = false;
    uint8_t xKey = 0;
    CFrame* frame = nullptr;
    ClickView* knob = nullptr;
    ClickView* graph = nullptr;
};

// The embedder keeps the keyboard on its top-level and hands the keys on; the window asks
// it for them rather than taking the X focus, which loses to a window manager.
TEST_F(EmbeddedKeyboard, AnXembedHostHandsTheKeysToAClickedGraphEveryTime)
{
    FakeEmbedder host(100, 80, 400, 300, FakeEmbedder::Kind::gtkSocket, true);
    ASSERT_TRUE(host.ok());
    ASSERT_TRUE(openIn(host));
    host.takeFocus();

    int reached = 0;
    for (int attempt = 0; attempt < 10; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        // A knob gives the keys back: the host hears them and the graph does not.
        ASSERT_NO_FATAL_FAILURE(clickOn(host, knob));
        EXPECT_EQ(frame->getFocusView(), nullptr);
        host.keys.clear();
        type(xKey);
        EXPECT_TRUE(hostHears(host, host.topLevel));
        runLoop->runFor(30ms);
        EXPECT_TRUE(graph->keys.empty());

        ASSERT_NO_FATAL_FAILURE(clickOn(host, graph));
        EXPECT_EQ(frame->getFocusView(), graph);
        type(xKey);
        if (graphHears(host))
            ++reached;
        // The keyboard stayed with the host, which hands it on.
        EXPECT_EQ(display.focus(), host.keyWindow);
        graph->keys.clear();
    }
    EXPECT_EQ(reached, 10);
    EXPECT_EQ(host.focusRequests, 10);

    // The host's focus moving to a widget of its own takes the graph's keys until the socket
    // has the focus again.
    host.focusElsewhere();
    ASSERT_TRUE(focusViewBecomes(host, nullptr));
    expectOnlyHostHears(host, host.topLevel);
    host.focusSocket();
    ASSERT_TRUE(focusViewBecomes(host, graph));
    type(xKey);
    EXPECT_TRUE(graphHears(host));
}

// The host's window losing the focus (a click in another of its windows) or, with the X focus
// at PointerRoot, the pointer leaving it for another window, takes the keys from the clicked
// graph until it comes back; then the graph has them again without a new click, which would
// set a bar.
TEST_F(EmbeddedKeyboard, AClickedGraphHasItsKeysAgainWhenTheHostsWindowComesBack)
{
    for (const bool pointerRoot : {false, true}) {
        SCOPED_TRACE(pointerRoot ? "PointerRoot, the pointer leaves" : "another window takes the focus");
        // A window manager keeps the X focus on the windows it manages.
        if (pointerRoot && underManager)
            continue;
        FakeEmbedder host(100, 80, 400, 300, FakeEmbedder::Kind::gtkSocket, true);
        ASSERT_TRUE(host.ok());
        ASSERT_TRUE(openIn(host));
        const xcb_window_t other = host.makeOther(700, 80);
        if (pointerRoot)
            display.setFocus(XCB_INPUT_FOCUS_POINTER_ROOT);
        else
            host.takeFocus();
        ASSERT_NO_FATAL_FAILURE(clickOn(host, graph));
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            graph->keys.clear();
            type(xKey);
            EXPECT_TRUE(graphHears(host));

            if (pointerRoot)
                display.movePointer(750, 130);
            else
                display.setFocus(other);
            ASSERT_TRUE(focusViewBecomes(host, nullptr));
            expectOnlyHostHears(host, other);

            if (pointerRoot)
                pointerOverGraph(host);
            else
                host.takeFocus();
            ASSERT_TRUE(focusViewBecomes(host, graph));
        }
        EXPECT_EQ(graph->presses.size(), 1u);
        frame->forget();
        frame = nullptr;
    }
}

// A click while the host's window is away counts as ever, before or after the window comes
// back (under a window manager the click that brings it back reaches the editor first): on
// the graph it has the keys, on a knob nothing has them.
TEST_F(EmbeddedKeyboard, AClickWhileTheHostsWindowIsAwayCountsAsEver)
{
    struct Case {
        const char* name;
        bool onGraph;
        bool beforeComingBack;
    };
    const Case cases[] = {
        {"a knob clicked, then the window back", false, true},
        {"the window back, then a knob clicked", false, false},
        {"the graph clicked, then the window back", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEmbedder host(100, 80, 400, 300, FakeEmbedder::Kind::gtkSocket, true);
        ASSERT_TRUE(host.ok());
        ASSERT_TRUE(openIn(host));
        ASSERT_NO_FATAL_FAILURE(clickGraphThenFocus(host, host.makeOther(700, 80)));

        ClickView* clicked = c.onGraph ? graph : knob;
        if (c.beforeComingBack) {
            ASSERT_NO_FATAL_FAILURE(clickOn(host, clicked));
        }
        host.takeFocus();
        runLoop->runFor(50ms);
        host.pump();
        if (!c.beforeComingBack) {
            ASSERT_NO_FATAL_FAILURE(clickOn(host, clicked));
        }
        runLoop->runFor(50ms);
        host.pump();

        // Over the graph, where it would take the keys if it had them.
        pointerOverGraph(host);
        if (c.onGraph) {
            graph->keys.clear();
            type(xKey);
            EXPECT_TRUE(graphHears(host));
        } else {
            expectOnlyHostHears(host, host.topLevel);
            EXPECT_EQ(frame->getFocusView(), nullptr);
        }
        frame->forget();
        frame = nullptr;
    }
}

// Hidden (with the host's window away or focused) or closed while away, the window keeps no
// keys for its return.
TEST_F(EmbeddedKeyboard, AWindowHiddenOrClosedKeepsNoKeysForItsReturn)
{
    struct Case {
        const char* name;
        bool away;
        bool close;
    };
    for (const Case c : {Case{"hidden while away", true, false}, Case{"hidden with the focus", false, false},
                         Case{"closed while away", true, true}}) {
        SCOPED_TRACE(c.name);
        FakeEmbedder host(100, 80, 400, 300, FakeEmbedder::Kind::gtkSocket, true);
        ASSERT_TRUE(host.ok());
        ASSERT_TRUE(openIn(host));
        if (c.away) {
            ASSERT_NO_FATAL_FAILURE(clickGraphThenFocus(host, host.makeOther(700, 80)));
        } else {
            host.takeFocus();
            ASSERT_NO_FATAL_FAILURE(clickOn(host, graph));
        }

        if (c.close) {
            frame->close();
        } else {
            host.unmap(host.topLevel);
            ASSERT_TRUE(focusViewBecomes(host, nullptr));
            runLoop->runFor(50ms);
            host.map(host.topLevel);
            ASSERT_TRUE(runLoop->runUntil([&] { return host.shown(host.client); }, 2s));
        }
        host.takeFocus();
        runLoop->runFor(100ms);
        host.pump();
        runLoop->runFor(50ms);
        EXPECT_EQ(frame->getFocusView(), nullptr);
        if (!c.close) {
            pointerOverGraph(host);
            expectOnlyHostHears(host, host.topLevel);
        }
        frame->forget();
        frame = nullptr;
    }
}

// Where X gives the host's top-level no keys, its embedder cannot hand any on: with the focus
// on nobody, or on another top-level of the host and no window manager to move it, the
// window takes the X focus itself, and gives it back as it found it. With PointerRoot X gives
// the keys to the window under the pointer, the graph's among them: the focus stays as the
// user has it.
TEST_F(EmbeddedKeyboard, AClickedGraphHasTheKeysWhereverTheHostLeftTheFocus)
{
    enum class Start { nobody, pointerRoot, otherTopLevel };
    struct Case {
        const char* name;
        FakeEmbedder::Kind kind;
        Start start;
    };
    const Case cases[] = {
        {"an embedder that hands nothing on, the focus on nobody", FakeEmbedder::Kind::editorHost, Start::nobody},
        {"an embedder that hands nothing on, PointerRoot", FakeEmbedder::Kind::editorHost, Start::pointerRoot},
        {"a GtkSocket, the focus on another top-level of the host", FakeEmbedder::Kind::gtkSocket,
         Start::otherTopLevel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEmbedder host(100, 80, 400, 300, c.kind, true);
        ASSERT_TRUE(host.ok());
        ASSERT_TRUE(openIn(host));
        xcb_window_t start = c.start == Start::nobody ? xcb_window_t(XCB_WINDOW_NONE)
                                                      : xcb_window_t(XCB_INPUT_FOCUS_POINTER_ROOT);
        if (c.start == Start::otherTopLevel)
            start = host.makeOther(700, 80);
        display.setFocus(start);

        int reached = 0;
        for (int attempt = 0; attempt < 10; ++attempt) {
            SCOPED_TRACE("attempt " + std::to_string(attempt));
            ASSERT_NO_FATAL_FAILURE(clickOn(host, knob));
            EXPECT_EQ(frame->getFocusView(), nullptr);
            // A window manager gives the host's top-level the focus on the click: then the
            // host has the keys, as in Ardour's plug-in window.
            if (!underManager) {
                EXPECT_TRUE(TestDisplay::eventually([&] { return display.focus() == start; }));
                if (c.start == Start::otherTopLevel) {
                    host.keys.clear();
                    type(xKey);
                    EXPECT_TRUE(hostHears(host, start));
                }
            }
            ASSERT_NO_FATAL_FAILURE(clickOn(host, graph));
            EXPECT_EQ(frame->getFocusView(), graph);
            if (!underManager) {
                const xcb_window_t expected = c.start == Start::pointerRoot ? start : host.client;
                EXPECT_TRUE(TestDisplay::eventually([&] { return display.focus() == expected; }));
            }
            type(xKey);
            if (graphHears(host))
                ++reached;
            runLoop->runFor(30ms);
            EXPECT_EQ(graph->keys.size(), 1u);
            graph->keys.clear();
        }
        EXPECT_EQ(reached, 10);
        EXPECT_EQ(host.focusRequests, 10);
        frame->forget();
        frame = nullptr;
    }
}

// A host that does not speak XEMBED: the window takes the X focus on a click on the graph.
// Whatever ends the window while it has the focus hands it on first; X alone would give it
// to the socket, which hears no keys, or to nobody.
using KeyboardHandOver = EmbeddedKeyboard;

TEST_F(KeyboardHandOver, AWindowEndingWithTheKeyboardHandsItToTheHost)
{
    enum class End { close, destroy, hide, hideHost, savedGone };
    struct Case {
        const char* name;
        End end;
    };
    for (const Case c : {Case{"closed", End::close}, Case{"destroyed", End::destroy}, Case{"hidden", End::hide},
                         Case{"host window hidden", End::hideHost}, Case{"saved window gone", End::savedGone}}) {
        SCOPED_TRACE(c.name);
        // A window manager gives the focus on itself when a top-level goes with it.
        if (c.end == End::hideHost && underManager)
            continue;
        FakeEmbedder host(100, 80, 400, 300, FakeEmbedder::Kind::plain, false);
        ASSERT_TRUE(host.ok());
        ASSERT_TRUE(openIn(host));
        // The window that has the keyboard before the click: the host's own, or its main
        // window elsewhere.
        const bool elsewhere = c.end == End::hideHost || c.end == End::savedGone;
        const xcb_window_t saved = elsewhere ? host.makeOther(700, 80) : host.topLevel;
        display.setFocus(saved);
        ASSERT_NO_FATAL_FAILURE(clickOn(host, graph));
        ASSERT_TRUE(TestDisplay::eventually([&] { return display.focus() == host.client; }));

        xcb_window_t hears = host.topLevel;
        switch (c.end) {
        case End::close:
            frame->close();
            break;
        case End::destroy:
            frame->forget();
            frame = nullptr;
            break;
        case End::hide:
            host.unmap(host.client);
            break;
        case End::hideHost:
            host.unmap(host.topLevel);
            hears = saved;
            break;
        case End::savedGone:
            host.destroy(saved);
            frame->close();
            break;
        }
        EXPECT_TRUE(runLoop->runUntil([&] { return display.focus() == hears; }, 2s));
        // Away from every window, so that the focus alone decides.
        display.movePointer(1500, 950);
        host.keys.clear();
        type(xKey);
        EXPECT_TRUE(hostHears(host, hears));
        if (frame)
            frame->forget();
        frame = nullptr;
    }
}

} // namespace
