// The editor glue driven through IPlugView as a host drives it. The tests that
// open a window carry the window label; the others need no display.
#include "tests/x11/fakehost.hpp"
#include "tests/x11/testdisplay.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace BrimlarkTest;
using namespace Steinberg;
using namespace std::chrono_literals;

namespace {

// The Host owns the controller's first reference and drops it in its destructor. Each view adds a
// reference of its own, so the controller count reads 2 while a view lives.
struct Host {
    std::vector<std::string> log;
    RecordingController* controller = new RecordingController(&log);
    FakeComponentHandler handler;
    HostRunLoop runLoop;
    FakePlugFrame plugFrame;

    Host()
    {
        // Wiring the handler is what lets begin and end edits from the view reach handler.log in
        // the edit test.
        controller->setComponentHandler(&handler);
        // Without this the frame offers no run loop and attach fails, which
        // WithoutAHostRunLoopTheWindowIsNotOpened checks by clearing it.
        plugFrame.runLoop = &runLoop;
    }
    ~Host() { controller->release(); }

    // The view as createView hands it out: one reference, owned by the caller.
    TestEditor* createView(const ViewRect& size = ViewRect(0, 0, 500, 400))
    {
        return new TestEditor(controller, size);
    }
};

// An X11EmbedWindowID parent arrives as a window id in attached's void* argument; widening through
// uintptr_t keeps the cast well defined.
void* windowArgument(uint32_t id)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(id));
}

TEST(EditorGlue, OnlyX11EmbeddingIsSupported)
{
    Host host;
    TestEditor* view = host.createView();
    IPlugView* plugView = view;
    struct Case {
        FIDString type;
        tresult expected;
    };
    // Only the exact string matches. A longer name, the empty string and null are refused alike.
    for (const Case& c : {Case{"X11EmbedWindowID", kResultTrue}, Case{"HWND", kResultFalse},
                          Case{"NSView", kResultFalse}, Case{"X11EmbedWindowIDs", kResultFalse},
                          Case{"", kResultFalse}, Case{nullptr, kResultFalse}}) {
        // SCOPED_TRACE cannot be given a null C string, so the null case gets a fixed label.
        SCOPED_TRACE(c.type ? c.type : "(null)");
        EXPECT_EQ(plugView->isPlatformTypeSupported(c.type), c.expected);
    }

    // An unsupported type is refused before anything is opened.
    ::testing::internal::CaptureStderr();
    // The type is refused before the id is used. The call must also write an error to stderr and
    // leave opens at zero.
    EXPECT_EQ(plugView->attached(windowArgument(0x200001), "HWND"), kResultFalse);
    EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(view->opens, 0);
    plugView->release();
}

