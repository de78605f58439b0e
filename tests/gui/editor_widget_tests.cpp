// The widgets inside editors on one controller: every gesture reaches the host as
// one edit, values come back to every editor without an echo, and the panic button.
#include "gui/scrollbar.hpp"
#include "gui/slider.hpp"
#include "tests/gui/widgeteditor.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace BrimlarkTest;
using namespace VSTGUI;
using TestHost::Edit;

namespace {

Edit began(Vst::ParamID id) { return {Edit::begin, id, 0.0}; }
Edit performed(Vst::ParamID id, double v) { return {Edit::perform, id, v}; }
Edit ended(Vst::ParamID id) { return {Edit::end, id, 0.0}; }

CPoint centre(const CRect& r) { return r.getCenter(); }

class EditorWidgets : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (WidgetEditor*& e : editors) {
            e = host.createEditor();
            ASSERT_NE(e, nullptr);
            e->openHeadless();
        }
        ASSERT_EQ(host.controller->editors.size(), 2u);
    }
    void TearDown() override
    {
        for (WidgetEditor* e : editors) {
            e->close();
            e->release();
        }
        EXPECT_TRUE(host.controller->editors.empty());
    }

    CMouseEventResult down(WidgetEditor* e, CPoint where, int32_t buttons)
    {
        return e->getFrame()->platformOnMouseDown(where, buttons);
    }
    void move(WidgetEditor* e, CPoint where, int32_t buttons)
    {
        e->getFrame()->platformOnMouseMoved(where, buttons);
    }
    void up(WidgetEditor* e, CPoint where, int32_t buttons) { e->getFrame()->platformOnMouseUp(where, buttons); }

    // Each gesture is one begin, at least the given performs, one end, all for id.
    static void expectOneEdit(const std::vector<Edit>& edits, Vst::ParamID id)
    {
        ASSERT_GE(edits.size(), 2u);
        EXPECT_EQ(edits.front(), began(id));
        EXPECT_EQ(edits.back(), ended(id));
        for (size_t i = 1; i + 1 < edits.size(); ++i) {
            EXPECT_EQ(edits[i].kind, Edit::perform) << i;
            EXPECT_EQ(edits[i].id, id) << i;
        }
    }

    ControllerHost host;
    WidgetEditor* editors[2] = {};
};

TEST_F(EditorWidgets, AKnobDragIsOneEditAndShowsInTheOtherEditorWithoutEcho)
{
    WidgetEditor* a = editors[0];
    WidgetEditor* b = editors[1];
    const CPoint at = centre(WidgetEditor::knobRect);
    ASSERT_EQ(a->shown(WidgetEditor::knobId), 0.5f);
    down(a, at, kLButton);
    for (int step = 1; step <= 5; ++step)
        move(a, at - CPoint(0, 10 * step), kLButton);
    up(a, at - CPoint(0, 50), kLButton);

    const auto& edits = host.edits();
    expectOneEdit(edits, WidgetEditor::knobId);
    EXPECT_EQ(edits.size(), 7u); // one perform per step, none from the echo
    const float reached = a->shown(WidgetEditor::knobId);
    EXPECT_NEAR(reached, 0.7f, 1e-6);
    EXPECT_EQ(edits[5].value, double(reached));
    EXPECT_EQ(b->shown(WidgetEditor::knobId), reached);
    EXPECT_EQ(host.controller->getParamNormalized(WidgetEditor::knobId), double(reached));
}

