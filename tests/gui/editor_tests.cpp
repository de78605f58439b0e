// The editor base and the array control with the real controller and a recording
// component handler, without a display: the frame is built but its window never opens.
#include "gui/plugeditor.hpp"
#include "plugin/controller.hpp"
#include "tests/gui/scratch.hpp"
#include "tests/host/testhost.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

using namespace Steinberg;
using namespace Steinberg::Vst;
using BrimlarkTest::Environment;
using BrimlarkTest::ScratchFolder;
using TestHost::Edit;

namespace {

// A control that counts its redraw requests.
class TestControl : public VSTGUI::CControl {
public:
    // The tag is the parameter id that the editor's control map uses.
    TestControl(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag)
        : CControl(size, listener, tag)
    {
    }
    // Nothing is painted, since these tests never open a window.
    void draw(VSTGUI::CDrawContext*) override {}
    VSTGUI::CView* newCopy() const override { return new TestControl(*this); }
    // Each redraw request is counted before it is passed on, so the tests can tell whether an
    // update redrew the control.
    void invalid() override
    {
        ++invalidations;
        CControl::invalid();
    }
    int invalidations = 0;
};

// This is the array control with the same redraw counter. It keeps the base constructors, which
// take the editor, the rectangle, the ids, the values and the defaults.
class TestArray : public VSTGUI::ArrayControl {
public:
    using ArrayControl::ArrayControl;
    void draw(VSTGUI::CDrawContext*) override {}
    VSTGUI::CView* newCopy() const override { return new TestArray(*this); }
    void invalid() override
    {
        ++invalidations;
        ArrayControl::invalid();
    }
    int invalidations = 0;
};

// Returns count consecutive ids from first; for example, ids(10, 4) is {10, 11, 12, 13}.
std::vector<uint32_t> ids(uint32_t first, uint32_t count)
{
    std::vector<uint32_t> result;
    for (uint32_t i = 0; i < count; ++i)
        result.push_back(first + i);
    return result;
}

// The real editor with a small layout of its own: a knob-like control bound to id 5, a
// control with tag 0, an array control over ids 10 to 13 and a plain view.
class TestEditor : public Editor {
public:
    using Editor::Editor;

    // Counts how often open lays out the frame. It returns prepareResult so a test can make open
    // fail.
    bool prepareUI() override
    {
        ++prepared;
        // The editor is the listener, so the knob's edits reach the editor's valueChanged.
        knob = new TestControl(VSTGUI::CRect(10, 10, 60, 60), this, 5);
        frame->addView(knob);
        addToControlMap(5, knob);
        // A tag of 0 that is never put into the control map; the right-click test expects no menu
        // for it.
        untagged = new TestControl(VSTGUI::CRect(70, 10, 120, 60), this, 0);
        frame->addView(untagged);
        // This array control covers ids 10 to 13 with the values 0.1 to 0.4 and defaults of 0.5.
        bars = new TestArray(this, VSTGUI::CRect(10, 100, 210, 200), ids(10, 4), {0.1, 0.2, 0.3, 0.4},
                             {0.5, 0.5, 0.5, 0.5});
        frame->addView(bars);
        addToArrayControlMap(bars);
        // The plain view at (300, 10) is what the right-click case "a plain view" presses on.
        frame->addView(new VSTGUI::CView(VSTGUI::CRect(300, 10, 350, 60)));
        return prepareResult;
    }

    // Exposes the editor's frame, which is null before open and after close.
    VSTGUI::CFrame* currentFrame() const { return frame; }

