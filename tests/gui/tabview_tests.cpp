// The tab view: geometry, switching by click and wheel, visibility, hover, references, pixels.
#include "gui/tabview.hpp"
#include "tests/gui/panels_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VSTGUI;
using namespace PanelsTest;

namespace {

// Each role gets a colour unlike the others and unlike the white canvas, so one sampled pixel
// tells which role painted it.
Palette testPalette()
{
    Palette p;
    p.foreground = CColor(200, 0, 0);
    p.background = CColor(240, 240, 220);
    p.boxBackground = CColor(255, 255, 200);
    p.border = CColor(0, 0, 160);
    p.overlayHighlight = CColor(0, 200, 0); // opaque, so a hovered tab is easy to see
    return p;
}

// The frame's own fill. The no-names test counts pixels of any other colour to show that nothing
// was drawn over the tab bar.
const CColor canvasWhite(255, 255, 255);

// A tab view of three tabs over (50, 30)..(350, 230), tab bar 20 high, with two views per tab.
struct Tabs {
    Palette palette = testPalette();
    // The fixture holds only this frame reference, and the destructor gives it up. The tab view
    // and the six views are reached only through the frame.
    TestFrame* frame = new TestFrame(CRect(0, 0, 400, 260));
    CFontDesc* font = new CFontDesc("sans-serif", 12, kNormalFace);
    TabView* tabs;
    // Per tab, the two views in the order they were added. visibleTabs reads the first and last of
    // each list.
    std::vector<std::vector<CView*>> views;

    // Tab t's two views sit side by side, 40 apart in x, and each tab's pair is 30 lower than the
    // previous one. For example, tab 2 gets (60,120)..(90,140) and (100,120)..(130,140). Each view
    // is added to the frame before the tab view takes it.
    explicit Tabs(std::vector<std::string> names = {"One", "Two", "Three"})
    {
        frame->setBackgroundColor(canvasWhite);
        tabs = new TabView(names, font, palette, CRect(50, 30, 350, 230), 20);
        font->forget(); // the tab view keeps its own reference
        frame->addView(tabs);
        for (size_t t = 0; t < names.size(); ++t) {
            views.emplace_back();
            for (int i = 0; i < 2; ++i) {
                auto v = new CView(CRect(60 + 40 * i, 60 + 30 * t, 90 + 40 * i, 80 + 30 * t));
                frame->addView(v); // the frame holds the creator's reference
                tabs->addWidget(t, v);
                views.back().push_back(v);
            }
        }
        // addWidget leaves visibility alone, as the adding test shows. Without this call all six
        // views would stay visible instead of only tab 0's pair.
        tabs->refreshTab();
    }
    ~Tabs() { frame->forget(); }

    // A tab counts as shown only when both of its views are visible, so a tab with one view hidden
    // reads as false.
    std::vector<bool> visibleTabs() const
    {
        std::vector<bool> shown;
        for (const auto& list : views)
            shown.push_back(list.front()->isVisible() && list.back()->isVisible());
        return shown;
    }
};

} // namespace

// 300 wide over 3 tabs gives 100 each, at lefts 0, 100 and 200 in the view's own coordinates. A
// fresh view has tag -1, no listener and tab 0 active.
TEST(TabView, TabsShareTheWidthEquallyAndTheBarIsTheTabHeight)
{
    Tabs t;
    ASSERT_EQ(t.tabs->tabs.size(), 3u);
    const float lefts[] = {0, 100, 200};
    for (size_t i = 0; i < 3; ++i) {
        const TabView::Tab& tab = t.tabs->tabs[i];
        EXPECT_EQ(tab.left, lefts[i]);
        EXPECT_EQ(tab.width, 100.f);
        EXPECT_EQ(tab.right, lefts[i] + 100.f);
        EXPECT_EQ(tab.top, 0.f);
        EXPECT_EQ(tab.height, 20.f);
        EXPECT_EQ(tab.bottom, 20.f);
        EXPECT_FALSE(tab.isMouseEntered);
    }
    EXPECT_EQ(t.tabs->tabs[2].name, "Three");
    EXPECT_EQ(t.tabs->widgets.size(), 3u);
    EXPECT_EQ(t.tabs->getTag(), -1);
    EXPECT_EQ(t.tabs->getListener(), nullptr);
    EXPECT_EQ(t.tabs->activeTab, 0u);

    // The tab bar, in the parent's coordinates, inclusive at both ends.
    EXPECT_TRUE(t.tabs->isInTabBar(CPoint(50, 30)));
    // x 350 is the view's right edge (50 + 300) and y 50 is the bar's bottom (30 + 20); both still
    // count as in the bar.
    EXPECT_TRUE(t.tabs->isInTabBar(CPoint(350, 50)));
    // x 49 is one pixel left of the view.
    EXPECT_FALSE(t.tabs->isInTabBar(CPoint(49, 40)));
    // y 51 is one pixel below the bar, in the body.
    EXPECT_FALSE(t.tabs->isInTabBar(CPoint(200, 51)));
}

