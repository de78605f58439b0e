// The editor window as a DAW opens it: the bundle loaded by the test host and driven
// only through the exported interfaces, in a host window on a real X server. The
// cases that need no display say so in their suite's name.
#include "tests/gui/scratch.hpp"
#include "tests/host/testhost.hpp"
#include "tests/x11/testdisplay.hpp"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

using namespace TestHost;
using namespace std::chrono_literals;
using BrimlarkTest::Environment;
using BrimlarkTest::ScratchFolder;
using BrimlarkTest::TestDisplay;

namespace {

void* windowArgument(uint32_t id)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(id));
}

class BundleEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.set("XDG_CONFIG_HOME", config.path().string());
        module = std::make_unique<Module>(BRIMLARK_BUNDLE_PATH);
        ASSERT_TRUE(module->ok()) << module->error();
        factory = Ref<IPluginFactory>(module->callGetPluginFactory());
        ASSERT_TRUE(factory);
        plugin = std::make_unique<Plugin>(factory.get(), host, handler);
        ASSERT_TRUE(plugin->open()) << plugin->error();
    }

    void TearDown() override
    {
        plugin.reset();
        factory.reset();
        if (module) {
            EXPECT_TRUE(module->exitModule());
        }
        module.reset();
        // Every reference the plug-in took on the host's objects came back.
        EXPECT_EQ(host.refs(), 1u);
        EXPECT_EQ(handler.refs(), 1u);
        EXPECT_EQ(runLoop.refs(), 1u);
        EXPECT_EQ(plugFrame.refs(), 1u);
        EXPECT_EQ(runLoop.eventHandlerCount(), 0u);
        EXPECT_EQ(runLoop.timerCount(), 0u);
    }

    void writeStyle(const std::string& text)
    {
        const std::filesystem::path folder = config.path() / "PelmorPlugins/style";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "style.json") << text;
    }

    Environment env;
    ScratchFolder config;
    HostApplication host;
    ComponentHandler handler;
    RunLoop runLoop;
    PlugFrame plugFrame;
    std::unique_ptr<Module> module;
    Ref<IPluginFactory> factory;
    std::unique_ptr<Plugin> plugin;
};

using EditorInHost = BundleEditor;

TEST_F(EditorInHost, AThrowAwayViewIsCheapAndQuiet)
{
    writeStyle("{}");
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
        IPlugView* view = plugin->controller->createView("editor");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
        EXPECT_EQ(view->release(), 0u);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(EditorInHost, WithoutAHostRunLoopTheViewSaysSoAndIsNotAttached)
{
    writeStyle("{}");
    for (bool withFrame : {false, true}) {
        SCOPED_TRACE(withFrame ? "a plug frame without a run loop" : "no plug frame");
        IPlugView* view = plugin->controller->createView("editor");
        ASSERT_NE(view, nullptr);
        if (withFrame) {
            ASSERT_EQ(view->setFrame(&plugFrame), kResultTrue);
        }
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(view->attached(windowArgument(0x200001), kPlatformTypeX11EmbedWindowID), kResultFalse);
        const std::string message = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find("without a run loop"), std::string::npos) << message;
        EXPECT_TRUE(plugFrame.resizes.empty());
        // A later key or removal finds nothing open.
        EXPECT_EQ(view->onKeyDown(u'a', 0, 0), kResultFalse);
        EXPECT_EQ(view->removed(), kResultOk);
        view->setFrame(nullptr);
        EXPECT_EQ(view->release(), 0u);
    }
}

struct LoopKind {
    const char* name;
    bool callsDescriptors;
    const char* background; // the style file's
    VSTGUI::CColor colour;
};

void PrintTo(const LoopKind& kind, std::ostream* out) { *out << kind.name; }