    int prepared = 0;
    bool prepareResult = true;
    TestControl* knob = nullptr;
    TestControl* untagged = nullptr;
    TestArray* bars = nullptr;
};

class CountingController : public Synth::Controller {
public:
    int destroyed = 0;
    // Counts the calls and then forwards each one, so the controller still drops the editor from
    // its list.
    void editorDestroyed(EditorView* editor) override
    {
        ++destroyed;
        Synth::Controller::editorDestroyed(editor);
    }
};

class EditorTest : public ::testing::Test {
protected:
    // A scratch config folder holds an empty style file. DISPLAY is unset so that no test can
    // reach an X server.
    void SetUp() override
    {
        // No user's style file, and no message about a missing one.
        env.set("XDG_CONFIG_HOME", config.path().string());
        std::filesystem::create_directories(config.path() / "PelmorPlugins/style");
        std::ofstream(config.path() / "PelmorPlugins/style/style.json") << "{}";
        env.unset("DISPLAY");

        controller = new CountingController;
        ASSERT_EQ(controller->initialize(static_cast<IHostApplication*>(&hostApplication)), kResultOk);
        ASSERT_EQ(controller->setComponentHandler(&handler), kResultOk);
        // The handler's reference count once the controller holds it; the menu test checks that no
        // request leaves an extra reference behind.
        handlerReferences = handler.refs();
    }
    // The handler is unset before terminate, and release drops the fixture's own reference to the
    // controller.
    void TearDown() override
    {
        controller->setComponentHandler(nullptr);
        controller->terminate();
        controller->release();
    }

    // An editor the controller knows, as createView makes it, opened without a window.
    TestEditor* openEditor()
    {
        // The editor is pushed onto the controller's list by hand, as createView would, so that
        // controller echoes reach it. open is given no parent window, and its stderr output is
        // captured and thrown away.
        auto* editor = new TestEditor(controller);
        controller->editors.push_back(editor);
        ::testing::internal::CaptureStderr();
        const bool opened = editor->open(nullptr, VSTGUI::PlatformType::kDefaultNative);
        ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(opened);
        EXPECT_NE(editor->currentFrame(), nullptr);
        return editor;
    }

    // Only the perform calls are kept; begin and end calls are filtered out.
    std::vector<Edit> performs() const
    {
        std::vector<Edit> result;
        for (const Edit& e : handler.edits)
            if (e.kind == Edit::perform)
                result.push_back(e);
        return result;
    }

    Environment env;
    ScratchFolder config;
    TestHost::HostApplication hostApplication;
    TestHost::ComponentHandler handler;
    uint32 handlerReferences = 0;
    CountingController* controller = nullptr;
};

TEST_F(EditorTest, TheControllersEditorHasItsSizeTableAndPaletteBeforeItOpens)
{
    // The style file is rewritten before createView, so the palette that createView gives the
    // editor has this background.
    std::ofstream(config.path() / "PelmorPlugins/style/style.json") << R"({"background": "#102030"})";
    IPlugView* view = controller->createView("editor");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(controller->editors.size(), 1u);
    Editor* editor = controller->editors[0];
    EXPECT_EQ(static_cast<IPlugView*>(editor), view);
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultTrue);
    EXPECT_EQ(size.left, 0);
    EXPECT_EQ(size.top, 0);
    EXPECT_EQ(size.getWidth(), 1278);
    EXPECT_EQ(size.getHeight(), 650);
    EXPECT_EQ(editor->palette.background, VSTGUI::CColor(0x10, 0x20, 0x30, 255));
    ASSERT_NE(editor->param, nullptr);
    const Synth::GlobalParameter table;
    // A few ids are checked against a table built separately, to show the editor's param gives the
    // same defaults.
    for (int32 id : {0, 300, 852, 864, 876})
        EXPECT_EQ(editor->param->getDefaultNormalized(id), table.getDefaultNormalized(id)) << id;
    // Until open is called, the editor has no frame.
    EXPECT_EQ(editor->getFrame(), nullptr);
    EXPECT_EQ(editor->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);

    // The host's reference alone keeps it; its end takes it out of the list.
    EXPECT_EQ(view->release(), 0u);
    EXPECT_TRUE(controller->editors.empty());
    EXPECT_EQ(controller->destroyed, 1);
}

