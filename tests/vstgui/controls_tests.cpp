// Control values, edits and the kit's own controls: slider and option menu.
#include "tests/vstgui/fakeplatform.hpp"
#include "tests/vstgui/probes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace VSTGUI;
using namespace BrimlarkTest;

namespace {

TEST(Control, StartsAtZeroWithDefaultHalfAndIsDirty)
{
    // owned adopts the creation reference, so the control is freed when the test ends.
    auto c = owned(new ProbeControl(CRect(0, 0, 10, 10)));
    EXPECT_EQ(c->getValue(), 0.f);
    EXPECT_EQ(c->getDefaultValue(), 0.5f);
    EXPECT_EQ(c->getMin(), 0.f);
    EXPECT_EQ(c->getMax(), 1.f);
    EXPECT_TRUE(c->isDirty()); // never drawn
}

TEST(Control, ValueSettersStayWithinTheRange)
{
    struct Case {
        float min, max, set, value, normalized;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // setValue clamps into min..max and turns NaN into the minimum. Normalized is (value −
    // min)/(max − min), e.g. 5 in -10..10 gives 15/20 = 0.75.
    for (const Case k : {Case{0, 1, 1.7f, 1, 1}, Case{0, 1, -0.2f, 0, 0}, Case{0, 1, nan, 0, 0},
                         Case{-10, 10, 5, 5, 0.75f}, Case{-10, 10, 20, 10, 1}}) {
        auto c = owned(new ProbeControl(CRect(0, 0, 10, 10)));
        c->setMin(k.min);
        c->setMax(k.max);
        c->setValue(k.set);
        EXPECT_FLOAT_EQ(c->getValue(), k.value) << k.set;
        EXPECT_FLOAT_EQ(c->getValueNormalized(), k.normalized) << k.set;
    }
    auto c = owned(new ProbeControl(CRect(0, 0, 10, 10)));
    c->setMin(-10);
    c->setMax(10);
    // setValueNormalized clamps to 0..1 first, with NaN becoming 0, then maps back: 0.25 in
    // -10..10 gives -10 + 0.25·20 = -5.
    for (auto [normalized, value] : {std::pair{0.25f, -5.f}, {1.7f, 10.f}, {-0.2f, -10.f}, {nan, -10.f}}) {
        c->setValueNormalized(normalized);
        EXPECT_FLOAT_EQ(c->getValue(), value) << normalized;
    }
}

TEST(Control, BounceValuePutsADirectlyStoredValueBack)
{
    class Raw : public ProbeControl {
    public:
        using ProbeControl::ProbeControl;
        // Writes the protected value directly, skipping setValue's clamp, so bounceValue has
        // something to correct: 1.25 goes back to the maximum 1 and -3 to the minimum 0.
        void store(float v) { value = v; }
    };
    auto c = owned(new Raw(CRect(0, 0, 10, 10)));
    c->store(1.25f);
    c->bounceValue();
    EXPECT_EQ(c->getValue(), 1.f);
    c->store(-3);
    c->bounceValue();
    EXPECT_EQ(c->getValue(), 0.f);
}

TEST(Control, DirtyWhileTheValueDiffersFromTheOneRecordedWhenMarkedClean)
{
    auto c = owned(new ProbeControl(CRect(0, 0, 10, 10)));
    // setDirty(false) records the current value as the old one. The control stays clean until the
    // value differs from it, invalid() records the new value again, and setDirty() forces dirty
    // with no change at all.
    c->setValue(0.4f);
    c->setDirty(false);
    EXPECT_FALSE(c->isDirty());
    EXPECT_EQ(c->getOldValue(), 0.4f);
    c->setValue(0.6f);
    EXPECT_TRUE(c->isDirty());
    c->invalid(); // marks clean, as after each drag step
    EXPECT_FALSE(c->isDirty());
    EXPECT_EQ(c->getOldValue(), 0.6f);
    c->setDirty();
    EXPECT_TRUE(c->isDirty());
}

TEST(Control, CheckDefaultValueWantsTheLeftButtonAloneWithExactlyCtrl)
{
    struct Case {
        int32_t buttons;
        bool reset;
    };
    // Resets only for the left button alone with kControl as the only modifier, and a double click
    // does not count against it. Any other modifier, a second button or no button leaves the value
    // alone.
    for (const Case k : {Case{kLButton | kControl, true}, Case{kLButton | kControl | kDoubleClick, true},
                         Case{kLButton, false}, Case{kLButton | kControl | kShift, false},
                         Case{kLButton | kControl | kAlt, false}, Case{kRButton | kControl, false},
                         Case{kLButton | kRButton | kControl, false}, Case{kControl, false}}) {
        RecordingListener listener;
        auto c = owned(new ProbeControl(CRect(0, 0, 10, 10), &listener, 3));
        c->setValue(0.1f);
        c->setDefaultValue(0.9f);
        c->setDirty(false);
        EXPECT_EQ(c->checkDefaultValue(k.buttons), k.reset) << k.buttons;
        EXPECT_FLOAT_EQ(c->getValue(), k.reset ? 0.9f : 0.1f) << k.buttons;
        EXPECT_EQ(c->isDirty(), k.reset) << k.buttons;
        // A reset produces three listener entries, marks the control dirty and leaves no edit
        // open.
        EXPECT_EQ(listener.log.size(), k.reset ? 3u : 0u) << k.buttons;
        EXPECT_FALSE(c->isEditing());
    }
}

TEST(Control, CheckDefaultValueAtTheDefaultSendsNothingButStillCounts)
{
    RecordingListener listener;
    auto c = owned(new ProbeControl(CRect(0, 0, 10, 10), &listener, 3));
    c->setValue(0.5f);
    // Already at the default, checkDefaultValue still answers true, so the press is consumed, but
    // the listener hears nothing.
    EXPECT_TRUE(c->checkDefaultValue(kLButton | kControl));
    EXPECT_TRUE(listener.log.empty());
}

TEST(Control, ACopyKeepsSettingsButNoOpenEditAndHasItsOwnCount)
{
    RecordingListener listener;
    auto c = owned(new ProbeControl(CRect(1, 2, 3, 4), &listener, 9));
    c->setValue(0.25f);
    c->setDefaultValue(0.75f);
    c->setWantsFocus(true);
    c->beginEdit();
    // The copy takes tag, listener, value, default, size and the focus wish, but not the open
    // edit, and starts with a single reference that owned adopts. endEdit then closes the
    // original's edit before cleanup.
    auto copy = owned(static_cast<ProbeControl*>(c->newCopy()));
    EXPECT_EQ(copy->getTag(), 9);
    EXPECT_EQ(copy->getListener(), &listener);
    EXPECT_EQ(copy->getValue(), 0.25f);
    EXPECT_EQ(copy->getDefaultValue(), 0.75f);
    EXPECT_EQ(copy->getViewSize(), CRect(1, 2, 3, 4));
    EXPECT_TRUE(copy->wantsFocus());
    EXPECT_FALSE(copy->isEditing());
    EXPECT_EQ(copy->getNbReference(), 1);
    c->endEdit();
}

// ---- slider ----

class SliderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakePlatform::get().reset();
        // Opens a 300 by 100 frame on the fake platform and adds a slider spanning x 100..200, y
        // 10..30, with tag 5.
        frame = owned(new CFrame(CRect(0, 0, 300, 100), &editor));
        ASSERT_TRUE(frame->open(nullptr));
        slider = new CSlider(CRect(100, 10, 200, 30), &listener, 5);
        frame->addView(slider);
    }
    // Events enter through the frame the way the platform delivers them, so hit testing and mouse
    // capture are part of every test.
    CMouseEventResult down(CPoint p, int32_t b = kLButton) { return frame->platformOnMouseDown(p, b); }
    void move(CPoint p, int32_t b = kLButton) { frame->platformOnMouseMoved(p, b); }
    void up(CPoint p) { frame->platformOnMouseUp(p, kLButton); }

