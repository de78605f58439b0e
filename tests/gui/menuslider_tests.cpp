// Option menu and slider: the hover frame over the kit's controls.
#include "gui/optionmenu.hpp"
#include "gui/slider.hpp"
#include "tests/gui/panels_support.hpp"

#include <gtest/gtest.h>

using namespace VSTGUI;
using namespace PanelsTest;

namespace {

// Checks that the option menu and the slider draw their frame in a default colour at rest and in a
// highlight colour while the pointer is over them. For the slider, the frame width also changes.
// Each window fixture builds a white 200x100 TestFrame with one control at (20,20)-(120,40), so a
// move to (50,30) enters the control and a move to (150,80) leaves it. Tests read the drawn
// pixels, the controls' getters and the frame's redraw count. They also check that default setters
// show at once while highlight setters wait for the next enter, and that copies keep both colours.
const CColor rest(0, 0, 160);
const CColor lit(0, 170, 0);
const CColor white(255, 255, 255);

// The listener is declared before the controls so it exists when the menu is built with its
// address. The destructor forgets only the frame, which also holds the menu added to it.
struct MenuWindow {
    RecordingListener listener;
    TestFrame* frame = new TestFrame(CRect(0, 0, 200, 100));
    // The tag is 5, followed by the rest colour and then the highlight colour, as the first menu
    // test reads back through getFrameColor.
    OptionMenu* menu = new OptionMenu(CRect(20, 20, 120, 40), &listener, 5, rest, lit);
    MenuWindow()
    {
        frame->setBackgroundColor(white);
        menu->addEntry("First");
        menu->addEntry("Second");
        frame->addView(menu);
    }
    ~MenuWindow() { frame->forget(); }
    CColor framePixel()
    {
        Canvas canvas(200, 100);
        frame->render(canvas);
        // (20,30) lies on the menu's left edge halfway down its 20..40 height, so it samples the
        // frame line rather than the menu's inside.
        return canvas.at(20, 30);
    }
};

struct SliderWindow {
    RecordingListener listener;
    TestFrame* frame = new TestFrame(CRect(0, 0, 200, 100));
    // The two trailing floats are the default and highlight frame widths, 1 and 3, which the first
    // slider test reads back.
    Slider* slider = new Slider(CRect(20, 20, 120, 40), &listener, 7, CSliderBase::kHorizontal | CSliderBase::kLeft,
                                rest, lit, 1.0f, 3.0f);
    SliderWindow()
    {
        frame->setBackgroundColor(white);
        // Back and value colours are made white, so the only non-white pixels along the left edge
        // are the frame's, which frameLook counts.
        slider->setBackColor(white);
        slider->setValueColor(white);
        frame->addView(slider);
    }
    ~SliderWindow() { frame->forget(); }
    // The frame's colour and how many columns wide its left edge is.
    std::pair<CColor, int> frameLook()
    {
        Canvas canvas(200, 100);
        frame->render(canvas);
        int width = 0;
        // This walks right from x=20 until a white pixel, capped at 10 columns. A 3-wide frame
        // drawn from x=20 stops the walk at x=23 and gives width 3.
        while (width < 10 && !(canvas.at(20 + width, 30) == white))
            ++width;
        return {canvas.at(20, 30), width};
    }
};

} // namespace

TEST(OptionMenu, FrameShowsTheHighlightWhileThePointerIsOver)
{
    MenuWindow w;
    EXPECT_EQ(w.menu->getFrameColor(), rest);
    EXPECT_EQ(w.framePixel(), rest);
    w.frame->move(50, 30);
    EXPECT_EQ(w.menu->getFrameColor(), lit);
    EXPECT_EQ(w.framePixel(), lit);
    w.frame->move(150, 80);
    EXPECT_EQ(w.menu->getFrameColor(), rest);
    EXPECT_EQ(w.framePixel(), rest);

    // The hover handlers are called directly here. Cancel answers not-implemented but still
    // restores the rest colour, and no hover step ever reaches the listener's log.
    CPoint p(50, 30);
    EXPECT_EQ(w.menu->onMouseEntered(p, CButtonState()), kMouseEventHandled);
    EXPECT_EQ(w.menu->onMouseCancel(), kMouseEventNotImplemented);
    EXPECT_EQ(w.menu->getFrameColor(), rest);
    EXPECT_EQ(w.menu->onMouseExited(p, CButtonState()), kMouseEventHandled);
    EXPECT_TRUE(w.listener.log.empty());
}