TEST_F(EditorWidgets, EveryOtherGestureIsOneEditToo)
{
    WidgetEditor* a = editors[0];
    WidgetEditor* b = editors[1];
    const CPoint knob = centre(WidgetEditor::knobRect);
    const CPoint box = centre(WidgetEditor::boxRect(855));
    struct Gesture {
        const char* name;
        Vst::ParamID id;
        std::function<void()> run;
        size_t performs;
    };
    const Gesture gestures[] = {
        {"wheel", WidgetEditor::knobId, [&] { a->getFrame()->platformOnMouseWheel(knob, kMouseWheelAxisY, -2, 0); }, 1},
        {"Ctrl-click", WidgetEditor::knobId, [&] { down(a, knob, kLButton | kControl); }, 1},
        {"Ctrl-click at the default", WidgetEditor::knobId, [&] { down(a, knob, kLButton | kControl); }, 0},
        {"check-box click", WidgetEditor::checkId,
         [&] {
             down(a, centre(WidgetEditor::checkRect), kLButton);
             up(a, centre(WidgetEditor::checkRect), kLButton);
         },
         1},
        {"middle click", 855, [&] { down(a, box, kMButton); }, 1},
        {"t", 855,
         [&] {
             a->getFrame()->setFocusView(a->controlMap.at(855));
             VstKeyCode key;
             key.character = 't';
             a->getFrame()->platformOnKeyDown(key);
         },
         1},
        {"box drag cancelled with Escape", 855,
         [&] {
             down(a, box, kLButton);
             move(a, box + CPoint(0, 20), kLButton);
             move(a, box + CPoint(0, 30), kLButton);
             VstKeyCode key;
             key.virt = VKEY_ESCAPE;
             a->getFrame()->platformOnKeyDown(key);
             up(a, box + CPoint(0, 30), kLButton);
         },
         3},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        host.edits().clear();
        const float before = a->shown(g.id);
        g.run();
        expectOneEdit(host.edits(), g.id);
        EXPECT_EQ(host.edits().size(), g.performs + 2);
        EXPECT_EQ(b->shown(g.id), a->shown(g.id));
        EXPECT_EQ(host.controller->getParamNormalized(g.id), double(a->shown(g.id)));
        if (g.performs == 0) {
            EXPECT_EQ(a->shown(g.id), before);
        }
    }
    // The cancelled drag put back the value it started from: "t" had left it at the top.
    EXPECT_EQ(a->shown(855), 1.f);
}

// A second button pressed and let go during a drag: the drag goes on in the same edit,
// and only the release of the left button ends it.
TEST_F(EditorWidgets, ASecondButtonDuringAKnobDragNeitherEndsNorRestartsIt)
{
    WidgetEditor* a = editors[0];
    const CPoint at = centre(WidgetEditor::knobRect);
    for (const int32_t other : {kRButton, kMButton}) {
        SCOPED_TRACE(other);
        host.edits().clear();
        down(a, at, kLButton);
        move(a, at - CPoint(0, 10), kLButton);
        down(a, at - CPoint(0, 10), kLButton | other);
        up(a, at - CPoint(0, 10), other);
        const size_t beforeMoving = host.edits().size();
        move(a, at - CPoint(0, 30), kLButton);
        EXPECT_GT(host.edits().size(), beforeMoving) << "the drag goes on";
        up(a, at - CPoint(0, 30), kLButton);
        expectOneEdit(host.edits(), WidgetEditor::knobId);
        EXPECT_EQ(host.controller->getParamNormalized(WidgetEditor::knobId), double(a->shown(WidgetEditor::knobId)));
    }
}

// The host hides the window during a drag (the release is lost) or removes the view: either
// way the drag ends as a release, keeping what it set, in one edit.
TEST_F(EditorWidgets, ClosingDuringADragEndsItAsHidingTheWindowDoes)
{
    WidgetEditor* a = editors[0];
    struct Widget {
        const char* name;
        Vst::ParamID id;
        CPoint at;
    };
    for (const Widget w : {Widget{"knob", WidgetEditor::knobId, centre(WidgetEditor::knobRect)},
                           Widget{"number box", 853, centre(WidgetEditor::boxRect(853))}}) {
        SCOPED_TRACE(w.name);
        std::vector<Edit> edits[2];
        float shown[2] = {};
        for (int path = 0; path < 2; ++path) {
            host.controller->setParamNormalized(w.id, 0.5);
            host.edits().clear();
            down(a, w.at, kLButton);
            move(a, w.at - CPoint(0, 10), kLButton);
            move(a, w.at - CPoint(0, 20), kLButton);
            if (path == 0) {
                a->getFrame()->platformOnPressLost();
            } else {
                EXPECT_EQ(a->removed(), kResultOk);
                a->openHeadless();
            }
            edits[path] = host.edits();
            shown[path] = a->shown(w.id);
            expectOneEdit(edits[path], w.id);
            EXPECT_NE(shown[path], 0.5f) << (path == 0 ? "hidden" : "closed");
            EXPECT_EQ(host.controller->getParamNormalized(w.id), double(shown[path]));
        }
        EXPECT_EQ(edits[0], edits[1]);
        EXPECT_EQ(shown[0], shown[1]);
    }
}