    RecordingEditor editor;
    RecordingListener listener;
    SharedPointer<CFrame> frame;
    CSlider* slider = nullptr;
};

TEST_F(SliderTest, DragSetsTheValueFromThePointerInsideOneEdit)
{
    slider->setValue(0.1f);
    // The value follows the pointer's x across the 100-pixel width: x 125 gives (125-100)/100 =
    // 0.25, x 180 gives 0.8 and x 260 clamps to 1. A y of 50, below the slider, still drives it.
    EXPECT_EQ(down(CPoint(125, 20)), kMouseEventHandled);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.25f);
    move(CPoint(180, 50)); // off the slider: the drag still follows
    EXPECT_FLOAT_EQ(slider->getValue(), 0.8f);
    move(CPoint(260, 20));
    EXPECT_FLOAT_EQ(slider->getValue(), 1.f);
    up(CPoint(260, 20));
    EXPECT_FALSE(slider->isEditing());
    // One drag is one edit: the editor sees a single begin and end, while the listener gets each
    // value in between.
    EXPECT_EQ(editor.log, (Log{"begin 5", "end 5"}));
    EXPECT_EQ(listener.log, (Log{"listener begin 5", "value 5 0.250000", "value 5 0.800000", "value 5 1.000000",
                                 "listener end 5"}));
}

