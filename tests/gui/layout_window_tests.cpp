// The whole editor in a host window, driven as a user drives it: the built bundle,
// loaded and driven through its exported interfaces only, with a real X window, the
// host's run loop and pointer and key input through XTest.
#include "tests/gui/picture.hpp"
#include "tests/host/testhost.hpp"
#include "tests/x11/testdisplay.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace TestHost;
using namespace std::chrono_literals;
using BrimlarkTest::TestDisplay;
using PanelsTest::Picture;

namespace {

constexpr int width = 1278;
constexpr int height = 650;

// X button numbers and key symbols.
constexpr uint8_t leftButton = 1;
constexpr uint32_t keyR = 0x72;
constexpr uint32_t keyZ = 0x7a;
constexpr uint32_t keyShiftL = 0xffe1;

// The editor reads no style file of the user's: the pictures use the default palette.
struct NoStyleFile {
    NoStyleFile() { setenv("XDG_CONFIG_HOME", "/nonexistent-brimlark-config", 1); }
};
const NoStyleFile noStyleFile;

void* windowArgument(xcb_window_t id) { return reinterpret_cast<void*>(static_cast<uintptr_t>(id)); }

// The windows lie up to (1598, 1000) on the screen, and are read back in 24-bit true colour.
constexpr int screenWidth = 1600;
constexpr int screenHeight = 1000;
constexpr int screenDepth = 24;

::testing::AssertionResult screenFits(const TestDisplay& display)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(display.xcb())).data;
    if (screen->width_in_pixels >= screenWidth && screen->height_in_pixels >= screenHeight &&
        screen->root_depth == screenDepth)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "these tests need a screen of at least " << screenWidth << "x"
                                         << screenHeight << "x" << screenDepth << " (Xvfb :N -screen 0 "
                                         << screenWidth << "x" << screenHeight << "x" << screenDepth
                                         << "); this one is " << screen->width_in_pixels << "x"
                                         << screen->height_in_pixels << "x" << int(screen->root_depth);
}

// The plug-in loaded and set up as a DAW does before it shows an editor.
struct Session {
    Module module{BRIMLARK_BUNDLE_PATH};
    Ref<IPluginFactory> factory;
    HostApplication host;
    ComponentHandler handler;
    RunLoop runLoop;
    std::unique_ptr<Plugin> plugin;
    TestDisplay display;

    Session()
    {
        if (!module.ok())
            return;
        factory = Ref<IPluginFactory>(module.callGetPluginFactory());
        plugin = std::make_unique<Plugin>(factory.get(), host, handler);
        if (!plugin->open())
            plugin.reset();
    }
    ~Session()
    {
        if (plugin)
            plugin->close();
        plugin.reset();
        factory.reset();
    }
    ::testing::AssertionResult ok() const
    {
        if (!plugin)
            return ::testing::AssertionFailure() << "the plug-in did not open";
        if (!display.ok())
            return ::testing::AssertionFailure() << "no X display";
        return screenFits(display);
    }
    IEditController* controller() const { return plugin->controller.get(); }

    void pump(std::chrono::milliseconds duration = 60ms) { runLoop.runFor(duration); }
    bool pumpUntil(const std::function<bool()>& done) { return runLoop.runUntil(done); }
};

// One editor view in a host window of its own at (x, y) on the screen.
struct EditorWindow {
    Session& session;
    int x, y;
    PlugFrame frame;
    Ref<IPlugView> view;
    xcb_window_t parent = XCB_WINDOW_NONE;

    EditorWindow(Session& s, int x_, int y_) : session(s), x(x_), y(y_) { frame.runLoop = &session.runLoop; }
    ~EditorWindow() { close(); }

    // As a DAW opens it: the view, its size, the host's frame, then the embedding.
    ::testing::AssertionResult open()
    {
        view = Ref<IPlugView>(session.controller()->createView("editor"));
        if (!view)
            return ::testing::AssertionFailure() << "no editor view";
        if (view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue)
            return ::testing::AssertionFailure() << "no X11 embedding";
        ViewRect size;
        if (view->getSize(&size) != kResultOk || size.getWidth() != width || size.getHeight() != height)
            return ::testing::AssertionFailure() << "size " << size.getWidth() << " x " << size.getHeight();
        parent = session.display.makeParent(x, y, width, height);
        if (view->setFrame(&frame) != kResultOk)
            return ::testing::AssertionFailure() << "setFrame refused";
        if (view->attached(windowArgument(parent), kPlatformTypeX11EmbedWindowID) != kResultTrue)
            return ::testing::AssertionFailure() << "attached refused";
        // The first picture is there once the Time box's frame shows on the drawn background
        // (a window not yet drawn reads black too).
        if (!session.pumpUntil([&] {
                return pixel(430, 100) == VSTGUI::CColor(0, 0, 0) && pixel(395, 325) != VSTGUI::CColor(0, 0, 0);
            }))
            return ::testing::AssertionFailure() << "the window never showed the layout";
        return ::testing::AssertionSuccess();
    }
    void close()
    {
        if (!view)
            return;
        view->removed();
        view->setFrame(nullptr);
        view.reset();
    }