TEST(OptionMenu, HighlightSetUnderThePointerWaitsForTheNextEnterWhileADefaultShowsAtOnce)
{
    MenuWindow w;
    w.frame->move(50, 30);
    const CColor other(120, 0, 120);
    // A highlight changed while already inside is not repainted. The old lit colour stays until a
    // leave and re-enter pick up the new one.
    w.menu->setHighlightFrameColor(other);
    EXPECT_EQ(w.framePixel(), lit);
    w.frame->move(150, 80);
    w.frame->move(50, 30);
    EXPECT_EQ(w.framePixel(), other);

    const CColor newRest(90, 90, 0);
    // A new default repaints immediately, even with the pointer inside, replacing the highlight
    // that was shown. The next re-enter brings back the stored highlight.
    w.menu->setDefaultFrameColor(newRest);
    EXPECT_EQ(w.framePixel(), newRest);
    w.frame->move(150, 80);
    w.frame->move(50, 30);
    EXPECT_EQ(w.framePixel(), other);
}

TEST(OptionMenu, EqualColoursMeanNoRedrawOnEnterOrExit)
{
    MenuWindow w;
    // With the highlight equal to the rest colour, entering and leaving find nothing to change and
    // request no invalidation, so the counter stays at its earlier value.
    w.menu->setHighlightFrameColor(rest);
    const int before = w.frame->redraws;
    w.frame->move(50, 30);
    w.frame->move(150, 80);
    EXPECT_EQ(w.frame->redraws, before);
    // With different colours the same moves redraw.
    w.menu->setHighlightFrameColor(lit);
    w.frame->move(50, 30);
    EXPECT_GT(w.frame->redraws, before);
}

TEST(OptionMenu, StaysTheKitsMenuAndACopyKeepsBothColours)
{
    MenuWindow w;
    w.frame->down(50, 30);
    EXPECT_TRUE(w.menu->isPopupOpen());
    // 40 + 18 + 9 = 67 falls in the second row of the list opened below the menu's bottom edge at
    // y=40. That selects index 1 and closes the popup.
    w.frame->down(50, 40 + 18 + 9); // the second row of the list below the menu
    EXPECT_FALSE(w.menu->isPopupOpen());
    EXPECT_EQ(w.menu->getCurrentIndex(), 1);
    EXPECT_EQ(w.listener.log, (std::vector<std::string>{"begin", "value 1.000000", "end"}));

    // newCopy hands back a new reference, which the test releases itself with forget.
    auto copy = static_cast<OptionMenu*>(w.menu->newCopy());
    EXPECT_EQ(copy->defaultFrameColor, rest);
    EXPECT_EQ(copy->highlightFrameColor, lit);
    EXPECT_EQ(copy->getNbEntries(), 2);
    copy->forget();
}

TEST(Slider, FrameShowsTheHighlightColourAndWidthWhileThePointerIsOver)
{
    SliderWindow w;
    // At rest the left edge is one rest-coloured column. Over the slider it becomes three lit
    // columns, matching the highlight width of 3.
    EXPECT_EQ(w.frameLook(), std::make_pair(rest, 1));
    w.frame->move(50, 30);
    EXPECT_EQ(w.slider->getFrameWidth(), 3.0);
    EXPECT_EQ(w.frameLook(), std::make_pair(lit, 3));
    w.frame->move(150, 80);
    EXPECT_EQ(w.frameLook(), std::make_pair(rest, 1));
}