class EditorWindow : public BundleEditor, public ::testing::WithParamInterface<LoopKind> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display.ok()) << "window tests need an X display";
        parent = display.makeParent(20, 20, 1300, 700);
        BundleEditor::SetUp();
        plugFrame.runLoop = &runLoop;
        runLoop.callsDescriptors = GetParam().callsDescriptors;
        writeStyle(std::string(R"({"background": ")") + GetParam().background + "\"}");
    }

    xcb_window_t child()
    {
        const auto children = display.children(parent);
        return children.size() == 1 ? children[0] : xcb_window_t(XCB_WINDOW_NONE);
    }

    // The window's background shows where the layout leaves it free: corners, edges
    // and the gaps between the columns.
    bool showsBackground()
    {
        return runLoop.runUntil([&] {
            const xcb_window_t window = child();
            if (window == XCB_WINDOW_NONE)
                return false;
            for (auto [x, y] : {std::pair{0, 0}, {1277, 0}, {0, 649}, {1277, 649}, {395, 325}, {970, 100}})
                if (display.pixel(window, x, y) != GetParam().colour)
                    return false;
            return true;
        });
    }

    void attach(IPlugView* view)
    {
        ASSERT_EQ(view->attached(windowArgument(parent), kPlatformTypeX11EmbedWindowID), kResultTrue);
        ASSERT_TRUE(TestDisplay::eventually([&] { return child() != XCB_WINDOW_NONE; }));
        EXPECT_EQ(display.geometry(child()), VSTGUI::CRect(0, 0, 1278, 650));
        EXPECT_EQ(runLoop.eventHandlerCount(), 1u);
        EXPECT_EQ(runLoop.timerIntervals(), std::vector<Linux::TimerInterval>{16});
        EXPECT_TRUE(showsBackground());
    }

    void remove(IPlugView* view)
    {
        ASSERT_EQ(view->removed(), kResultOk);
        EXPECT_EQ(runLoop.eventHandlerCount(), 0u);
        EXPECT_EQ(runLoop.timerCount(), 0u);
        EXPECT_TRUE(TestDisplay::eventually([&] { return display.children(parent).empty(); }));
    }

    TestDisplay display;
    xcb_window_t parent = 0;
};

TEST_P(EditorWindow, OpensShowsTheBackgroundClosesAndOpensAgain)
{
    IPlugView* view = plugin->controller->createView("editor");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
    ASSERT_EQ(view->setFrame(&plugFrame), kResultTrue);
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultTrue);
    EXPECT_EQ(size.getWidth(), 1278);
    EXPECT_EQ(size.getHeight(), 650);
    EXPECT_EQ(view->canResize(), kResultFalse);

    ASSERT_NO_FATAL_FAILURE(attach(view));
    ASSERT_EQ(plugFrame.resizes.size(), 1u);
    EXPECT_EQ(plugFrame.resizes[0].getWidth(), 1278);
    EXPECT_EQ(plugFrame.resizes[0].getHeight(), 650);
    ASSERT_EQ(view->getSize(&size), kResultTrue);
    EXPECT_EQ(size.getWidth(), 1278);
    EXPECT_EQ(runLoop.descriptorCalls > 0, GetParam().callsDescriptors);

    // With no view that takes keys, the host keeps its shortcuts and its keyboard.
    EXPECT_EQ(view->onKeyDown(u' ', KEY_SPACE, 0), kResultFalse);
    EXPECT_EQ(view->onKeyUp(u' ', KEY_SPACE, 0), kResultFalse);
    display.setFocus(parent);
    display.movePointer(20 + 395, 20 + 300); // the background between the layout's columns
    display.click(1);
    display.click(3);
    runLoop.runFor(100ms);
    EXPECT_EQ(display.focus(), parent);
    EXPECT_TRUE(handler.menuRequests.empty()); // nothing with a parameter under the pointer

    ASSERT_NO_FATAL_FAILURE(remove(view));
    ASSERT_NO_FATAL_FAILURE(attach(view));
    EXPECT_EQ(plugFrame.resizes.size(), 2u);
    ASSERT_NO_FATAL_FAILURE(remove(view));
    EXPECT_EQ(view->setFrame(nullptr), kResultTrue);
    EXPECT_EQ(view->release(), 0u);
    EXPECT_TRUE(handler.edits.empty());
}