struct FakeBarBox {
    void setViewRange(double, double) {}
    void remember() {}
    void forget() {}
};

// The host removes the view (its window closed) in the middle of a drag: every widget ends
// its gesture, and the host's edit with it, before the frame lets it go.
TEST_F(EditorWidgets, RemovingTheViewDuringADragEndsTheEditInProgress)
{
    WidgetEditor* a = editors[0];
    constexpr Vst::ParamID sliderId = 874;
    const CRect sliderRect(10, 20, 100, 40);
    const CRect barRect(10, 60, 100, 70);
    ScrollBar<FakeBarBox*>* bar = nullptr;
    struct Case {
        const char* name;
        Vst::ParamID id; // 0: the widget edits no parameter
        CPoint at;
        std::function<void()> add;
    };
    const Case cases[] = {
        {"knob", WidgetEditor::knobId, centre(WidgetEditor::knobRect), [] {}},
        {"number box", 853, centre(WidgetEditor::boxRect(853)), [] {}},
        {"check box", WidgetEditor::checkId, centre(WidgetEditor::checkRect), [] {}},
        {"slider", sliderId, centre(sliderRect),
         [&] { a->getFrame()->addView(new Slider(sliderRect, a, int32_t(sliderId), CSliderBase::kHorizontal, a->palette)); }},
        {"scroll bar", 0, centre(barRect),
         [&] {
             bar = new ScrollBar<FakeBarBox*>(barRect, nullptr, nullptr, a->palette);
             bar->remember();
             a->getFrame()->addView(bar);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.add();
        host.edits().clear();
        down(a, c.at, kLButton);
        move(a, c.at + CPoint(5, -10), kLButton);
        move(a, c.at + CPoint(10, -20), kLButton);
        EXPECT_EQ(a->removed(), kResultOk);
        if (c.id != 0) {
            expectOneEdit(host.edits(), c.id);
        } else {
            EXPECT_TRUE(host.edits().empty());
            EXPECT_EQ(bar->grabbed, ScrollBarBase::Part::none);
            bar->forget();
        }
        a->openHeadless();
    }
}

// A host menu whose popup runs while the press that opened it is still on the stack.
class ScriptedMenu : public TestHost::ContextMenu {
public:
    std::function<void()> whileShown;
    tresult popup(UCoord x, UCoord y) override
    {
        if (whileShown)
            whileShown();
        return ContextMenu::popup(x, y);
    }
};

// The host's menu takes the pointer, so the release of a gesture still in progress never
// comes: the gesture is ended before the menu opens, and the next click is the widgets'.
TEST_F(EditorWidgets, AHostMenuOpenedDuringADragEndsTheDragFirst)
{
    WidgetEditor* a = editors[0];
    ScriptedMenu menu;
    std::vector<Edit> seenByTheMenu;
    menu.whileShown = [&] { seenByTheMenu = host.edits(); };
    host.handler.menu = &menu;
    const CPoint knob = centre(WidgetEditor::knobRect);
    const float before = a->shown(WidgetEditor::knobId);

    down(a, knob, kLButton);
    move(a, knob - CPoint(0, 20), kLButton);
    // The left release was lost to the host (its grab); the right press comes alone.
    EXPECT_EQ(down(a, knob - CPoint(0, 20), kRButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    ASSERT_EQ(menu.popups.size(), 1u);
    expectOneEdit(seenByTheMenu, WidgetEditor::knobId);
    EXPECT_EQ(a->shown(WidgetEditor::knobId), before); // the cancelled drag put its value back

    host.edits().clear();
    const CPoint check = centre(WidgetEditor::checkRect);
    down(a, check, kLButton);
    up(a, check, kLButton);
    expectOneEdit(host.edits(), WidgetEditor::checkId);
    EXPECT_EQ(a->shown(WidgetEditor::checkId), 1.f);
    EXPECT_EQ(a->shown(WidgetEditor::knobId), before);
    host.handler.menu = nullptr;
}

TEST_F(EditorWidgets, PanicSendsTheSixMultipliersAsZeroEachInItsOwnEdit)
{
    for (Vst::ParamID id = 852; id <= 857; ++id) {
        host.controller->setParamNormalized(id, 0.25 + 0.1 * (id - 852));
        ASSERT_NE(editors[1]->shown(id), 0.f);
    }
    host.edits().clear();

    EXPECT_EQ(down(editors[0], centre(WidgetEditor::panicRect), kLButton | kShift), kMouseEventHandled);
    up(editors[0], centre(WidgetEditor::panicRect), kLButton | kShift);

    std::vector<Edit> expected;
    for (Vst::ParamID id = 852; id <= 857; ++id)
        expected.insert(expected.end(), {began(id), performed(id, 0.0), ended(id)});
    EXPECT_EQ(host.edits(), expected);
    for (WidgetEditor* e : editors)
        for (Vst::ParamID id = 852; id <= 857; ++id) {
            EXPECT_EQ(e->shown(id), 0.f) << id;
            EXPECT_EQ(host.controller->getParamNormalized(id), 0.0) << id;
        }
    // The boxes show their scale's minimum.
    auto* time = editors[1]->control<TextKnob<Corvane::LogScale<double>, Pelmor::Style::main>>(852);
    EXPECT_EQ(time->valueText(), "0.00000000");

    // Again, with everything at 0 already: the same six edits.
    host.edits().clear();
    down(editors[1], centre(WidgetEditor::panicRect), kLButton);
    up(editors[1], centre(WidgetEditor::panicRect), kLButton);
    EXPECT_EQ(host.edits(), expected);

    // Other buttons do nothing.
    host.edits().clear();
    for (int32_t buttons : {int32_t(kMButton), kLButton | kRButton, int32_t(kRButton)})
        EXPECT_NE(down(editors[0], centre(WidgetEditor::panicRect), buttons), kMouseEventHandled) << buttons;
    EXPECT_TRUE(host.edits().empty());
}

TEST_F(EditorWidgets, ThePressedLookGoesWhenThePointerLeaves)
{
    WidgetEditor* a = editors[0];
    const CPoint at = centre(WidgetEditor::panicRect);
    move(a, at, 0);
    down(a, at, kLButton);
    auto* button = static_cast<PanicButton*>(a->getFrame()->getViewAt(at));
    ASSERT_TRUE(button->isPressed);
    EXPECT_EQ(button->getValue(), 1.f);
    // The frame holds exits back while a view has the press; the button is told directly.
    CPoint outside(5, 5);
    EXPECT_EQ(button->onMouseExited(outside, kLButton), kMouseEventHandled);
    EXPECT_FALSE(button->isPressed);
    EXPECT_FALSE(button->isMouseEntered);
    EXPECT_EQ(button->getValue(), 0.f);
    host.edits().clear();
    up(a, CPoint(5, 5), kLButton);
    EXPECT_FALSE(button->isPressed);
    EXPECT_TRUE(host.edits().empty());
}

// Through the controller, as a host sends them: out of range shows as the ends, and a
// NaN, which the controller's parameter refuses, leaves every window as it was.
TEST_F(EditorWidgets, BadValuesFromTheHostShowAsTheEndsOrNotAtAllAndDrawWithoutHarm)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const float kept = -1; // the value shown before
    struct Case {
        Vst::ParamID id;
        double sent;
        float shown;
    };
    for (const Case c : {Case{WidgetEditor::knobId, 0.25, 0.25f}, Case{WidgetEditor::knobId, nan, kept},
                         Case{WidgetEditor::knobId, 1.7, 1.f}, Case{WidgetEditor::knobId, -0.2, 0.f},
                         Case{WidgetEditor::checkId, 1.0, 1.f}, Case{WidgetEditor::checkId, nan, kept},
                         Case{WidgetEditor::checkId, -7.0, 0.f}, Case{852, 0.5, 0.5f}, Case{852, nan, kept},
                         Case{853, 1e300, 1.f}, Case{853, nan, kept},
                         Case{853, -std::numeric_limits<double>::infinity(), 0.f}}) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.sent);
        host.edits().clear();
        const float before = editors[0]->shown(c.id);
        const double hostBefore = host.controller->getParamNormalized(c.id);
        host.controller->setParamNormalized(c.id, c.sent);
        const float expected = c.shown == kept ? before : c.shown;
        for (WidgetEditor* e : editors)
            EXPECT_EQ(e->shown(c.id), expected);
        if (c.shown == kept) {
            EXPECT_EQ(host.controller->getParamNormalized(c.id), hostBefore);
        }
        EXPECT_TRUE(host.edits().empty());
        cairo_surface_t* image =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, WidgetEditor::width, WidgetEditor::height);
        {
            CDrawContext context(image);
            editors[0]->getFrame()->platformDrawRect(context,
                                                     CRect(0, 0, WidgetEditor::width, WidgetEditor::height));
        }
        cairo_surface_destroy(image);
    }
    using Box = TextKnob<Corvane::LinearScale<double>, Pelmor::Style::main>;
    EXPECT_EQ(editors[0]->control<Box>(853)->text, "0.0000");
}