// With only a trivial layout, the base editor reports 512 by 512 and has no parameter table.
TEST_F(EditorTest, TheBaseAloneIsHalfAKilopixelSquare)
{
    struct Bare : PlugEditor {
        using PlugEditor::PlugEditor;
        bool prepareUI() override { return true; }
    };
    auto* bare = new Bare(controller);
    ViewRect size;
    bare->getSize(&size);
    EXPECT_EQ(size.getWidth(), 512);
    EXPECT_EQ(size.getHeight(), 512);
    EXPECT_EQ(bare->param, nullptr);
    // This is the only reference, so release frees the editor.
    bare->release();
}

TEST_F(EditorTest, OpeningBuildsTheFrameOnceWithThePalettesBackground)
{
    TestEditor* editor = openEditor();
    VSTGUI::CFrame* frame = editor->currentFrame();
    EXPECT_EQ(editor->prepared, 1);
    EXPECT_EQ(frame->getViewSize(), VSTGUI::CRect(0, 0, 1278, 650));
    EXPECT_EQ(frame->getBackgroundColor(), editor->palette.background);
    EXPECT_EQ(frame->getEditor(), static_cast<VSTGUI::VSTGUIEditorInterface*>(editor));
    // The idle rate is checked as 16.
    EXPECT_EQ(editor->getIdleRate(), 16);
    // A second open fails and leaves both the frame and the layout as they were.
    EXPECT_FALSE(editor->open(nullptr, VSTGUI::PlatformType::kDefaultNative));
    EXPECT_EQ(editor->prepared, 1);
    EXPECT_EQ(editor->currentFrame(), frame);

    // What the layout answers is what open answers.
    editor->close();
    EXPECT_EQ(editor->currentFrame(), nullptr);
    // The next open builds the frame again, and this time its layout reports failure.
    editor->prepareResult = false;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(editor->open(nullptr, VSTGUI::PlatformType::kDefaultNative));
    ::testing::internal::GetCapturedStderr();
    editor->close();
    editor->release();
}

// Each case sends its value to the knob's id 5 and to id 12, which is element 2 of the bars, and
// each case starts from the value the previous one left. Values are clamped, so 1.7 shows 1 and
// -0.2 shows 0. A NaN is ignored. A value that clamps to what is already shown, such as 1.3 after
// 1.0, causes no redraw.
TEST_F(EditorTest, UpdatesAreShownWithinRangeAndSendNothing)
{
    TestEditor* editor = openEditor();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double sent;
        float shown;
        int redraws;
    };
    // A NaN, which the controller's parameter refuses, is not shown either.
    for (const Case& c : {Case{0.25, 0.25f, 1}, Case{nan, 0.25f, 0}, Case{1.7, 1.f, 1}, Case{nan, 1.f, 0},
                          Case{-0.2, 0.f, 1}, Case{1.0, 1.f, 1}, Case{1.0, 1.f, 0}, Case{1.3, 1.f, 0}}) {
        SCOPED_TRACE(c.sent);
        const int knobRedraws = editor->knob->invalidations;
        const int barRedraws = editor->bars->invalidations;
        editor->updateUI(5, c.sent);
        EXPECT_EQ(editor->knob->getValueNormalized(), c.shown);
        EXPECT_EQ(editor->knob->invalidations, knobRedraws + c.redraws);
        editor->updateUI(12, c.sent);
        EXPECT_EQ(editor->bars->value[2], static_cast<double>(c.shown));
        EXPECT_EQ(editor->bars->invalidations, barRedraws + c.redraws);
    }
    EXPECT_EQ(editor->bars->value, (std::vector<double>{0.1, 0.2, 1.0, 0.4}));

    // An id nobody shows changes and redraws nothing.
    const int knobRedraws = editor->knob->invalidations;
    const int barRedraws = editor->bars->invalidations;
    // None of these ids is bound in this layout. Tag 0 belongs only to the untagged control, which
    // is not in the map.
    for (ParamID id : {ParamID(0), ParamID(9), ParamID(14), ParamID(876), ParamID(0xFFFFFFFF)})
        editor->updateUI(id, 0.9);
    EXPECT_EQ(editor->knob->invalidations, knobRedraws);
    EXPECT_EQ(editor->bars->invalidations, barRedraws);
    EXPECT_EQ(editor->bars->value, (std::vector<double>{0.1, 0.2, 1.0, 0.4}));

    // An element id beyond the control's values still redraws it.
    editor->bars->value.resize(2);
    editor->updateUI(13, 0.7);
    EXPECT_EQ(editor->bars->value, (std::vector<double>{0.1, 0.2}));
    EXPECT_EQ(editor->bars->invalidations, barRedraws + 1);

    // Updates from the controller only change what is shown; they never send edits to the host.
    EXPECT_TRUE(handler.edits.empty());
    editor->release();
}

