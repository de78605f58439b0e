// A bar box in the reverb's editor window, opened as a host opens it, driven through the
// X server with XTest: a drag across it, then a key tool typed with Shift held.
#include "gui/barbox.hpp"
#include "plugin/controller.hpp"
#include "platform/vstgui/frame.hpp"
#include "tests/host/testhost.hpp"
#include "tests/x11/fakehost.hpp"
#include "tests/x11/testdisplay.hpp"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <vector>

using namespace VSTGUI;
using namespace std::chrono_literals;
using BrimlarkTest::TestDisplay;
using TestHost::Edit;
using Values = std::vector<double>;

namespace {

constexpr int parentX = 40, parentY = 30;
constexpr uint32_t firstId = 512; // the first level's feedbacks
constexpr size_t bars = 16;
constexpr double boxLeft = 100, boxTop = 100, barWidth = 16, boxHeight = 200;

TEST(BarBoxWindow, ADragAndAShiftedKeyReachTheHost)
{
    TestDisplay display;
    ASSERT_TRUE(display.ok()) << "window tests need an X display";
    // The window is read back in 24-bit true colour, all of it on the screen.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(display.xcb())).data;
    ASSERT_TRUE(screen->width_in_pixels >= parentX + 1278 && screen->height_in_pixels >= parentY + 650 &&
                screen->root_depth == 24)
        << "this test needs a screen of at least " << parentX + 1278 << "x" << parentY + 650
        << "x24 (Xvfb :N -screen 0 1600x1000x24); this one is " << screen->width_in_pixels << "x"
        << screen->height_in_pixels << "x" << int(screen->root_depth);
    const xcb_window_t parent = display.makeParent(parentX, parentY, 1278, 650);

    TestHost::HostApplication hostApplication;
    TestHost::ComponentHandler handler;
    BrimlarkTest::HostRunLoop runLoop;
    BrimlarkTest::FakePlugFrame plugFrame;
    plugFrame.runLoop = &runLoop;

    auto* controller = new Steinberg::Synth::Controller;
    ASSERT_EQ(controller->initialize(&hostApplication), Steinberg::kResultOk);
    controller->setComponentHandler(&handler);
    Steinberg::IPlugView* view = controller->createView("editor");
    ASSERT_NE(view, nullptr);
    view->setFrame(&plugFrame);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t(parent)), Steinberg::kPlatformTypeX11EmbedWindowID),
              Steinberg::kResultTrue);
    Steinberg::Vst::Editor* editor = controller->editors.back();

    std::vector<uint32_t> ids(bars);
    Values start(bars), defaults(bars);
    for (size_t i = 0; i < bars; ++i) {
        ids[i] = firstId + uint32_t(i);
        start[i] = controller->getParamNormalized(ids[i]);
        defaults[i] = start[i];
    }
    auto* box = new BarBox<Corvane::LinearScale<double>>(
        editor, CRect(boxLeft, boxTop, boxLeft + bars * barWidth, boxTop + boxHeight), ids, start, defaults,
        editor->palette);
    editor->getFrame()->addView(box);
    editor->addToArrayControlMap(box);
    ASSERT_TRUE(TestDisplay::eventually([&] { return display.children(parent).size() == 1; }));
    const xcb_window_t child = display.children(parent)[0];
    // The box is drawn: its background shows where the editor's would be.
    ASSERT_TRUE(runLoop.runUntil([&] {
        return display.pixel(child, int(boxLeft + 3), int(boxTop + 3)) == editor->palette.boxBackground;
    }));

    auto root = [](double x, double y) { return std::pair{int(parentX + x), int(parentY + y)}; };
    auto pointer = [&](double x, double y) {
        const auto [rx, ry] = root(x, y);
        display.movePointer(rx, ry);
    };
    auto performs = [&] {
        return size_t(std::count_if(handler.edits.begin(), handler.edits.end(),
                                    [](const Edit& e) { return e.kind == Edit::perform; }));
    };
    // The values of the last `bars` performs, by bar.
    auto lastSent = [&] {
        Values v(bars, -1);
        size_t seen = 0;
        for (auto it = handler.edits.rbegin(); it != handler.edits.rend() && seen < bars; ++it)
            if (it->kind == Edit::perform) {
                v[it->id - firstId] = it->value;
                ++seen;
            }
        return v;
    };

    // A drag from the top of bar 1 down across to the bottom of bar 10.
    pointer(boxLeft + 1.5 * barWidth, boxTop + 10);
    ASSERT_TRUE(runLoop.runUntil([&] { return box->isMouseEntered; }));
    display.button(1, true);
    ASSERT_TRUE(runLoop.runUntil([&] { return performs() >= 1; }));
    EXPECT_EQ(handler.edits[0], (Edit{Edit::begin, firstId + 1, 0}));
    EXPECT_EQ(handler.edits[1].id, firstId + 1);
    EXPECT_NEAR(handler.edits[1].value, 0.95, 1e-9);
    EXPECT_EQ(handler.edits[2], (Edit{Edit::end, firstId + 1, 0}));
    for (int step = 1; step <= 9; ++step) {
        const size_t before = performs();
        pointer(boxLeft + (1.5 + step) * barWidth, boxTop + 10 + step * 20);
        ASSERT_TRUE(runLoop.runUntil([&] { return performs() > before; })) << "step " << step;
    }
    const size_t beforeRelease = performs();
    display.button(1, false);
    ASSERT_TRUE(runLoop.runUntil([&] { return performs() >= beforeRelease + bars; }));

    const Values drawn = lastSent();
    EXPECT_EQ(drawn, box->value);
    EXPECT_EQ(drawn[0], start[0]);
    for (size_t i = 1; i <= 10; ++i) {
        EXPECT_NEAR(drawn[i], 1 - (10 + (i - 1) * 20) / boxHeight, 1e-6) << "bar " << i;
        EXPECT_DOUBLE_EQ(controller->getParamNormalized(firstId + uint32_t(i)), drawn[i]) << "bar " << i;
    }
    for (size_t i = 11; i < bars; ++i)
        EXPECT_EQ(drawn[i], start[i]) << "bar " << i;
    // The press gave the box the keyboard, in the kit and on the X server.
    EXPECT_EQ(editor->getFrame()->getFocusView(), box);
    ASSERT_TRUE(TestDisplay::eventually([&] { return display.focus() == child; }));

    // Shift+d over bar 10: "Toggle Min/Mid/Max" from there on. Bar 10 is neither 0 nor
    // 0.5, so the bars from it become 0.
    pointer(boxLeft + 10.5 * barWidth, boxTop + 50);
    const uint8_t shift = display.keycodeOf(XKB_KEY_Shift_L);
    const uint8_t d = display.keycodeOf(XKB_KEY_d);
    ASSERT_TRUE(shift && d);
    ASSERT_NE(drawn[10], 0.0);
    ASSERT_NE(drawn[10], 0.5);
    const size_t beforeKey = performs();
    display.key(shift, true);
    display.key(d, true);
    display.key(d, false);
    display.key(shift, false);
    ASSERT_TRUE(runLoop.runUntil([&] { return performs() >= beforeKey + bars; }));
    Values toggled = drawn;
    std::fill(toggled.begin() + 10, toggled.end(), 0.0);
    EXPECT_EQ(lastSent(), toggled);
    EXPECT_EQ(performs(), beforeKey + bars); // one key, one sending of the array
    EXPECT_EQ(box->undoValue.snapshots().back(), toggled);

    view->setFrame(nullptr);
    EXPECT_EQ(view->removed(), Steinberg::kResultOk);
    view->release();
    controller->terminate();
    controller->release();
}

} // namespace
