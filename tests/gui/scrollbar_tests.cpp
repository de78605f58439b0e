// The scroll bar, driving a box that records the ranges it is given.
#include "gui/scrollbar.hpp"
#include "platform/vstgui/frame.hpp"
#include "tests/vstgui/fakeplatform.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace VSTGUI;
using BrimlarkTest::Image;

namespace {

// Stands in for the box the bar controls. ranges logs every setViewRange call in order. references
// counts remember and forget calls, starting at 1 for the test's own hold, so any reference the
// bar takes shows as a value above 1.
struct FakeBox {
    std::vector<std::pair<double, double>> ranges;
    int references = 1;
    void setViewRange(double left, double right) { ranges.emplace_back(left, right); }
    void remember() { ++references; }
    void forget() { --references; }
};

using Bar = ScrollBar<FakeBox*>;
using Part = Bar::Part;

// The layout's bar: 512 by 10, here at (100, 200) in its parent so that every position
// must be made local first.
constexpr double left0 = 100, top0 = 200, width = 512, height = 10;
// On a 512-pixel bar, 30 px is about 0.0586 of the width. The drag and wheel tests expect the
// range never to get narrower than this.
constexpr double m = 30.0 / 512; // three handle widths

class ScrollBarTest : public ::testing::Test {
protected:
    // The bar gets the box as a raw pointer and a reference to the fixture's palette, so both must
    // outlive it. Members are destroyed in reverse order, so bar, declared last, goes first.
    // owned() adopts the new bar's starting reference, so setting bar to nullptr destroys it.
    void SetUp() override { bar = owned(new Bar(CRect(left0, top0, left0 + width, top0 + height), nullptr, &box, palette)); }

    // Positions below are local to the bar.
    CPoint at(double x, double y = 5) { return CPoint(left0 + x, top0 + y); }
    // Each mouse helper shifts its bar-local position by the bar's origin (100, 200) and expects
    // the event to be handled.
    void down(double x, int32_t buttons = kLButton, double y = 5)
    {
        CPoint p = at(x, y);
        EXPECT_EQ(bar->onMouseDown(p, buttons), kMouseEventHandled);
    }
    void move(double x, double y = 5, int32_t buttons = kLButton)
    {
        CPoint p = at(x, y);
        EXPECT_EQ(bar->onMouseMoved(p, buttons), kMouseEventHandled);
    }
    void up(double x)
    {
        CPoint p = at(x);
        EXPECT_EQ(bar->onMouseUp(p, kLButton), kMouseEventHandled);
    }
    // Sends one vertical wheel step at a bar-local x. In the cases below, positive distances widen
    // the range and negative ones narrow it.
    void wheel(double x, float distance) { EXPECT_TRUE(bar->onWheel(at(x), kMouseWheelAxisY, distance, 0)); }
    void setRange(double l, double r)
    {
        // Writes the fields directly without telling the box. The tests clear box.ranges
        // afterwards so they count only what the gesture itself sends.
        bar->leftPos = l;
        bar->rightPos = r;
    }
    std::pair<double, double> range() const { return {bar->leftPos, bar->rightPos}; }
    std::pair<double, double> lastSent() const
    {
        // Returns {-1, -1} when nothing was sent, which no range used here can equal, so comparing
        // it with range() fails for a gesture that sent nothing.
        return box.ranges.empty() ? std::pair{-1.0, -1.0} : box.ranges.back();
    }