// As native plug-ins do: the keyboard goes back to the host after a click on a knob, and
// whatever the editor does not take reaches the host's window, so that its shortcuts
// (space for the transport) work while the pointer is over the editor.
TEST_P(EditorWindow, KeysTheEditorDoesNotTakeReachTheHost)
{
    IPlugView* view = plugin->controller->createView("editor");
    ASSERT_NE(view, nullptr);
    view->setFrame(&plugFrame);
    ASSERT_NO_FATAL_FAILURE(attach(view));
    const xcb_window_t editorWindow = child();
    const uint8_t space = display.keycodeOf(XKB_KEY_space);
    const uint8_t r = display.keycodeOf(XKB_KEY_r);
    ASSERT_TRUE(space && r);
    // The host's window is a GtkSocket's: it has the focus and selects no key events, so
    // only keys sent to its maker, the host, are heard.
    display.setFocus(parent);
    std::vector<TestDisplay::KeyEvent> hostKeys;
    auto hostHeard = [&](uint8_t keycode) {
        return runLoop.runUntil(
            [&] {
                for (const auto& k : display.keyEvents())
                    hostKeys.push_back(k);
                return std::count_if(hostKeys.begin(), hostKeys.end(),
                                     [&](const auto& k) { return k.keycode == keycode; }) == 2;
            },
            2s);
    };
    auto type = [&](uint8_t keycode) {
        hostKeys.clear();
        display.key(keycode, true);
        display.key(keycode, false);
    };
    auto at = [&](VSTGUI::CPoint inEditor) {
        display.movePointer(20 + int(inEditor.x), 20 + int(inEditor.y));
        runLoop.runFor(60ms);
    };
    auto graphEdits = [&] {
        return std::count_if(handler.edits.begin(), handler.edits.end(),
                             [](const Edit& e) { return e.kind == Edit::perform && e.id < 256; });
    };
    // From the layout: the Time graph and the Dry knob.
    const VSTGUI::CPoint timeGraph(430 + 256, 20 + 60);
    const VSTGUI::CPoint dryKnob(40 + 30, 385 + 25);

    // Over the editor, never clicked: the host's space works.
    at({395, 300});
    type(space);
    ASSERT_TRUE(hostHeard(space));
    EXPECT_EQ(hostKeys[0], (TestDisplay::KeyEvent{parent, space, true, true, editorWindow}));
    EXPECT_EQ(hostKeys[1], (TestDisplay::KeyEvent{parent, space, false, true, editorWindow}));

    // A bar graph takes the keyboard and its keys; the host hears none of them.
    at(timeGraph);
    display.click(1);
    ASSERT_TRUE(runLoop.runUntil([&] { return display.focus() == editorWindow; }));
    handler.edits.clear();
    type(r);
    EXPECT_TRUE(runLoop.runUntil([&] { return graphEdits() >= 256; }));
    EXPECT_FALSE(hostHeard(r));
    EXPECT_TRUE(hostKeys.empty());

    // Ctrl+S over the graph sorts it from the bar under the pointer, largest first; the host
    // does not hear it. With the pointer off the graph, the graph still holding the keyboard,
    // Ctrl+S is the host's again, and so is the space bar over the graph, which has no use for it.
    const uint8_t control = display.keycodeOf(XKB_KEY_Control_L);
    const uint8_t s = display.keycodeOf(XKB_KEY_s);
    ASSERT_TRUE(control && s);
    auto graph = [&] {
        std::vector<double> values(256);
        for (Vst::ParamID id = 0; id < 256; ++id)
            values[id] = plugin->controller->getParamNormalized(id);
        return values;
    };
    auto controlS = [&] {
        hostKeys.clear();
        display.key(control, true);
        display.key(s, true);
        display.key(s, false);
        display.key(control, false);
    };
    const std::vector<double> random = graph();
    handler.edits.clear();
    controlS();
    EXPECT_TRUE(runLoop.runUntil([&] { return graphEdits() >= 256; }));
    EXPECT_FALSE(hostHeard(s));
    const std::vector<double> sorted = graph();
    const auto from = std::mismatch(random.begin(), random.end(), sorted.begin()).first - random.begin();
    ASSERT_LT(from, 255) << "the sort changed nothing";
    EXPECT_TRUE(std::is_sorted(sorted.begin() + from, sorted.end(), std::greater<>()));
    EXPECT_TRUE(std::is_permutation(sorted.begin() + from, sorted.end(), random.begin() + from));

    handler.edits.clear();
    at({395, 300});
    controlS();
    EXPECT_TRUE(hostHeard(s));
    at(timeGraph);
    type(space);
    EXPECT_TRUE(hostHeard(space));
    EXPECT_EQ(graphEdits(), 0);
    EXPECT_EQ(graph(), sorted);
    EXPECT_EQ(display.focus(), editorWindow);

    // A knob gives it back: the focus returns to the host's window, and the space goes there.
    at(dryKnob);
    display.click(1);
    EXPECT_TRUE(runLoop.runUntil([&] { return display.focus() == parent; }));
    type(space);
    EXPECT_TRUE(hostHeard(space));

    // The graph no longer has the focus: under the pointer again, its key goes to the host.
    at(timeGraph);
    handler.edits.clear();
    type(r);
    EXPECT_TRUE(hostHeard(r));
    EXPECT_EQ(graphEdits(), 0);

    ASSERT_NO_FATAL_FAILURE(remove(view));
    view->setFrame(nullptr);
    EXPECT_EQ(view->release(), 0u);
}

