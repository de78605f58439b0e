// The widgets' gestures, driven through a frame as the window system drives it:
// what reaches the listener and the host's edit brackets, and what comes back.
#include "gui/checkbox.hpp"
#include "gui/knob.hpp"
#include "gui/label.hpp"
#include "gui/panicbutton.hpp"
#include "gui/textknob.hpp"
#include "parameters/scales.hpp"
#include "tests/gui/recorder.hpp"
#include "tests/vstgui/fakeplatform.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace VSTGUI;
using namespace BrimlarkTest;

namespace {

// Every knob edit in these tests carries this tag, and the expected edit lists are built with it.
constexpr int32_t knobTag = 873;
const CRect knobRect(20, 30, 80, 80); // the layout's 60 by 50 knob view
// The centre of knobRect: (20 + 80) / 2 by (30 + 80) / 2.
const CPoint onKnob(50, 55);

// Used for host values and wheel distances that must not turn into a number on the knob.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// One drag step as the knob computes it: a double product rounded to float, then added in float.
float stepped(float v, double dy, double s)
{
    // Negative dy (upward) raises the value. The product is rounded to float before the float
    // addition, and the result is clamped to 0..1. For example, v 0.5, dy -50, s 0.004 gives 0.5 +
    // 0.2 = 0.7.
    v += static_cast<float>(-dy * s);
    return v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
}

// Each test starts with a reset fake platform and a knob at 0.5 whose Ctrl-click default is 0.25.
class KnobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakePlatform::get().reset();
        // add returns the knob, which the window then holds.
        knob = w.add(new Knob<Pelmor::Style::main>(knobRect, &w.recorder, knobTag, w.palette));
        knob->setValue(0.5f);
        knob->setDefaultValue(0.25f);
        knob->setDirty(false);
    }

    Window w;
    Knob<Pelmor::Style::main>* knob = nullptr;
};

TEST_F(KnobTest, ADragIsOneEditWhoseValuesFollowThePointerInFloatSteps)
{
    // step is the per-pixel change the knob is expected to use under these modifiers. 0.004 is the
    // plain drag and 0.0008 the fine one.
    struct Case {
        const char* name;
        float start;
        std::vector<double> dy; // pointer moves; up is negative
        int32_t modifiers;
        double step;
    };
    // Control with Shift or Alt starts a drag and not the reset to default that Control alone
    // gives. Shift picks the fine step, and Alt with it keeps it fine. For example, "down" from
    // 0.5 goes to 0.46, 0.45 and then 0.422.
    const Case cases[] = {
        {"up by single pixels", 0.1f, {-1, -1, -1, -1, -1, -1, -1}, 0, 0.004},
        {"down", 0.5f, {10, 2.5, 7}, 0, 0.004},
        {"fine with Shift", 0.3f, {-1, -1, -1, -3}, kShift, 0.0008},
        {"fine with Shift and Alt", 0.3f, {-5}, kShift | kAlt, 0.0008},
        {"Ctrl with Shift starts a fine drag", 0.3f, {-5, 2}, kControl | kShift, 0.0008},
        {"Ctrl with Alt starts a drag", 0.3f, {-5}, kControl | kAlt, 0.004},
        {"sideways moves change nothing", 0.3f, {0}, 0, 0.004},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        knob->setValue(c.start);
        knob->setDirty(false);
        // Each case is compared against its own edits only.
        w.recorder.edits.clear();

        w.drag(onKnob, c.dy, c.modifiers);

        // One begin and one end bracket the whole drag, with one value between them for each move
        // that changed the float.
        std::vector<Edit> expected{begin(knobTag)};
        float v = c.start;
        for (double dy : c.dy) {
            const float next = stepped(v, dy, c.step);
            // A move that leaves the value where it was, such as dy 0, sends nothing.
            if (next != v)
                expected.push_back(value(knobTag, next));
            v = next;
        }
        expected.push_back(end(knobTag));
        EXPECT_EQ(w.recorder.edits, expected);
        EXPECT_EQ(knob->getValue(), v);
        // The release closes the edit.
        EXPECT_FALSE(knob->isEditing());
    }
}

TEST_F(KnobTest, StepsAccumulateInFloatNotInDouble)
{
    // Four single-pixel steps from 0.3: summing in double and rounding once gives
    // another number, so this tells the two apart.
    knob->setValue(0.3f);
    knob->setDirty(false);
    // Four upward moves of one pixel each.
    w.drag(onKnob, std::vector<double>(4, -1.0));
    float inFloat = 0.3f;
    for (int i = 0; i < 4; ++i)
        inFloat += static_cast<float>(0.004);
    const float inDouble = static_cast<float>(double(0.3f) + 4 * 0.004);
    // Guards the test: if the two sums were equal, the knob's value could not show which way it
    // was computed.
    ASSERT_NE(inFloat, inDouble);
    EXPECT_EQ(knob->getValue(), inFloat);

    // Within one step too: the step is rounded to float before the float addition.
    knob->setValue(0.001f);
    knob->setDirty(false);
    w.drag(onKnob, {-1});
    const float stepThenAdd = 0.001f + static_cast<float>(0.004);
    ASSERT_NE(stepThenAdd, static_cast<float>(double(0.001f) + 0.004));
    EXPECT_EQ(knob->getValue(), stepThenAdd);
}

