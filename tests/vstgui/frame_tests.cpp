// The frame: opening on the platform, redraw requests, drawing order and event dispatch.
#include "tests/vstgui/fakeplatform.hpp"
#include "tests/vstgui/probes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

using namespace VSTGUI;
using namespace BrimlarkTest;

namespace {

// Fixture for the frame tests: each test gets a 200 by 100 frame on the fake platform, with the
// recording editor, and the helpers below feed it input the way a window system would.
class FrameTest : public ::testing::Test {
protected:
    // Runs before every test, so the frame is always built after the shared platform has been
    // reset.
    void SetUp() override
    {
        // The platform is a single object reached through get(), so its refuse flags and its lists
        // of live frames and timers would otherwise carry over from the previous test.
        FakePlatform::get().reset();
        // owned() adopts the creation reference, so this SharedPointer holds the frame's only
        // reference and setting it to null frees the frame.
        frame = owned(new CFrame(CRect(0, 0, 200, 100), &editor));
    }
    // Opens with a null parent; a failed ASSERT here only returns from this helper, and the test
    // goes on.
    void open() { ASSERT_TRUE(frame->open(nullptr)); }
    // The most recently created fake frame, or null when none was made, for example before open or
    // while refuseFrames is set.
    FakePlatformFrame* platform() { return FakePlatform::get().lastFrame(); }
    // Creates a ProbeView that writes to the fixture's log and lifetimes and adds it to the given
    // container, or to the frame when none is given; the returned pointer is not a reference and
    // is valid only while the container keeps the view.
    ProbeView* add(const std::string& name, const CRect& r, CViewContainer* into = nullptr)
    {
        auto v = new ProbeView(name, r, &log, &lifetimes);
        (into ? into : frame.get())->addView(v);
        return v;
    }
    // Presses and releases default to the left button; moves default to no button, which makes
    // them hover moves.
    CMouseEventResult down(CPoint p, int32_t buttons = kLButton) { return frame->platformOnMouseDown(p, buttons); }
    CMouseEventResult move(CPoint p, int32_t buttons = 0) { return frame->platformOnMouseMoved(p, buttons); }
    CMouseEventResult up(CPoint p, int32_t buttons = kLButton) { return frame->platformOnMouseUp(p, buttons); }
    // Returns whether any handler took the key: the focus view, one of its parents, or the editor.
    bool key(char c, uint8_t virt = 0)
    {
        VstKeyCode k;
        k.character = c;
        k.virt = virt;
        return frame->platformOnKeyDown(k);
    }