    VSTGUI::CColor pixel(int px, int py) const
    {
        return session.display.pixel(parent, px, py).value_or(VSTGUI::CColor(1, 2, 3));
    }
    Picture screenshot() const
    {
        Picture p;
        auto* reply = xcb_get_image_reply(session.display.xcb(),
                                          xcb_get_image(session.display.xcb(), XCB_IMAGE_FORMAT_Z_PIXMAP, parent, 0, 0,
                                                        width, height, ~0u),
                                          nullptr);
        if (!reply)
            return p;
        // Four bytes a pixel, or the picture stays empty.
        const int stride = xcb_get_image_data_length(reply) / height;
        if (reply->depth != screenDepth || stride < width * 4) {
            std::free(reply);
            return p;
        }
        const uint8_t* data = xcb_get_image_data(reply);
        p.width = width;
        p.height = height;
        p.pixels.resize(static_cast<size_t>(width) * height);
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col) {
                const uint8_t* q = data + row * stride + col * 4;
                p.pixels[static_cast<size_t>(row) * width + col] = (q[2] << 16) | (q[1] << 8) | q[0];
            }
        std::free(reply);
        return p;
    }
    // The pixels of a rectangle of the window, for telling whether it changed.
    std::vector<uint32_t> region(int left, int top, int right, int bottom) const
    {
        const Picture shot = screenshot();
        std::vector<uint32_t> out;
        if (shot.width == 0)
            return out;
        for (int row = top; row < bottom; ++row)
            for (int col = left; col < right; ++col)
                out.push_back(shot.at(col, row));
        return out;
    }

    void moveTo(int px, int py)
    {
        session.display.movePointer(x + px, y + py);
        session.pump(30ms);
    }
    // Press, moves in steps, release; the run loop turns between the steps.
    void drag(int fromX, int fromY, int toX, int toY, int steps)
    {
        moveTo(fromX, fromY);
        session.display.button(leftButton, true);
        session.pump(30ms);
        for (int i = 1; i <= steps; ++i)
            moveTo(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
        session.display.button(leftButton, false);
        session.pump(60ms);
    }
    void click(int px, int py)
    {
        moveTo(px, py);
        session.display.click(leftButton);
        session.pump(60ms);
    }
};

// The edits of a slice of the log, each begin ... end of one id with its values; an
// edit outside its bracket fails the test.
struct Bracket {
    ParamID id;
    std::vector<double> values;
};

std::vector<Bracket> brackets(const std::vector<Edit>& edits, size_t from)
{
    std::vector<Bracket> out;
    bool open = false;
    for (size_t i = from; i < edits.size(); ++i) {
        const Edit& e = edits[i];
        if (e.kind == Edit::begin) {
            EXPECT_FALSE(open) << "begin " << e.id << " inside another edit";
            out.push_back({e.id, {}});
            open = true;
        } else if (e.kind == Edit::perform) {
            EXPECT_TRUE(open && out.back().id == e.id) << "perform " << e.id << " outside its edit";
            if (open)
                out.back().values.push_back(e.value);
        } else {
            EXPECT_TRUE(open && out.back().id == e.id) << "end " << e.id << " without its begin";
            open = false;
        }
    }
    EXPECT_FALSE(open) << "an edit was left open";
    return out;
}

// Every bar of a box sent once, in index order, as a bar box sends its whole array.
void expectWholeArray(const std::vector<Bracket>& sent, ParamID first, size_t count)
{
    ASSERT_GE(sent.size(), count);
    const size_t start = sent.size() - count;
    for (size_t i = 0; i < count; ++i) {
        ASSERT_EQ(sent[start + i].id, first + i);
        ASSERT_EQ(sent[start + i].values.size(), 1u);
    }
}

std::vector<double> hostValues(IEditController* controller, ParamID first, size_t count)
{
    std::vector<double> out;
    for (size_t i = 0; i < count; ++i)
        out.push_back(controller->getParamNormalized(first + static_cast<ParamID>(i)));
    return out;
}

std::vector<double> hostDefaults(IEditController* controller, ParamID first, size_t count)
{
    std::vector<double> out;
    for (size_t i = 0; i < count; ++i) {
        ParameterInfo info{};
        controller->getParameterInfo(static_cast<int32>(first + i), info);
        out.push_back(info.defaultNormalizedValue);
    }
    return out;
}

} // namespace