TEST_F(SliderTest, ShiftDragMovesByATenthOfThePointer)
{
    slider->setValue(0.5f);
    // With shift, the press keeps 0.5, and a 20-pixel move adds a tenth of 20/100, i.e. 0.02.
    down(CPoint(150, 20), kLButton | kShift); // a fine press does not jump
    EXPECT_FLOAT_EQ(slider->getValue(), 0.5f);
    move(CPoint(170, 20), kLButton | kShift);
    EXPECT_NEAR(slider->getValue(), 0.52f, 1e-6);
    up(CPoint(170, 20));
}

TEST_F(SliderTest, CancelPutsBackTheValueFromBeforeTheDragAndEndsTheEdit)
{
    slider->setValue(0.3f);
    // The press at x 190 sets 0.9 and the move to 110 sets 0.1. Escape restores 0.3, sends it to
    // the listener as the last value, and then ends the edit.
    down(CPoint(190, 20));
    move(CPoint(110, 20));
    EXPECT_FLOAT_EQ(slider->getValue(), 0.1f);
    VstKeyCode escape;
    escape.virt = VKEY_ESCAPE;
    EXPECT_TRUE(frame->platformOnKeyDown(escape));
    EXPECT_FLOAT_EQ(slider->getValue(), 0.3f);
    EXPECT_FALSE(slider->isEditing());
    EXPECT_FALSE(slider->isDragging());
    EXPECT_EQ(editor.log, (Log{"begin 5", "end 5"}));
    EXPECT_EQ(listener.log.back(), "listener end 5");
    EXPECT_EQ(listener.log[listener.log.size() - 2], "value 5 0.300000");
    up(CPoint(110, 20)); // the release after a cancel changes nothing
    EXPECT_FLOAT_EQ(slider->getValue(), 0.3f);
}

TEST_F(SliderTest, CtrlClickResetsToTheDefaultWithoutADrag)
{
    slider->setValue(0.3f);
    slider->setDefaultValue(0.6f);
    // The press answers that it needs no move or up events, so the later move never reaches the
    // slider and the value stays at the default. The reset still forms one begin/end pair for the
    // editor.
    EXPECT_EQ(down(CPoint(110, 20), kLButton | kControl), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.6f);
    move(CPoint(190, 20));
    EXPECT_FLOAT_EQ(slider->getValue(), 0.6f);
    EXPECT_EQ(editor.log, (Log{"begin 5", "end 5"}));
}

