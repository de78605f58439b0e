// The real editor and controller, linked directly, in a host window: what ten rounds
// of opening and closing leave behind. Run in the AddressSanitizer tree, LeakSanitizer
// checks at exit that nothing of them is left.
#include "plugin/controller.hpp"
#include "tests/gui/scratch.hpp"
#include "tests/host/testhost.hpp"
#include "tests/x11/testdisplay.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Steinberg;
using BrimlarkTest::TestDisplay;

namespace {

// Opens the editor ten times from one controller, embeds it in an X11 parent window, waits until
// it draws the background colour from a style file in a scratch config folder, then removes and
// releases it. A controller subclass counts editor destructions so each round can check that
// exactly one editor was torn down. After the loop, the test checks that the run loop, frame,
// handler and host are each held by only the test's own reference.
class CountingController : public Synth::Controller {
public:
    int destroyed = 0;
    // Forwards to the base after counting, so the controller still drops the editor from its list.
    void editorDestroyed(Vst::EditorView* editor) override
    {
        ++destroyed;
        Synth::Controller::editorDestroyed(editor);
    }
};

TEST(EditorRounds, TenOpenAndCloseRoundsLeaveNothingBehind)
{
    TestDisplay display;
    ASSERT_TRUE(display.ok()) << "window tests need an X display";
    const xcb_window_t parent = display.makeParent(20, 20, 1300, 700);

    BrimlarkTest::Environment env;
    BrimlarkTest::ScratchFolder config;
    // Pointing the config home at the scratch folder makes the editor read this style file, whose
    // background is the colour the pixel check waits for.
    env.set("XDG_CONFIG_HOME", config.path().string());
    std::filesystem::create_directories(config.path() / "PelmorPlugins/style");
    std::ofstream(config.path() / "PelmorPlugins/style/style.json") << R"({"background": "#336699"})";

    TestHost::HostApplication host;
    TestHost::ComponentHandler handler;
    TestHost::RunLoop runLoop;
    TestHost::PlugFrame plugFrame;
    plugFrame.runLoop = &runLoop;
    auto* controller = new CountingController;
    ASSERT_EQ(controller->initialize(static_cast<Vst::IHostApplication*>(&host)), kResultOk);
    controller->setComponentHandler(&handler);

    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        IPlugView* view = controller->createView("editor");
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(controller->editors.size(), 1u);
        ASSERT_EQ(view->setFrame(&plugFrame), kResultTrue);
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(parent)),
                                 kPlatformTypeX11EmbedWindowID),
                  kResultTrue);
        // Exactly one child of the parent, painted with the style's colour at (100, 100), shows
        // the editor attached and drew with the loaded style.
        ASSERT_TRUE(runLoop.runUntil([&] {
            const auto children = display.children(parent);
            return children.size() == 1 && display.pixel(children[0], 100, 100) == VSTGUI::CColor(0x33, 0x66, 0x99);
        }));
        // Values still reach the open editor through the controller.
        EXPECT_EQ(controller->setParamNormalized(3, 0.1 * round), kResultOk);
        // Removed, then frame cleared, then released; the release must drop the last reference.
        ASSERT_EQ(view->removed(), kResultOk);
        view->setFrame(nullptr);
        ASSERT_EQ(view->release(), 0u);
        EXPECT_TRUE(controller->editors.empty());
        EXPECT_EQ(controller->destroyed, round + 1);
    }
    // Nothing registered with the run loop may outlive the editors.
    EXPECT_EQ(runLoop.eventHandlerCount(), 0u);
    EXPECT_EQ(runLoop.timerCount(), 0u);
    EXPECT_EQ(runLoop.refs(), 1u);
    EXPECT_EQ(plugFrame.refs(), 1u);
    EXPECT_EQ(controller->getRefCount(), 1);
    // The handler is detached before terminate so the final release leaves the handler with only
    // the test's reference.
    controller->setComponentHandler(nullptr);
    controller->terminate();
    EXPECT_EQ(controller->release(), 0u);
    EXPECT_EQ(handler.refs(), 1u);
    EXPECT_EQ(host.refs(), 1u);
}

} // namespace