TEST(LayoutInHost, EveryControlWorksBothWaysInAHostWindow)
{
    Session session;
    ASSERT_TRUE(session.ok()) << session.module.error();
    session.display.movePointer(0, 0);
    EditorWindow window(session, 100, 100);
    ASSERT_TRUE(window.open());
    ASSERT_FALSE(window.frame.resizes.empty());
    EXPECT_EQ(window.frame.resizes.back().getWidth(), width);
    EXPECT_EQ(window.frame.resizes.back().getHeight(), height);
    EXPECT_GT(session.runLoop.eventHandlerCount() + session.runLoop.timerCount(), 0u);

    // The window as it opens, against the README's picture.
    session.pump(100ms);
    const Picture shot = window.screenshot();
    ASSERT_EQ(shot.width, width);
    ASSERT_TRUE(shot.save(std::string(BRIMLARK_TEST_OUTPUT_DIR) + "/editor-window.png"));
    const Picture committed = Picture::load(std::string(BRIMLARK_SOURCE_DIR) + "/docs/editor.png");
    ASSERT_EQ(committed.width, width);
    const size_t differing = PanelsTest::differingPixels(shot, committed);
    std::printf("pixels differing from the committed picture: %zu\n", differing);
    EXPECT_LT(differing, static_cast<size_t>(width * height / 500));
    const std::vector<double> timeAtOpen = hostValues(session.controller(), 0, 256);

    // Panic: the six multipliers reach the host as 0, each in its own edit, and nothing else.
    size_t mark = session.handler.edits.size();
    window.click(195, 300);
    ASSERT_TRUE(session.pumpUntil([&] { return session.handler.edits.size() >= mark + 18; }));
    session.pump(100ms);
    {
        const auto sent = brackets(session.handler.edits, mark);
        ASSERT_EQ(sent.size(), 6u);
        for (ParamID id = 852; id <= 857; ++id) {
            EXPECT_EQ(sent[id - 852].id, id);
            EXPECT_EQ(sent[id - 852].values, std::vector<double>{0.0});
            EXPECT_EQ(session.controller()->getParamNormalized(id), 0.0);
        }
    }

    // The Wet knob, dragged up: one edit of id 874, growing values.
    mark = session.handler.edits.size();
    window.drag(140, 410, 140, 380, 3);
    {
        const auto sent = brackets(session.handler.edits, mark);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].id, 874u);
        ASSERT_FALSE(sent[0].values.empty());
        EXPECT_GT(sent[0].values.back(), 0.55);
        EXPECT_EQ(session.controller()->getParamNormalized(874), sent[0].values.back());
    }

    // Across the Time box: the pressed bar at once, the whole array at the release.
    mark = session.handler.edits.size();
    window.drag(440, 150, 930, 60, 8);
    std::vector<double> afterDrag;
    {
        const auto sent = brackets(session.handler.edits, mark);
        ASSERT_NO_FATAL_FAILURE(expectWholeArray(sent, 0, 256));
        EXPECT_EQ(sent.front().id, 5u); // the bar under the press, sent at once
        for (const Bracket& b : sent)
            EXPECT_LT(b.id, 256u);
        afterDrag = hostValues(session.controller(), 0, 256);
        EXPECT_NEAR(afterDrag[5], 1.0 - 130.0 / 180.0, 0.01);
        EXPECT_NEAR(afterDrag[250], 1.0 - 40.0 / 180.0, 0.01);
        EXPECT_GT(afterDrag[128], afterDrag[5]);
        EXPECT_LT(afterDrag[128], afterDrag[250]);
        EXPECT_EQ(afterDrag[0], timeAtOpen[0]); // left of the stroke
        EXPECT_EQ(afterDrag[255], timeAtOpen[255]);
    }

    // "r" over the first bar randomizes the whole array and sends it.
    window.moveTo(431, 100);
    const uint8_t r = session.display.keycodeOf(keyR);
    const uint8_t z = session.display.keycodeOf(keyZ);
    const uint8_t shift = session.display.keycodeOf(keyShiftL);
    ASSERT_TRUE(r && z && shift);
    mark = session.handler.edits.size();
    session.display.key(r, true);
    session.display.key(r, false);
    ASSERT_TRUE(session.pumpUntil([&] { return session.handler.edits.size() >= mark + 3 * 256; }));
    session.pump(60ms);
    {
        const auto sent = brackets(session.handler.edits, mark);
        ASSERT_NO_FATAL_FAILURE(expectWholeArray(sent, 0, 256));
        EXPECT_EQ(sent.size(), 256u);
        const auto randomized = hostValues(session.controller(), 0, 256);
        int changed = 0;
        for (size_t i = 0; i < 256; ++i) {
            EXPECT_GE(randomized[i], 0.0);
            EXPECT_LT(randomized[i], 1.0);
            changed += randomized[i] != afterDrag[i];
        }
        EXPECT_GT(changed, 250);
    }

    // Shift+"z" redoes around the ring: past the newest state to the oldest, the array
    // as the window opened with it.
    mark = session.handler.edits.size();
    session.display.key(shift, true);
    session.display.key(z, true);
    session.display.key(z, false);
    session.display.key(shift, false);
    ASSERT_TRUE(session.pumpUntil([&] { return session.handler.edits.size() >= mark + 3 * 256; }));
    session.pump(60ms);
    {
        const auto sent = brackets(session.handler.edits, mark);
        ASSERT_NO_FATAL_FAILURE(expectWholeArray(sent, 0, 256));
        EXPECT_EQ(sent.size(), 256u);
        EXPECT_EQ(hostValues(session.controller(), 0, 256), timeAtOpen);
        EXPECT_EQ(timeAtOpen, hostDefaults(session.controller(), 0, 256));
    }

    // The splash label shows the panel; a left click on the panel hides it. Neither
    // sends anything.
    mark = session.handler.edits.size();
    const VSTGUI::CColor background = window.pixel(20, 300);
    window.click(195, 610);
    // Shown under the pointer, its frame is in highlightMain.
    EXPECT_TRUE(session.pumpUntil([&] { return window.pixel(20, 300) == VSTGUI::CColor(11, 164, 241); }));
    window.screenshot().save(std::string(BRIMLARK_TEST_OUTPUT_DIR) + "/editor-credits.png");
    window.click(600, 300);
    EXPECT_TRUE(session.pumpUntil([&] { return window.pixel(20, 300) == background; }));
    EXPECT_EQ(session.handler.edits.size(), mark);

    // A change from the host side shows in the control's pixels.
    window.moveTo(700, 640);
    const auto dryBefore = window.region(40, 385, 100, 435);
    session.controller()->setParamNormalized(873, 1.0);
    EXPECT_TRUE(session.pumpUntil([&] { return window.region(40, 385, 100, 435) != dryBefore; }));
    session.controller()->setParamNormalized(873, 0.5);
    EXPECT_TRUE(session.pumpUntil([&] { return window.region(40, 385, 100, 435) == dryBefore; }));
    EXPECT_EQ(session.handler.edits.size(), mark); // shown, not sent back

    // Removed and attached again, the window works as before.
    window.close();
    session.pump(30ms);
    EXPECT_EQ(session.runLoop.eventHandlerCount() + session.runLoop.timerCount(), 0u);
    EditorWindow again(session, 100, 100);
    ASSERT_TRUE(again.open());
    mark = session.handler.edits.size();
    again.drag(140, 410, 140, 400, 2);
    EXPECT_EQ(brackets(session.handler.edits, mark).size(), 1u);
}