TEST_F(SliderTest, WheelStepsATenthInsideAnEditOfItsOwn)
{
    slider->setValue(0.5f);
    // A vertical delta of -2 moves two tenths down, from 0.5 to 0.3, inside an edit of its own.
    // The horizontal axis is not handled and answers false.
    EXPECT_TRUE(frame->platformOnMouseWheel(CPoint(150, 20), kMouseWheelAxisY, -2.f, 0));
    EXPECT_NEAR(slider->getValue(), 0.3f, 1e-6);
    EXPECT_FALSE(frame->platformOnMouseWheel(CPoint(150, 20), kMouseWheelAxisX, 1.f, 0));
    EXPECT_EQ(editor.log, (Log{"begin 5", "end 5"}));
}

TEST_F(SliderTest, FrameSettersRedrawOnlyOnAChange)
{
    // The fake frame collects invalidated rectangles: setting unchanged values adds none, and each
    // real change adds one.
    auto* fake = FakePlatform::get().lastFrame();
    fake->invalidRects.clear();
    slider->setFrameWidth(slider->getFrameWidth());
    slider->setFrameColor(slider->getFrameColor());
    EXPECT_TRUE(fake->invalidRects.empty());
    slider->setFrameWidth(2);
    slider->setFrameColor(CColor(1, 2, 3));
    EXPECT_EQ(fake->invalidRects.size(), 2u);
    EXPECT_EQ(slider->getFrameWidth(), 2);
    EXPECT_EQ(slider->getFrameColor(), CColor(1, 2, 3));
}

TEST_F(SliderTest, DrawsTheValueBarAndAFrameOfItsWidthInside)
{
    slider->setValue(0.5f);
    slider->setFrameWidth(2);
    slider->setFrameColor(CColor(0, 0, 255));
    slider->setValueColor(CColor(255, 0, 0));
    slider->setBackColor(CColor(0, 255, 0));
    Image image(300, 100);
    image.fill(CColor(255, 255, 255));
    {
        CDrawContext context(image.surface());
        frame->platformDrawRect(context, CRect(0, 0, 300, 100));
    }
    // With frame width 2, the frame covers x 100 and 101 at the left and 199 at the right, and
    // nothing is drawn at 99 or 200. The value bar fills up to half the width, and the back colour
    // fills the rest.
    EXPECT_EQ(image.pixel(100, 20), CColor(0, 0, 255)); // frame, two pixels inside the edge
    EXPECT_EQ(image.pixel(101, 20), CColor(0, 0, 255));
    EXPECT_EQ(image.pixel(99, 20), CColor(255, 255, 255));
    EXPECT_EQ(image.pixel(120, 20), CColor(255, 0, 0));   // value bar up to the middle
    EXPECT_EQ(image.pixel(160, 20), CColor(0, 255, 0));   // background beyond it
    EXPECT_EQ(image.pixel(199, 20), CColor(0, 0, 255));
    EXPECT_EQ(image.pixel(200, 20), CColor(255, 255, 255));
}

// ---- option menu ----

class OptionMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakePlatform::get().reset();
        frame = owned(new CFrame(CRect(0, 0, 300, 200), &editor));
        ASSERT_TRUE(frame->open(nullptr));
        menu = new COptionMenu(CRect(20, 20, 120, 40), &listener, 11);
        // Three entries give indices 0..2, and the menu's maximum follows the entry count.
        for (const char* title : {"Hall", "Room", "Plate"})
            menu->addEntry(title);
        frame->addView(menu);
    }
    CMouseEventResult click(CPoint p, int32_t b = kLButton)
    {
        // Returns the press result but sends the release anyway, as a real click would.
        const auto r = frame->platformOnMouseDown(p, b);
        frame->platformOnMouseUp(p, b);
        return r;
    }
    // The centre of entry i of the open list.
    CPoint entry(int i) const { return CPoint(40, listTop + rowHeight * (i + 0.5)); }
    void measureList()
    {
        // The list opens right under the menu, one row per entry.
        listTop = 40;
        // Row height is ceil(12 · 1.5) = 18, and the list starts at y 40, the menu's bottom edge.
        // Row i's centre is then 40 + 18·(i + 0.5), e.g. row 2 at 85.
        rowHeight = std::ceil(12 * 1.5);
    }

    RecordingEditor editor;
    RecordingListener listener;
    SharedPointer<CFrame> frame;
    COptionMenu* menu = nullptr;
    double listTop = 0;
    double rowHeight = 0;
};