// A host that keeps values, normalized or plain, in single precision sends the array's own
// edits back rounded: that is no change. Anything further off, or for an element not sent, is one.
TEST_F(EditorTest, AnArrayControlsOwnValueComingBackIsNoChange)
{
    TestEditor* editor = openEditor();
    TestArray* bars = editor->bars;
    // Element 1 is sent as 0.2, once. That value is what later echoes are compared with.
    bars->updateValueAt(1);
    ASSERT_EQ(performs().size(), 1u);
    const float nearest = static_cast<float>(0.2);
    // As Ardour keeps it: the plain value in single precision, a step off.
    const double plainStep = controller->plainParamToNormalized(
        11, std::nextafter(static_cast<float>(controller->normalizedParamToPlain(11, 0.2)), 1e9f));
    ASSERT_NE(plainStep, 0.2);
    struct Case {
        const char* name;
        ParamID id;
        double sent;
        double shown;
    };
    const Case cases[] = {
        {"the nearest float", 11, nearest, 0.2},
        {"four steps up", 11, std::nextafter(std::nextafter(std::nextafter(std::nextafter(nearest, 1.f), 1.f), 1.f), 1.f),
         0.2},
        {"one step down", 11, std::nextafter(nearest, 0.f), 0.2},
        {"the plain value a step up", 11, plainStep, 0.2},
        {"the same float for an element never sent", 12, static_cast<float>(0.3), static_cast<float>(0.3)},
        {"further off", 11, 0.2 + 1e-6, 0.2 + 1e-6},
        // The host's own value replaced what was sent: the old value is no echo any more.
        {"the nearest float again", 11, nearest, nearest},
    };
    // The cases run in order and each starts from what the previous case left. The control redraws
    // only when the shown value changes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int redraws = bars->invalidations;
        const double before = bars->value[c.id - 10];
        editor->updateUI(c.id, c.sent);
        EXPECT_EQ(bars->value[c.id - 10], c.shown);
        EXPECT_EQ(bars->invalidations, redraws + (c.shown != before ? 1 : 0));
    }
    EXPECT_EQ(performs().size(), 1u);
    editor->release();
}

// Two editors are open on one controller, to show that a change made in one reaches the other.
TEST_F(EditorTest, AControlsChangeReachesTheHostOnceInsideItsEdit)
{
    TestEditor* editor = openEditor();
    TestEditor* other = openEditor();
    TestControl* knob = editor->knob;
    // The host receives one begin, a perform for each valueChanged, and one end.
    knob->beginEdit();
    knob->setValueNormalized(0.25f);
    knob->valueChanged();
    knob->setValueNormalized(0.75f);
    knob->valueChanged();
    knob->endEdit();
    EXPECT_EQ(handler.edits, (std::vector<Edit>{{Edit::begin, 5, 0.0},
                                                {Edit::perform, 5, 0.25},
                                                {Edit::perform, 5, 0.75},
                                                {Edit::end, 5, 0.0}}));
    // The echo through the controller shows the value in both editors without a second edit.
    EXPECT_EQ(controller->getParamNormalized(5), 0.75);
    EXPECT_EQ(knob->getValueNormalized(), 0.75f);
    EXPECT_EQ(other->knob->getValueNormalized(), 0.75f);

    // The form with an id sends the same two calls.
    handler.edits.clear();
    // The form with an id records a lone perform with no begin or end, and it sets the
    // controller's value.
    editor->valueChanged(ParamID(0), 0.5);
    EXPECT_EQ(handler.edits, (std::vector<Edit>{{Edit::perform, 0, 0.5}}));
    EXPECT_EQ(controller->getParamNormalized(0), 0.5);
    other->release();
    editor->release();
}

