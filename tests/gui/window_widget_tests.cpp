// The widgets in a real window: the host embeds the editor as a DAW does, the pointer
// is moved and pressed through XTest, and the edits reach the host's handler.
#include "tests/gui/widgeteditor.hpp"
#include "tests/x11/fakeembedder.hpp"
#include "tests/x11/fakehost.hpp"
#include "tests/x11/testdisplay.hpp"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <string>

using namespace BrimlarkTest;
using namespace VSTGUI;
using TestHost::Edit;
using namespace std::chrono_literals;

namespace {

constexpr int parentX = 60;
constexpr int parentY = 40;

class WidgetWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display.ok()) << "window tests need an X display";
        parent = display.makeParent(parentX, parentY, 400, 300);
        plugFrame.runLoop = &runLoop;
        // Away from the window, so that the first move enters it.
        display.movePointer(parentX + 390, parentY + 290);
        editor = host.createEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(editor->setFrame(&plugFrame), kResultTrue);
        ASSERT_EQ(editor->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(parent)),
                                   kPlatformTypeX11EmbedWindowID),
                  kResultTrue);
        // Shown once the check box's frame is on the screen.
        ASSERT_TRUE(runLoop.runUntil([&] {
            const auto children = display.children(parent);
            return !children.empty() &&
                   display.pixel(children[0], int(WidgetEditor::checkRect.left) + 2,
                                 int(WidgetEditor::checkRect.top) + 10) == editor->palette.border;
        }));
    }
    void TearDown() override
    {
        if (!editor)
            return;
        editor->setFrame(nullptr);
        editor->removed();
        editor->release();
        EXPECT_EQ(runLoop.references, 1);
        EXPECT_EQ(plugFrame.references, 1);
    }

    void pointer(const CPoint& inFrame) { display.movePointer(parentX + int(inFrame.x), parentY + int(inFrame.y)); }
    // Turns the host's loop until the handler saw the end of an edit of id.
    bool editEnded(Vst::ParamID id)
    {
        return runLoop.runUntil([&] {
            return std::find(host.edits().begin(), host.edits().end(), Edit{Edit::end, id, 0.0}) !=
                   host.edits().end();
        });
    }
    // A few turns, so that everything sent so far has arrived.
    void settle() { runLoop.runUntil([] { return false; }, 60ms); }

    TestDisplay display;
    xcb_window_t parent = 0;
    ControllerHost host;
    HostRunLoop runLoop;
    FakePlugFrame plugFrame;
    WidgetEditor* editor = nullptr;
};

TEST_F(WidgetWindow, AKnobDragAndACheckBoxClickReachTheHost)
{
    const CPoint knob = WidgetEditor::knobRect.getCenter();
    pointer(knob);
    settle();
    display.button(1, true);
    for (int step = 1; step <= 5; ++step) {
        pointer(knob - CPoint(0, 10 * step));
        settle();
    }
    display.button(1, false);
    ASSERT_TRUE(editEnded(WidgetEditor::knobId));

    const CPoint check = WidgetEditor::checkRect.getCenter() - CPoint(30, 0); // on the square
    pointer(check);
    settle();
    display.click(1);
    ASSERT_TRUE(editEnded(WidgetEditor::checkId));

    // The drag: one begin, its values, one end; then the click's own edit.
    const auto& edits = host.edits();
    const auto knobEnd = std::find(edits.begin(), edits.end(), Edit{Edit::end, WidgetEditor::knobId, 0.0});
    ASSERT_GE(knobEnd - edits.begin(), 2);
    EXPECT_EQ(edits.front(), (Edit{Edit::begin, WidgetEditor::knobId, 0.0}));
    for (auto it = edits.begin() + 1; it != knobEnd; ++it) {
        EXPECT_EQ(it->kind, Edit::perform);
        EXPECT_EQ(it->id, WidgetEditor::knobId);
    }
    const double dragged = (knobEnd - 1)->value;
    EXPECT_NEAR(dragged, 0.5 + 50 * 0.004, 1e-5);
    EXPECT_EQ(std::vector<Edit>(knobEnd + 1, edits.end()),
              (std::vector<Edit>{{Edit::begin, WidgetEditor::checkId, 0.0},
                                 {Edit::perform, WidgetEditor::checkId, 1.0},
                                 {Edit::end, WidgetEditor::checkId, 0.0}}));
    EXPECT_EQ(host.controller->getParamNormalized(WidgetEditor::knobId), dragged);
    EXPECT_EQ(editor->shown(WidgetEditor::knobId), float(dragged));
    EXPECT_EQ(editor->shown(WidgetEditor::checkId), 1.f);

    // The check box shows its mark on the screen, in the hover colour under the pointer.
    const xcb_window_t child = display.children(parent).at(0);
    EXPECT_TRUE(runLoop.runUntil([&] {
        return display.pixel(child, int(WidgetEditor::checkRect.left) + 7, int(WidgetEditor::checkRect.top) + 10) ==
               editor->palette.highlightMain;
    }));
}

