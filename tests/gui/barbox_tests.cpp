// The bar box: its model and view range, what the host receives for each gesture and
// key, undo, bad positions and values, and its pictures.
#include "gui/barbox.hpp"
#include "gui/plugeditor.hpp"
#include "gui/scrollbar.hpp"
#include "plugin/controller.hpp"
#include "platform/vstgui/frame.hpp"
#include "tests/host/testhost.hpp"
#include "tests/vstgui/fakeplatform.hpp"
#include "tests/vstgui/probes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace VSTGUI;
using BrimlarkTest::Image;
using TestHost::Edit;
using Values = std::vector<double>;
using Steinberg::Vst::ParamID;

namespace {

using Box = BarBox<Corvane::LinearScale<double>>;

std::vector<uint32_t> idsFrom(uint32_t first, size_t n)
{
    std::vector<uint32_t> ids(n);
    for (size_t i = 0; i < n; ++i)
        ids[i] = first + static_cast<uint32_t>(i);
    return ids;
}

// ---- Model and view range, on a box of its own ----------------------------------

struct Loose {
    Palette palette;
    SharedPointer<Box> box;
    Loose(size_t n, double width, double height = 100, Values value = {}, Values defaults = {})
    {
        if (value.empty())
            value.assign(n, 0.5);
        if (defaults.empty())
            defaults.assign(n, 0.5);
        box = owned(new Box(nullptr, CRect(0, 0, width, height), idsFrom(256, n), value, defaults, palette));
    }
};

TEST(BarBoxModel, TheViewRangeGivesFirstBarCountAndPitch)
{
    struct Case {
        const char* name;
        size_t n;
        double width;
        double left, right;
        int32_t indexL, indexR, nElement;
        double sliderWidth, barGap;
    };
    const Case cases[] = {
        {"256 bars unzoomed", 256, 512, 0, 1, 0, 256, 256, 2, 1},
        {"zoomed to 64 bars", 256, 512, 0.25, 0.5, 64, 128, 64, 8, 2},
        {"4 bars", 4, 256, 0, 1, 0, 4, 4, 64, 2},
        {"crossed ends hold no bar", 256, 512, 0.5, 0.25, 128, 64, 0, 512, 2},
        {"out of range ends are limited", 256, 512, -1, 2, 0, 256, 256, 2, 1},
        {"NaN ends count as 0", 256, 512, std::nan(""), std::nan(""), 0, 0, 0, 512, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loose l(c.n, c.width);
        l.box->setViewRange(c.left, c.right);
        EXPECT_EQ(l.box->indexL, c.indexL);
        EXPECT_EQ(l.box->indexR, c.indexR);
        EXPECT_EQ(l.box->nElement, c.nElement);
        EXPECT_EQ(l.box->sliderWidth, c.sliderWidth);
        EXPECT_EQ(l.box->barGap, c.barGap);
    }
}

TEST(BarBoxModel, ConstructionLimitsValuesAndSeedsTheRingWithThem)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Loose l(4, 256, 100, {0.3, nan, 1.7, -0.2}, {nan, 0.25, 2, 0.5});
    EXPECT_EQ(l.box->value, (Values{0.3, 0, 1, 0}));
    EXPECT_EQ(l.box->defaultValue, (Values{0, 0.25, 1, 0.5}));
    // The values the box was opened with, not the defaults: undo never loses them.
    EXPECT_EQ(l.box->undoValue.snapshots(), (std::vector<Values>(4, Values{0.3, 0, 1, 0})));
    EXPECT_EQ(l.box->barIndices, (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_EQ(l.box->getTag(), -1);
    EXPECT_TRUE(l.box->wantsFocus());
    EXPECT_EQ(l.box->mousePosition, CPoint(-1, -1));
    EXPECT_EQ(l.box->indexFont->getSize(), 10);
    EXPECT_EQ(l.box->indexFont->getStyle(), kBoldFace);
    EXPECT_EQ(l.box->nameFont->getSize(), 24);
    EXPECT_EQ(l.box->nameFont->getName(), "sans-serif");
}

TEST(BarBoxModel, ACopySharesTheFontsWithReferencesOfItsOwn)
{
    Loose l(4, 256);
    l.box->name = "D4 Feed";
    l.box->zeroLine = 0.5f;
    auto copy = owned(static_cast<Box*>(l.box->newCopy()));
    EXPECT_EQ(copy->indexFont, l.box->indexFont);
    EXPECT_EQ(l.box->indexFont->getNbReference(), 2);
    EXPECT_EQ(copy->name, "D4 Feed");
    EXPECT_EQ(copy->zeroLine, 0.5f);
    EXPECT_EQ(copy->value, l.box->value);
    l.box = nullptr;
    EXPECT_EQ(copy->indexFont->getNbReference(), 1);
    Image image(256, 100);
    CDrawContext context(image.surface());
    copy->draw(&context); // the fonts outlived the original
}

TEST(BarBoxModel, PositionsLeftOfOrPastTheArrayPointAtNoBar)
{
    Loose l(8, 80);
    auto& box = *l.box;
    EXPECT_EQ(box.pointedBar(CPoint(0, 0)), 0u);
    EXPECT_EQ(box.pointedBar(CPoint(79.9, 50)), 7u);
    EXPECT_EQ(box.pointedBar(CPoint(80, 50)), std::nullopt);
    EXPECT_EQ(box.pointedBar(CPoint(-1, -1)), std::nullopt);
    EXPECT_EQ(box.pointedBar(CPoint(-0.5, 50)), std::nullopt); // would truncate to bar 0
    EXPECT_EQ(box.pointedBar(CPoint(std::nan(""), 50)), std::nullopt);
    EXPECT_EQ(box.pointedBar(CPoint(1e300, 50)), std::nullopt);
    // Zoomed in on the right half, left of the box is still no bar.
    box.setViewRange(0.5, 1);
    EXPECT_EQ(box.pointedBar(CPoint(0, 50)), 4u);
    EXPECT_EQ(box.pointedBar(CPoint(-5, 50)), std::nullopt);
}

// The pointed bar past the end, or none at all: the tools that start there change
// nothing, yet the array is still sent and a snapshot taken.
TEST(BarBoxModel, KeysAtNoBarLeaveTheArrayAlone)
{
    const Values start{0, 0.5, 0.25, 1};
    for (const CPoint at : {CPoint(-1, -1), CPoint(256 + 5, 50), CPoint(-0.5, 50)}) {
        for (const char c : {'D', '.', ',', 'e', 'f', 'i', 'N', '3', 'p', 'r'}) {
            SCOPED_TRACE(std::string(1, c) + " at " + BrimlarkTest::at(at));
            Loose l(4, 256, 100, start);
            l.box->isMouseEntered = true;
            l.box->mousePosition = at;
            VstKeyCode key;
            key.character = c;
            key.modifier = (c >= 'A' && c <= 'Z') ? MODIFIER_SHIFT : 0;
            EXPECT_EQ(l.box->onKeyDown(key), 1);
            EXPECT_EQ(l.box->value, start);
            EXPECT_EQ(l.box->undoValue.snapshots().back(), start);
        }
    }
    Loose l(4, 256, 100, start);
    l.box->isMouseEntered = true;
    l.box->mousePosition = CPoint(-1, -1);
    VstKeyCode d;
    d.character = 'd'; // reset acts whatever the pointed bar
    EXPECT_EQ(l.box->onKeyDown(d), 1);
    EXPECT_EQ(l.box->value, Values(4, 0.5));
}

TEST(BarBoxModel, KeysNeedThePointerOverTheBoxAndAKnownCharacter)
{
    Loose l(4, 256, 100, {0.1, 0.2, 0.3, 0.4});
    VstKeyCode key;
    key.character = 'd';
    l.box->mousePosition = CPoint(10, 10);
    EXPECT_EQ(l.box->onKeyDown(key), -1); // the pointer is elsewhere
    l.box->isMouseEntered = true;
    key.character = 'q';
    EXPECT_EQ(l.box->onKeyDown(key), -1);
    key.character = 0;
    key.virt = VKEY_ESCAPE;
    EXPECT_EQ(l.box->onKeyDown(key), -1);
    EXPECT_EQ(l.box->value, (Values{0.1, 0.2, 0.3, 0.4}));
}

TEST(BarBoxModel, TheWheelNudgesTheBarOfTheLastMove)
{
    Loose l(4, 256, 100, {0.995, 0.5, 0.5, 0.5});
    Box& box = *l.box;
    EXPECT_FALSE(box.onWheel(CPoint(10, 10), kMouseWheelAxisY, 1, 0)); // no move yet: no bar
    box.mousePosition = CPoint(10, 10);
    EXPECT_TRUE(box.onWheel(CPoint(200, 10), kMouseWheelAxisY, 1, 0));
    EXPECT_EQ(box.value[0], 1); // limited
    EXPECT_FALSE(box.onWheel(CPoint(10, 10), kMouseWheelAxisX, 1, 0));
    EXPECT_FALSE(box.onWheel(CPoint(10, 10), kMouseWheelAxisY, 0, 0));
    box.mousePosition = CPoint(70, 10);
    EXPECT_TRUE(box.onWheel(CPoint(10, 10), kMouseWheelAxisY, -2.5f, 0));
    EXPECT_NEAR(box.value[1], 0.475, 1e-7);
    EXPECT_EQ(box.undoValue.snapshots().back(), (Values{0.995, 0.5, 0.5, 0.5})); // no snapshot
}

// Line drawing interpolates in single precision.
constexpr double lineTolerance = 1e-6;

TEST(BarBoxModel, LinesSetEveryBarBetweenTheirEnds)
{
    struct Case {
        const char* name;
        CPoint from, to;
        int32_t modifiers;
        Values expected;
    };
    const Values s(8, 0.5);
    const Case cases[] = {
        {"bar 2 at the bottom to bar 6 at the top", {25, 100}, {65, 0}, 0, {0.5, 0.5, 0, 1 / 6., 0.5, 5 / 6., 1, 0.5}},
        {"the same drawn right to left", {65, 0}, {25, 100}, 0, {0.5, 0.5, 0, 1 / 6., 0.5, 5 / 6., 1, 0.5}},
        {"neighbours", {15, 20}, {25, 60}, 0, {0.5, 0.8, 0.4, 0.5, 0.5, 0.5, 0.5, 0.5}},
        {"within one bar: the mean", {31, 20}, {38, 60}, 0, {0.5, 0.5, 0.5, 0.6, 0.5, 0.5, 0.5, 0.5}},
        {"above and below the box", {5, -50}, {75, 300}, 0, {1, 1, 0.625, 1 / 24., 0, 0, 0, 0}},
        {"with Ctrl: the defaults", {15, 20}, {45, 60}, kControl, {0.5, 0.25, 0.25, 0.25, 0.25, 0.5, 0.5, 0.5}},
        {"leaving the array right", {15, 20}, {95, 60}, 0, s},
        {"leaving the box left", {-3, 20}, {45, 60}, 0, s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loose l(8, 80, 100, s, Values(8, 0.25));
        l.box->setValueFromLine(c.modifiers, c.from, c.to);
        for (size_t i = 0; i < 8; ++i)
            EXPECT_NEAR(l.box->value[i], c.expected[i], lineTolerance) << "bar " << i;
    }
}

// Zoomed in on bars 2 to 5 (20 pixels each): a stroke that leaves the box on either
// side is dropped as one that leaves the array, and never reaches a bar not shown.
TEST(BarBoxModel, ZoomedStrokesStayWithinTheShownBars)
{
    struct Case {
        const char* name;
        CPoint from, to;
        bool shift; // a Shift drag sets the bar under the end point alone
        Values expected;
    };
    const Values s(8, 0.5);
    const Case cases[] = {
        {"within the shown bars", {10, 0}, {70, 100}, false, {0.5, 0.5, 1, 0.75, 0.25, 0, 0.5, 0.5}},
        {"past the right edge", {50, 0}, {85, 100}, false, s},
        {"far past the right edge", {10, 0}, {150, 100}, false, s},
        {"past the left edge", {-5, 0}, {50, 100}, false, s},
        {"Shift at the last shown bar", {0, 0}, {79.9, 0}, true, {0.5, 0.5, 0.5, 0.5, 0.5, 1, 0.5, 0.5}},
        {"Shift past the right edge", {0, 0}, {81, 0}, true, s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loose l(8, 80, 100, s);
        l.box->setViewRange(0.25, 0.75);
        ASSERT_EQ(l.box->sliderWidth, 20);
        if (c.shift)
            l.box->setValueFromPosition(c.to, CButtonState(kLButton | kShift));
        else
            l.box->setValueFromLine(0, c.from, c.to);
        for (size_t i = 0; i < 8; ++i)
            EXPECT_NEAR(l.box->value[i], c.expected[i], lineTolerance) << "bar " << i;
    }
    Loose l(8, 80);
    l.box->setViewRange(0.25, 0.75);
    EXPECT_EQ(l.box->pointedBar(CPoint(79.9, 50)), 5u);
    EXPECT_EQ(l.box->pointedBar(CPoint(80, 50)), std::nullopt);
    EXPECT_EQ(l.box->pointedBar(CPoint(-0.1, 50)), std::nullopt);
}

// ---- In an editor with the reverb's controller and a recording host ----------------

// Gives no menu for the id 0xFFFFFFFF that the editor base asks about over a bar box,
// so that the box's own request for its bar's id is answered.
class BarMenuHandler : public TestHost::ComponentHandler {
public:
    bool menuForTheBoxTag = false;
    Steinberg::Vst::IContextMenu* createContextMenu(Steinberg::IPlugView* view, const ParamID* id) override
    {
        if (id && *id == 0xFFFFFFFFu && !menuForTheBoxTag) {
            menuRequests.push_back({view, true, *id});
            return nullptr;
        }
        return ComponentHandler::createContextMenu(view, id);
    }
};

constexpr uint32_t firstId = 300; // within the inner feedbacks
constexpr size_t bars = 8;
constexpr double boxLeft = 10, boxTop = 20, barWidth = 10, boxHeight = 100;

class BoxInEditor : public ::testing::Test {
public:
    void SetUp() override
    {
        BrimlarkTest::FakePlatform::get().reset();
        controller = new Steinberg::Synth::Controller;
        ASSERT_EQ(controller->initialize(&hostApplication), Steinberg::kResultOk);
        ASSERT_EQ(controller->setComponentHandler(&handler), Steinberg::kResultOk);
        view = controller->createView("editor");
        ASSERT_NE(view, nullptr);
        editor = controller->editors.back();
        ASSERT_TRUE(editor->open(nullptr));
        frame = editor->getFrame();
        ASSERT_TRUE(frame->isOpen());
        box = new Box(editor, CRect(boxLeft, boxTop, boxLeft + bars * barWidth, boxTop + boxHeight),
                      idsFrom(firstId, bars), start, defaults, editor->palette);
        frame->addView(box);
        editor->addToArrayControlMap(box);
        other = new BrimlarkTest::ProbeView("other", CRect(300, 300, 350, 350), &log);
        frame->addView(other);
        handler.menu = nullptr;
    }
    void TearDown() override
    {
        if (editor)
            editor->close();
        if (view)
            view->release();
        if (controller) {
            controller->terminate();
            controller->release();
        }
    }

    // The middle of bar i at a height fraction (0 the top edge, 1 the bottom edge).
    static CPoint at(double bar, double down) { return {boxLeft + (bar + 0.5) * barWidth, boxTop + down * boxHeight}; }
    CMouseEventResult press(CPoint p, int32_t buttons = kLButton) { return frame->platformOnMouseDown(p, buttons); }
    CMouseEventResult move(CPoint p, int32_t buttons = 0) { return frame->platformOnMouseMoved(p, buttons); }
    CMouseEventResult release(CPoint p, int32_t buttons = kLButton) { return frame->platformOnMouseUp(p, buttons); }
    bool wheel(CPoint p, float distance) { return frame->platformOnMouseWheel(p, kMouseWheelAxisY, distance, 0); }
    bool key(int32_t character, uint8_t modifier = 0, uint8_t virt = 0)
    {
        VstKeyCode code;
        code.character = character;
        code.modifier = modifier;
        code.virt = virt;
        return frame->platformOnKeyDown(code);
    }
    void click(CPoint p)
    {
        move(p);
        press(p);
        release(p);
    }

    static std::vector<Edit> sent(size_t bar, double value)
    {
        const ParamID id = firstId + static_cast<ParamID>(bar);
        return {{Edit::begin, id, 0}, {Edit::perform, id, value}, {Edit::end, id, 0}};
    }
    static std::vector<Edit> sentAll(const Values& values)
    {
        std::vector<Edit> all;
        for (size_t i = 0; i < values.size(); ++i)
            for (const Edit& e : sent(i, values[i]))
                all.push_back(e);
        return all;
    }
    static void expectEdits(const std::vector<Edit>& got, const std::vector<Edit>& expected)
    {
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, expected[i].kind) << "edit " << i;
            EXPECT_EQ(got[i].id, expected[i].id) << "edit " << i;
            EXPECT_NEAR(got[i].value, expected[i].value, lineTolerance) << "edit " << i;
        }
    }
    // Shows the copy working alone once the editor has gone.
    void copyOutlivesEditor(const SharedPointer<Box>& copy);
    // The host's parameters follow what the box sent.
    double hostValue(size_t bar) const { return controller->getParamNormalized(firstId + ParamID(bar)); }

    const Values start{0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8};
    const Values defaults = Values(bars, 0.75);
    TestHost::HostApplication hostApplication;
    BarMenuHandler handler;
    TestHost::ContextMenu menu;
    Steinberg::Synth::Controller* controller = nullptr;
    Steinberg::IPlugView* view = nullptr;
    Steinberg::Vst::Editor* editor = nullptr;
    CFrame* frame = nullptr;
    Box* box = nullptr;
    BrimlarkTest::ProbeView* other = nullptr;
    BrimlarkTest::Log log;
};

TEST_F(BoxInEditor, EachGestureSendsWhatTheHostShouldSee)
{
    struct Step {
        std::function<void(BoxInEditor&)> run;
        std::function<std::vector<Edit>(const Values& start)> expected;
    };
    struct Case {
        const char* name;
        bool sendWhileDrawing;
        std::vector<Step> steps;
        bool snapshot; // one snapshot of the result was pushed
    };
    auto with = [](Values v, std::initializer_list<std::pair<size_t, double>> changes) {
        for (auto [i, x] : changes)
            v[i] = x;
        return v;
    };
    const Case cases[] = {
        {"a press sets one bar",
         true,
         {{[](BoxInEditor& t) { t.press(at(3, 0)); }, [](const Values&) { return sent(3, 1); }}},
         false},
        {"a release sends every bar and records the gesture",
         true,
         {{[](BoxInEditor& t) { t.press(at(3, 0.25)); }, [](const Values&) { return sent(3, 0.75); }},
          {[](BoxInEditor& t) { t.release(at(3, 0.25)); },
           [&](const Values& s) { return sentAll(with(s, {{3, 0.75}})); }}},
         true},
        {"a drag paints a stroke",
         true,
         {{[](BoxInEditor& t) { t.press(at(1, 0)); }, [](const Values&) { return sent(1, 1); }},
          {[](BoxInEditor& t) { t.move(at(5, 1), kLButton); },
           [&](const Values& s) {
               return sentAll(with(s, {{1, 1}, {2, 5 / 6.}, {3, 0.5}, {4, 1 / 6.}, {5, 0}}));
           }}},
         false},
        {"a drag without sending while drawing sends at the release",
         false,
         {{[](BoxInEditor& t) { t.press(at(1, 0)); }, [](const Values&) { return sent(1, 1); }},
          {[](BoxInEditor& t) { t.move(at(5, 1), kLButton); }, [](const Values&) { return std::vector<Edit>{}; }},
          {[](BoxInEditor& t) { t.release(at(5, 1)); },
           [&](const Values& s) {
               return sentAll(with(s, {{1, 1}, {2, 5 / 6.}, {3, 0.5}, {4, 1 / 6.}, {5, 0}}));
           }}},
         true},
        {"a Shift drag sets only the bars under the pointer",
         true,
         {{[](BoxInEditor& t) { t.press(at(1, 0), kLButton | kShift); }, [](const Values&) { return sent(1, 1); }},
          {[](BoxInEditor& t) { t.move(at(4, 0.5), kLButton | kShift); },
           [](const Values&) { return sent(4, 0.5); }}},
         false},
        {"a move within one bar gives it the mean height",
         true,
         {{[](BoxInEditor& t) { t.press(at(2, 0.2)); }, [](const Values&) { return sent(2, 0.8); }},
          {[](BoxInEditor& t) { t.move(at(2.3, 0.6), kLButton); }, [](const Values&) { return sent(2, 0.6); }}},
         false},
        {"Ctrl and a press give the default",
         true,
         {{[](BoxInEditor& t) { t.press(at(6, 0.1), kLButton | kControl); },
           [](const Values&) { return sent(6, 0.75); }}},
         false},
        {"Ctrl and a drag reset every bar crossed",
         true,
         {{[](BoxInEditor& t) { t.press(at(1, 0.1), kLButton | kControl); },
           [](const Values&) { return sent(1, 0.75); }},
          {[](BoxInEditor& t) { t.move(at(4, 0.9), kLButton | kControl); },
           [&](const Values& s) { return sentAll(with(s, {{1, 0.75}, {2, 0.75}, {3, 0.75}, {4, 0.75}})); }}},
         false},
        {"a middle drag redraws the line from the press",
         true,
         {{[](BoxInEditor& t) { t.press(at(1, 0), kMButton); }, [](const Values&) { return sent(1, 1); }},
          {[](BoxInEditor& t) { t.move(at(5, 1), kMButton); },
           [&](const Values& s) {
               return sentAll(with(s, {{1, 1}, {2, 5 / 6.}, {3, 0.5}, {4, 1 / 6.}, {5, 0}}));
           }},
          // Bars 4 and 5 keep what the longer line gave them.
          {[](BoxInEditor& t) { t.move(at(4, 0.5), kMButton); },
           [&](const Values& s) {
               return sentAll(with(s, {{1, 1}, {2, 0.875}, {3, 0.625}, {4, 0.5}, {5, 0}}));
           }}},
         false},
        {"the wheel changes the bar under the pointer",
         true,
         {{[](BoxInEditor& t) { t.move(at(2, 0.5)); }, [](const Values&) { return std::vector<Edit>{}; }},
          {[](BoxInEditor& t) { EXPECT_TRUE(t.wheel(at(2, 0.5), 1)); },
           [](const Values& s) { return sent(2, s[2] + 0.01); }}},
         false},
        {"Escape during a drag sends every bar and records it",
         true,
         {{[](BoxInEditor& t) { t.press(at(0, 0)); }, [](const Values&) { return sent(0, 1); }},
          {[](BoxInEditor& t) { EXPECT_TRUE(t.key(0, 0, VKEY_ESCAPE)); },
           [&](const Values& s) { return sentAll(with(s, {{0, 1}})); }}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box->value = start;
        box->undoValue = UndoRing(start);
        box->sendWhileDrawing = c.sendWhileDrawing;
        for (size_t s = 0; s < c.steps.size(); ++s) {
            SCOPED_TRACE("step " + std::to_string(s));
            handler.edits.clear();
            c.steps[s].run(*this);
            expectEdits(handler.edits, c.steps[s].expected(start));
        }
        const auto& ring = box->undoValue.snapshots();
        EXPECT_EQ(ring[2], start);
        EXPECT_EQ(ring[3], c.snapshot ? box->value : start);
        // End any gesture still going and leave the box.
        release(at(0, 0));
        move(CPoint(500, 500));
    }
}

TEST_F(BoxInEditor, APressAndReleaseWithoutMovingSendsEveryBarOnce)
{
    move(at(4, 0.6));
    press(at(4, 0.6));
    handler.edits.clear();
    release(at(4, 0.6));
    Values expected = start;
    expected[4] = 0.4;
    expectEdits(handler.edits, sentAll(expected));
    EXPECT_EQ(box->undoValue.snapshots(), (std::vector<Values>{start, start, start, expected}));
    // The controller's echo left the box as it was, and the host's parameters follow it.
    EXPECT_EQ(box->value, expected);
    for (size_t i = 0; i < bars; ++i)
        EXPECT_DOUBLE_EQ(hostValue(i), expected[i]) << "bar " << i;
}

// Moves with the button held reach the box also when the press went elsewhere; they
// must not draw a line from where the box's last gesture left off.
TEST_F(BoxInEditor, ADragStartedOutsideTheBoxDrawsNothing)
{
    click(at(2, 0.5));
    // The window's background, between the left column and the bar graphs of the layout.
    ASSERT_EQ(press(CPoint(400, 300)), kMouseEventNotHandled);
    handler.edits.clear();
    const Values before = box->value;
    move(at(6, 0.1), kLButton);
    move(at(7, 0.2), kLButton);
    release(at(7, 0.2));
    EXPECT_TRUE(handler.edits.empty());
    EXPECT_EQ(box->value, before);
}

TEST_F(BoxInEditor, ARightClickWithTheHostsMenuForTheBoxSendsNothing)
{
    handler.menu = &menu;
    handler.menuForTheBoxTag = true;
    move(at(7, 0.5));
    EXPECT_EQ(press(at(7, 0.5), kRButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_TRUE(handler.edits.empty());
    ASSERT_EQ(handler.menuRequests.size(), 1u);
    EXPECT_EQ(handler.menuRequests[0].id, 0xFFFFFFFFu);
    EXPECT_EQ(menu.popups, (std::vector<TestHost::ContextMenu::Position>{{85, 70}}));
    EXPECT_EQ(menu.refs(), 1u);
}

// The host's menu takes the release of the right click; the next click belongs to the
// view under it, not to the box that asked for the menu.
TEST_F(BoxInEditor, TheClickAfterTheHostsMenuReachesTheViewUnderIt)
{
    for (const bool boxTag : {false, true}) {
        SCOPED_TRACE(boxTag ? "menu from the editor base" : "menu from the box");
        handler.menu = &menu;
        handler.menuForTheBoxTag = boxTag;
        handler.menuRequests.clear();
        menu.popups.clear();
        handler.edits.clear();
        move(at(7, 0.5));
        EXPECT_EQ(press(at(7, 0.5), kRButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        log.clear();
        if (!boxTag) {
            ASSERT_EQ(handler.menuRequests.size(), 2u);
            EXPECT_EQ(handler.menuRequests[1].id, firstId + 7);
            EXPECT_EQ(handler.menuRequests[1].view, static_cast<Steinberg::IPlugView*>(editor));
        }
        EXPECT_EQ(menu.popups, (std::vector<TestHost::ContextMenu::Position>{{85, 70}}));
        // No release: the host's menu had it. The next press is elsewhere.
        press(CPoint(310, 310));
        release(CPoint(310, 310));
        EXPECT_TRUE(handler.edits.empty());
        EXPECT_EQ(box->value, start);
        EXPECT_EQ(log, (BrimlarkTest::Log{"other down (310,310)", "other up (310,310)", "other entered (310,310)"}));
        EXPECT_EQ(menu.refs(), 1u);
    }
}

TEST_F(BoxInEditor, ARightClickWithoutAMenuIsLeftAlone)
{
    move(at(7, 0.5));
    EXPECT_EQ(press(at(7, 0.5), kRButton), kMouseEventNotHandled);
    ASSERT_EQ(handler.menuRequests.size(), 2u);
    EXPECT_EQ(handler.menuRequests[0].id, 0xFFFFFFFFu);
    EXPECT_EQ(handler.menuRequests[1].id, firstId + 7);
    handler.offersMenus = false;
    EXPECT_EQ(press(at(6, 0.5), kRButton), kMouseEventNotHandled);
    EXPECT_EQ(handler.menuRequests.size(), 2u);
    // A right click with Shift still asks; with the left button too it is a press.
    handler.offersMenus = true;
    EXPECT_EQ(press(at(5, 0.5), kRButton | kShift), kMouseEventNotHandled);
    EXPECT_EQ(handler.menuRequests.size(), 4u);
    EXPECT_TRUE(handler.edits.empty());
    EXPECT_EQ(press(at(5, 0.5), kRButton | kLButton), kMouseEventHandled);
    expectEdits(handler.edits, sent(5, 0.5));
    EXPECT_EQ(handler.menuRequests.size(), 4u);
}

TEST_F(BoxInEditor, UndoWalksTheRingAndNeverLosesWhatTheBoxOpenedWith)
{
    // The box opened on a loaded preset: its values are not the defaults.
    ASSERT_NE(start, defaults);
    Values e1 = start, e2 = start;
    e1[0] = 1;
    e2[0] = 1;
    e2[1] = 1;
    click(at(0, 0));
    click(at(1, 0));
    ASSERT_EQ(box->value, e2);
    ASSERT_EQ(frame->getFocusView(), box);

    struct Step {
        int32_t character;
        uint8_t modifier;
        Values expected;
    };
    const Step steps[] = {
        {'z', 0, e1},
        {'z', 0, start}, // the preset, not the defaults
        {'Z', MODIFIER_SHIFT, e1}, // Shift+z as the X11 layer reports it
        {'z', 0, start},
        {'z', 0, start}, // the ring still holds the preset twice
        {'z', 0, e2},
        {'z', 0, e1},   // four undos in a row: back where they started
        // Only Shift alone redoes: with Ctrl, or Ctrl and Shift, z undoes.
        {'z', MODIFIER_CONTROL, start},
        {'Z', MODIFIER_SHIFT | MODIFIER_CONTROL, start},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(1, char(s.character)) + " modifier " + std::to_string(s.modifier));
        handler.edits.clear();
        EXPECT_TRUE(key(s.character, s.modifier));
        EXPECT_EQ(box->value, s.expected);
        expectEdits(handler.edits, sentAll(s.expected));
    }
}

TEST_F(BoxInEditor, ShiftedToolsAreTypedAsTheX11LayerReportsThem)
{
    box->zeroLine = 0.5f;
    click(at(2, 0.5)); // bar 2 on 0.5
    handler.edits.clear();
    EXPECT_TRUE(key('D', MODIFIER_SHIFT)); // toggle: 0.5 becomes 1 from bar 2 on
    Values expected{0.1, 0.2, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(box->value, expected);
    expectEdits(handler.edits, sentAll(expected));
    EXPECT_EQ(box->undoValue.snapshots().back(), expected);
    EXPECT_TRUE(key('S', MODIFIER_SHIFT)); // ascending from bar 2: already so
    EXPECT_TRUE(key('D')); // Caps Lock: plain reset
    EXPECT_EQ(box->value, defaults);
    // The pointer gone, keys are the host's.
    move(CPoint(500, 500));
    EXPECT_FALSE(key('d'));
}

// Another button during a stroke belongs to nobody: the stroke goes on, and it is recorded
// once, at the release of the button that drew it.
TEST_F(BoxInEditor, ASecondButtonDuringAStrokeNeitherEndsNorRecordsIt)
{
    for (const int32_t other : {kRButton, kMButton}) {
        SCOPED_TRACE(other);
        box->value = start;
        box->undoValue = UndoRing(start);
        press(at(1, 0));
        move(at(3, 1), kLButton);
        press(at(3, 1), kLButton | other);
        release(at(3, 1), other);
        EXPECT_EQ(box->undoValue.snapshots().back(), start) << "nothing recorded mid-stroke";
        move(at(5, 0), kLButton);
        release(at(5, 0));
        EXPECT_EQ(box->value[5], 1) << "the stroke went on";
        EXPECT_EQ(box->undoValue.snapshots().back(), box->value);
        EXPECT_TRUE(key('z'));
        EXPECT_EQ(box->value, start);
    }
}

// A gesture the frame ends by closing, as when the host closes the window mid-drag:
// what it drew reaches the host, each bar inside its own edit, and it is recorded.
TEST_F(BoxInEditor, ClosingTheWindowDuringAGestureSendsWhatItDrew)
{
    struct Case {
        const char* name;
        int32_t button;
        std::function<void(BoxInEditor&)> close;
    };
    const Case cases[] = {
        {"left drag, the editor closes", kLButton, [](BoxInEditor& t) { t.editor->close(); }},
        {"middle line, the editor closes", kMButton, [](BoxInEditor& t) { t.editor->close(); }},
        // The editor's map keeps the box alive.
        {"left drag, the box is taken out", kLButton, [](BoxInEditor& t) { t.frame->removeView(t.box); }},
        {"middle line, the box is taken out", kMButton, [](BoxInEditor& t) { t.frame->removeView(t.box); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        box->sendWhileDrawing = false; // as the layout's large boxes: nothing sent while drawing
        press(at(1, 0), c.button);
        move(at(5, 1), c.button);
        const Values drawn{0.1, 1, 5 / 6., 0.5, 1 / 6., 0, 0.7, 0.8};
        handler.edits.clear();
        c.close(*this);
        expectEdits(handler.edits, sentAll(drawn));
        for (size_t i = 0; i < bars; ++i)
            EXPECT_NEAR(hostValue(i), drawn[i], lineTolerance) << "bar " << i;
        EXPECT_EQ(box->undoValue.snapshots().back(), box->value);
        // Ended once: a later cancel, as a frame may send it too, sends nothing more.
        handler.edits.clear();
        EXPECT_EQ(box->onMouseCancel(), kMouseEventHandled);
        EXPECT_TRUE(handler.edits.empty());
    }
}

// A frame let go of without closing it takes its views down in its destructor, where it
// can no longer be held to carry edits: the box drops its gesture without touching it.
TEST_F(BoxInEditor, AFrameDestroyedDuringAGestureIsNotHeldAgain)
{
    auto* other = new CFrame(CRect(0, 0, 400, 300), editor);
    auto* loose = new Box(editor, CRect(boxLeft, boxTop, boxLeft + bars * barWidth, boxTop + boxHeight),
                          idsFrom(firstId, bars), start, defaults, editor->palette);
    loose->remember();
    other->addView(loose);
    CPoint p = at(2, 0.5);
    other->platformOnMouseDown(p, kLButton);
    handler.edits.clear();
    other->forget();
    EXPECT_FALSE(loose->isAttached());
    EXPECT_EQ(loose->onMouseCancel(), kMouseEventHandled);
    EXPECT_TRUE(handler.edits.empty());
    loose->forget();
}

TEST_F(BoxInEditor, ACancelWithoutAGestureSendsAndRecordsNothing)
{
    click(at(3, 0.5));
    const auto ring = box->undoValue.snapshots();
    handler.edits.clear();
    EXPECT_EQ(box->onMouseCancel(), kMouseEventHandled);
    EXPECT_TRUE(handler.edits.empty());
    EXPECT_EQ(box->undoValue.snapshots(), ring);
}

// The controller's parameter refuses a NaN; the box keeps its bar, so that sending the
// whole array later does not change a bar nobody touched.
TEST_F(BoxInEditor, ANaNFromTheHostLeavesTheBarAsItWas)
{
    click(at(5, 0.5));
    ASSERT_DOUBLE_EQ(hostValue(2), start[2]);
    controller->setParamNormalized(firstId + 2, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(box->value[2], start[2]);
    click(at(6, 0.5));
    EXPECT_DOUBLE_EQ(hostValue(2), start[2]);
}

// Changes the box did not make: undo comes back to them. Shown on the layout's D3 Feed
// box (ids 832 to 847, 16 bars of 16 pixels).
TEST_F(BoxInEditor, UndoAndRedoComeBackToChangesMadeOutsideTheBox)
{
    Steinberg::IPlugView* secondView = controller->createView("editor");
    ASSERT_NE(secondView, nullptr);
    Steinberg::Vst::Editor* second = controller->editors.back();
    ASSERT_TRUE(second->open(nullptr));
    auto* d3 = static_cast<Box*>(editor->arrayControlOwners.at(832));
    auto* d3Second = static_cast<Box*>(second->arrayControlOwners.at(832));
    const CRect r = d3->getViewSize();
    auto bar = [&](size_t i, double down) { return CPoint(r.left + (i + 0.5) * 16, r.top + down * r.getHeight()); };
    auto hostD3 = [&] {
        Values v;
        for (ParamID id = 832; id < 848; ++id)
            v.push_back(controller->getParamNormalized(id));
        return v;
    };
    const Values opened = d3->value;
    Values preset(16);
    for (size_t i = 0; i < 16; ++i)
        preset[i] = 0.05 + 0.06 * double(i);

    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a preset from the host",
         [&] {
             for (ParamID id = 832; id < 848; ++id)
                 controller->setParamNormalized(id, preset[id - 832]);
         }},
        {"a wheel nudge",
         [&] {
             move(bar(4, 0.5));
             EXPECT_TRUE(wheel(bar(4, 0.5), 3));
         }},
        {"a drag in the second window",
         [&] {
             CFrame* f = second->getFrame();
             CPoint from = bar(2, 0.1), to = bar(9, 0.8);
             f->platformOnMouseMoved(from, 0);
             f->platformOnMouseDown(from, kLButton);
             f->platformOnMouseMoved(to, kLButton);
             f->platformOnMouseUp(to, kLButton);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto outsideChange = [&] {
            for (ParamID id = 832; id < 848; ++id)
                controller->setParamNormalized(id, opened[id - 832]);
            d3->undoValue = UndoRing(opened);
            d3Second->undoValue = UndoRing(opened);
            frame->setFocusView(d3);
            move(bar(4, 0.5));
            c.change();
            move(bar(4, 0.5));
            EXPECT_NE(d3->value, opened);
            EXPECT_EQ(hostD3(), d3->value);
            return d3->value;
        };

        // Undo right after it goes back before it, and redo reaches it again.
        Values outside = outsideChange();
        EXPECT_TRUE(key('z'));
        EXPECT_EQ(d3->value, opened);
        EXPECT_EQ(hostD3(), opened);
        EXPECT_TRUE(key('Z', MODIFIER_SHIFT));
        EXPECT_EQ(d3->value, outside);
        EXPECT_EQ(hostD3(), outside);

        // An edit after it, undone, gives it back; once more, the state before it.
        outside = outsideChange();
        click(bar(7, 0));
        ASSERT_EQ(d3->value[7], 1);
        EXPECT_TRUE(key('z'));
        EXPECT_EQ(d3->value, outside);
        EXPECT_EQ(hostD3(), outside);
        EXPECT_EQ(d3Second->value, outside);
        EXPECT_TRUE(key('z'));
        EXPECT_EQ(d3->value, opened);
        EXPECT_EQ(d3->undoValue.snapshots().size(), 4u);
    }
    second->close();
    secondView->release();
}

// The copy the kit may make of a box: after its editor is gone it sends to nobody, and
// draws with colours and fonts of its own. So does a copy of a box that the editor
// replaced when it opened again.
TEST_F(BoxInEditor, ACopyOutlivesItsEditorSafely)
{
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "a copy of a replaced box" : "a copy of the shown box");
        TearDown();
        SetUp();
        handler.menu = nullptr;
        auto* d4 = static_cast<Box*>(editor->arrayControlOwners.at(848));
        auto copy = owned(static_cast<Box*>(d4->newCopy()));
        EXPECT_EQ(copy->editor.get(), static_cast<Steinberg::Vst::PlugEditor*>(editor));
        if (replaced) {
            editor->close();
            ASSERT_TRUE(editor->open(nullptr));
            ASSERT_NE(editor->arrayControlOwners.at(848), d4);
        }
        copyOutlivesEditor(copy);
    }
}

void BoxInEditor::copyOutlivesEditor(const SharedPointer<Box>& copy)
{
    const Palette colours = editor->palette;

    editor->close();
    view->release();
    view = nullptr;
    editor = nullptr;
    frame = nullptr;
    handler.edits.clear();
    EXPECT_EQ(copy->editor.get(), nullptr);

    // In a frame of its own, with a host that gives menus: edits, keys, the wheel, a right click.
    handler.menu = &menu;
    auto window = owned(new CFrame(CRect(0, 0, 1300, 700), nullptr));
    copy->remember();
    window->addView(copy.get());
    const CRect r = copy->getViewSize();
    CPoint inside(r.left + 10, r.top + 10), further = inside + CPoint(200, 100);
    window->platformOnMouseMoved(inside, 0);
    window->platformOnMouseDown(inside, kLButton);
    window->platformOnMouseMoved(further, kLButton);
    window->platformOnMouseUp(further, kLButton);
    EXPECT_EQ(copy->value[0], 1 - 10 / r.getHeight());
    window->platformOnMouseWheel(inside, kMouseWheelAxisY, 1, 0);
    window->setFocusView(copy.get());
    for (const char c : {'r', 'z', 'd'}) {
        VstKeyCode code;
        code.character = c;
        EXPECT_TRUE(window->platformOnKeyDown(code));
    }
    EXPECT_EQ(copy->value, copy->defaultValue);
    EXPECT_EQ(window->platformOnMouseDown(inside, kRButton), kMouseEventNotHandled);
    EXPECT_TRUE(handler.edits.empty());
    EXPECT_TRUE(handler.menuRequests.empty());
    CPoint away(1290, 690);
    window->platformOnMouseMoved(away, 0);

    Image image(1300, 700);
    {
        CDrawContext context(image.surface());
        copy->draw(&context);
    }
    EXPECT_EQ(image.pixel(int(r.right) - 3, int(r.top) + 3), colours.boxBackground);
    EXPECT_EQ(image.pixel(int(r.left), int(r.top) + 90), colours.border);
    window->close();
}

// ---- Pictures -------------------------------------------------------------------------

struct Picture {
    Palette palette;
    SharedPointer<Box> box;
    Image image;
    static constexpr double left = 20, top = 30;
    Picture(size_t n, double width, double height, Values value)
        : image(int(left + width + 20), int(top + height + 30))
    {
        box = owned(new Box(nullptr, CRect(left, top, left + width, top + height), idsFrom(0, n), value,
                            Values(n, 0.5), palette));
    }
    void draw()
    {
        image.fill(CColor(90, 90, 90));
        CDrawContext context(image.surface());
        box->draw(&context);
    }
    CColor at(double x, double y) const { return image.pixel(int(left + x), int(top + y)); }
};

TEST(BarBoxPicture, BarsStandOnTheZeroLine)
{
    Picture p(4, 256, 100, {0, 0.5, 1, 0.2});
    p.draw();
    const CColor bar = p.palette.highlightMain, empty = p.palette.boxBackground;
    EXPECT_FALSE(p.box->isDirty());
    EXPECT_EQ(p.at(5, 50), empty);        // bar 0 at 0: nothing
    EXPECT_EQ(p.at(64 + 5, 49), empty);   // bar 1 at 0.5: from 50 down
    EXPECT_EQ(p.at(64 + 5, 51), bar);
    EXPECT_EQ(p.at(64 + 5, 98), bar);
    EXPECT_EQ(p.at(64 + 62, 75), empty);  // the gap of 2 pixels
    EXPECT_EQ(p.at(64 + 61, 75), bar);
    EXPECT_EQ(p.at(128 + 5, 1), bar);     // bar 2 at 1: the full height
    EXPECT_EQ(p.at(192 + 5, 79), empty);  // bar 3 at 0.2
    EXPECT_EQ(p.at(192 + 5, 81), bar);
    EXPECT_EQ(p.at(0, 50), p.palette.border);
    EXPECT_EQ(p.at(255, 50), p.palette.border);
    EXPECT_EQ(p.image.pixel(int(Picture::left) - 1, 50), CColor(90, 90, 90)); // nothing outside

    // A line at 0.5: bars hang from it or stand on it; one at 0.5 shows nothing.
    p.box->zeroLine = 0.5f;
    p.draw();
    EXPECT_EQ(p.at(5, 75), bar);          // 0: from the line down to the bottom
    EXPECT_EQ(p.at(5, 25), empty);
    EXPECT_EQ(p.at(64 + 5, 30), empty);   // 0.5 on the line
    EXPECT_EQ(p.at(64 + 5, 70), empty);
    EXPECT_EQ(p.at(128 + 5, 25), bar);    // 1: from the top to the line
    EXPECT_EQ(p.at(128 + 5, 75), empty);
    EXPECT_EQ(p.at(192 + 5, 60), bar);    // 0.2: from the line down to 80
    EXPECT_EQ(p.at(192 + 5, 85), empty);
    // The zero line itself, in the overlay colour over the background.
    const CColor line = p.at(64 + 5, 50);
    EXPECT_LT(line.red, empty.red);
    EXPECT_EQ(line.red, line.green);
}

// Dark text pixels in a region of the picture.
int inkIn(const Picture& p, const CRect& r)
{
    int count = 0;
    for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x)
            if (p.at(x, y).red < 128 && p.at(x, y).green < 128)
                ++count;
    return count;
}

TEST(BarBoxPicture, TheHoverReadoutReplacesTheName)
{
    Picture p(4, 256, 100, {0.2, 0.2, 0.2, 1});
    p.box->name = "D4 Feed";
    const CRect middle(40, 30, 216, 70);
    p.draw();
    EXPECT_TRUE(p.box->hoverText.empty());
    EXPECT_GT(inkIn(p, middle), 20); // the name
    EXPECT_EQ(p.at(128 + 63, 75), p.palette.boxBackground);

    p.box->isMouseEntered = true;
    p.box->mousePosition = CPoint(128 + 10, 50);
    p.draw();
    EXPECT_EQ(p.box->hoverText, "#2: 0.200000");
    EXPECT_GT(inkIn(p, middle), 20);
    // The whole pitch of the bar is tinted, its gap too; its neighbours are not.
    const CColor tinted = p.at(128 + 63, 75);
    EXPECT_LT(tinted.red, 255);
    EXPECT_EQ(tinted.green, 255);
    EXPECT_EQ(p.at(64 + 63, 75), p.palette.boxBackground);

    p.box->mousePosition = CPoint(192 + 10, 50);
    p.draw();
    EXPECT_EQ(p.box->hoverText, "#3: 1.000000");
    // Past the array: neither readout nor name.
    p.box->mousePosition = CPoint(300, 50);
    p.box->hoverText.clear();
    p.draw();
    EXPECT_TRUE(p.box->hoverText.empty());
    EXPECT_EQ(inkIn(p, middle), 0);
}

TEST(BarBoxPicture, ZoomingShowsLabelsAndTheFirstIndex)
{
    Values v(256);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = double(i) / 255;
    Picture p(256, 512, 120, v);
    p.draw();
    EXPECT_EQ(inkIn(p, CRect(2, 2, 120, 30)), 0);      // no marker
    EXPECT_EQ(inkIn(p, CRect(1, 104, 511, 116)), 0);   // no labels at 2 px a bar

    p.box->setViewRange(0.25, 0.5); // bars 64 to 127, 8 px each
    p.draw();
    EXPECT_GT(inkIn(p, CRect(2, 2, 120, 30)), 10);     // "<- #64"
    EXPECT_GT(inkIn(p, CRect(1, 104, 511, 116)), 100); // the index labels
    // Bar 64 fills 0 to 6, bar 65 8 to 14; the bars hold their own values.
    const double top64 = 120 - v[64] * 120, top127 = 120 - v[127] * 120;
    EXPECT_EQ(p.at(3, top64 + 2), p.palette.highlightMain);
    EXPECT_EQ(p.at(3, top64 - 2), p.palette.boxBackground);
    EXPECT_EQ(p.at(7, 100), p.palette.boxBackground);
    EXPECT_EQ(p.at(63 * 8 + 3, top127 + 2), p.palette.highlightMain);
    EXPECT_EQ(p.at(63 * 8 + 3, top127 - 2), p.palette.boxBackground);

    p.box->setViewRange(0.5, 0.25); // nothing to show but the marker
    p.draw();
    EXPECT_EQ(p.at(100, 110), p.palette.boxBackground);
    EXPECT_GT(inkIn(p, CRect(2, 2, 120, 30)), 10);
}

// The two pictures a person looks at: a 256-bar box zoomed with its scroll bar under it,
// hovered; and a 4-bar box on a zero line of 0.5.
TEST(BarBoxPicture, WritesTheLayoutsTwoKindsOfBox)
{
    Palette palette;
    {
        Image image(552, 190);
        image.fill(palette.background);
        Values v(256);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = 0.5 + 0.45 * std::sin(double(i) / 9) * std::cos(double(i) / 37);
        auto box = owned(new Box(nullptr, CRect(20, 20, 532, 160), idsFrom(0, 256), v, Values(256, 0.5), palette));
        box->name = "Time";
        auto bar = owned(new ScrollBar<Box*>(CRect(20, 160, 532, 170), nullptr, box.get(), palette));
        CPoint wheelAt(20 + 200, 165);
        for (int i = 0; i < 8; ++i)
            bar->onWheel(wheelAt, kMouseWheelAxisY, -1, 0);
        box->isMouseEntered = true;
        box->mousePosition = CPoint(180, 70);
        bar->pointed = ScrollBar<Box*>::Part::bar;
        {
            CDrawContext context(image.surface());
            box->draw(&context);
            bar->draw(&context);
        }
        EXPECT_NE(box->nElement, 256);
        EXPECT_TRUE(image.savePng(BRIMLARK_TEST_OUTPUT_DIR "/barbox-256.png"));
    }
    {
        Image image(296, 160);
        image.fill(palette.background);
        auto box = owned(
            new Box(nullptr, CRect(20, 20, 276, 140), idsFrom(0, 4), {0.9, 0.5, 0.2, 0.65}, Values(4, 0.5), palette));
        box->name = "D4 Feed";
        box->zeroLine = 0.5f;
        {
            CDrawContext context(image.surface());
            box->draw(&context);
        }
        EXPECT_TRUE(image.savePng(BRIMLARK_TEST_OUTPUT_DIR "/barbox-4.png"));
    }
}

} // namespace