TEST_F(EditorTest, AnArrayControlSendsEveryElementInsideItsOwnEdit)
{
    TestEditor* editor = openEditor();
    TestArray* bars = editor->bars;
    bars->value = {0.9, 0.8, 0.7, 0.6};
    // Each element is sent as its own begin, perform and end, in id order from 10 to 13.
    bars->updateValue();
    std::vector<Edit> expected;
    for (uint32 i = 0; i < 4; ++i) {
        expected.push_back({Edit::begin, 10 + i, 0.0});
        expected.push_back({Edit::perform, 10 + i, bars->value[i]});
        expected.push_back({Edit::end, 10 + i, 0.0});
    }
    EXPECT_EQ(handler.edits, expected);
    EXPECT_EQ(bars->value, (std::vector<double>{0.9, 0.8, 0.7, 0.6}));
    for (uint32 i = 0; i < 4; ++i)
        EXPECT_EQ(controller->getParamNormalized(10 + i), bars->value[i]);

    // Out of range, with lists of different lengths, or without an editor: nothing goes.
    handler.edits.clear();
    // Index 4 lies past the four ids. The next send has five values for four ids, and the last one
    // has no editor; none of them reaches the host.
    bars->updateValueAt(4);
    bars->value.push_back(0.1);
    bars->updateValue();
    bars->value.pop_back();
    bars->editor = nullptr;
    bars->updateValueAt(0);
    EXPECT_TRUE(handler.edits.empty());
    // The editor link is restored before release.
    bars->editor = editor;

    // A control outside any frame sends nothing.
    auto* loose = new TestArray(editor, VSTGUI::CRect(0, 0, 10, 10), ids(20, 2), {0.3, 0.4}, {0, 0});
    EXPECT_EQ(loose->getTag(), -1);
    EXPECT_EQ(loose->getListener(), nullptr);
    loose->updateValue();
    EXPECT_TRUE(handler.edits.empty());
    // This drops the only reference, which frees the control.
    loose->forget();
    editor->release();
}

TEST_F(EditorTest, TheMapsHoldOneReferencePerControlAndReplaceByIdOrFirstId)
{
    TestEditor* editor = openEditor();
    // Two controls with the same id 7, to test replacing one with the other in the map.
    auto* first = new TestControl(VSTGUI::CRect(0, 0, 1, 1), editor, 7);
    auto* second = new TestControl(VSTGUI::CRect(0, 0, 1, 1), editor, 7);
    editor->addToControlMap(7, first);
    // The map holds one reference and the creator holds the other.
    EXPECT_EQ(first->getNbReference(), 2);
    // The new control under id 7 makes the map release first.
    editor->addToControlMap(7, second);
    EXPECT_EQ(first->getNbReference(), 1);
    EXPECT_EQ(editor->controlMap.at(7), second);
    second->forget(); // the creator's; the map keeps it
    EXPECT_EQ(second->getNbReference(), 1);

    // A new array control under the same first id takes every entry of the one it replaces.
    TestArray* old = editor->bars;
    old->remember();
    // The shorter control shares first id 10. It replaces the old control's entries for 10 to 13
    // and covers only 10 and 11, so 12 is no longer mapped.
    auto* shorter = new TestArray(editor, VSTGUI::CRect(0, 0, 1, 1), ids(10, 2), {0, 0}, {0, 0});
    editor->addToArrayControlMap(shorter);
    shorter->forget();
    EXPECT_EQ(old->getNbReference(), 2); // the test's and the old frame's
    EXPECT_EQ(editor->arrayControlOwners.at(10), shorter);
    EXPECT_EQ(editor->arrayControlMap.at(11), shorter);
    EXPECT_EQ(editor->arrayControlMap.count(12), 0u);
    editor->updateUI(12, 0.5); // an id of the released control alone: nothing to reach
    EXPECT_EQ(old->value[2], 0.3);

    // Releasing the editor drops the map references and the frame. Each control is left with only
    // the test's reference, which the two forgets then free.
    editor->release();
    EXPECT_EQ(first->getNbReference(), 1);
    EXPECT_EQ(old->getNbReference(), 1);
    first->forget();
    old->forget();
}