TEST(LayoutInHost, TwoEditorsOnOneControllerBothFollowEveryChange)
{
    Session session;
    ASSERT_TRUE(session.ok()) << session.module.error();
    session.display.movePointer(0, 0);
    // The second window lies over the lower right of the first, clear of what is read.
    EditorWindow first(session, 0, 0);
    EditorWindow second(session, 320, 350);
    ASSERT_TRUE(first.open());
    ASSERT_TRUE(second.open());

    const auto firstBoxes = first.region(110, 80, 190, 250);
    const auto secondBoxes = second.region(110, 80, 190, 250);
    EXPECT_EQ(firstBoxes, secondBoxes);

    // Panic in the second editor: both show the multipliers at 0.
    const size_t mark = session.handler.edits.size();
    second.click(195, 300);
    second.moveTo(700, 640);
    EXPECT_TRUE(session.pumpUntil([&] { return first.region(110, 80, 190, 250) != firstBoxes; }));
    EXPECT_TRUE(session.pumpUntil([&] { return second.region(110, 80, 190, 250) == first.region(110, 80, 190, 250); }));
    EXPECT_EQ(brackets(session.handler.edits, mark).size(), 6u);

    // A drag in the first editor moves the knob in the second.
    const auto secondWet = second.region(110, 385, 170, 435);
    first.drag(140, 410, 140, 380, 3);
    first.moveTo(300, 300);
    EXPECT_TRUE(session.pumpUntil([&] { return second.region(110, 385, 170, 435) != secondWet; }));
    EXPECT_TRUE(session.pumpUntil([&] { return second.region(110, 385, 170, 435) == first.region(110, 385, 170, 435); }));

    // A change from the host shows in both.
    const auto firstDry = first.region(40, 385, 100, 435);
    session.controller()->setParamNormalized(873, 0.0);
    EXPECT_TRUE(session.pumpUntil([&] {
        return first.region(40, 385, 100, 435) != firstDry &&
               second.region(40, 385, 100, 435) == first.region(40, 385, 100, 435);
    }));
}