    Palette palette;
    FakeBox box;
    SharedPointer<Bar> bar;
};

TEST_F(ScrollBarTest, HoldsAReferenceOnTheBoxAsLongAsItLives)
{
    // SetUp built the bar, which took one reference on top of the box's starting 1.
    EXPECT_EQ(box.references, 2);
    {
        // The copy takes its own reference on the same box; leaving the block releases it.
        auto copy = owned(static_cast<Bar*>(bar->newCopy()));
        EXPECT_EQ(copy->barBox, &box);
        EXPECT_EQ(box.references, 3);
    }
    EXPECT_EQ(box.references, 2);
    bar = nullptr;
    EXPECT_EQ(box.references, 1);
    // Building, copying and destroying a bar send no range at all.
    EXPECT_TRUE(box.ranges.empty());
}

TEST_F(ScrollBarTest, TheHitTestFindsHandlesBarAndTrack)
{
    setRange(0.25, 0.75); // L = 128, R = 384
    struct Case {
        double x, y;
        Part part;
    };
    // Handles are 10 px wide and include both of their edges: the left one covers 128 to 138 and
    // the right one 374 to 384. The bar lies between them, and anything outside 128 to 384 is
    // track. Vertically, y = 10 still hits, while -1 and 10.5 do not.
    for (const Case c : {Case{128, 5, Part::leftHandle}, Case{138, 5, Part::leftHandle}, Case{139, 5, Part::bar},
                         Case{373, 5, Part::bar}, Case{374, 5, Part::rightHandle}, Case{384, 5, Part::rightHandle},
                         Case{385, 5, Part::none}, Case{127, 5, Part::none}, Case{200, -1, Part::none},
                         Case{200, 10, Part::bar}, Case{200, 10.5, Part::none}}) {
        EXPECT_EQ(bar->partAtPoint(CPoint(c.x, c.y)), c.part) << c.x << "," << c.y;
    }
}

TEST_F(ScrollBarTest, DragsMoveOneEndOrTheWholeRangeWithinItsLimits)
{
    struct Case {
        const char* name;
        std::pair<double, double> start;
        double pressX;
        std::vector<double> moves;
        std::pair<double, double> expected;
    };
    // Worked cases: the bar press at 200 is 72 px into the range 128 to 384, so a move to 264 puts
    // the left end at 192, that is 192/512, and keeps the width at 0.5. The right-handle press at
    // 508 is 4 px left of its end at 512, so a move to 252 puts the end at 256, which is 0.5.
    const Case cases[] = {
        // The press 5 px into the handle keeps that offset: the end follows at x - 5.
        {"left handle", {0, 1}, 5, {105}, {100.0f / 512, 1}},
        {"left handle onto the right one", {0, 1}, 5, {600}, {1 - m, 1}},
        {"right handle", {0, 1}, 508, {252}, {0, 0.5}},
        {"right handle onto the left one", {0.5, 1}, 508, {-50}, {0.5, 0.5 + m}},
        {"bar", {0.25, 0.75}, 200, {264}, {192.0f / 512, 192.0f / 512 + 0.5}},
        {"bar past the right end", {0.25, 0.75}, 200, {700}, {0.5, 1}},
        {"bar past the left end", {0.25, 0.75}, 200, {-100}, {0, 0.5}},
        {"left of the view gives 0", {0.5, 1}, 260, {-400}, {0, 1}},
        {"right of the view gives the full width", {0, 0.5}, 250, {300, 2000}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setRange(c.start.first, c.start.second);
        box.ranges.clear();
        down(c.pressX);
        for (double x : c.moves)
            move(x);
        EXPECT_NEAR(bar->leftPos, c.expected.first, 1e-6);
        EXPECT_NEAR(bar->rightPos, c.expected.second, 1e-6);
        EXPECT_EQ(lastSent(), range());
        // One range is sent per move and none for the press itself.
        EXPECT_EQ(box.ranges.size(), c.moves.size());
        EXPECT_GE(bar->rightPos - bar->leftPos, m - 1e-6);
        // Releasing ends the grab, whichever part was held.
        up(c.moves.back());
        EXPECT_EQ(bar->grabbed, Part::none);
    }
}

TEST_F(ScrollBarTest, APressOnTheTrackGrabsNothingAndMovesOnlyHighlight)
{
    setRange(0.25, 0.75);
    // At 50 the press lands on the track, left of the range's 128 to 384.
    down(50);
    EXPECT_EQ(bar->grabbed, Part::none);
    move(200, 5, 0);
    EXPECT_EQ(bar->pointed, Part::bar);
    // Even with the left button held, a move after a track press only changes which part is
    // highlighted and sends nothing.
    move(130, 5, kLButton);
    EXPECT_EQ(bar->pointed, Part::leftHandle);
    EXPECT_TRUE(box.ranges.empty());
    EXPECT_EQ(range(), (std::pair{0.25, 0.75}));
}

TEST_F(ScrollBarTest, TheRightButtonBringsBackTheWholeArray)
{
    setRange(0.25, 0.75);
    move(200, 5, 0); // highlight the bar
    // A right press, modifiers aside, resets to the whole array and sends it once. It leaves the
    // highlight as it was and grabs nothing.
    down(300, kRButton | kShift);
    EXPECT_EQ(range(), (std::pair{0.0, 1.0}));
    EXPECT_EQ(box.ranges, (std::vector<std::pair<double, double>>{{0, 1}}));
    EXPECT_EQ(bar->pointed, Part::bar);
    EXPECT_EQ(bar->grabbed, Part::none);
    down(300, kRButton | kLButton); // two buttons: nothing
    EXPECT_EQ(box.ranges.size(), 1u);
}

TEST_F(ScrollBarTest, TheWheelWidensEvenlyAndNarrowsAroundThePointer)
{
    struct Case {
        const char* name;
        std::pair<double, double> start;
        double x;
        float distance;
        std::pair<double, double> expected;
    };
    // A step of 1 changes the width by a tenth; a width of 0.5 widens by 0.05, or 0.025 per side.
    // When narrowing inside the range, the pointer keeps its relative place: x = 192 is 0.375, a
    // quarter of the way from 0.25 to 0.75, so the left end gains 0.0125 and the right end loses
    // 0.0375. With the pointer left of the range, all 0.05 comes off the left end; right of it,
    // off the right end.
    const Case cases[] = {
        {"widening the whole array", {0, 1}, 100, 1, {0, 1}},
        {"widening", {0.25, 0.75}, 100, 1, {0.225, 0.775}},
        {"narrowing at the middle", {0.25, 0.75}, 256, -1, {0.275, 0.725}},
        {"narrowing a quarter in", {0.25, 0.75}, 192, -1, {0.2625, 0.7125}},
        {"narrowing left of the range", {0.25, 0.75}, 50, -1, {0.3, 0.75}},
        {"narrowing right of the range", {0.25, 0.75}, 450, -1, {0.25, 0.7}},
        {"at the minimum", {0.5, 0.5 + m}, 270, -1, {0.5, 0.5 + m}},
        {"narrowing stops at the minimum", {0.5, 0.5 + 2 * m}, 50, -4, {0.5 + m, 0.5 + 2 * m}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setRange(c.start.first, c.start.second);
        box.ranges.clear();
        wheel(c.x, c.distance);
        // The amounts are single-precision numbers.
        EXPECT_NEAR(bar->leftPos, c.expected.first, 1e-7);
        EXPECT_NEAR(bar->rightPos, c.expected.second, 1e-7);
        // Exactly one range goes to the box per wheel event, even at the minimum width where the
        // range does not change.
        EXPECT_EQ(box.ranges, (std::vector<std::pair<double, double>>{range()}));
    }
}

TEST_F(ScrollBarTest, LeavingTheViewEndsTheHighlightAndMovesWithoutAPressDoNotDrag)
{
    down(5);
    move(50);
    CPoint p = at(600);
    // The exit clears both the highlight and the grab, so the later move without a button sends
    // nothing.
    bar->onMouseExited(p, 0);
    EXPECT_EQ(bar->pointed, Part::none);
    EXPECT_EQ(bar->grabbed, Part::none);
    const size_t sent = box.ranges.size();
    move(100, 5, 0);
    EXPECT_EQ(box.ranges.size(), sent);
}

// Within a frame, as the window system drives it.
class ScrollBarInFrame : public ScrollBarTest {
protected:
    void SetUp() override
    {
        ScrollBarTest::SetUp();
        // Resets the fake platform's shared state before this test's frame is opened.
        BrimlarkTest::FakePlatform::get().reset();
        frame = owned(new CFrame(CRect(0, 0, 800, 400), nullptr));
        ASSERT_TRUE(frame->open(nullptr));
        // An extra reference, since the frame owns what it is given while the fixture's bar
        // pointer still releases its own.
        bar->remember();
        frame->addView(bar);
    }
    void TearDown() override { frame->close(); }
    // Positions are bar-local, as in the base fixture, but they go through the frame's platform
    // entry points. Any name other than down, move or up is sent as an exit.
    void send(const char* what, double x, double y, int32_t buttons)
    {
        CPoint p(left0 + x, top0 + y);
        if (std::string(what) == "down")
            frame->platformOnMouseDown(p, buttons);
        else if (std::string(what) == "move")
            frame->platformOnMouseMoved(p, buttons);
        else if (std::string(what) == "up")
            frame->platformOnMouseUp(p, buttons);
        else
            frame->platformOnMouseExited(p, buttons);
    }
    SharedPointer<CFrame> frame;
};

TEST_F(ScrollBarInFrame, ADragKeepsGoingWhenThePointerStraysOffTheBar)
{
    send("move", 5, 5, 0);
    send("down", 5, 5, kLButton);
    send("move", 60, 12, kLButton); // 2 px below the 10-px bar
    send("move", 105, 30, kLButton);
    send("exit", 105, 300, kLButton); // out of the window
    send("move", 155, 300, kLButton);
    // The press was 5 px into the left handle of a range starting at 0. The last move to 155
    // therefore puts the left end at 150, even though the pointer is below the bar and outside the
    // window.
    EXPECT_NEAR(bar->leftPos, 150.0 / 512, 1e-6);
    EXPECT_EQ(bar->grabbed, Part::leftHandle);
    send("up", 155, 300, kLButton);
    // Released away from it: the exit comes now and the highlight goes.
    EXPECT_EQ(bar->pointed, Part::none);
}

TEST_F(ScrollBarInFrame, EscapeLetsTheDragGo)
{
    send("move", 5, 5, 0);
    send("down", 5, 5, kLButton);
    send("move", 105, 5, kLButton);
    // Escape arrives while the drag is live. After it, moves without a button change neither the
    // range nor what was sent.
    VstKeyCode escape;
    escape.virt = VKEY_ESCAPE;
    EXPECT_TRUE(frame->platformOnKeyDown(escape));
    const auto kept = range();
    const size_t sent = box.ranges.size();
    send("move", 200, 5, 0);
    send("move", 300, 5, 0);
    EXPECT_EQ(range(), kept);
    EXPECT_EQ(box.ranges.size(), sent);
    EXPECT_EQ(bar->grabbed, Part::none);
}

TEST_F(ScrollBarTest, DrawsHandlesOverTheBarAndLeavesTheTrack)
{
    setRange(0.25, 0.75);
    const CColor behind(10, 20, 30);
    auto draw = [&](Part pointed) {
        auto image = std::make_unique<Image>(800, 300);
        image->fill(behind);
        // Setting pointed directly picks the highlighted part without any mouse event.
        bar->pointed = pointed;
        {
            // The context is destroyed at the end of this block, before the image is handed back
            // and its pixels are read.
            CDrawContext context(image->surface());
            bar->draw(&context);
        }
        // Drawing clears the bar's dirty flag.
        EXPECT_FALSE(bar->isDirty());
        return image;
    };
    auto px = [&](const Image& i, double x, double y = 5) { return i.pixel(int(left0 + x), int(top0 + y)); };
    auto plain = draw(Part::none);
    // With the range at 128 to 384, x = 50 and 450 are track and keep the colour drawn behind. 133
    // and 379 lie inside the handles, and 256 is on the bar.
    EXPECT_EQ(px(*plain, 50), behind);                     // track
    EXPECT_EQ(px(*plain, 450), behind);
    EXPECT_EQ(px(*plain, 133), palette.unfocused);         // left handle
    EXPECT_EQ(px(*plain, 379), palette.unfocused);         // right handle
    EXPECT_EQ(px(*plain, 256), palette.highlightMain);     // bar
    EXPECT_EQ(px(*plain, 128), palette.border);            // outlines
    EXPECT_EQ(px(*plain, 256, 0), palette.border);
    EXPECT_EQ(px(*plain, 256, 9), palette.border);
    // One pixel below the 10-px bar, nothing was drawn.
    EXPECT_EQ(plain->pixel(int(left0 + 256), int(top0 + 11)), behind);
    auto hovered = draw(Part::bar);
    EXPECT_EQ(px(*hovered, 256), palette.highlightButton);
    EXPECT_EQ(px(*hovered, 133), palette.unfocused);
    auto handle = draw(Part::rightHandle);
    EXPECT_EQ(px(*handle, 379), palette.highlightButton);
    // Highlighting a handle leaves the bar in highlightMain.
    EXPECT_EQ(px(*handle, 256), palette.highlightMain);
}

} // namespace