TEST_F(KnobTest, AtAnEndTheDragSendsNothingAndTurningBackActsAtOnce)
{
    w.down(onKnob, kLButton);
    // The pointer goes 300 pixels above the press point.
    w.move(onKnob - CPoint(0, 300), kLButton); // 0.5 + 1.2, held at 1
    EXPECT_EQ(knob->getValue(), 1.f);
    const size_t sent = w.recorder.edits.size();
    // The fake platform records each invalidated rectangle, which shows whether the knob asked to
    // be redrawn.
    FakePlatformFrame* window = FakePlatform::get().lastFrame();
    ASSERT_NE(window, nullptr);
    window->invalidRects.clear();
    w.move(onKnob - CPoint(0, 340), kLButton);
    w.move(onKnob - CPoint(0, 400), kLButton);
    // Further moves up leave the clamped value at 1 and send nothing.
    EXPECT_EQ(w.recorder.edits.size(), sent);    // nothing sent
    EXPECT_TRUE(window->invalidRects.empty()); // and nothing redrawn
    // The knob counts from the pointer's last position and not from where the clamp began. So 25
    // pixels down gives 1 - 25 * 0.004 = 0.9 at once, with no overshoot to win back first.
    w.move(onKnob - CPoint(0, 375), kLButton); // 25 pixels down
    EXPECT_EQ(knob->getValue(), 0.9f);
    w.up(onKnob - CPoint(0, 375), kLButton);
    EXPECT_EQ(w.recorder.edits,
              (std::vector<Edit>{begin(knobTag), value(knobTag, 1.f), value(knobTag, 0.9f), end(knobTag)}));
}