TEST_F(OptionMenuTest, EntriesSetTheRangeAndTheValueIsTheChosenIndex)
{
    EXPECT_EQ(menu->getNbEntries(), 3);
    // The maximum is the count minus one. setCurrent refuses out-of-range indices and keeps the
    // selection, and removing the chosen last entry moves the selection to the new last one. None
    // of this reaches the listener.
    EXPECT_EQ(menu->getMax(), 2.f);
    EXPECT_TRUE(menu->setCurrent(2));
    EXPECT_EQ(menu->getValue(), 2.f);
    EXPECT_EQ(menu->getCurrent()->getTitle(), "Plate");
    EXPECT_FALSE(menu->setCurrent(3));
    EXPECT_FALSE(menu->setCurrent(-1));
    EXPECT_EQ(menu->getCurrentIndex(), 2);
    EXPECT_TRUE(menu->removeEntry(2));
    EXPECT_EQ(menu->getCurrentIndex(), 1); // held within the entries left
    EXPECT_EQ(menu->getDisplayString(), "Room");
    EXPECT_TRUE(listener.log.empty());
    // addEntry with an index inserts at that position and shifts the others down.
    menu->addEntry("Spring", 0);
    EXPECT_EQ(menu->getEntry(0)->getTitle(), "Spring");
    EXPECT_EQ(menu->getEntry(1)->getTitle(), "Hall");
}