TEST(Slider, SettersOfDefaultsShowAtOnceAndOfHighlightsAtTheNextEnter)
{
    SliderWindow w;
    w.frame->move(50, 30);
    w.slider->setHighlightFrameWidth(5.0f);
    w.slider->setHighlightFrameColor(CColor(120, 0, 120));
    EXPECT_EQ(w.frameLook(), std::make_pair(lit, 3));
    w.slider->setDefaultFrameWidth(2.0f);
    w.slider->setDefaultFrameColor(CColor(90, 90, 0));
    // The default setters repaint at once and replace the lit 3-wide frame, though the pointer is
    // still inside. Only the later leave and enter show the 5-wide highlight set earlier.
    EXPECT_EQ(w.frameLook(), std::make_pair(CColor(90, 90, 0), 2));
    w.frame->move(150, 80);
    w.frame->move(50, 30);
    EXPECT_EQ(w.frameLook(), std::make_pair(CColor(120, 0, 120), 5));
}

TEST(Slider, EqualValuesMeanNoRedrawOnEnterOrExit)
{
    SliderWindow w;
    // Both highlight values now equal the defaults (rest colour, width 1), so enter and exit
    // change nothing and invalidate nothing.
    w.slider->setHighlightFrameColor(rest);
    w.slider->setHighlightFrameWidth(1.0f);
    const int before = w.frame->redraws;
    w.frame->move(50, 30);
    w.frame->move(150, 80);
    EXPECT_EQ(w.frame->redraws, before);
}

TEST(Slider, CancelledDragPutsBackTheValueAndTheDefaultFrame)
{
    SliderWindow w;
    w.slider->setValueNormalized(0.25f);
    w.frame->move(95, 30);
    // (95,30) is 75 of the slider's 100 pixels from its left edge at 20. With a horizontal slider
    // growing from the left, the click sets the normalized value to 0.75.
    w.frame->down(95, 30); // three quarters along
    EXPECT_FLOAT_EQ(w.slider->getValueNormalized(), 0.75f);
    w.frame->move(110, 30, kLButton);
    EXPECT_TRUE(w.slider->isDragging());
    EXPECT_TRUE(w.frame->escape()); // the frame cancels the gesture
    EXPECT_FALSE(w.slider->isDragging());
    // Cancelling restores the value held before the gesture began, 0.25, rather than the 0.75 the
    // click set.
    EXPECT_FLOAT_EQ(w.slider->getValueNormalized(), 0.25f);
    // The default frame, though the pointer is still over the slider.
    EXPECT_EQ(w.frameLook(), std::make_pair(rest, 1));
    // The size is checked first so that indexing size()-2 below cannot underflow. The log must end
    // with the restored value and then end.
    ASSERT_GE(w.listener.log.size(), 3u);
    EXPECT_EQ(w.listener.log.front(), "begin");
    EXPECT_EQ(w.listener.log[w.listener.log.size() - 2], "value 0.250000");
    EXPECT_EQ(w.listener.log.back(), "end");

    auto copy = static_cast<Slider*>(w.slider->newCopy());
    EXPECT_EQ(copy->highlightFrameWidth, 3.0f);
    EXPECT_EQ(copy->defaultFrameWidth, 1.0f);
    EXPECT_EQ(copy->highlightFrameColor, lit);
    EXPECT_EQ(copy->defaultFrameColor, rest);
    copy->forget();
}

TEST(PaletteColours, BothWidgetsTakeBorderAtRestAndHighlightMainUnderThePointer)
{
    Palette palette;
    palette.border = rest;
    palette.highlightMain = lit;
    // Palette constructors take border as the default frame colour and highlightMain as the
    // highlight. The slider's widths come out as 1 and 2.
    auto menu = new OptionMenu(CRect(0, 0, 10, 10), nullptr, 1, palette);
    auto slider = new Slider(CRect(0, 0, 10, 10), nullptr, 1, CSliderBase::kVertical | CSliderBase::kBottom, palette);
    EXPECT_EQ(menu->getFrameColor(), rest);
    EXPECT_EQ(menu->highlightFrameColor, lit);
    EXPECT_EQ(slider->getFrameColor(), rest);
    EXPECT_EQ(slider->getFrameWidth(), 1.0);
    EXPECT_EQ(slider->highlightFrameWidth, 2.0f);
    menu->forget();
    slider->forget();
}