// Ardour hides the editor (unmaps its own window) when its close button is pressed,
// even during a drag; the release then goes elsewhere. The host's edit ends with the
// value the drag set, and the knob does not drag on when the window shows again.
TEST_P(EditorWindow, AWindowHiddenDuringADragEndsTheEditAndTheDrag)
{
    IPlugView* view = plugin->controller->createView("editor");
    ASSERT_NE(view, nullptr);
    view->setFrame(&plugFrame);
    ASSERT_NO_FATAL_FAILURE(attach(view));
    auto pointer = [&](int x, int y) {
        display.movePointer(20 + x, 20 + y);
        runLoop.runFor(60ms);
    };
    // The Dry knob, from the layout.
    pointer(70, 410);
    display.button(1, true);
    runLoop.runFor(60ms);
    pointer(70, 380);
    ASSERT_TRUE(runLoop.runUntil([&] {
        return std::any_of(handler.edits.begin(), handler.edits.end(),
                           [](const Edit& e) { return e.kind == Edit::perform; });
    }));
    const ParamID dry = handler.edits.front().id;
    EXPECT_EQ(handler.edits.front(), (Edit{Edit::begin, dry, 0.0}));
    runLoop.runFor(60ms);
    const size_t beforeHiding = handler.edits.size();
    const ParamValue dragged = plugin->controller->getParamNormalized(dry);

    display.unmap(parent);
    EXPECT_TRUE(runLoop.runUntil([&] { return handler.edits.back() == Edit{Edit::end, dry, 0.0}; }))
        << "the edit ends as the window hides";
    display.button(1, false);
    display.map(parent);
    runLoop.runFor(100ms);
    pointer(70, 420);
    pointer(70, 360);

    ASSERT_FALSE(handler.edits.empty());
    EXPECT_EQ(handler.edits.back(), (Edit{Edit::end, dry, 0.0}));
    // The drag keeps what it set.
    for (size_t i = beforeHiding; i < handler.edits.size(); ++i) {
        if (handler.edits[i].kind == Edit::perform) {
            EXPECT_EQ(handler.edits[i].value, dragged) << "edit " << i;
        }
    }
    EXPECT_EQ(plugin->controller->getParamNormalized(dry), dragged);
    EXPECT_EQ(std::count_if(handler.edits.begin(), handler.edits.end(),
                            [](const Edit& e) { return e.kind == Edit::begin; }),
              1);

    ASSERT_NO_FATAL_FAILURE(remove(view));
    view->setFrame(nullptr);
    EXPECT_EQ(view->release(), 0u);
}