TEST_F(OptionMenuTest, PickingAnEntryFromThePopUpSetsTheValueInsideOneEdit)
{
    measureList();
    // The click opens the list as a second view in the frame and asks for no further events.
    // Picking entry 2 removes that view and sets value 2 inside a single edit.
    EXPECT_EQ(click(CPoint(30, 30)), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    ASSERT_TRUE(menu->isPopupOpen());
    EXPECT_EQ(frame->getNbViews(), 2u);
    click(entry(2));
    EXPECT_FALSE(menu->isPopupOpen());
    EXPECT_EQ(frame->getNbViews(), 1u);
    EXPECT_EQ(menu->getCurrentIndex(), 2);
    EXPECT_EQ(listener.log, (Log{"listener begin 11", "value 11 2.000000", "listener end 11"}));
    EXPECT_EQ(editor.log, (Log{"begin 11", "end 11"}));
}

TEST_F(OptionMenuTest, APressOutsideTheListOrEscapeClosesItUnchanged)
{
    measureList();
    menu->setCurrent(1);
    click(CPoint(30, 30));
    // A press at (280, 190), outside both the list and the menu, closes the list with no change.
    // Escape does the same because the open list has the focus, and a right-button press never
    // opens it.
    click(CPoint(280, 190));
    EXPECT_FALSE(menu->isPopupOpen());
    click(CPoint(30, 30));
    ASSERT_TRUE(menu->isPopupOpen());
    VstKeyCode escape;
    escape.virt = VKEY_ESCAPE;
    EXPECT_TRUE(frame->platformOnKeyDown(escape)); // the open list holds the focus
    EXPECT_FALSE(menu->isPopupOpen());
    EXPECT_EQ(menu->getCurrentIndex(), 1);
    EXPECT_TRUE(listener.log.empty());
    EXPECT_EQ(click(CPoint(30, 30), kRButton), kMouseEventNotHandled);
    EXPECT_FALSE(menu->isPopupOpen());
}

TEST_F(OptionMenuTest, KeysMoveThroughTheListAndReturnPicks)
{
    // The separator at index 1 pushes "Room" to 2 and "Plate" to 3. One down step from "Hall"
    // therefore skips both the separator and the disabled entry.
    menu->addSeparator(1);
    menu->getEntry(2)->setEnabled(false); // "Room"
    click(CPoint(30, 30));
    VstKeyCode k;
    k.virt = VKEY_DOWN; // from "Hall" over the separator and the disabled entry
    frame->platformOnKeyDown(k);
    k.virt = VKEY_RETURN;
    frame->platformOnKeyDown(k);
    EXPECT_EQ(menu->getCurrent()->getTitle(), "Plate");
}

TEST_F(OptionMenuTest, RemovingTheMenuWithItsListOpenFreesBoth)
{
    click(CPoint(30, 30));
    ASSERT_TRUE(menu->isPopupOpen());
    // Removing the menu while its list is open also removes the list view and clears the focus,
    // leaving the frame empty.
    frame->removeView(menu);
    EXPECT_EQ(frame->getNbViews(), 0u);
    EXPECT_EQ(frame->getFocusView(), nullptr);
}

TEST_F(OptionMenuTest, FrameColourRedrawsOnlyOnAChangeAndIsDrawn)
{
    auto* fake = FakePlatform::get().lastFrame();
    fake->invalidRects.clear();
    menu->setFrameColor(menu->getFrameColor());
    EXPECT_TRUE(fake->invalidRects.empty());
    menu->setFrameColor(CColor(250, 0, 0));
    // A change invalidates exactly the menu's rectangle. The frame appears on columns 20 and 119,
    // the first and last inside the view, while x 110 shows the white back colour.
    EXPECT_EQ(fake->invalidRects, std::vector<CRect>{CRect(20, 20, 120, 40)});
    Image image(300, 200);
    image.fill(CColor(0, 0, 0));
    {
        CDrawContext context(image.surface());
        frame->platformDrawRect(context, CRect(0, 0, 300, 200));
    }
    EXPECT_EQ(image.pixel(20, 30), CColor(250, 0, 0));
    EXPECT_EQ(image.pixel(119, 30), CColor(250, 0, 0));
    EXPECT_EQ(image.pixel(110, 30), CColor(255, 255, 255)); // the back colour, no text there
}

TEST_F(OptionMenuTest, TheOpenListShowsTheChosenEntryAndIsWideEnoughForTheLongest)
{
    menu->addEntry("A rather long name for a reverb");
    menu->setCurrent(1);
    click(CPoint(30, 30));
    ASSERT_TRUE(menu->isPopupOpen());
    Image image(300, 200);
    image.fill(CColor(90, 90, 90));
    {
        CDrawContext context(image.surface());
        frame->platformDrawRect(context, CRect(0, 0, 300, 200));
    }
    // Same 18-pixel rows as measureList. The chosen row 1 is black and the others white. x 150
    // lies past the menu's right edge at 120 yet still inside the list, which is widened for the
    // longest title. Four rows end at 40 + 72, so a point 2 lower keeps the grey fill.
    const int row = static_cast<int>(std::ceil(12 * 1.5));
    EXPECT_EQ(image.pixel(100, 40 + row + row / 2), CColor(0, 0, 0));       // the chosen row, highlighted
    EXPECT_EQ(image.pixel(100, 40 + row / 2), CColor(255, 255, 255));       // another row
    EXPECT_EQ(image.pixel(150, 40 + row / 2), CColor(255, 255, 255));       // wider than the menu itself
    EXPECT_EQ(image.pixel(150, 40 + 4 * row + 2), CColor(90, 90, 90));      // nothing below the last row
}

TEST_F(OptionMenuTest, ACopySharesTheEntries)
{
    menu->setCurrent(1);
    // The copy shares each entry object with the original, raising its reference count to 2, and
    // keeps the selection. popup fails on the copy because it is not in a frame.
    auto copy = owned(static_cast<COptionMenu*>(menu->newCopy()));
    EXPECT_EQ(copy->getNbEntries(), 3);
    EXPECT_EQ(copy->getEntry(1), menu->getEntry(1));
    EXPECT_EQ(copy->getCurrentIndex(), 1);
    EXPECT_EQ(menu->getEntry(1)->getNbReference(), 2);
    EXPECT_FALSE(copy->popup()); // not in a frame
}

} // namespace