TEST_F(KnobTest, CtrlClickPutsTheDefaultBackInAnEditOfItsOwn)
{
    // This result tells the frame to send no moves or release for this press, so the later move
    // and up cannot start a drag.
    EXPECT_EQ(w.down(onKnob, kLButton | kControl), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(knob->getValue(), 0.25f);
    // No drag follows the click.
    w.move(onKnob - CPoint(0, 50), kLButton | kControl);
    w.up(onKnob - CPoint(0, 50), kLButton | kControl);
    EXPECT_EQ(knob->getValue(), 0.25f);
    EXPECT_EQ(w.recorder.edits, (std::vector<Edit>{begin(knobTag), value(knobTag, 0.25f), end(knobTag)}));

    // At the default already: the host still sees the edit open and close, and no value.
    w.recorder.edits.clear();
    // Even a double-click that changes nothing still opens and closes an edit.
    w.down(onKnob, kLButton | kControl | kDoubleClick);
    EXPECT_EQ(w.recorder.edits, (std::vector<Edit>{begin(knobTag), end(knobTag)}));
}

TEST_F(KnobTest, OnlyTheLeftButtonAloneStartsAnything)
{
    // Middle, right, left with right, left with middle, and the fourth button are all refused both
    // on press and on move.
    for (int32_t buttons : {int32_t(kMButton), int32_t(kRButton), kLButton | kRButton, kLButton | kMButton, int32_t(kButton4)}) {
        // onMouseDown and onMouseMoved take a non-const point, hence the cast on the shared
        // constant.
        EXPECT_EQ(knob->onMouseDown(const_cast<CPoint&>(onKnob), buttons), kMouseEventNotHandled) << buttons;
        EXPECT_EQ(knob->onMouseMoved(const_cast<CPoint&>(onKnob), buttons), kMouseEventNotHandled) << buttons;
    }
    EXPECT_TRUE(w.recorder.edits.empty());
    EXPECT_EQ(knob->getValue(), 0.5f);
    // A release without a drag is taken and changes nothing.
    CPoint p = onKnob;
    // A bare release is taken and sends no edit.
    EXPECT_EQ(knob->onMouseUp(p, kLButton), kMouseEventHandled);
    EXPECT_TRUE(w.recorder.edits.empty());
}

TEST_F(KnobTest, TheWheelStepsHalfTheDragStepPerNotchInItsOwnEdit)
{
    struct Case {
        float start;
        float distance;
        float expected;
    };
    const float step = static_cast<float>(0.004);
    for (const Case c : {Case{0.5f, 1, 0.5f + step * 1 * 0.5f}, Case{0.5f, -3, 0.5f + step * -3 * 0.5f},
                         Case{0.999f, 2, 1.f}, Case{1.f, 1, 1.f}, Case{0.f, -1, 0.f}, Case{0.2f, 0.25f, 0.2f + step * 0.25f * 0.5f},
                         Case{0.003f, -1, 0.003f + step * -1 * 0.5f}}) {
        SCOPED_TRACE(c.distance);
        knob->setValue(c.start);
        w.recorder.edits.clear();
        // Each wheel turn is its own begin, value, end.
        EXPECT_TRUE(w.wheel(onKnob, c.distance));
        EXPECT_EQ(knob->getValue(), c.expected);
        // Sent even when the clamp left it where it was.
        EXPECT_EQ(w.recorder.edits,
                  (std::vector<Edit>{begin(knobTag), value(knobTag, c.expected), end(knobTag)}));
    }
    EXPECT_FLOAT_EQ(0.5f + step * -3 * 0.5f, 0.494f);
    // The last case tells single from double precision.
    ASSERT_NE(0.003f + step * -1 * 0.5f, static_cast<float>(double(0.003f) - 0.004 * 0.5));
    // Shift makes no difference.
    knob->setValue(0.5f);
    // Unlike a drag, the wheel keeps the plain step under Shift.
    w.wheel(onKnob, 1, kMouseWheelAxisY, kShift);
    EXPECT_EQ(knob->getValue(), 0.5f + step * 0.5f);
}

TEST_F(KnobTest, WheelTurnsThatDoNothing)
{
    w.recorder.edits.clear();
    // Zero, NaN and infinite distances are refused without an edit.
    for (float distance : {0.f, nan, std::numeric_limits<float>::infinity()})
        EXPECT_FALSE(w.wheel(onKnob, distance)) << distance;
    // A sideways wheel is refused.
    EXPECT_FALSE(w.wheel(onKnob, 1, kMouseWheelAxisX));
    EXPECT_TRUE(w.recorder.edits.empty());
    EXPECT_EQ(knob->getValue(), 0.5f);

    // During a drag the wheel is ignored and the drag's edit stays open.
    w.down(onKnob, kLButton);
    // The wheel is refused while a drag is under way, so it cannot open a second edit inside the
    // drag's.
    EXPECT_FALSE(w.wheel(onKnob, 1));
    EXPECT_TRUE(knob->isEditing());
    w.up(onKnob, kLButton);
    // The drag had no move, so only its begin and end were sent.
    EXPECT_EQ(w.recorder.edits, (std::vector<Edit>{begin(knobTag), end(knobTag)}));
}

TEST_F(KnobTest, EscapeEndsTheDragAndPutsBackTheValueFromBeforeIt)
{
    w.down(onKnob, kLButton);
    w.move(onKnob - CPoint(0, 50), kLButton);
    // 0.5 + 50 * 0.004 = 0.7.
    const float first = stepped(0.5f, -50, 0.004);
    ASSERT_EQ(knob->getValue(), first);
    w.move(onKnob - CPoint(0, 60), kLButton);
    // 0.7 + 10 * 0.004 = 0.74. This is the last value sent before the cancel.
    const float reached = stepped(first, -10, 0.004);
    // Escape restores the value from before the press, sends it, closes the edit and drops the
    // hover flag.
    EXPECT_TRUE(w.key(0, VKEY_ESCAPE));
    EXPECT_EQ(knob->getValue(), 0.5f);
    EXPECT_FALSE(knob->isEditing());
    EXPECT_FALSE(knob->isMouseEntered);
    // The release that follows belongs to no drag.
    w.up(onKnob - CPoint(0, 60), kLButton);
    w.move(onKnob - CPoint(0, 80), kLButton);
    EXPECT_EQ(knob->getValue(), 0.5f);
    EXPECT_EQ(w.recorder.edits, (std::vector<Edit>{begin(knobTag), value(knobTag, first),
                                                   value(knobTag, reached), value(knobTag, 0.5f), end(knobTag)}));

    // A drag that came back to where it started sends nothing more at the cancel.
    w.recorder.edits.clear();
    w.down(onKnob, kLButton);
    w.move(onKnob - CPoint(0, 10), kLButton);
    w.move(onKnob, kLButton);
    w.key(0, VKEY_ESCAPE);
    EXPECT_EQ(w.recorder.edits.size(), 4u);
    EXPECT_EQ(w.recorder.edits.back(), end(knobTag));
    EXPECT_EQ(knob->getValue(), 0.5f);
}

TEST_F(KnobTest, APressWithoutTheLastReleaseStillClosesTheHostsEdit)
{
    w.down(onKnob, kLButton);
    w.move(onKnob - CPoint(0, 5), kLButton);
    CPoint p = onKnob;
    // A second press arrives while the first drag's edit is still open.
    knob->onMouseDown(p, kLButton); // the window system lost the release
    w.move(onKnob - CPoint(0, 10), kLButton);
    w.up(onKnob - CPoint(0, 10), kLButton);
    // Two begins in total and the edits balanced: the knob closes the open edit before it starts
    // the next one.
    EXPECT_TRUE(w.recorder.balanced());
    EXPECT_FALSE(knob->isEditing());
    EXPECT_EQ(std::count(w.recorder.edits.begin(), w.recorder.edits.end(), begin(knobTag)), 2);
}

TEST_F(KnobTest, ValuesFromTheHostAreShownAndNeverSentBack)
{
    struct Case {
        float normalized;
        float shown;
    };
    // A host value outside 0..1 is clamped, NaN shows as 0 and infinity as 1.
    for (const Case c : {Case{0.3f, 0.3f}, Case{1.7f, 1.f}, Case{-0.2f, 0.f}, Case{nan, 0.f},
                         Case{std::numeric_limits<float>::infinity(), 1.f}}) {
        // As the editor shows a host's value.
        knob->setValueNormalized(c.normalized);
        // Redrawing after a host value sends no edit either.
        knob->invalid();
        EXPECT_EQ(knob->getValue(), c.shown) << c.normalized;
    }
    EXPECT_TRUE(w.recorder.edits.empty());
}

TEST_F(KnobTest, HoverFollowsThePointerAndACopyIsAKnobOfItsOwn)
{
    w.move(onKnob);
    EXPECT_TRUE(knob->isMouseEntered);
    w.move(CPoint(300, 200));
    EXPECT_FALSE(knob->isMouseEntered);

    // A setting that differs from the default, so the copy can be seen to carry it over.
    knob->sensitivity = 0.01;
    auto copy = owned(static_cast<Knob<Pelmor::Style::main>*>(knob->newCopy()));
    EXPECT_EQ(copy->sensitivity, 0.01);
    // The copy refers to the window's palette object itself.
    EXPECT_EQ(&copy->palette, &w.palette);
    EXPECT_EQ(copy->getTag(), knobTag);
    EXPECT_EQ(copy->getValue(), 0.5f);
    EXPECT_EQ(copy->getDefaultValue(), 0.25f);
    EXPECT_EQ(copy->lineStyle.getLineCap(), CLineStyle::kLineCapRound);
}

// ---- text knobs ----

template <class Scale>
std::string shownText(const Scale& scale, float normalized, int32_t precision, int32_t offset = 0,
                      bool isDecibel = false)
{
    Palette palette;
    auto box = owned(new TextKnob<Scale, Pelmor::Style::main>(CRect(0, 0, 80, 20), nullptr, 1, sansSerif(),
                                                              palette, scale, isDecibel));
    box->precision = precision;
    box->offset = offset;
    box->setValueNormalized(normalized);
    Image image(80, 20);
    CDrawContext context(image.surface());
    box->draw(&context);
    EXPECT_EQ(box->text, box->valueText());
    return box->text;
}

TEST(TextKnobText, ShowsThePlainValueThroughTheScale)
{
    const Corvane::LinearScale<double> wide{-1.0, 3.0};
    const Corvane::LinearScale<double> unit = Scales::unitScale;
    // The wide scale maps n to -1 + 4n. Precision 0 rounds down, so 2.7 shows as 2 and -0.5 as -1.
    // With 2 digits, 0.1 gives -0.6.
    EXPECT_EQ(shownText(wide, 0.925f, 0), "2");   // 2.7, cut down
    EXPECT_EQ(shownText(wide, 0.125f, 0), "-1");  // -0.5, cut down to the integer below
    EXPECT_EQ(shownText(wide, 0.0f, 0), "-1");
    EXPECT_EQ(shownText(wide, 0.1f, 2), "-0.60");
    EXPECT_EQ(shownText(unit, 0.5f, 4), "0.5000");
    EXPECT_EQ(shownText(unit, 1.f / 3, 4), "0.3333");
    EXPECT_EQ(shownText(unit, 2.f / 3, 4), "0.6667"); // the last digit rounded
    // On this scale the middle is 0 and the bottom -1.
    EXPECT_EQ(shownText(Scales::feed, 0.5f, 4), "0.0000");
    EXPECT_EQ(shownText(Scales::feed, 0.f, 4), "-1.0000");
    EXPECT_EQ(shownText(Scales::timeMultiply, 1.f, 8), "1.00000000");
    EXPECT_EQ(shownText(Scales::timeMultiply, 0.5f, 8), "0.10000000");
    EXPECT_EQ(shownText(Scales::timeMultiply, 0.f, 8), "0.00000000");
    // The offset is added to the plain value before formatting: 0.5 + 3 = 3.5.
    EXPECT_EQ(shownText(unit, 0.5f, 1, 3), "3.5");
}

TEST(TextKnobText, DecibelsWithMinusInfinityForZero)
{
    const Corvane::LinearScale<double> unit = Scales::unitScale;
    // Shows 20 log10 of the plain value: 0.5 gives -6.0206, and precision 0 rounds it down to -7.
    EXPECT_EQ(shownText(unit, 0.5f, 2, 0, true), "-6.02");
    EXPECT_EQ(shownText(unit, 1.f, 2, 0, true), "0.00");
    // Zero shows as -inf at any precision.
    EXPECT_EQ(shownText(unit, 0.f, 2, 0, true), "-inf");
    EXPECT_EQ(shownText(unit, 0.f, 0, 0, true), "-inf");
    EXPECT_EQ(shownText(unit, 0.5f, 0, 0, true), "-7");
    // The top of gain shows 12.041 dB and its middle 0.0 dB.
    EXPECT_EQ(shownText(Scales::gain, 1.f, 3, 0, true), "12.041");
    EXPECT_EQ(shownText(Scales::gain, 0.5f, 1, 0, true), "0.0");
}

TEST(TextKnobText, TheSeedBoxCountsFromItsOffset)
{
    const float forty = static_cast<float>(41.5 / 16777216.0); // maps to 41
    EXPECT_EQ(shownText(Scales::seed, forty, 0), "41");
    EXPECT_EQ(shownText(Scales::seed, forty, 0, 1), "42");
    EXPECT_EQ(shownText(Scales::seed, 0.f, 0), "0");
    // The top maps to 16777215. The offset is added after mapping, so 1 makes it 16777216, and -1
    // on the middle gives 8388607.
    EXPECT_EQ(shownText(Scales::seed, 1.f, 0), "16777215");
    EXPECT_EQ(shownText(Scales::seed, 1.f, 0, 1), "16777216");
    EXPECT_EQ(shownText(Scales::seed, 0.5f, 0, -1), "8388607");
}

TEST(TextKnobText, BadValuesShowTheEndsOfTheRange)
{
    const Corvane::LinearScale<double> unit = Scales::unitScale;
    // NaN shows the bottom of the range and values past either end show that end, as with the
    // knob.
    EXPECT_EQ(shownText(unit, nan, 4), "0.0000");
    EXPECT_EQ(shownText(unit, 1.7f, 4), "1.0000");
    EXPECT_EQ(shownText(unit, -0.2f, 4), "0.0000");
    EXPECT_EQ(shownText(Scales::seed, nan, 0), "0");
    EXPECT_EQ(shownText(Scales::seed, std::numeric_limits<float>::infinity(), 0), "16777215");
}

// A text box on the unit scale with 4 digits and a Ctrl-click default of 1.
class TextKnobTest : public ::testing::Test {
protected:
    using Box = TextKnob<Corvane::LinearScale<double>, Pelmor::Style::main>;
    using SeedBox = TextKnob<Corvane::IntScale<double>, Pelmor::Style::main>;
    static constexpr int32_t tag = 853;

    void SetUp() override
    {
        FakePlatform::get().reset();
        box = w.add(new Box(CRect(110, 110, 190, 130), &w.recorder, tag, sansSerif(), w.palette,
                            Scales::unitScale, false));
        box->precision = 4;
        box->setDefaultValue(1.f);
    }
    // Starts a case from a known value with no dirty flag and no edits left over.
    void set(float v)
    {
        box->setValue(v);
        box->setDirty(false);
        w.recorder.edits.clear();
    }

    Window w;
    Box* box = nullptr;
    const CPoint onBox{150, 120};
};

// The cycle is bottom to middle to top and back to bottom. Any value below 0.5 goes to 0.5, 0.5 or
// more but below 1 goes to 1, and 1 goes to 0.
TEST_F(TextKnobTest, MiddleClicksStepBottomMiddleTopAndRoundAgain)
{
    struct Case {
        float start;
        std::vector<float> after; // one middle click each
    };
    const Case cases[] = {
        {0.f, {0.5f, 1.f, 0.f}},     // the bottom
        {0.2f, {0.5f, 1.f, 0.f}},    // the first third
        {0.5f, {1.f, 0.f, 0.5f}},    // exactly the middle
        {0.6f, {1.f, 0.f, 0.5f}},    // the middle third, above the middle
        {0.9f, {1.f, 0.f, 0.5f}},    // the last third
        {1.f, {0.f, 0.5f, 1.f}},     // the top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        set(c.start);
        std::vector<Edit> expected;
        for (float v : c.after) {
            // Each middle click returns unhandled even though it changed the value, and each sends
            // its own edit.
            EXPECT_EQ(w.down(onBox, kMButton), kMouseEventNotHandled);
            EXPECT_EQ(box->getValue(), v);
            expected.insert(expected.end(), {begin(tag), value(tag, v), end(tag)});
        }
        EXPECT_EQ(w.recorder.edits, expected);
    }
    // Modifier keys are allowed; another button with it is not a middle click.
    set(0.2f);
    w.down(onBox, kMButton | kShift | kControl);
    EXPECT_EQ(box->getValue(), 0.5f);
    set(0.2f);
    // Middle with left is not a middle click.
    EXPECT_EQ(w.down(onBox, kMButton | kLButton), kMouseEventNotHandled);
    EXPECT_EQ(w.down(onBox, kRButton), kMouseEventNotHandled);
    EXPECT_EQ(box->getValue(), 0.2f);
    EXPECT_TRUE(w.recorder.edits.empty());
}

TEST_F(TextKnobTest, TheKeyTSwitchesBetweenBottomAndTopWhileTheBoxHasTheFocus)
{
    // A click gives the box the keyboard focus.
    w.down(onBox, kLButton);
    w.up(onBox, kLButton);
    ASSERT_EQ(w.frame->getFocusView(), box);
    w.move(CPoint(300, 250)); // the pointer need not stay on it
    ASSERT_FALSE(box->isMouseEntered);

    // Modifiers play no part, Ctrl, Alt and Super included.
    struct Case {
        float start;
        uint8_t modifier;
        float after;
    };
    // 0 goes to 1, and every other start shown here, 0.3, 0.5 and 1, goes to 0.
    const Case cases[] = {
        {0.f, 0, 1.f},
        {1.f, 0, 0.f},
        {0.3f, 0, 0.f},
        {0.5f, 0, 0.f},
        {0.3f, MODIFIER_SHIFT, 0.f},
        {0.3f, MODIFIER_CONTROL, 0.f},
        {0.f, MODIFIER_ALTERNATE, 1.f},
        {0.3f, MODIFIER_COMMAND, 0.f},
        {0.f, MODIFIER_SHIFT | MODIFIER_CONTROL, 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " modifier " + std::to_string(c.modifier));
        set(c.start);
        EXPECT_TRUE(w.key('t', 0, c.modifier));
        EXPECT_EQ(box->getValue(), c.after);
        EXPECT_EQ(w.recorder.edits, (std::vector<Edit>{begin(tag), value(tag, c.after), end(tag)}));
    }
    // Other keys are left to others and change nothing.
    set(0.3f);
    // Only lowercase t acts: 'T', 'r' and space are refused.
    for (int32_t other : {'T', 'r', ' '})
        EXPECT_FALSE(w.key(other)) << char(other);
    VstKeyCode code;
    code.character = 'x';
    // -1 from onKeyDown means the key was not used.
    EXPECT_EQ(box->onKeyDown(code), -1);
    EXPECT_EQ(box->getValue(), 0.3f);
    EXPECT_TRUE(w.recorder.edits.empty());
}

TEST_F(TextKnobTest, DragsAtHalfTheKnobsStepAndCtrlClickToTheDefault)
{
    // Both steps are float constants widened to double.
    EXPECT_EQ(box->sensitivity, double(0.002f));
    EXPECT_EQ(box->lowSensitivity, double(0.0002f));
    set(0.5f);
    w.drag(onBox, {-10});
    // 0.5 + 10 * 0.002 = 0.52.
    EXPECT_EQ(box->getValue(), stepped(0.5f, -10, double(0.002f)));
    set(0.5f);
    w.drag(onBox, {-10}, kShift);
    // The Shift step is ten times finer: 0.5 + 0.002 = 0.502.
    EXPECT_EQ(box->getValue(), stepped(0.5f, -10, double(0.0002f)));
    EXPECT_EQ(w.recorder.edits, (std::vector<Edit>{begin(tag), value(tag, box->getValue()), end(tag)}));
    set(0.5f);
    EXPECT_TRUE(w.wheel(onBox, 1));
    // The wheel uses half the drag step, as on the knob: 0.5 + 0.001.
    EXPECT_EQ(box->getValue(), 0.5f + 0.002f * 0.5f);
    set(0.5f);
    w.down(onBox, kLButton | kControl);
    EXPECT_EQ(box->getValue(), 1.f);
    EXPECT_EQ(w.recorder.edits, (std::vector<Edit>{begin(tag), value(tag, 1.f), end(tag)}));
}

TEST_F(TextKnobTest, TheSeedBoxMovesOneSeedPerPixelWithShift)
{
    auto* seed = w.add(new SeedBox(CRect(110, 210, 190, 230), &w.recorder, 870, sansSerif(), w.palette,
                                   Scales::seed, false));
    // The steps the layout gives the seed box.
    seed->sensitivity = 0.001f;
    // One pixel with Shift moves the normalized value by one seed's width.
    seed->lowSensitivity = 1.0 / Scales::seed.max;
    struct Case {
        float start;
        std::vector<double> dy;
        uint32_t seedShown;
    };
    // From 0, one pixel up reaches seed 1 and three pixels reach seed 3. The middle, 8388608,
    // moves by one either way, and a drag down from 0 stays at 0.
    for (const Case& c : {Case{0.f, {-1}, 1}, Case{0.f, {-1, -1, -1}, 3}, Case{0.5f, {-1}, 8388609},
                         Case{0.5f, {1}, 8388607}, Case{0.f, {5}, 0}}) {
        seed->setValue(c.start);
        w.drag(CPoint(150, 220), c.dy, kShift);
        EXPECT_EQ(Scales::seed.map(seed->getValue()), c.seedShown) << c.start;
    }
    seed->setValue(0.f);
    w.drag(CPoint(150, 220), {-1});
    // Without Shift each pixel moves 0.001 normalized, which is 16777 seeds.
    EXPECT_EQ(seed->getValue(), static_cast<float>(1 * double(0.001f)));
    EXPECT_EQ(Scales::seed.map(seed->getValue()), 16777u);
}

TEST_F(TextKnobTest, ACopySharesScaleAndFontAndEitherMayGoFirst)
{
    box->offset = 2;
    CView* copy = box->newCopy();
    auto* copied = static_cast<Box*>(copy);
    EXPECT_EQ(copied->fontId, box->fontId);
    EXPECT_EQ(&copied->scale, &box->scale);
    EXPECT_EQ(copied->offset, 2);
    EXPECT_EQ(copied->precision, 4);
    EXPECT_TRUE(copied->wantsFocus());
    // Removing the original from the frame lets it go before the copy.
    w.frame->removeView(box); // the original goes first
    Image image(80, 20);
    CDrawContext context(image.surface());
    copied->draw(&context); // its font is still there
    // The value was never set, so the text is 0 plus the offset of 2, at 4 digits.
    EXPECT_EQ(copied->text, "2.0000");
    copy->forget();
}

// ---- check box ----

class CheckBoxTest : public ::testing::Test {
protected:
    static constexpr int32_t tag = 864;
    void SetUp() override
    {
        FakePlatform::get().reset();
        // A check box with an empty label.
        box = w.add(new CheckBox<Pelmor::Style::main>(CRect(325, 80, 405, 100), &w.recorder, tag, "", sansSerif(),
                                                      w.palette));
    }
    Window w;
    CheckBox<Pelmor::Style::main>* box = nullptr;
    const CPoint onBox{330, 90};
};

TEST_F(CheckBoxTest, EachClickTogglesInAnEditOfItsOwn)
{
    struct Case {
        float start;
        int32_t buttons;
        float after;
    };
    // 0 goes to 1, and 1 and 0.3 go to 0. Control, Shift and double-click still toggle.
    for (const Case c : {Case{0.f, kLButton, 1.f}, Case{1.f, kLButton, 0.f}, Case{0.3f, kLButton, 0.f},
                         Case{0.f, kLButton | kControl, 1.f}, Case{0.f, kLButton | kShift, 1.f},
                         Case{1.f, kLButton | kDoubleClick, 0.f}}) {
        SCOPED_TRACE(c.start);
        box->setValue(c.start);
        w.recorder.edits.clear();
        EXPECT_EQ(w.down(onBox, c.buttons), kMouseEventHandled);
        // Moving 30 pixels before the release changes nothing more.
        w.move(onBox + CPoint(30, 0), c.buttons); // no drag
        w.up(onBox + CPoint(30, 0), c.buttons);
        EXPECT_EQ(box->getValue(), c.after);
        EXPECT_EQ(w.recorder.edits, (std::vector<Edit>{begin(tag), value(tag, c.after), end(tag)}));
    }
    box->setValue(0.f);
    w.recorder.edits.clear();
    // Middle, right, and left with right are refused without an edit.
    for (int32_t other : {int32_t(kMButton), int32_t(kRButton), kLButton | kRButton})
        EXPECT_EQ(w.down(onBox, other), kMouseEventNotHandled) << other;
    EXPECT_EQ(box->getValue(), 0.f);
    EXPECT_TRUE(w.recorder.edits.empty());
}

TEST_F(CheckBoxTest, HostValuesAreShownWithoutEcho)
{
    // Only the last of these host values, -1, is checked: it shows as 0.
    for (float v : {1.f, 0.3f, nan, 1.7f, -1.f}) {
        box->setValueNormalized(v);
        box->invalid();
    }
    EXPECT_EQ(box->getValue(), 0.f);
    EXPECT_TRUE(w.recorder.edits.empty());
}

TEST_F(CheckBoxTest, TextSizeIsSingleAndNeverNegative)
{
    // The size is kept in single precision, so it reads back as 12.3f widened to double. Negative
    // and NaN sizes become 0.
    box->setTextSize(12.3);
    EXPECT_EQ(box->textSize, double(12.3f));
    box->setTextSize(-4);
    EXPECT_EQ(box->textSize, 0.0);
    box->setTextSize(std::nan(""));
    EXPECT_EQ(box->textSize, 0.0);
}

TEST_F(CheckBoxTest, HoverAndCancel)
{
    w.move(onBox);
    EXPECT_TRUE(box->isMouseEntered);
    // A cancel clears hover and is handled. Leaving and coming back sets the flag again.
    EXPECT_EQ(box->onMouseCancel(), kMouseEventHandled);
    EXPECT_FALSE(box->isMouseEntered);
    w.move(CPoint(10, 290));
    w.move(onBox);
    EXPECT_TRUE(box->isMouseEntered);
    w.move(CPoint(10, 290));
    EXPECT_FALSE(box->isMouseEntered);
}

// ---- labels ----

TEST(Labels, HoldTheirFontOnceAndTakeNoInput)
{
    Window w;
    auto* font = sansSerif();
    auto* label = w.add(new Label(CRect(20, 80, 100, 100), &w.recorder, w.palette, "Time", kLeftText, font));
    auto* group = w.add(new GroupLabel(CRect(20, 20, 370, 40), &w.recorder, w.palette, "Multiplier", sansSerif(12, kBoldFace)));
    // The label keeps the creator's reference as its only one.
    EXPECT_EQ(font->getNbReference(), 1);
    EXPECT_EQ(label->getTag(), 0);
    EXPECT_EQ(group->lineWidth, 2.0);
    EXPECT_EQ(group->margin, 10.0);
    CPoint p(30, 90);
    // Labels take neither presses nor the wheel, and send nothing.
    EXPECT_NE(w.down(p, kLButton), kMouseEventHandled);
    EXPECT_FALSE(w.wheel(p, 1));
    EXPECT_TRUE(w.recorder.edits.empty());

    // A copy holds a font reference of its own; the two go in either order.
    CView* copy = label->newCopy();
    EXPECT_EQ(font->getNbReference(), 2);
    EXPECT_EQ(static_cast<Label*>(copy)->text, "Time");
    EXPECT_EQ(static_cast<Label*>(copy)->align, kLeftText);
    // Taking the original out of the frame gives back its reference; the copy then still holds
    // one.
    w.frame->removeView(label);
    EXPECT_EQ(font->getNbReference(), 1);
    copy->forget();

    // The group label's copy can be released before the original leaves the frame.
    CView* groupCopy = group->newCopy();
    groupCopy->forget();
    w.frame->removeView(group);
}

TEST(Copies, ShareTheFontWithAReferenceOfTheirOwnAndGoInEitherOrder)
{
    Palette palette;
    for (bool originalFirst : {true, false}) {
        auto* font = sansSerif();
        CControl* original = new CheckBox<Pelmor::Style::main>(CRect(0, 0, 80, 20), nullptr, 864, "on", font, palette);
        // After this the count is 2: the box's and the test's.
        font->remember(); // the test's own look at it
        CView* copy = original->newCopy();
        EXPECT_EQ(static_cast<CheckBox<Pelmor::Style::main>*>(copy)->label, "on");
        // The copy takes a third reference on the same font.
        EXPECT_EQ(font->getNbReference(), 3);
        (originalFirst ? static_cast<CView*>(original) : copy)->forget();
        // Releasing either one gives back exactly one reference, whichever goes first.
        EXPECT_EQ(font->getNbReference(), 2);
        (originalFirst ? copy : static_cast<CView*>(original))->forget();
        EXPECT_EQ(font->getNbReference(), 1);
        font->forget();

        font = sansSerif(18);
        // The same ownership pattern as the check box, with nullptr in the editor's place.
        auto* button = new PanicButton(CRect(0, 0, 170, 40), nullptr, nullptr, "Panic!", font, palette);
        font->remember();
        CView* buttonCopy = button->newCopy();
        EXPECT_EQ(static_cast<PanicButton*>(buttonCopy)->label, "Panic!");
        // Without the tag it was built with, the copy keeps tag 0.
        EXPECT_EQ(static_cast<PanicButton*>(buttonCopy)->getTag(), 0);
        (originalFirst ? static_cast<CView*>(button) : buttonCopy)->forget();
        (originalFirst ? buttonCopy : static_cast<CView*>(button))->forget();
        EXPECT_EQ(font->getNbReference(), 1);
        font->forget();
    }
}

TEST(PanicButtonAlone, WithoutAnEditorItOnlyLooksPressed)
{
    Window w;
    auto* button = w.add(new PanicButton(CRect(110, 200, 280, 240), &w.recorder, nullptr, "Panic!", sansSerif(18),
                                         w.palette));
    // Even a Ctrl-left press is taken. With no editor, the press only sets the pressed look and
    // value 1.
    EXPECT_EQ(w.down(CPoint(150, 220), kLButton | kControl), kMouseEventHandled);
    EXPECT_TRUE(button->isPressed);
    EXPECT_EQ(button->getValue(), 1.f);
    w.up(CPoint(150, 220), kLButton);
    EXPECT_FALSE(button->isPressed);
    EXPECT_EQ(button->getValue(), 0.f);
    // Release clears both, and no edit reaches the recorder.
    EXPECT_TRUE(w.recorder.edits.empty());
}

} // namespace