// A host keeps each value it is sent as a float, normalized or plain (as Ardour does), and
// sends it back a little later, rounded or a step off. Undo must still land on the states the graph
// recorded, exactly; a preset loaded between edits is a state of its own.
TEST_P(EditorWindow, UndoInAGraphIsNotMisledByAHostThatEchoesEveryEdit)
{
    IPlugView* view = plugin->controller->createView("editor");
    ASSERT_NE(view, nullptr);
    view->setFrame(&plugFrame);
    ASSERT_NO_FATAL_FAILURE(attach(view));
    const xcb_window_t editorWindow = child();
    constexpr ParamID first = 256; // InnerFeed, from the layout: 512 by 180 at (430, 230)
    constexpr size_t bars = 256;
    auto bar = [](size_t i, double down) { return VSTGUI::CPoint(430 + 2.0 * i + 1, 230 + down * 180); };
    auto pointer = [&](VSTGUI::CPoint p) {
        display.movePointer(20 + int(p.x), 20 + int(p.y));
        runLoop.runFor(20ms);
    };

    using Values = std::vector<double>;
    // What the host was last sent for each bar (or loaded), the states to compare with.
    Values host(bars);
    for (size_t i = 0; i < bars; ++i)
        host[i] = plugin->controller->getParamNormalized(first + ParamID(i));
    size_t seen = 0;
    size_t echoed = 0;
    auto follow = [&] {
        for (; seen < handler.edits.size(); ++seen) {
            const Edit& e = handler.edits[seen];
            if (e.kind == Edit::perform && e.id >= first && e.id < first + bars)
                host[e.id - first] = e.value;
        }
    };
    auto performs = [&] {
        return size_t(std::count_if(handler.edits.begin() + long(seen), handler.edits.end(),
                                    [&](const Edit& e) { return e.kind == Edit::perform && e.id >= first; }));
    };
    auto echo = [&] {
        runLoop.runFor(150ms);
        std::map<ParamID, double> latest;
        for (; echoed < handler.edits.size(); ++echoed)
            if (handler.edits[echoed].kind == Edit::perform)
                latest[handler.edits[echoed].id] = handler.edits[echoed].value;
        IEditController* controller = plugin->controller.get();
        for (const auto& [id, value] : latest) {
            const float nearest = static_cast<float>(value);
            controller->setParamNormalized(id, nearest);
            controller->setParamNormalized(id, std::nextafter(nearest, nearest < 0.5f ? 1.f : 0.f));
            // Ardour keeps the plain value as a float, and its timer sends it back a step off.
            const float plain = static_cast<float>(controller->normalizedParamToPlain(id, value));
            controller->setParamNormalized(id, controller->plainParamToNormalized(id, std::nextafter(plain, 2.f)));
        }
        runLoop.runFor(50ms);
    };
    // The graph's ring of four states, as the graph keeps it.
    std::vector<Values> ring(4, host);
    auto push = [&](const Values& v) {
        std::rotate(ring.begin(), ring.begin() + 1, ring.end());
        ring.back() = v;
    };
    auto keepOutside = [&] {
        if (host != ring.back())
            push(host);
    };

    const uint8_t z = display.keycodeOf(XKB_KEY_z);
    const uint8_t r = display.keycodeOf(XKB_KEY_r);
    const uint8_t shift = display.keycodeOf(XKB_KEY_Shift_L);
    ASSERT_TRUE(z && r && shift);
    auto type = [&](uint8_t keycode, bool shifted) {
        if (shifted)
            display.key(shift, true);
        display.key(keycode, true);
        display.key(keycode, false);
        if (shifted)
            display.key(shift, false);
        EXPECT_TRUE(runLoop.runUntil([&] { return performs() >= bars; })) << "every bar sent";
        runLoop.runFor(30ms);
        follow();
    };
    // A press records what the host changed; its release sends every bar.
    auto release = [&] {
        runLoop.runFor(50ms);
        const size_t before = performs();
        display.button(1, false);
        EXPECT_TRUE(runLoop.runUntil([&] { return performs() >= before + bars; }));
        runLoop.runFor(30ms);
        follow();
        push(host);
    };
    auto click = [&](size_t i, double down) {
        keepOutside();
        pointer(bar(i, down));
        display.button(1, true);
        release();
    };
    auto stroke = [&](size_t from, size_t to) {
        keepOutside();
        pointer(bar(from, 0.2));
        display.button(1, true);
        for (size_t i = from; i <= to; i += 8)
            pointer(bar(i, 0.2 + 0.6 * double(i - from) / double(to - from)));
        release();
    };
    auto undo = [&](bool redo) {
        keepOutside();
        if (redo)
            std::rotate(ring.begin(), ring.begin() + 1, ring.end());
        else
            std::rotate(ring.begin(), ring.end() - 1, ring.end());
        type(z, redo);
    };
    auto tool = [&](uint8_t keycode) {
        keepOutside();
        type(keycode, false);
        push(host);
    };
    // A preset as Ardour loads one: the processor's state, then the controller's.
    auto preset = [&] {
        std::vector<uint8> bytes = saveState(plugin->component.get());
        ASSERT_EQ(bytes.size(), 869u * 8 + 8u * 4);
        for (size_t i = 0; i < bars; ++i) {
            const double v = 0.05 + 0.0031 * double(i);
            std::memcpy(bytes.data() + (first + i) * 8, &v, 8);
            host[i] = v;
        }
        ASSERT_EQ(loadState(plugin->component.get(), bytes), kResultOk);
        ASSERT_EQ(loadControllerState(plugin->controller.get(), bytes), kResultOk);
        runLoop.runFor(50ms);
    };

    struct Step {
        const char* name;
        std::function<void()> run;
        bool undoes;
    };
    const Step steps[] = {
        {"a click, which takes the keys", [&] { click(10, 0.5); }, false},
        {"a stroke", [&] { stroke(40, 120); }, false},
        {"z", [&] { undo(false); }, true},
        {"r from bar 5, values near both ends among them",
         [&] {
             pointer(bar(5, 0.5));
             tool(r);
         },
         false},
        {"z after r", [&] { undo(false); }, true},
        {"Shift+z", [&] { undo(true); }, true},
        {"z", [&] { undo(false); }, true},
        {"z again", [&] { undo(false); }, true},
        {"a preset", [&] { preset(); }, false},
        {"a click after the preset", [&] { click(200, 0.1); }, false},
        {"z back to the preset", [&] { undo(false); }, true},
        {"z back before the preset", [&] { undo(false); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        if (step.undoes) {
            EXPECT_EQ(host, ring.back()) << "the recorded state, exactly";
        }
        if (std::string(step.name) == "a click, which takes the keys") {
            ASSERT_TRUE(runLoop.runUntil([&] { return display.focus() == editorWindow; }));
        }
        echo();
    }
    // Not only the same state over and over: the walk went through four of them.
    EXPECT_NE(ring[0], ring[3]);

    ASSERT_NO_FATAL_FAILURE(remove(view));
    view->setFrame(nullptr);
    EXPECT_EQ(view->release(), 0u);
}

TEST_P(EditorWindow, AViewReleasedWithoutRemovedTakesItsWindowAlong)
{
    IPlugView* view = plugin->controller->createView("editor");
    ASSERT_NE(view, nullptr);
    view->setFrame(&plugFrame);
    ASSERT_NO_FATAL_FAILURE(attach(view));
    EXPECT_EQ(view->release(), 0u);
    EXPECT_EQ(runLoop.eventHandlerCount(), 0u);
    EXPECT_EQ(runLoop.timerCount(), 0u);
    EXPECT_TRUE(TestDisplay::eventually([&] { return display.children(parent).empty(); }));
}

TEST_P(EditorWindow, TwoEditorsShareTheHostsLoopAndCloseInAnyOrder)
{
    IPlugView* first = plugin->controller->createView("editor");
    IPlugView* second = plugin->controller->createView("editor");
    ASSERT_TRUE(first && second);
    first->setFrame(&plugFrame);
    second->setFrame(&plugFrame);
    ASSERT_NO_FATAL_FAILURE(attach(first));
    const xcb_window_t otherParent = display.makeParent(40, 40, 1300, 700);
    ASSERT_EQ(second->attached(windowArgument(otherParent), kPlatformTypeX11EmbedWindowID), kResultTrue);
    // One connection for both windows; each has its idle timer.
    EXPECT_EQ(runLoop.eventHandlerCount(), 1u);
    EXPECT_EQ(runLoop.timerCount(), 2u);
    ASSERT_TRUE(runLoop.runUntil([&] {
        const auto children = display.children(otherParent);
        return children.size() == 1 && display.pixel(children[0], 5, 5) == GetParam().colour;
    }));

    // The window that brought the loop closes first; the other one goes on drawing.
    ASSERT_EQ(first->removed(), kResultOk);
    EXPECT_EQ(runLoop.eventHandlerCount(), 1u);
    EXPECT_EQ(runLoop.timerCount(), 1u);
    ASSERT_EQ(second->removed(), kResultOk);
    ASSERT_EQ(second->attached(windowArgument(otherParent), kPlatformTypeX11EmbedWindowID), kResultTrue);
    ASSERT_TRUE(runLoop.runUntil([&] {
        const auto children = display.children(otherParent);
        return children.size() == 1 && display.pixel(children[0], 395, 600) == GetParam().colour;
    }));
    ASSERT_EQ(second->removed(), kResultOk);
    first->setFrame(nullptr);
    second->setFrame(nullptr);
    EXPECT_EQ(first->release(), 0u);
    EXPECT_EQ(second->release(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Hosts, EditorWindow,
                         ::testing::Values(LoopKind{"descriptorsAndTimers", true, "#2080C0", {0x20, 0x80, 0xC0}},
                                           LoopKind{"timersOnly", false, "#C04010", {0xC0, 0x40, 0x10}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