TEST_F(EditorWidgets, ARightClickAsksTheHostForItsMenuAndOtherwiseLeavesTheWidgetsAlone)
{
    TestHost::ContextMenu menu;
    struct Case {
        CRect where;
        int32_t tag; // 0: the host is not asked
    };
    const Case cases[] = {{WidgetEditor::knobRect, int32_t(WidgetEditor::knobId)},
                          {WidgetEditor::checkRect, int32_t(WidgetEditor::checkId)},
                          {WidgetEditor::boxRect(853), 853},
                          {WidgetEditor::panicRect, 0}};
    for (TestHost::ContextMenu* shown : {&menu, static_cast<TestHost::ContextMenu*>(nullptr)}) {
        host.handler.menu = shown;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.tag);
            host.handler.menuRequests.clear();
            host.edits().clear();
            const float before = editors[0]->controlMap.count(c.tag) ? editors[0]->shown(c.tag) : 0.f;
            const auto result = down(editors[0], centre(c.where), kRButton | kShift);
            // A shown menu keeps the press, and its release, from the widgets.
            const bool kept = result == kMouseEventHandled || result == kMouseDownEventHandledButDontNeedMovedOrUpEvents;
            EXPECT_EQ(kept, shown && c.tag != 0);
            ASSERT_EQ(host.handler.menuRequests.size(), c.tag ? 1u : 0u);
            if (c.tag) {
                EXPECT_EQ(host.handler.menuRequests[0].id, Vst::ParamID(c.tag));
                EXPECT_EQ(editors[0]->shown(c.tag), before);
            }
            EXPECT_TRUE(host.edits().empty());
            up(editors[0], centre(c.where), kRButton | kShift);
        }
    }
    EXPECT_EQ(menu.popups.size(), 3u);
    EXPECT_EQ(menu.refs(), 1u);
}

} // namespace