// A press at a point (frame coordinates) with buttons, from the first tab.
struct PressCase {
    const char* name;
    double x, y;
    int32_t buttons;
    CMouseEventResult result;
    size_t active;
};

// Each case gets a fresh Tabs, so every press starts from tab 0 with tab 0's views shown.
class TabPress : public ::testing::TestWithParam<PressCase> {};

TEST_P(TabPress, SwitchesOnlyOnALeftPressInTheTabBar)
{
    const PressCase k = GetParam();
    Tabs t;
    // The visibility check below shows that a handled press also refreshes the tabs: only the
    // newly active tab's views stay visible.
    EXPECT_EQ(t.frame->down(k.x, k.y, k.buttons), k.result);
    EXPECT_EQ(t.tabs->activeTab, k.active);
    std::vector<bool> expected(3, false);
    expected[k.active] = true;
    EXPECT_EQ(t.visibleTabs(), expected);
    // Completes the gesture so the frame is not left holding a press.
    t.frame->up(k.x, k.y, k.buttons);
}

// Shift, Control and double-click leave a left press effective. Any other button pressed with it,
// or a point below the bar, leaves tab 0 active and the press unhandled. BarBottomEdge is local
// (210, 20), on the bar's last row inside the third tab. CtrlDoubleLeft at local x 250 also lands
// on the third tab.
INSTANTIATE_TEST_SUITE_P(
    Cases, TabPress,
    ::testing::Values(PressCase{"SecondTab", 200, 40, kLButton, kMouseEventHandled, 1},
                      PressCase{"ThirdTab", 340, 35, kLButton, kMouseEventHandled, 2},
                      // x 100 lies on the first and second tabs' shared edge: the first wins.
                      PressCase{"SharedEdgeGoesToTheFirst", 150, 40, kLButton, kMouseEventHandled, 0},
                      PressCase{"BarBottomEdge", 260, 50, kLButton, kMouseEventHandled, 2},
                      PressCase{"ShiftLeft", 200, 40, kLButton | kShift, kMouseEventHandled, 1},
                      PressCase{"CtrlDoubleLeft", 300, 40, kLButton | kControl | kDoubleClick, kMouseEventHandled, 2},
                      PressCase{"Right", 200, 40, kRButton, kMouseEventNotHandled, 0},
                      PressCase{"Middle", 200, 40, kMButton, kMouseEventNotHandled, 0},
                      PressCase{"LeftWithRight", 200, 40, kLButton | kRButton, kMouseEventNotHandled, 0},
                      PressCase{"BelowTheBar", 200, 51, kLButton, kMouseEventNotHandled, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TabView, WheelOverTheBarCyclesBothWays)
{
    Tabs t;
    // A positive distance steps to the previous tab and wraps, so from tab 0 it goes to tab 2,
    // then to tab 1.
    EXPECT_TRUE(t.frame->wheel(100, 40, 1));
    EXPECT_EQ(t.tabs->activeTab, 2u);
    EXPECT_EQ(t.visibleTabs(), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(t.frame->wheel(100, 40, 1));
    EXPECT_EQ(t.tabs->activeTab, 1u);
    // Only the sign counts. -1 takes tab 1 to tab 2, and then -0.25, though less than a notch,
    // wraps tab 2 round to tab 0.
    EXPECT_TRUE(t.frame->wheel(100, 40, -1));
    EXPECT_TRUE(t.frame->wheel(100, 40, -0.25f));
    EXPECT_EQ(t.tabs->activeTab, 0u);
    // A distance of 2 from tab 0 lands on tab 2, a single step like +1 and not two steps, which
    // would reach tab 1.
    EXPECT_TRUE(t.frame->wheel(100, 40, 2));
    EXPECT_EQ(t.tabs->activeTab, 2u);
    EXPECT_TRUE(t.frame->wheel(100, 40, -1));
    EXPECT_EQ(t.tabs->activeTab, 0u);
    EXPECT_EQ(t.visibleTabs(), (std::vector<bool>{true, false, false}));

    // A zero distance turns nothing and is not handled. Local y 90 is in the body, so the second
    // wheel is ignored too.
    EXPECT_FALSE(t.frame->wheel(100, 40, 0));
    EXPECT_FALSE(t.frame->wheel(100, 120, 1));
    EXPECT_EQ(t.tabs->activeTab, 0u);
}

TEST(TabView, AddingNeedsAViewAndAKnownTabAndLeavesVisibilityToRefresh)
{
    Tabs t;
    auto extra = new CView(CRect(300, 200, 310, 210));
    t.frame->addView(extra);
    // Tab index 3 is past the last tab (0..2) and the null view is empty. Both calls are ignored,
    // as the unchanged reference count and list size show.
    t.tabs->addWidget(3, extra);
    t.tabs->addWidget(1, nullptr);
    EXPECT_EQ(extra->getNbReference(), 1);
    EXPECT_EQ(t.tabs->widgets[1].size(), 2u);

    // The tab view takes a reference of its own, on top of the frame's.
    t.tabs->addWidget(1, extra);
    EXPECT_EQ(extra->getNbReference(), 2);
    EXPECT_TRUE(extra->isVisible()); // until the next refresh
    t.tabs->refreshTab();
    // Tab 1 is not active, so the refresh hides the new view.
    EXPECT_FALSE(extra->isVisible());

    // A knob and its caption, as the editor's factory returns them, go in that order.
    auto knob = new CView(CRect(0, 0, 1, 1));
    auto caption = new CView(CRect(0, 1, 1, 2));
    // The pair is appended as first then second, after the tab's two fixture views, hence indices
    // 2 and 3.
    t.tabs->addWidgets(2, std::pair<CView*, CView*>(knob, caption));
    ASSERT_EQ(t.tabs->widgets[2].size(), 4u);
    EXPECT_EQ(t.tabs->widgets[2][2], knob);
    EXPECT_EQ(t.tabs->widgets[2][3], caption);
    // These were never in the frame, so this gives up the test's references and leaves the tab
    // view's.
    knob->forget();
    caption->forget();
}

TEST(TabView, HoldsAReferenceOnEveryViewAndTheFontAndGivesThemBack)
{
    // A tab view with no frame, so every reference count below is between the test, the tab view
    // and its copy.
    Palette palette;
    auto font = new CFontDesc("sans-serif", 12);
    auto a = new CView(CRect(0, 0, 1, 1));
    auto b = new CView(CRect(0, 0, 1, 1));
    auto tabs = new TabView({"A", "B"}, font, palette, CRect(0, 0, 100, 100), 20);
    // One reference for the creator and one taken by the tab view.
    EXPECT_EQ(font->getNbReference(), 2);
    tabs->addWidget(0, a);
    tabs->addWidget(1, b);
    EXPECT_EQ(a->getNbReference(), 2);

    // A copy takes its own reference on the font and on every view. It lays out again: 100 wide
    // over 2 tabs puts tab 1 at left 50.
    auto copy = static_cast<TabView*>(tabs->newCopy());
    EXPECT_EQ(font->getNbReference(), 3);
    EXPECT_EQ(a->getNbReference(), 3);
    EXPECT_EQ(b->getNbReference(), 3);
    EXPECT_EQ(copy->tabs.size(), 2u);
    EXPECT_EQ(copy->tabs[1].left, 50.f);
    EXPECT_EQ(copy->widgets[1].front(), b);

    // Each of the two tab views gives back exactly the references it took, whichever goes first.
    tabs->forget();
    EXPECT_EQ(font->getNbReference(), 2);
    EXPECT_EQ(a->getNbReference(), 2);
    copy->forget();
    EXPECT_EQ(font->getNbReference(), 1);
    EXPECT_EQ(a->getNbReference(), 1);
    EXPECT_EQ(b->getNbReference(), 1);
    font->forget();
    a->forget();
    b->forget();
}

TEST(TabView, DrawsInactiveTabsFramedAndTheActiveOneOpenOntoTheBody)
{
    Tabs t;
    // Frame x 200 is local x 150, inside the middle tab.
    t.frame->down(200, 40); // the middle tab
    t.frame->up(200, 40);
    Canvas canvas(400, 260);
    t.frame->render(canvas);
    // The image is written out to be looked at; the assertions do not read it.
    canvas.save("tabview.png");
    const Palette& p = t.palette;
    // The view's top-left corner in the frame. The offsets below are local: the bar covers rows
    // 0..20 and the body runs down to row 199.
    const int ox = 50, oy = 30;

    // Inactive tabs: boxBackground inside a 1-pixel border, also along the bottom.
    EXPECT_EQ(canvas.at(ox + 20, oy + 3), p.boxBackground);
    EXPECT_EQ(canvas.at(ox + 20, oy), p.border);
    // Row 20 is the inactive tab's bottom border, which separates it from the body.
    EXPECT_EQ(canvas.at(ox + 20, oy + 20), p.border);
    EXPECT_EQ(canvas.at(ox + 250, oy + 3), p.boxBackground);
    // The active tab: background, no line along its bottom edge, the name drawn.
    EXPECT_EQ(canvas.at(ox + 120, oy + 5), p.background);
    // The active tab has no line along row 20, so it runs straight into the body's background.
    EXPECT_EQ(canvas.at(ox + 120, oy + 20), p.background);
    EXPECT_EQ(canvas.at(ox + 120, oy + 21), p.background);
    // Counts foreground pixels strictly inside each tab's border; any at all shows the name was
    // drawn in the active and in an inactive tab.
    EXPECT_GT(canvas.count(ox + 101, oy + 2, ox + 199, oy + 19, p.foreground), 0);
    EXPECT_GT(canvas.count(ox + 1, oy + 2, ox + 99, oy + 19, p.foreground), 0);
    // The body: background with a border frame.
    EXPECT_EQ(canvas.at(ox + 150, oy + 150), p.background);
    // Row 199 is the last row of the 200-high view, and columns 0 and 299 its outer columns.
    EXPECT_EQ(canvas.at(ox + 150, oy + 199), p.border);
    EXPECT_EQ(canvas.at(ox, oy + 150), p.border);
    EXPECT_EQ(canvas.at(ox + 299, oy + 150), p.border);
}

TEST(TabView, HoverHighlightsTheInactiveTabUnderThePointerUntilThePointerLeaves)
{
    Tabs t;
    // Reads y 33, three rows into the bar, at local x 20, 120 and 220, one point in each tab. It
    // renders anew on each call, so it shows the current hover state.
    auto sample = [&] {
        Canvas canvas(400, 260);
        t.frame->render(canvas);
        return std::vector<CColor>{canvas.at(50 + 20, 33), canvas.at(50 + 120, 33), canvas.at(50 + 220, 33)};
    };
    const Palette& p = t.palette;

    t.frame->move(300, 40); // over the third tab
    EXPECT_TRUE(t.tabs->isMouseEntered);
    EXPECT_TRUE(t.tabs->tabs[2].isMouseEntered);
    // Tab 0 is active (background), tab 1 is plain (boxBackground), and tab 2 is under the pointer
    // (overlayHighlight).
    EXPECT_EQ(sample(), (std::vector<CColor>{p.background, p.boxBackground, p.overlayHighlight}));

    // Over the active tab: it never shows the highlight.
    t.frame->move(80, 40);
    // The tab's hover flag is set, but the active tab draws no highlight.
    EXPECT_TRUE(t.tabs->tabs[0].isMouseEntered);
    EXPECT_EQ(sample(), (std::vector<CColor>{p.background, p.boxBackground, p.boxBackground}));

    t.frame->move(300, 40);
    // Leaving the bar for the body clears the highlight even though the pointer is still over the
    // view.
    t.frame->move(300, 150); // into the body: no tab
    EXPECT_EQ(sample(), (std::vector<CColor>{p.background, p.boxBackground, p.boxBackground}));

    t.frame->move(300, 40);
    t.frame->leave();
    EXPECT_FALSE(t.tabs->isMouseEntered);
    EXPECT_FALSE(t.tabs->tabs[2].isMouseEntered);
    // A move that reaches the view before the next enter is not handled and lights nothing.
    CPoint where(300, 40);
    // The view's own hover flag is false after the leave, and a move that arrives while it is
    // false is refused, so no tab is lit.
    EXPECT_EQ(t.tabs->onMouseMoved(where, CButtonState()), kMouseEventNotHandled);
    EXPECT_FALSE(t.tabs->tabs[2].isMouseEntered);
    EXPECT_EQ(sample(), (std::vector<CColor>{p.background, p.boxBackground, p.boxBackground}));
}

TEST(TabView, WithoutNamesDrawsOnlyTheBodyAndIgnoresTheTabBar)
{
    // With no names there are no tabs and no widget lists, so presses and wheels over the bar area
    // are not handled.
    Tabs t(std::vector<std::string>{});
    EXPECT_TRUE(t.tabs->tabs.empty());
    EXPECT_TRUE(t.tabs->widgets.empty());
    EXPECT_EQ(t.frame->down(100, 40), kMouseEventNotHandled);
    EXPECT_FALSE(t.frame->wheel(100, 40, 1));
    EXPECT_FALSE(t.frame->wheel(100, 40, -1));
    t.frame->move(100, 40);
    auto view = new CView(CRect(0, 0, 1, 1));
    // Tab 0 does not exist, so the view is not taken and its count stays at the creator's one.
    t.tabs->addWidget(0, view);
    EXPECT_EQ(view->getNbReference(), 1);
    view->forget();
    t.tabs->refreshTab();

    Canvas canvas(400, 260);
    t.frame->render(canvas);
    const Palette& p = t.palette;
    // Nothing but canvas white inside the bar rectangle. Yet the body starts at y 50, as the
    // border rows show, so the 20 pixels stay reserved.
    EXPECT_EQ(canvas.countOther(50, 30, 350, 49, canvasWhite), 0); // no tab bar at all
    EXPECT_EQ(canvas.at(200, 150), p.background);
    EXPECT_EQ(canvas.at(200, 50), p.border);
    EXPECT_EQ(canvas.at(200, 229), p.border);
}