TEST_F(EditorTest, ControlsThatOutliveTheirEditorForgetIt)
{
    TestEditor* editor = openEditor();
    TestControl* knob = editor->knob;
    TestArray* bars = editor->bars;
    // The test takes its own references so both pointers can still be read after the editor is
    // gone.
    knob->remember();
    bars->remember();
    // Released without removed: the editor closes its frame itself.
    EXPECT_EQ(editor->release(), 0u);
    EXPECT_TRUE(controller->editors.empty());
    EXPECT_EQ(controller->destroyed, 1);
    EXPECT_EQ(knob->getFrame(), nullptr);
    EXPECT_EQ(knob->getListener(), nullptr);
    EXPECT_EQ(bars->editor, nullptr);
    knob->forget();
    bars->forget();
    // Tearing the editor down sends nothing to the host.
    EXPECT_TRUE(handler.edits.empty());
}

TEST_F(EditorTest, ARightClickAsksTheHostForTheMenuOfTheParameterUnderIt)
{
    TestEditor* editor = openEditor();
    VSTGUI::CFrame* frame = editor->currentFrame();
    TestHost::ContextMenu menu;
    using namespace VSTGUI;

    // offersMenus says whether the handler offers the menu interface at all, and givesMenu whether
    // it returns a menu. asks is whether a request is expected, and id is the parameter the
    // request names.
    struct Case {
        const char* name;
        CPoint where;
        int32_t buttons;
        bool offersMenus;
        bool givesMenu;
        bool asks;
        ParamID id;
        CMouseEventResult result;
    };
    // The host's menu takes the release, so the press is not kept for a view.
    const CMouseEventResult menuShown = kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // A request is made only for a lone right button, with any keyboard modifiers, over a mapped
    // control. The array control is asked for with id 0xFFFFFFFF. If no menu comes back, the press
    // is left unhandled.
    const Case cases[] = {
        {"right on the knob", {12.9, 30.2}, kRButton, true, true, true, 5, menuShown},
        {"with shift", {20, 20}, kRButton | kShift, true, true, true, 5, menuShown},
        {"with control, as a double click", {20, 20}, kRButton | kControl | kDoubleClick, true, true, true, 5,
         menuShown},
        {"left with right", {20, 20}, kRButton | kLButton, true, true, false, 0, kMouseEventNotHandled},
        {"left", {20, 20}, kLButton, true, true, false, 0, kMouseEventNotHandled},
        {"right with an extra button", {20, 20}, kRButton | kButton4, true, true, false, 0, kMouseEventNotHandled},
        {"tag 0", {80, 20}, kRButton, true, true, false, 0, kMouseEventNotHandled},
        {"a plain view", {310, 20}, kRButton, true, true, false, 0, kMouseEventNotHandled},
        {"nothing there", {600, 600}, kRButton, true, true, false, 0, kMouseEventNotHandled},
        {"the array control", {50, 150}, kRButton, true, true, true, 0xFFFFFFFF, menuShown},
        {"the array control, no menu", {50, 150}, kRButton, true, false, true, 0xFFFFFFFF, kMouseEventNotHandled},
        {"no menu", {20, 20}, kRButton, true, false, true, 5, kMouseEventNotHandled},
        {"no menu interface", {20, 20}, kRButton, false, true, false, 0, kMouseEventNotHandled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handler.offersMenus = c.offersMenus;
        handler.menu = c.givesMenu ? &menu : nullptr;
        handler.menuRequests.clear();
        menu.popups.clear();
        // The point is copied because onMouseDown takes it by reference.
        CPoint where = c.where;
        EXPECT_EQ(editor->onMouseDown(frame, where, CButtonState(c.buttons)), c.result);
        ASSERT_EQ(handler.menuRequests.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(handler.menuRequests[0].view, static_cast<IPlugView*>(editor));
            EXPECT_TRUE(handler.menuRequests[0].hasParameter);
            EXPECT_EQ(handler.menuRequests[0].id, c.id);
        }
        const bool shown = c.asks && c.givesMenu;
        ASSERT_EQ(menu.popups.size(), shown ? 1u : 0u);
        if (shown) {
            // The menu pops up where the press was, truncated to whole units; for example, (12.9,
            // 30.2) becomes (12, 30).
            EXPECT_EQ(menu.popups[0], (TestHost::ContextMenu::Position{static_cast<UCoord>(c.where.x),
                                                                        static_cast<UCoord>(c.where.y)}));
        }
        // Each request lets go of the menu it got, so only the test's reference is left.
        EXPECT_EQ(menu.refs(), 1u);
        EXPECT_EQ(handler.refs(), handlerReferences);
    }
    // The last case gives no menu, so no popup is left over from it.
    EXPECT_EQ(menu.popups.size(), 0u);

    // Through the frame: a handled press never reaches the views, another one does.
    handler.offersMenus = true;
    handler.menu = &menu;
    CPoint where(20, 20);
    // A press the editor handles through the host's menu is answered by the frame itself.
    EXPECT_EQ(frame->platformOnMouseDown(where, CButtonState(kRButton)), menuShown);
    EXPECT_EQ(menu.popups.size(), 1u);
    handler.menu = nullptr;
    // With no menu the press goes on to the views, and the frame returns whatever answer they
    // give.
    EXPECT_EQ(frame->platformOnMouseDown(where, CButtonState(kRButton)), kMouseEventNotImplemented);
    EXPECT_EQ(menu.refs(), 1u);

    // Without a component handler nobody is asked.
    controller->setComponentHandler(nullptr);
    handler.menuRequests.clear();
    EXPECT_EQ(editor->onMouseDown(frame, where, CButtonState(kRButton)), kMouseEventNotHandled);
    EXPECT_TRUE(handler.menuRequests.empty());
    editor->release();
    // Releasing the editor leaves the handler with one reference.
    EXPECT_EQ(handler.refs(), 1u);
}

// Takes the keys it is given when it has the focus: 'a' and the left arrow.
class KeyView : public VSTGUI::CView {
public:
    using CView::CView;
    std::vector<VSTGUI::VstKeyCode> downs;
    std::vector<VSTGUI::VstKeyCode> ups;
    // Records every key, and claims only the ones takes accepts by returning 1; every other key
    // gets -1.
    int32_t onKeyDown(VSTGUI::VstKeyCode& code) override
    {
        downs.push_back(code);
        return takes(code) ? 1 : -1;
    }
    int32_t onKeyUp(VSTGUI::VstKeyCode& code) override
    {
        ups.push_back(code);
        return takes(code) ? 1 : -1;
    }
    // A key is taken if its character is 'a' or its virtual key is the left arrow.
    static bool takes(const VSTGUI::VstKeyCode& code) { return code.character == 'a' || code.virt == VSTGUI::VKEY_LEFT; }
};

TEST_F(EditorTest, KeysFromTheHostReachTheFocusViewAndOnlyTakenOnesAreClaimed)
{
    TestEditor* editor = openEditor();
    IPlugView* view = editor;
    auto* keys = new KeyView(VSTGUI::CRect(400, 10, 450, 60));
    editor->currentFrame()->addView(keys);

    // Without a focus view nothing takes a key.
    EXPECT_EQ(view->onKeyDown(u'a', 0, 0), kResultFalse);
    editor->currentFrame()->setFocusView(keys);

    struct Case {
        char16 key;
        int16 keyCode;
        int16 modifiers;
        tresult answer;
        int32_t character;
        uint8_t virt;
        uint8_t modifier;
    };
    // Each case maps the host's character, key code and modifiers to the key the view receives. A
    // space from either field arrives as both ' ' and VKEY_SPACE. The host's command and control
    // keys arrive as VSTGUI's control and command. A letter key code arrives as its lower-case
    // character. The answer is true only when the view took the key.
    const Case cases[] = {
        {u'a', 0, 0, kResultTrue, 'a', 0, 0},
        {u'b', 0, 0, kResultFalse, 'b', 0, 0},
        {u' ', KEY_SPACE, 0, kResultFalse, ' ', VSTGUI::VKEY_SPACE, 0},
        {0, KEY_SPACE, 0, kResultFalse, ' ', VSTGUI::VKEY_SPACE, 0},
        {0, KEY_LEFT, kShiftKey, kResultTrue, 0, VSTGUI::VKEY_LEFT, VSTGUI::MODIFIER_SHIFT},
        {u'a', 0, kCommandKey | kAlternateKey, kResultTrue, 'a', 0,
         VSTGUI::MODIFIER_CONTROL | VSTGUI::MODIFIER_ALTERNATE},
        {0, VKEY_FIRST_ASCII + ('A' - 0x30), 0, kResultTrue, 'a', 0, 0},
        {0, KEY_F12, kControlKey, kResultFalse, 0, VSTGUI::VKEY_F12, VSTGUI::MODIFIER_COMMAND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.key) << " " << c.keyCode);
        keys->downs.clear();
        keys->ups.clear();
        // The key-up path maps and answers in the same way as the key-down path.
        EXPECT_EQ(view->onKeyDown(c.key, c.keyCode, c.modifiers), c.answer);
        EXPECT_EQ(view->onKeyUp(c.key, c.keyCode, c.modifiers), c.answer);
        ASSERT_EQ(keys->downs.size(), 1u);
        ASSERT_EQ(keys->ups.size(), 1u);
        EXPECT_EQ(keys->downs[0].character, c.character);
        EXPECT_EQ(keys->downs[0].virt, c.virt);
        EXPECT_EQ(keys->downs[0].modifier, c.modifier);
    }

    // A key that names nothing is not passed on; no frame, no key.
    keys->downs.clear();
    // A key with neither a character nor a key code is never passed on.
    EXPECT_EQ(view->onKeyDown(0, 0, kShiftKey), kResultFalse);
    EXPECT_TRUE(keys->downs.empty());
    // Once the frame is closed, both key paths refuse every key.
    editor->close();
    EXPECT_EQ(view->onKeyDown(u'a', 0, 0), kResultFalse);
    EXPECT_EQ(view->onKeyUp(u'a', 0, 0), kResultFalse);
    editor->release();
}

TEST_F(EditorTest, TheEditorListHoldsNoReference)
{
    // Each createView adds an editor to the list, and each editor takes a reference to the
    // controller.
    IPlugView* first = controller->createView("editor");
    IPlugView* second = controller->createView("editor");
    ASSERT_TRUE(first && second);
    ASSERT_EQ(controller->editors.size(), 2u);
    EXPECT_EQ(static_cast<IPlugView*>(controller->editors[0]), first);
    // Each editor holds the controller; nothing holds an editor but its host reference.
    EXPECT_EQ(controller->getRefCount(), 3);
    // Each final release takes that editor out of the list and counts it as destroyed. After the
    // second one, only the fixture's controller reference is left.
    EXPECT_EQ(first->release(), 0u);
    ASSERT_EQ(controller->editors.size(), 1u);
    EXPECT_EQ(static_cast<IPlugView*>(controller->editors[0]), second);
    EXPECT_EQ(second->release(), 0u);
    EXPECT_TRUE(controller->editors.empty());
    EXPECT_EQ(controller->destroyed, 2);
    EXPECT_EQ(controller->getRefCount(), 1);
}

} // namespace