    // These members are declared before the frame, so they are destroyed after it; views freed
    // with the frame can still write to log and lifetimes.
    Log log;
    Lifetimes lifetimes;
    RecordingEditor editor;
    SharedPointer<CFrame> frame;
};

TEST_F(FrameTest, OpenWithoutAWindowAnswersFalseAndTheFrameStaysUsable)
{
    // With refuseFrames set, the fake gives open no platform frame, so it fails; views, events,
    // idle and close must still work.
    FakePlatform::get().refuseFrames = true;
    EXPECT_FALSE(frame->open(nullptr, PlatformType::kX11EmbedWindowID));
    EXPECT_FALSE(frame->isOpen());
    auto v = add("a", CRect(10, 10, 50, 50));
    v->invalid();
    EXPECT_EQ(down(CPoint(20, 20)), kMouseEventHandled);
    EXPECT_EQ(up(CPoint(20, 20)), kMouseEventHandled);
    frame->idle();
    frame->close();
    // Close frees the child view even though the frame never opened.
    EXPECT_EQ(lifetimes.destroyed, 1);
}

TEST_F(FrameTest, OpenHandsTheFrameToThePlatformOnceOnly)
{
    open();
    ASSERT_NE(platform(), nullptr);
    // The platform receives the frame itself as its callback and the frame's full rectangle as its
    // size.
    EXPECT_EQ(platform()->callback, static_cast<IPlatformFrameCallback*>(frame.get()));
    EXPECT_EQ(platform()->size, CRect(0, 0, 200, 100));
    // A second open while already open fails and creates no second platform frame, so the live
    // list holds exactly one.
    EXPECT_FALSE(frame->open(nullptr));
    EXPECT_EQ(FakePlatform::get().frames.size(), 1u);
    frame->close();
    // Closing destroys the platform frame, and it leaves the live list.
    EXPECT_TRUE(FakePlatform::get().frames.empty());
}

TEST_F(FrameTest, InvalidRectanglesReachThePlatformInFrameCoordinates)
{
    open();
    // Box at (100, 40), so a child's rectangle is shifted by that offset before it reaches the
    // platform.
    auto box = new CViewContainer(CRect(100, 40, 180, 90));
    frame->addView(box);
    auto inner = add("inner", CRect(5, 5, 15, 25), box);
    auto edge = add("edge", CRect(190, 90, 260, 140));
    // Adding views to an open frame already invalidated their rectangles; clearing here leaves
    // only the requests made below.
    platform()->invalidRects.clear();

    inner->invalid();
    edge->invalid();
    inner->setVisible(false);
    platform()->invalidRects.push_back(CRect()); // marker: nothing for a hidden view below
    inner->invalid();
    // Worked values: inner (5,5,15,25) plus the box offset gives (105,45,115,65); edge
    // (190,90,260,140) is clipped to the 200 by 100 frame, giving (190,90,200,100); hiding inner
    // invalidates its old area once more; then only the marker follows.
    const std::vector<CRect> expected{CRect(105, 45, 115, 65), CRect(190, 90, 200, 100), CRect(105, 45, 115, 65),
                                      CRect()};
    EXPECT_EQ(platform()->invalidRects, expected);
}

TEST_F(FrameTest, IdleRedrawsDirtyViewsOnly)
{
    open();
    auto a = new ProbeControl(CRect(0, 0, 10, 10));
    auto b = new ProbeControl(CRect(20, 0, 30, 10));
    frame->addView(a);
    frame->addView(b);
    // Adding marked the controls dirty; clearing both makes b's value change the only reason to
    // redraw.
    a->setDirty(false);
    b->setDirty(false);
    platform()->invalidRects.clear();
    b->setValue(0.3f); // a changed value leaves the control dirty
    frame->idle();
    // Idle invalidates only b's rectangle and clears its dirty flag, so the second idle below asks
    // for nothing.
    EXPECT_EQ(platform()->invalidRects, std::vector<CRect>{CRect(20, 0, 30, 10)});
    EXPECT_FALSE(b->isDirty());
    platform()->invalidRects.clear();
    frame->idle();
    EXPECT_TRUE(platform()->invalidRects.empty());
}

TEST_F(FrameTest, DrawsBackgroundThenChildrenInOrderEachClippedToItsRectangle)
{
    open();
    frame->setBackgroundColor(CColor(10, 120, 10));
    auto below = add("below", CRect(20, 20, 80, 80));
    below->color = CColor(200, 0, 0);
    auto above = add("above", CRect(60, 30, 120, 70));
    above->color = CColor(0, 0, 200);
    // This view covers the whole frame but is hidden, so it must not paint over anything.
    auto hidden = add("hidden", CRect(0, 0, 200, 100));
    hidden->setVisible(false);
    auto box = new CViewContainer(CRect(140, 10, 190, 90));
    box->setBackgroundColor(CColor(250, 250, 0));
    frame->addView(box);
    auto inner = add("inner", CRect(10, 10, 20, 20), box);
    inner->color = CColor(0, 0, 0);

    Image image(200, 100);
    {
        CDrawContext context(image.surface());
        frame->platformDrawRect(context, CRect(0, 0, 200, 100));
    }
    EXPECT_EQ(image.pixel(5, 5), CColor(10, 120, 10));
    EXPECT_EQ(image.pixel(30, 30), CColor(200, 0, 0));
    // (70,50) lies in both below (20..80) and above (60..120); the view added later wins.
    EXPECT_EQ(image.pixel(70, 50), CColor(0, 0, 200));  // the later view lies on top
    EXPECT_EQ(image.pixel(19, 50), CColor(10, 120, 10)); // draw outside a view is clipped
    // x 121 is just past above's right edge at 120.
    EXPECT_EQ(image.pixel(121, 50), CColor(10, 120, 10));
    EXPECT_EQ(image.pixel(145, 15), CColor(250, 250, 0));
    // Inner (10,10,20,20) inside the box at (140,10) covers frame pixels 150..160 and 20..30, so
    // (150,20) is its first pixel and (160,30) is just outside it.
    EXPECT_EQ(image.pixel(150, 20), CColor(0, 0, 0)); // child coordinates are the container's
    EXPECT_EQ(image.pixel(160, 30), CColor(250, 250, 0));

    // Only the asked-for area is painted.
    Image partial(200, 100);
    partial.fill(CColor(255, 255, 255));
    {
        CDrawContext context(partial.surface());
        // The update area (0,0,40,40) contains (30,30) of below but not (50,50), which keeps the
        // white fill even though it lies in below's rectangle.
        frame->platformDrawRect(context, CRect(0, 0, 40, 40));
    }
    EXPECT_EQ(partial.pixel(30, 30), CColor(200, 0, 0));
    EXPECT_EQ(partial.pixel(50, 50), CColor(255, 255, 255));
}

TEST_F(FrameTest, APressCapturesMovesAndReleaseUntilTheRelease)
{
    open();
    add("a", CRect(0, 0, 50, 50));
    add("b", CRect(100, 0, 150, 50));
    // No hover move comes before this press, so a was never entered, and the log shows no exit for
    // it.
    down(CPoint(10, 10));
    move(CPoint(120, 20), kLButton);
    // The release goes to a, the view that holds the press; only then is b, under the pointer,
    // entered at the release point.
    up(CPoint(130, 30));
    move(CPoint(110, 10));
    EXPECT_EQ(log, (Log{"a down (10,10)", "a moved (120,20)", "a up (130,30)", "b entered (130,30)",
                        "b moved (110,10)"}));
}

// A drag that strays off its view, even out of the window, keeps the view entered, as an
// X pointer grab does; the release then tells it where the pointer is.
TEST_F(FrameTest, TheViewHoldingThePressHearsOfTheExitOnlyAtTheRelease)
{
    open();
    add("a", CRect(0, 0, 50, 50));
    add("b", CRect(100, 0, 150, 50));
    struct Case {
        const char* name;
        std::function<void()> gesture;
        Log expected;
    };
    // Each case starts with a entered and holding a left press at (10,10), with the log cleared;
    // each expected log is what the gesture adds.
    const Case cases[] = {
        {"released off the view",
         [this] {
             move(CPoint(52, 10), kLButton);
             move(CPoint(120, 20), kLButton);
             up(CPoint(120, 20));
         },
         {"a moved (52,10)", "a moved (120,20)", "a up (120,20)", "a exited (120,20)", "b entered (120,20)"}},
        {"out of the window and released there",
         [this] {
             CPoint outside(250, 50);
             // Leaving the window during a drag exits nothing: a stays entered until the release.
             frame->platformOnMouseExited(outside, kLButton);
             move(CPoint(260, 60), kLButton);
             up(CPoint(260, 60));
         },
         {"a moved (260,60)", "a up (260,60)", "a exited (260,60)"}},
        {"out of the window and back",
         [this] {
             CPoint outside(250, 50);
             frame->platformOnMouseExited(outside, kLButton);
             move(CPoint(20, 20), kLButton);
             up(CPoint(20, 20));
         },
         {"a moved (20,20)", "a up (20,20)"}},
        {"out of the window, then Escape",
         [this] {
             CPoint outside(250, 50);
             frame->platformOnMouseExited(outside, kLButton);
             // Escape cancels the gesture, and the release that follows is not delivered; a only
             // hears that it was exited, at the release point outside the window.
             EXPECT_TRUE(key(0, VKEY_ESCAPE));
             up(CPoint(250, 50));
         },
         {"a cancel", "a exited (250,50)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A hover move before the press makes a entered, so the exits in the expected logs have an
        // entry to pair with.
        move(CPoint(10, 10));
        down(CPoint(10, 10));
        log.clear();
        c.gesture();
        EXPECT_EQ(log, c.expected);
        // Back to the start: the pointer away from both views.
        CPoint away(300, 90);
        // An exit with no button held empties the hover chain, so the next case starts with no
        // view entered.
        frame->platformOnMouseExited(away, 0);
        log.clear();
    }
}

// Another button pressed and let go during a drag neither reaches the view nor ends the
// drag; only the release of the button that began it does, also for a view in a container.
TEST_F(FrameTest, OnlyTheReleaseOfTheButtonThatBeganAGestureEndsIt)
{
    open();
    // Nesting a in a plain container checks that capture also holds for a view that is not a
    // direct child of the frame.
    auto box = new CViewContainer(CRect(0, 0, 60, 60));
    frame->addView(box);
    add("a", CRect(0, 0, 50, 50), box);
    add("b", CRect(100, 0, 150, 50));
    struct Case {
        int32_t began;
        int32_t other;
    };
    // The last case carries a modifier in the starting mask, so only the button part of the state
    // decides what counts as the gesture's release.
    for (const Case c : {Case{kLButton, kRButton}, Case{kLButton, kMButton}, Case{kMButton, kLButton},
                         Case{kLButton | kShift, kRButton}}) {
        SCOPED_TRACE(std::to_string(c.began) + " then " + std::to_string(c.other));
        move(CPoint(10, 10));
        log.clear();
        down(CPoint(10, 10), c.began);
        move(CPoint(120, 20), c.began);
        // A second press while captured is answered as handled but is not logged: it does not
        // reach a.
        EXPECT_EQ(down(CPoint(120, 20), c.began | c.other), kMouseEventHandled);
        // The release of the other button only: not delivered, and the drag goes on.
        up(CPoint(120, 20), c.other);
        move(CPoint(130, 30), c.began);
        up(CPoint(130, 30), c.began);
        EXPECT_EQ(log, (Log{"a down (10,10)", "a moved (120,20)", "a moved (130,30)", "a up (130,30)",
                            "a exited (130,30)", "b entered (130,30)"}));
        CPoint away(300, 90);
        frame->platformOnMouseExited(away, 0);
    }
    // A move without the gesture's button, though with another: its release went elsewhere.
    log.clear();
    down(CPoint(10, 10), kLButton);
    down(CPoint(12, 12), kLButton | kRButton);
    move(CPoint(14, 14), kRButton);
    EXPECT_EQ(log, (Log{"a down (10,10)", "a up (12,12)", "a entered (12,12)", "a moved (14,14)"}));
}

TEST_F(FrameTest, APressThatNeedsNoMovesTakesNoCapture)
{
    open();
    auto a = add("a", CRect(0, 0, 50, 50));
    // This result tells the frame not to capture, so the moves and the release after the press go
    // to whatever is under the pointer.
    a->downResult = kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    add("b", CRect(100, 0, 150, 50));
    EXPECT_EQ(down(CPoint(10, 10)), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    log.clear();
    move(CPoint(120, 20), kLButton);
    // Nothing holds the press, so the release is not handled, and b only hears a hover entry and
    // move.
    EXPECT_EQ(up(CPoint(120, 20)), kMouseEventNotHandled);
    EXPECT_EQ(log, (Log{"b entered (120,20)", "b moved (120,20)"}));
}

TEST_F(FrameTest, OnlyTheTopmostVisibleViewUnderThePressGetsIt)
{
    open();
    add("below", CRect(0, 0, 100, 100));
    auto above = add("above", CRect(20, 20, 60, 60));
    // The top view declines the press; the press is still not offered to below, the view beneath
    // it.
    above->downResult = kMouseEventNotHandled;
    auto hidden = add("hidden", CRect(0, 0, 200, 100));
    // The hidden view covers both points but is skipped.
    hidden->setVisible(false);
    EXPECT_EQ(down(CPoint(30, 30)), kMouseEventNotHandled);
    EXPECT_EQ(down(CPoint(80, 80)), kMouseEventHandled);
    EXPECT_EQ(log, (Log{"above down (30,30)", "below down (80,80)"}));
}

TEST_F(FrameTest, EnterAndExitComeInPairsOutermostFirstIn)
{
    open();
    // Box at (100,0), with inner at (10,10,50,50) in box coordinates, which is frame
    // (110,10,150,50).
    auto box = new ProbeContainer("box", CRect(100, 0, 200, 100), &log);
    frame->addView(box);
    add("inner", CRect(10, 10, 50, 50), box);
    add("a", CRect(0, 0, 50, 50));
    move(CPoint(10, 10));
    move(CPoint(20, 20)); // within a: no new events
    move(CPoint(120, 20));
    // In box coordinates this is (70,80), outside inner, so only inner is exited.
    move(CPoint(170, 80)); // leaves inner, stays in box
    move(CPoint(120, 20));
    CPoint outside(250, 50);
    frame->platformOnMouseExited(outside, 0);
    // Box events carry frame coordinates and inner events box coordinates: frame (120,20) reaches
    // inner as (20,20). On entry the outer view comes first; on exit the inner one does.
    const Log expected{"a entered (10,10)",       "a moved (10,10)",     "a moved (20,20)",
                       "a exited (120,20)",       "box entered (120,20)", "inner entered (20,20)",
                       "inner moved (20,20)",     "inner exited (70,80)", "inner entered (20,20)",
                       "inner moved (20,20)",     "inner exited (150,50)", "box exited (250,50)"};
    EXPECT_EQ(log, expected);
    // After the window exit, no view is left in the hover chain.
    EXPECT_TRUE(frame->getMouseViews().empty());
}

// Mouse observer that logs each call; moves are never handled, and the result of a press is set by
// the test.
struct Observer : IMouseObserver {
    Log* log;
    CMouseEventResult downResult = kMouseEventNotHandled;
    explicit Observer(Log* l) : log(l) {}
    void onMouseEntered(CView*, CFrame*) override { log->push_back("observer entered"); }
    void onMouseExited(CView*, CFrame*) override { log->push_back("observer exited"); }
    CMouseEventResult onMouseMoved(CFrame*, const CPoint& where, const CButtonState&) override
    {
        log->push_back("observer moved " + at(where));
        return kMouseEventNotHandled;
    }
    CMouseEventResult onMouseDown(CFrame*, const CPoint& where, const CButtonState& buttons) override
    {
        log->push_back("observer down " + at(where) + " " + std::to_string(int32_t(buttons)));
        return downResult;
    }
};

TEST_F(FrameTest, MouseObserversSeeEventsBeforeTheViewsAndCanKeepAPress)
{
    open();
    Observer observer(&log);
    frame->registerMouseObserver(&observer);
    // The second registration of the same observer adds nothing: each event reaches it once only.
    frame->registerMouseObserver(&observer); // registered once only
    add("a", CRect(0, 0, 50, 50));
    move(CPoint(10, 10));
    down(CPoint(10, 10), kRButton | kShift);
    up(CPoint(10, 10), kRButton);
    observer.downResult = kMouseEventHandled;
    EXPECT_EQ(down(CPoint(12, 12), kRButton), kMouseEventHandled);
    observer.downResult = kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    EXPECT_EQ(down(CPoint(13, 13), kRButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    frame->unregisterMouseObserver(&observer);
    down(CPoint(14, 14));
    // Trace: the observer sees a move before any view, but hears of the entry after a does. The
    // numbers are the logged button states, 24 for the right button with shift and 8 for the right
    // button alone. Once the observer answers a press with any handling result, a gets nothing and
    // that result is what the frame returns.
    const Log expected{"observer moved (10,10)", "a entered (10,10)", "observer entered", "a moved (10,10)",
                       "observer down (10,10) 24", "a down (10,10)",  "a up (10,10)", "observer down (12,12) 8",
                       "observer down (13,13) 8", "a down (14,14)"};
    EXPECT_EQ(log, expected);
}

TEST_F(FrameTest, KeysGoToTheFocusViewThenItsParentsThenTheEditor)
{
    open();
    auto box = new ProbeContainer("box", CRect(100, 0, 200, 100), &log);
    frame->addView(box);
    auto inner = add("inner", CRect(0, 0, 50, 50), box);
    // Only inner wants the focus; plain does not.
    inner->setWantsFocus(true);
    add("plain", CRect(0, 0, 50, 50));

    // With no focus view the key goes straight to the editor, which declines it, so the key is not
    // handled.
    EXPECT_FALSE(key('x')); // nothing has the focus: the editor is asked and declines
    // Frame (110,10) is (10,10) in box coordinates, on inner; the click gives it the focus.
    down(CPoint(110, 10));
    up(CPoint(110, 10));
    EXPECT_EQ(frame->getFocusView(), inner);
    EXPECT_TRUE(frame->platformPressWantsKeys());
    down(CPoint(120, 20)); // again on the focus view: it keeps the keys
    up(CPoint(120, 20));
    EXPECT_TRUE(frame->platformPressWantsKeys());
    // inner's keyResult is still the declining default, so the key goes up to box, which takes it.
    EXPECT_TRUE(key('t')); // inner declines, its container takes it
    inner->keyResult = 1;
    EXPECT_TRUE(key('u'));
    // A second button during the focus view's gesture, away from it, changes nothing.
    down(CPoint(110, 10));
    // A press on plain while inner holds its own press is part of inner's gesture and moves no
    // focus.
    down(CPoint(10, 10), kLButton | kRButton);
    EXPECT_EQ(frame->getFocusView(), inner);
    EXPECT_TRUE(frame->platformPressWantsKeys());
    up(CPoint(10, 10));
    // A view that wants no focus, or none at all, takes it away: the keys go to the host.
    for (const CPoint where : {CPoint(10, 10), CPoint(90, 90)}) {
        // On the second pass inner takes the focus again, which logs a second takeFocus; on the
        // first pass it already had it, so nothing is logged.
        frame->setFocusView(inner);
        down(where);
        up(where);
        EXPECT_EQ(frame->getFocusView(), nullptr);
        EXPECT_FALSE(frame->platformPressWantsKeys());
    }
    EXPECT_FALSE(key('v'));
    // Views' key and focus entries come first and the editor's after, because two separate logs
    // are joined here, not because of the order in which the calls happened.
    Log keys;
    for (auto& s : log)
        if (s.find("key") != std::string::npos || s.find("Focus") != std::string::npos)
            keys.push_back(s);
    for (auto& s : editor.log)
        keys.push_back(s);
    EXPECT_EQ(keys, (Log{"inner takeFocus", "inner key t", "box key t", "inner key u", "inner looseFocus",
                         "inner takeFocus", "inner looseFocus", "editor key x", "editor key v"}));
}

TEST_F(FrameTest, RemovingTheFocusViewClearsTheFocus)
{
    open();
    auto a = add("a", CRect(0, 0, 50, 50));
    a->setWantsFocus(true);
    frame->setFocusView(a);
    // Removing the focus view makes it lose the focus before it is freed, so the next key goes to
    // the editor.
    frame->removeView(a);
    EXPECT_EQ(frame->getFocusView(), nullptr);
    EXPECT_EQ(lifetimes.destroyed, 1);
    EXPECT_FALSE(key('k'));
    EXPECT_EQ(log, (Log{"a takeFocus", "a looseFocus"}));
}

// While the host hands the window no keys the frame is inactive: the view that had them
// is kept aside and has them again on activation, unless a click, its removal or the loss
// of the keys for good came between.
TEST_F(FrameTest, AnInactiveFrameKeepsItsFocusViewForWhenItIsActiveAgain)
{
    enum Step { out, in, clickGraph, clickBox, clickKnob, removeGraph, keysLost };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        // The case's expected keys: the view named in keyed takes the final key, or no view does
        // when it is null. lastPressWantsKeys is the value expected from platformPressWantsKeys
        // afterwards.
        const char* keyed; // the view that takes the key afterwards, or null
        bool lastPressWantsKeys;
    };
    const Case cases[] = {
        {"out and in again", {out, in}, "graph", true},
        {"out twice, in once", {out, out, in}, "graph", true},
        {"a box clicked while out", {out, clickBox, in}, "box", true},
        {"the graph clicked again while out", {out, clickGraph, in}, "graph", true},
        {"a knob clicked while out", {out, clickKnob, in}, nullptr, false},
        {"a knob clicked once in", {out, in, clickKnob}, nullptr, false},
        {"the graph removed while out", {out, removeGraph, in}, nullptr, true},
        {"the keys lost while out", {out, keysLost, in}, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // Assigning a new frame frees the previous case's frame, so every case starts with fresh
        // views and a cleared log.
        frame = owned(new CFrame(CRect(0, 0, 200, 100), &editor));
        open();
        auto graph = add("graph", CRect(0, 0, 50, 50));
        auto box = add("box", CRect(60, 0, 110, 50));
        add("knob", CRect(120, 0, 170, 50));
        for (ProbeView* v : {graph, box}) {
            v->setWantsFocus(true);
            // Both views take every key, so when a key is refused, no view held the focus.
            v->keyResult = 1;
        }
        const auto click = [&](CPoint where) {
            down(where);
            up(where);
        };
        click(CPoint(20, 20));
        ASSERT_EQ(frame->getFocusView(), graph);
        for (const Step step : c.steps) {
            switch (step) {
            case out:
                // While the frame is inactive it reports no focus view, and a key goes to the
                // editor, which declines it.
                frame->platformOnActivate(false);
                // Nobody takes keys meanwhile: they go to the host.
                EXPECT_EQ(frame->getFocusView(), nullptr);
                EXPECT_FALSE(key('o'));
                break;
            case in:
                frame->platformOnActivate(true);
                break;
            case clickGraph:
                click(CPoint(20, 20));
                break;
            case clickBox:
                click(CPoint(80, 20));
                break;
            case clickKnob:
                click(CPoint(140, 20));
                break;
            case removeGraph:
                // Removing the kept view means there is nothing left to restore. The last press
                // was still on graph, which wanted keys, so platformPressWantsKeys stays true.
                frame->removeView(graph);
                break;
            case keysLost:
                frame->platformOnKeyboardLost();
                break;
            }
        }
        EXPECT_EQ(frame->platformPressWantsKeys(), c.lastPressWantsKeys);
        // Only the 'k' keys count here; the 'o' keys sent while the frame was inactive are refused
        // in every case.
        EXPECT_EQ(key('k'), c.keyed != nullptr);
        Log keys;
        for (const auto& s : log)
            if (s.find(" key k") != std::string::npos)
                keys.push_back(s);
        EXPECT_EQ(keys, c.keyed ? Log{std::string(c.keyed) + " key k"} : Log{});
        // No view was told of a focus while the frame was inactive, and none is held once
        // the frame has gone.
        const bool boxKeyed = c.keyed && std::string(c.keyed) == "box";
        // A box clicked while the frame was inactive is told of the focus once, on activation, not
        // at the click.
        EXPECT_EQ(std::count(log.begin(), log.end(), "box takeFocus"), boxKeyed ? 1 : 0);
        frame->close();
        // After close no focus view is held, whether or not one was kept aside.
        EXPECT_EQ(frame->getFocusView(), nullptr);
    }
}

// Closed while inactive, the frame keeps nothing: opened again it is active with no view
// holding the keys.
TEST_F(FrameTest, AFrameClosedWhileInactiveOpensAgainActiveWithNoFocusView)
{
    open();
    auto graph = add("graph", CRect(0, 0, 50, 50));
    graph->setWantsFocus(true);
    frame->setFocusView(graph);
    frame->platformOnActivate(false);
    // Closing frees graph, which is also the view kept aside for activation.
    frame->close();
    EXPECT_EQ(lifetimes.destroyed, 1);
    // Activation after close finds nothing to restore.
    frame->platformOnActivate(true);
    EXPECT_EQ(frame->getFocusView(), nullptr);
    open();
    // A reopened frame starts active, even though it was closed while inactive.
    EXPECT_TRUE(frame->isActive());
    auto again = add("again", CRect(0, 0, 50, 50));
    again->setWantsFocus(true);
    frame->setFocusView(again);
    EXPECT_EQ(frame->getFocusView(), again);
}

// A window closed in the middle of a drag: the view holding the press ends its gesture
// (and with it the host's edit) while it is still in the frame. Closing ends it as hiding
// the window does, where the pointer was; a view taken away alone is cancelled.
TEST_F(FrameTest, AViewLeavingDuringItsGestureEndsItFirst)
{
    open();
    struct Case {
        const char* name;
        std::function<void(CView* pressed, CViewContainer* box)> leave;
        Log expected;
    };
    // The close case ends the gesture with an up at the last pointer point: frame (120,20) is
    // (20,20) in a's coordinates, since box starts at x 100. Removing the view or its container
    // cancels instead.
    const Case cases[] = {
        {"the frame closes", [this](CView*, CViewContainer*) { frame->close(); }, {"a up (20,20)"}},
        {"the view is removed", [](CView* pressed, CViewContainer* box) { box->removeView(pressed); }, {"a cancel"}},
        {"its container is removed", [this](CView*, CViewContainer* box) { frame->removeView(box); },
         {"a cancel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto box = new CViewContainer(CRect(100, 0, 200, 100));
        frame->addView(box);
        auto pressed = add("a", CRect(0, 0, 50, 50), box);
        // Frame (110,10) is on a at (10,10) in box coordinates; the move makes (20,20) the last
        // point a was told of.
        down(CPoint(110, 10));
        move(CPoint(120, 20), kLButton);
        log.clear();
        c.leave(pressed, box);
        EXPECT_EQ(log, c.expected);
        // Each case adds its own box, so the frame is emptied before the next case.
        frame->removeAll();
        // Nothing is left holding the press.
        log.clear();
        // The release goes nowhere because the gesture has already ended.
        up(CPoint(120, 20));
        EXPECT_EQ(log, Log{});
    }
}

// A host that hides its window during a drag keeps the release: the next move, with no
// button held, ends the gesture where it was left instead of dragging on.
TEST_F(FrameTest, AMoveWithNoButtonHeldEndsAGestureWhoseReleaseWentElsewhere)
{
    open();
    add("a", CRect(0, 0, 50, 50));
    down(CPoint(10, 10));
    move(CPoint(20, 20), kLButton);
    log.clear();
    // Shift is not a button, so this move shows the gesture's button was released elsewhere: a
    // gets an up at (20,20), the last point it saw, and then hover resumes.
    move(CPoint(30, 30), kShift);
    move(CPoint(35, 35), 0);
    // With the gesture over, this release has no captured view and is not logged.
    up(CPoint(35, 35));
    EXPECT_EQ(log, (Log{"a up (20,20)", "a entered (20,20)", "a moved (30,30)", "a moved (35,35)"}));
}

TEST_F(FrameTest, EscapeCancelsTheGestureAndTheReleaseGoesNowhere)
{
    open();
    add("a", CRect(0, 0, 50, 50));
    down(CPoint(10, 10));
    EXPECT_TRUE(key(0, VKEY_ESCAPE));
    // This release reaches no view; because a was never entered, it does produce a's entry.
    up(CPoint(10, 10));
    // With no gesture and no focus view, Escape goes to the editor, which declines it.
    EXPECT_FALSE(key(0, VKEY_ESCAPE)); // no gesture: an ordinary key nobody takes
    // The release finds the pointer over a, which hears of it then.
    EXPECT_EQ(log, (Log{"a down (10,10)", "a cancel", "a entered (10,10)"}));
}

TEST_F(FrameTest, TheWheelGoesToTheTopmostViewInItsCoordinates)
{
    open();
    // Inner at (10,10,50,50) in a box at (100,0) covers frame (110,10,150,50).
    auto box = new CViewContainer(CRect(100, 0, 200, 100));
    frame->addView(box);
    auto inner = add("inner", CRect(10, 10, 50, 50), box);
    // Frame (120,30) reaches inner as (20,30); the wheel call returns the view's answer.
    EXPECT_TRUE(frame->platformOnMouseWheel(CPoint(120, 30), kMouseWheelAxisY, 1.5f, 0));
    inner->wheelResult = false;
    // A declining view makes the wheel call return false, but it is still logged.
    EXPECT_FALSE(frame->platformOnMouseWheel(CPoint(130, 40), kMouseWheelAxisX, -1.f, 0));
    // No view lies under (5,5): false, and nothing is logged.
    EXPECT_FALSE(frame->platformOnMouseWheel(CPoint(5, 5), kMouseWheelAxisY, 1.f, 0));
    EXPECT_EQ(log, (Log{"inner wheel (20,30) y 1.500000", "inner wheel (30,40) x -1.000000"}));
}

TEST_F(FrameTest, GetViewAtFindsTheFramesOwnChildUnlessAskedToGoDeeper)
{
    auto box = new CViewContainer(CRect(100, 0, 200, 100));
    frame->addView(box);
    auto inner = add("inner", CRect(10, 10, 50, 50), box);
    auto hidden = add("hidden", CRect(0, 0, 50, 50));
    hidden->setVisible(false);
    // Without options only the frame's own child is found, here the box rather than inner inside
    // it.
    EXPECT_EQ(frame->getViewAt(CPoint(120, 20)), box);
    EXPECT_EQ(frame->getViewAt(CPoint(120, 20), GetViewOptions().deep()), inner);
    // The hidden view lies under (10,10) but is skipped unless includeInvisible is asked for.
    EXPECT_EQ(frame->getViewAt(CPoint(10, 10)), nullptr);
    EXPECT_EQ(frame->getViewAt(CPoint(10, 10), GetViewOptions().includeInvisible()), hidden);
}

TEST_F(FrameTest, NestedEditsReachTheEditorOnceForTheOutermostPair)
{
    RecordingListener listener;
    auto control = new ProbeControl(CRect(0, 0, 10, 10), &listener, 42);
    // Outside a frame this pair reaches only the listener.
    control->beginEdit(); // not in a frame yet: nothing reaches an editor
    control->endEdit();
    frame->addView(control);
    // Nesting depth goes 1, 2, 1, 0: only the step from 0 to 1 and the step from 1 back to 0 are
    // passed on to the editor and the listener.
    control->beginEdit();
    control->beginEdit();
    EXPECT_TRUE(control->isEditing());
    control->endEdit();
    EXPECT_TRUE(control->isEditing());
    control->endEdit();
    control->endEdit(); // unbalanced: ignored
    EXPECT_FALSE(control->isEditing());
    EXPECT_EQ(editor.log, (Log{"begin 42", "end 42"}));
    EXPECT_EQ(listener.log, (Log{"listener begin 42", "listener end 42", "listener begin 42", "listener end 42"}));
}

TEST_F(FrameTest, CtrlClickResetInsideADragReachesTheEditorOnce)
{
    RecordingListener listener;
    auto control = new ProbeControl(CRect(0, 0, 10, 10), &listener, 7);
    frame->addView(control);
    control->setValue(0.2f);
    control->setDefaultValue(0.8f);
    control->beginEdit();
    // Control plus the left button resets to the default inside the open edit, so it adds no begin
    // or end of its own, and the listener sees the value change between the pair.
    EXPECT_TRUE(control->checkDefaultValue(kLButton | kControl));
    control->endEdit();
    EXPECT_FLOAT_EQ(control->getValue(), 0.8f);
    EXPECT_EQ(editor.log, (Log{"begin 7", "end 7"}));
    EXPECT_EQ(listener.log, (Log{"listener begin 7", "value 7 0.800000", "listener end 7"}));
}

TEST_F(FrameTest, EveryViewIsFreedOnceWhenTheFrameGoes)
{
    Lifetimes kept;
    // This control counts its lifetime in kept, apart from the fixture's lifetimes.
    auto control = new ProbeControl(CRect(0, 0, 10, 10), nullptr, 1, &kept);
    frame->addView(control);              // the frame adopts the creation reference
    SharedPointer<ProbeControl> held(control); // and this one is ours, as an editor's map keeps one
    auto box = new ProbeContainer("box", CRect(100, 0, 200, 100), &log, &lifetimes);
    frame->addView(box);
    add("inner", CRect(0, 0, 10, 10), box);
    add("a", CRect(0, 0, 10, 10));
    auto taken = add("taken", CRect(20, 0, 30, 10));
    // Passing false returns the view without releasing it, so the test now owns that reference.
    ASSERT_TRUE(frame->removeView(taken, false)); // ownership passes back to us
    EXPECT_EQ(lifetimes.destroyed, 0);
    open();
    frame = nullptr;
    // Freeing the frame frees box, inner and a; the control survives through held, and taken is no
    // longer a child.
    EXPECT_EQ(lifetimes.destroyed, 3); // box, inner, a
    EXPECT_EQ(kept.destroyed, 0);
    // The surviving control has been detached from the freed frame.
    EXPECT_EQ(held->getFrame(), nullptr);
    EXPECT_FALSE(held->isAttached());
    taken->forget();
    // forget() drops the reference returned by removeView, so taken is freed now.
    EXPECT_EQ(lifetimes.destroyed, 4);
    held = nullptr;
    EXPECT_EQ(kept.destroyed, 1);
}

TEST_F(FrameTest, AddViewRefusesWhatItCannotTakeAndInsertsBeforeAChild)
{
    // The frame is never opened: adding and inserting need no platform frame.
    auto a = add("a", CRect(0, 0, 10, 10));
    auto b = add("b", CRect(0, 0, 10, 10));
    auto c = new ProbeView("c", CRect(0, 0, 10, 10), &log, &lifetimes);
    EXPECT_FALSE(frame->addView(nullptr));
    EXPECT_FALSE(frame->addView(a));            // already a child
    auto stranger = owned(new ProbeView("s", CRect(), &log));
    // The insert fails because stranger is not a child, and c is then inserted before b.
    EXPECT_FALSE(frame->addView(c, stranger)); // not a child to insert before
    EXPECT_TRUE(frame->addView(c, b));
    EXPECT_EQ(frame->getView(0), a);
    EXPECT_EQ(frame->getView(1), c);
    EXPECT_EQ(frame->getView(2), b);
    // A count of 1 is the frame's adopted creation reference; the refused second add did not take
    // another.
    EXPECT_EQ(a->getNbReference(), 1); // a refused add took no reference
    // Removing a view that is not a child fails; stranger is still freed through its owned
    // pointer.
    EXPECT_FALSE(frame->removeView(stranger));
}

TEST_F(FrameTest, AViewHiddenOrRemovedUnderThePointerLeavesTheHoverChain)
{
    open();
    add("under", CRect(0, 0, 100, 100));
    auto top = add("top", CRect(0, 0, 50, 50));
    move(CPoint(10, 10));
    // Hiding top under the pointer takes effect at the next move, which exits top and enters
    // under.
    top->setVisible(false);
    move(CPoint(11, 11));
    top->setVisible(true);
    move(CPoint(12, 12));
    // A removed view is not told of an exit: after removal only under is entered.
    frame->removeView(top);
    move(CPoint(13, 13));
    EXPECT_EQ(log, (Log{"top entered (10,10)", "top moved (10,10)", "top exited (11,11)", "under entered (11,11)",
                        "under moved (11,11)", "under exited (12,12)", "top entered (12,12)", "top moved (12,12)",
                        "under entered (13,13)", "under moved (13,13)"}));
}

// Container that logs its entry and then removes all of its children during that entry.
class EmptiedOnEnter : public ProbeContainer {
public:
    using ProbeContainer::ProbeContainer;
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons) override
    {
        ProbeContainer::onMouseEntered(where, buttons);
        removeAll();
        return kMouseEventHandled;
    }
};

TEST_F(FrameTest, AViewRemovedByAnEnterHandlerIsNotEnteredAndIsFreedOnce)
{
    open();
    auto box = new EmptiedOnEnter("box", CRect(0, 0, 100, 100), &log);
    frame->addView(box);
    add("inner", CRect(10, 10, 50, 50), box);
    // Entering box empties it, so inner is freed before it could be entered, and box is the only
    // view left in the hover chain.
    move(CPoint(20, 20));
    // inner is the only view counted in lifetimes; box was built without it.
    EXPECT_EQ(lifetimes.destroyed, 1);
    EXPECT_EQ(log, (Log{"box entered (20,20)"}));
    ASSERT_EQ(frame->getMouseViews().size(), 1u);
    EXPECT_EQ(frame->getMouseViews()[0].get(), box);
}

// View whose press, key and draw handlers all throw, the key handler with bad_alloc.
class ThrowingView : public ProbeView {
public:
    using ProbeView::ProbeView;
    CMouseEventResult onMouseDown(CPoint&, const CButtonState&) override { throw std::runtime_error("press"); }
    int32_t onKeyDown(VstKeyCode&) override { throw std::bad_alloc(); }
    void draw(CDrawContext*) override { throw std::runtime_error("draw"); }
};

TEST_F(FrameTest, AFailingViewThrowsNothingBackToTheWindowSystem)
{
    open();
    auto v = new ThrowingView("bad", CRect(0, 0, 50, 50), &log);
    v->setWantsFocus(true);
    frame->addView(v);
    // The press throws, and the frame reports it as not handled.
    EXPECT_EQ(down(CPoint(10, 10)), kMouseEventNotHandled);
    // bad_alloc from the focus view ends up as an unhandled key.
    EXPECT_FALSE(key('a'));
    Image image(200, 100);
    CDrawContext context(image.surface());
    frame->platformDrawRect(context, CRect(0, 0, 200, 100));
    // The draw throws, yet the context's transform is back to identity afterwards, so whatever
    // transform the frame set up for the view was undone.
    EXPECT_TRUE(context.getCurrentTransform().isInvariant());
}

// View that logs its press and then removes itself from its parent during that press.
class SelfRemovingView : public ProbeView {
public:
    using ProbeView::ProbeView;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override
    {
        ProbeView::onMouseDown(where, buttons);
        getParentView()->asViewContainer()->removeView(this);
        return kMouseEventHandled;
    }
};

TEST_F(FrameTest, AViewThatRemovesItselfDuringItsPressIsFreedOnceAndTakesNoCapture)
{
    open();
    add("under", CRect(0, 0, 100, 100));
    frame->addView(new SelfRemovingView("gone", CRect(0, 0, 50, 50), &log, &lifetimes));
    // The press is handled while the view removes itself, which frees it.
    EXPECT_EQ(down(CPoint(10, 10)), kMouseEventHandled);
    EXPECT_EQ(lifetimes.destroyed, 1);
    move(CPoint(20, 20), kLButton);
    EXPECT_EQ(up(CPoint(20, 20)), kMouseEventNotHandled);
    // The moves and release after the press are not captured: under gets hover events and the
    // release is not handled.
    EXPECT_EQ(log, (Log{"gone down (10,10)", "under entered (20,20)", "under moved (20,20)"}));
    frame = nullptr;
    // Freeing the frame frees under, the second view counted.
    EXPECT_EQ(lifetimes.destroyed, 2);
}

} // namespace