// In a host that embeds over XEMBED as a GtkSocket does: a clicked number box switches on t,
// and has the keys again when the host's window comes back after another window had the
// focus, wherever the pointer is over the host's window, with no new click.
TEST(WidgetInSocket, AClickedNumberBoxSwitchesOnTAgainWhenTheHostsWindowComesBack)
{
    TestDisplay display;
    ASSERT_TRUE(display.ok()) << "window tests need an X display";
    const char* manager = std::getenv("BRIMLARK_WINDOW_MANAGER");
    FakeEmbedder host(100, 80, 400, 300, FakeEmbedder::Kind::gtkSocket, manager && *manager);
    ASSERT_TRUE(host.ok());
    const uint8_t t = display.keycodeOf(XKB_KEY_t);
    ASSERT_NE(t, 0);
    ControllerHost controllerHost;
    HostRunLoop runLoop;
    FakePlugFrame plugFrame;
    plugFrame.runLoop = &runLoop;
    WidgetEditor* editor = controllerHost.createEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->setFrame(&plugFrame), kResultTrue);
    ASSERT_EQ(editor->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(host.socket)),
                               kPlatformTypeX11EmbedWindowID),
              kResultTrue);
    const auto run = [&](auto until, std::chrono::milliseconds limit = 2000ms) {
        return runLoop.runUntil([&] {
            host.pump();
            return until();
        }, limit);
    };
    const auto settle = [&] { run([] { return false; }, 60ms); };
    ASSERT_TRUE(run([&] {
        return host.client != XCB_WINDOW_NONE &&
               display.pixel(host.client, int(WidgetEditor::checkRect.left) + 2, int(WidgetEditor::checkRect.top) + 10) ==
                   editor->palette.border;
    }));
    const xcb_window_t other = host.makeOther(700, 80);
    host.takeFocus();
    constexpr Vst::ParamID id = 853;
    const CView* box = editor->control<CControl>(id);
    const auto [x, y] = host.socketOnScreen();
    const auto pointerAt = [&](const CPoint& inEditor) {
        display.movePointer(x + int(inEditor.x), y + int(inEditor.y));
        settle();
    };
    // Switches the box with t, where `switches` says it should.
    const auto typeT = [&](bool switches) {
        const float before = editor->shown(id);
        display.key(t, true);
        display.key(t, false);
        if (switches)
            return run([&] { return editor->shown(id) != before; });
        settle();
        settle();
        return editor->shown(id) == before;
    };

    pointerAt(WidgetEditor::boxRect(id).getCenter());
    display.click(1);
    ASSERT_TRUE(run([&] { return editor->getFrame()->getFocusView() == box; }));
    EXPECT_TRUE(typeT(true));

    const CPoint anywhere[] = {WidgetEditor::boxRect(id).getCenter(), CPoint(30, 120), CPoint(350, 280)};
    for (const CPoint& where : anywhere) {
        SCOPED_TRACE("pointer at " + std::to_string(int(where.x)) + "," + std::to_string(int(where.y)));
        display.setFocus(other);
        ASSERT_TRUE(run([&] { return editor->getFrame()->getFocusView() == nullptr; }));
        pointerAt(where);
        EXPECT_TRUE(typeT(false));
        host.takeFocus();
        ASSERT_TRUE(run([&] { return editor->getFrame()->getFocusView() == box; }));
        EXPECT_TRUE(typeT(true));
    }

    editor->setFrame(nullptr);
    editor->removed();
    editor->release();
    EXPECT_EQ(runLoop.references, 1);
}

} // namespace