TEST(EditorGlue, AnswersAsAPlugViewAndCountsOneReference)
{
    Host host;
    TestEditor* view = host.createView();
    void* obj = nullptr;
    ASSERT_EQ(view->queryInterface(IPlugView::iid, &obj), kResultOk);
    EXPECT_EQ(obj, static_cast<IPlugView*>(view));
    // Two references: the one from createView and the one queryInterface added.
    EXPECT_EQ(view->getRefCount(), 2);
    static_cast<IPlugView*>(obj)->release();
    // A failed query must clear obj rather than leave the earlier pointer in it.
    EXPECT_EQ(view->queryInterface(IPlugFrame::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);

    // The kit's remember and forget move the same count as the host's addRef and release.
    VSTGUI::IReference* reference = view;
    reference->remember();
    // Both sides move one count: 1, then remember gives 2, addRef gives 3, and forget plus release
    // return it to 1.
    EXPECT_EQ(view->getRefCount(), 2);
    view->addRef();
    EXPECT_EQ(view->getRefCount(), 3);
    reference->forget();
    view->release();
    EXPECT_EQ(view->getRefCount(), 1);
    {
        // SharedPointer takes a reference when built and drops it at the end of the block.
        VSTGUI::SharedPointer<Vst::VSTGUIEditor> kept(view);
        EXPECT_EQ(view->getRefCount(), 2);
    }
    EXPECT_EQ(view->getRefCount(), 1);

    // The view holds the controller until the last reference goes, through either side.
    const int controllerReferences = host.controller->getRefCount();
    // One reference from the Host's new and one held by the view.
    EXPECT_EQ(controllerReferences, 2);
    EXPECT_EQ(view->getController(), host.controller);
    EXPECT_TRUE(host.log.empty());
    // Dropping the last reference from the kit side runs the same teardown as release. The
    // controller logs "destroyed" with this view and loses the view's reference.
    reference->forget();
    EXPECT_EQ(host.log, std::vector<std::string>{"destroyed"});
    EXPECT_EQ(host.controller->destroyedEditor, static_cast<Vst::EditorView*>(view));
    EXPECT_EQ(host.controller->getRefCount(), controllerReferences - 1);
}

TEST(EditorGlue, AViewWithoutControllerStillLivesAndDies)
{
    // A null controller is allowed; begin and end edits then have nowhere to go and must not
    // crash.
    auto* view = new TestEditor(nullptr, ViewRect(0, 0, 10, 10));
    EXPECT_EQ(view->getController(), nullptr);
    view->beginEdit(3); // nothing to tell
    view->endEdit(3);
    // release returns the remaining count, and 0 means the view freed itself.
    EXPECT_EQ(view->release(), 0u);
}

TEST(EditorGlue, SizesAreKeptAndGivenBack)
{
    Host host;
    TestEditor* view = host.createView(ViewRect(0, 0, 1278, 650));
    ViewRect size;
    EXPECT_EQ(view->getSize(&size), kResultTrue);
    EXPECT_EQ(size.getWidth(), 1278);
    EXPECT_EQ(size.getHeight(), 650);
    // Null pointers are answered with kInvalidArgument instead of being dereferenced.
    EXPECT_EQ(view->getSize(nullptr), kInvalidArgument);
    EXPECT_EQ(view->onSize(nullptr), kInvalidArgument);

    ViewRect other(5, 6, 305, 206);
    // onSize stores the whole rectangle, offset included, so left 5 and bottom 206 come back
    // unchanged.
    EXPECT_EQ(view->onSize(&other), kResultTrue);
    EXPECT_EQ(view->getSize(&size), kResultTrue);
    EXPECT_EQ(size.left, 5);
    EXPECT_EQ(size.bottom, 206);
    // Resizing is refused as a user action even though onSize accepts a new size from the host.
    EXPECT_EQ(view->canResize(), kResultFalse);
    view->release();
}

TEST(EditorGlue, EditsOfTheKitReachTheHostThroughTheController)
{
    Host host;
    TestEditor* view = host.createView();
    // The path the controls take: their frame, then the frame's editor interface.
    auto* frame = new VSTGUI::CFrame(VSTGUI::CRect(0, 0, 10, 10), view);
    frame->beginEdit(17);
    frame->endEdit(17);
    VSTGUI::VSTGUIEditorInterface* editor = view;
    editor->beginEdit(876);
    editor->endEdit(876);
    EXPECT_EQ(host.handler.log, (std::vector<std::string>{"begin 17", "end 17", "begin 876", "end 876"}));
    // The frame is a kit object with its own count, so it is dropped with forget, apart from the
    // view's release.
    frame->forget();
    view->release();
}

// Sets DISPLAY for the life of the object (unsets it for null).
class DisplayVariable {
public:
    explicit DisplayVariable(const char* value)
    {
        // The old value is copied now, because a later setenv may overwrite the string getenv
        // returned.
        if (const char* old = std::getenv("DISPLAY"))
            previous = old;
        value ? ::setenv("DISPLAY", value, 1) : ::unsetenv("DISPLAY");
    }
    ~DisplayVariable() { previous ? ::setenv("DISPLAY", previous->c_str(), 1) : ::unsetenv("DISPLAY"); }

private:
    // Empty means DISPLAY was unset at construction, so the destructor unsets it again.
    std::optional<std::string> previous;
};

TEST(EditorGlue, AWindowThatCannotOpenFailsTheAttachCleanly)
{
    // With DISPLAY unset no X connection can be made, so attach must fail and say why on stderr.
    DisplayVariable noDisplay(nullptr);
    Host host;
    TestEditor* view = host.createView();
    view->setFrame(&host.plugFrame);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(view->attached(windowArgument(0x200001), kPlatformTypeX11EmbedWindowID), kResultFalse);
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("DISPLAY"), std::string::npos) << message;
    EXPECT_NE(message.find("editor window could not be opened"), std::string::npos) << message;

    // Nothing was shown, resized or started, and the half-made frame is gone.
    EXPECT_TRUE(host.plugFrame.resizes.empty());
    EXPECT_TRUE(host.runLoop.events.empty());
    EXPECT_TRUE(host.runLoop.timers.empty());
    EXPECT_FALSE(view->isIdleTimerRunning());
    EXPECT_EQ(view->getFrame(), nullptr);
    EXPECT_FALSE(view->isAttached());
    EXPECT_TRUE(host.log.empty());

    // Teardown follows the host's usual order after a failed attach too: frame first, then
    // removed, which still returns kResultOk.
    view->setFrame(nullptr);
    EXPECT_EQ(view->removed(), kResultOk);
    view->release();
    // The fakes' reference counts must read 1 once the view is released.
    EXPECT_EQ(host.runLoop.references, 1);
    EXPECT_EQ(host.plugFrame.references, 1);
}

class EditorWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Window tests fail, rather than skip, when no X display can be reached.
        ASSERT_TRUE(display.ok()) << "window tests need an X display";
        parent = display.makeParent(50, 50, 700, 500);
    }

    bool drawnOnScreen(const VSTGUI::CColor& colour, int x, int y)
    {
        return host.runLoop.runUntil([&] {
            const xcb_window_t child = display.children(parent).empty() ? 0 : display.children(parent)[0];
            return child && display.pixel(child, x, y) == colour;
        });
    }

    TestDisplay display;
    xcb_window_t parent = 0;
    // Declared last, so it is destroyed first, while display and its parent window still exist.
    Host host;
};

TEST_F(EditorWindow, TheHostsSequenceOpensDrivesAndClosesTheWindow)
{
    TestEditor* view = host.createView(ViewRect(0, 0, 500, 400));
    IPlugView* plugView = view;
    ASSERT_EQ(plugView->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
    ASSERT_EQ(plugView->setFrame(&host.plugFrame), kResultTrue);
    // The host's order: check the type, give the frame, then attach to the parent window's id.
    ASSERT_EQ(plugView->attached(windowArgument(parent), kPlatformTypeX11EmbedWindowID), kResultTrue);

    // The host learns the frame's size, which overrides the one the view started with.
    ASSERT_EQ(host.plugFrame.resizes.size(), 1u);
    // 320x200, not the 500x400 the view was made with: the frame's size wins and is reported once
    // through the plug frame.
    EXPECT_EQ(host.plugFrame.resizes[0].getWidth(), 320);
    EXPECT_EQ(host.plugFrame.resizes[0].getHeight(), 200);
    ViewRect size;
    plugView->getSize(&size);
    EXPECT_EQ(size.getWidth(), 320);
    EXPECT_EQ(size.getHeight(), 200);
    EXPECT_EQ(host.log, std::vector<std::string>{"attached"});

    // The X connection and the idle timer at the rate the editor chose run on the host's loop.
    EXPECT_EQ(host.runLoop.events.size(), 1u);
    ASSERT_EQ(host.runLoop.timers.size(), 1u);
    EXPECT_EQ(host.runLoop.timers[0].interval, 16u);
    EXPECT_TRUE(view->isIdleTimerRunning());
    // The X server creates the child asynchronously, so the test polls until it appears.
    ASSERT_TRUE(TestDisplay::eventually([&] { return display.children(parent).size() == 1; }));
    EXPECT_EQ(display.geometry(display.children(parent)[0]), VSTGUI::CRect(0, 0, 320, 200));

    // A view marked dirty is redrawn by the idle timer alone.
    CountingView* counted = view->view;
    ASSERT_TRUE(host.runLoop.runUntil([&] { return counted->draws > 0; }));
    // Running for 100 ms with a predicate that is never true lets pending draws settle, so the
    // count read next is stable before setDirty.
    host.runLoop.runUntil([] { return false; }, 100ms);
    const int draws = counted->draws;
    counted->setDirty(true);
    // Only the host loop runs here, so a rise in draws within 2 s shows that the idle timer
    // redraws dirty views.
    EXPECT_TRUE(host.runLoop.runUntil([&] { return counted->draws > draws; }, 2s));

    // A second attach while attached is refused.
    ::testing::internal::CaptureStderr();
    // Refused while attached: an error goes to stderr and no second timer is registered.
    EXPECT_EQ(plugView->attached(windowArgument(parent), kPlatformTypeX11EmbedWindowID), kResultFalse);
    EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(host.runLoop.timers.size(), 1u);

    // The host takes the frame away first, then removes the view: everything leaves its loop.
    ASSERT_EQ(plugView->setFrame(nullptr), kResultTrue);
    // Removing unregisters the event source and the timer, closes the window exactly once, and
    // drops the frame.
    ASSERT_EQ(plugView->removed(), kResultOk);
    EXPECT_TRUE(host.runLoop.events.empty());
    EXPECT_TRUE(host.runLoop.timers.empty());
    EXPECT_EQ(view->closes, 1);
    EXPECT_EQ(view->getFrame(), nullptr);
    EXPECT_FALSE(view->isIdleTimerRunning());
    EXPECT_TRUE(TestDisplay::eventually([&] { return display.children(parent).empty(); }));
    EXPECT_EQ(host.log, (std::vector<std::string>{"attached", "removed"}));
    EXPECT_EQ(host.runLoop.references, 1);
    EXPECT_EQ(host.plugFrame.references, 1);

    // The final release returns 0, and the controller's last log entry is "destroyed".
    EXPECT_EQ(plugView->release(), 0u);
    EXPECT_EQ(host.log.back(), "destroyed");
}

TEST_F(EditorWindow, RemovedAndAttachedAgainGivesAWorkingWindow)
{
    TestEditor* view = host.createView();
    view->setFrame(&host.plugFrame);
    ASSERT_EQ(view->attached(windowArgument(parent), kPlatformTypeX11EmbedWindowID), kResultTrue);
    ASSERT_TRUE(host.runLoop.runUntil([&] { return view->view->draws > 0; }));
    ASSERT_EQ(view->removed(), kResultOk);

    ASSERT_EQ(view->attached(windowArgument(parent), kPlatformTypeX11EmbedWindowID), kResultTrue);
    // Each attach opens the window again and reports the frame's size to the host again, giving
    // two of each, while still registering only one event source and one timer.
    EXPECT_EQ(view->opens, 2);
    EXPECT_EQ(host.plugFrame.resizes.size(), 2u);
    EXPECT_EQ(host.runLoop.events.size(), 1u);
    EXPECT_EQ(host.runLoop.timers.size(), 1u);
    EXPECT_TRUE(host.runLoop.runUntil([&] { return view->view->draws > 0; }));

    // Resizing from the host reaches the window.
    ViewRect bigger(0, 0, 400, 300);
    // onSize while attached must change the X window's geometry, which is polled because the
    // server applies it asynchronously.
    EXPECT_EQ(view->onSize(&bigger), kResultTrue);
    EXPECT_TRUE(TestDisplay::eventually(
        [&] { return display.geometry(display.children(parent).at(0)) == VSTGUI::CRect(0, 0, 400, 300); }));

    view->setFrame(nullptr);
    view->removed();
    EXPECT_TRUE(host.runLoop.timers.empty());
    EXPECT_TRUE(host.runLoop.events.empty());
    view->release();
}

TEST_F(EditorWindow, WithoutAHostRunLoopTheWindowIsNotOpened)
{
    // With no run loop offered by the plug frame, attach fails before anything is shown or started
    // and names the run loop on stderr.
    host.plugFrame.runLoop = nullptr;
    TestEditor* view = host.createView();
    view->setFrame(&host.plugFrame);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(view->attached(windowArgument(parent), kPlatformTypeX11EmbedWindowID), kResultFalse);
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("run loop"), std::string::npos) << message;
    EXPECT_TRUE(host.plugFrame.resizes.empty());
    EXPECT_FALSE(view->isIdleTimerRunning());
    EXPECT_EQ(view->removed(), kResultOk);
    view->release();
}

} // namespace
