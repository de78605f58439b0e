// The splash label and the credits panel it opens.
#include "gui/splash.hpp"
#include "tests/gui/panels_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VSTGUI;
using namespace PanelsTest;
using Steinberg::Vst::CreditView;
using Steinberg::Vst::SplashLabel;

namespace {

// Gives the roles distinct colours so each pixel check can tell which one was drawn. Foreground is
// red, which the text checks look for.
Palette testPalette()
{
    Palette p;
    p.foreground = CColor(200, 0, 0);
    p.background = CColor(240, 240, 220);
    p.boxBackground = CColor(255, 255, 200);
    p.border = CColor(0, 0, 160);
    p.highlightButton = CColor(250, 150, 0);
    p.highlightMain = CColor(0, 160, 0);
    return p;
}

// The label's rectangle lies inside the panel's, so a shown panel covers it. The tests treat 279
// and 629 as the label's last column and row.
const CRect panelRect(20, 20, 1258, 630);
const CRect splashRect(110, 590, 280, 630);

// The window's two views as the editor adds them: the label first, the panel on top.
struct Window {
    // palette, listener and editor are declared before the views so they already exist when the
    // views are built with them.
    Palette palette = testPalette();
    RecordingListener listener;
    RecordingEditor editor;
    // 1278 by 650 holds the panel, which ends at 1258 and 630, with a 20-pixel margin.
    TestFrame* frame = new TestFrame(CRect(0, 0, 1278, 650), &editor);
    CreditView* panel = new CreditView(panelRect, &listener, palette);
    // The label is given the panel it opens.
    SplashLabel* splash = new SplashLabel(splashRect, &listener, panel, "Brimlark", palette);

    Window()
    {
        // White, so any pixel the views leave undrawn reads 255, 255, 255.
        frame->setBackgroundColor(CColor(255, 255, 255));
        frame->addView(splash);
        frame->addView(panel);
    }
    // The views' starting references went to the frame through addView, so forgetting the frame is
    // the only release here.
    ~Window() { frame->forget(); }
};

} // namespace

TEST(CreditView, StartsHiddenWithTagZeroAndItsOwnFonts)
{
    Palette palette;
    RecordingListener listener;
    // Built alone, without a frame; the forget at the end balances the new.
    auto panel = new CreditView(panelRect, &listener, palette);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->getTag(), 0);
    EXPECT_EQ(panel->getListener(), &listener);
    ASSERT_NE(panel->fontIdTitle, nullptr);
    ASSERT_NE(panel->fontIdText, nullptr);
    // Title font: sans-serif, 18 point, bold. Text font: 12 point, normal.
    EXPECT_EQ(panel->fontIdTitle->getName(), "sans-serif");
    EXPECT_EQ(panel->fontIdTitle->getSize(), 18);
    EXPECT_EQ(panel->fontIdTitle->getStyle(), kBoldFace);
    EXPECT_EQ(panel->fontIdText->getSize(), 12);
    EXPECT_EQ(panel->fontIdText->getStyle(), kNormalFace);
    panel->forget();
}

TEST(SplashLabel, HoldsThePanelAndItsFontAndACopySharesThemWithReferencesOfItsOwn)
{
    Palette palette;
    auto panel = new CreditView(panelRect, nullptr, palette);
    auto splash = new SplashLabel(splashRect, nullptr, panel, "Brimlark", palette);
    // One reference comes from new and one is taken by the label.
    EXPECT_EQ(panel->getNbReference(), 2);
    EXPECT_EQ(splash->getTag(), 0);
    EXPECT_EQ(splash->fontId->getSize(), 18);
    EXPECT_EQ(splash->fontId->getStyle(), kBoldFace);
    EXPECT_EQ(splash->defaultBorderWidth, 1.0);
    EXPECT_EQ(splash->highlightBorderWidth, 2.0);

    // The copy shares the panel and the font, taking one reference on each.
    auto copy = static_cast<SplashLabel*>(splash->newCopy());
    EXPECT_EQ(copy->creditView, panel);
    EXPECT_EQ(copy->fontId, splash->fontId);
    EXPECT_EQ(copy->label, "Brimlark");
    EXPECT_EQ(panel->getNbReference(), 3);
    EXPECT_EQ(splash->fontId->getNbReference(), 2);

    // A panel copy shares both fonts, so each font's count goes to 2.
    auto panelCopy = static_cast<CreditView*>(panel->newCopy());
    EXPECT_EQ(panelCopy->fontIdTitle, panel->fontIdTitle);
    EXPECT_EQ(panel->fontIdTitle->getNbReference(), 2);
    EXPECT_EQ(panel->fontIdText->getNbReference(), 2);

    // Either order of destruction leaves the shared objects valid until the last goes
    // (the sanitizer tree catches a double release).
    splash->forget();
    // Releasing the label drops its hold on the panel, leaving the copy's reference and the one
    // from new.
    EXPECT_EQ(panel->getNbReference(), 2);
    panel->forget();
    panelCopy->forget();
    copy->forget();
}

// What a press of each kind does to the panel, from either view.
struct ClickCase {
    // Each case gives the panel's visibility before the press, a window position, the buttons and
    // modifiers, the result the frame should return and the visibility afterwards.
    const char* name;
    bool panelShown;  // before the press
    CPoint where;
    int32_t buttons;
    CMouseEventResult result;
    bool shownAfter;
};

class SplashClicks : public ::testing::TestWithParam<ClickCase> {};

TEST_P(SplashClicks, ShowAndHideThePanel)
{
    const ClickCase k = GetParam();
    Window w;
    w.panel->setVisible(k.panelShown);
    // platformOnMouseDown takes a modifiable point, so a copy is passed; the release below gets
    // its own copy for the same reason.
    CPoint where = k.where;
    EXPECT_EQ(w.frame->platformOnMouseDown(where, CButtonState(k.buttons)), k.result);
    EXPECT_EQ(w.panel->isVisible(), k.shownAfter);
    CPoint at = k.where;
    w.frame->platformOnMouseUp(at, CButtonState(k.buttons));
    // The release changes nothing: the press alone shows or hides the panel.
    EXPECT_EQ(w.panel->isVisible(), k.shownAfter);
    // Neither view carries a parameter: nothing reaches the listener or the host.
    EXPECT_TRUE(w.listener.log.empty());
    EXPECT_TRUE(w.editor.log.empty());
}

// Any button on the label shows the panel and is handled, even at its far corner. A shown panel
// hides on a left press whatever the modifiers and asks for no further events. Right, middle, or
// left-and-right presses leave it shown and go unhandled.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplashClicks,
    ::testing::Values(
        ClickCase{"LeftOnLabel", false, {150, 600}, kLButton, kMouseEventHandled, true},
        ClickCase{"RightOnLabel", false, {150, 600}, kRButton, kMouseEventHandled, true},
        ClickCase{"MiddleOnLabel", false, {150, 600}, kMButton, kMouseEventHandled, true},
        ClickCase{"ShiftLeftOnLabel", false, {279, 629}, kLButton | kShift, kMouseEventHandled, true},
        ClickCase{"LeftOnPanel", true, {600, 300}, kLButton, kMouseDownEventHandledButDontNeedMovedOrUpEvents, false},
        // Shown, the panel covers the label and takes its clicks.
        ClickCase{"LeftOnPanelOverLabel", true, {150, 600}, kLButton,
                  kMouseDownEventHandledButDontNeedMovedOrUpEvents, false},
        ClickCase{"ShiftLeftOnPanel", true, {600, 300}, kLButton | kShift,
                  kMouseDownEventHandledButDontNeedMovedOrUpEvents, false},
        ClickCase{"CtrlAltDoubleLeftOnPanel", true, {21, 21}, kLButton | kControl | kAlt | kDoubleClick,
                  kMouseDownEventHandledButDontNeedMovedOrUpEvents, false},
        ClickCase{"RightOnPanel", true, {600, 300}, kRButton, kMouseEventNotHandled, true},
        ClickCase{"MiddleOnPanel", true, {600, 300}, kMButton, kMouseEventNotHandled, true},
        ClickCase{"LeftAndRightOnPanel", true, {600, 300}, kLButton | kRButton, kMouseEventNotHandled, true},
        // Hidden, the panel cannot be hit: the press falls through to nothing.
        ClickCase{"LeftWhereHiddenPanelLies", false, {600, 300}, kLButton, kMouseEventNotHandled, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SplashLabel, DrawsItsNameCentredInAFrameThatShowsHover)
{
    Window w;
    // Rendered with the panel hidden, so only the label is drawn over white.
    Canvas canvas(1278, 650);
    w.frame->render(canvas);
    const Palette& p = w.palette;
    // 610 is halfway down the label's rows 590 to 629.
    const int midY = 610;
    // At rest: a 1-pixel border frame on the view's edge.
    EXPECT_EQ(canvas.at(110, midY), p.border);
    EXPECT_EQ(canvas.at(279, midY), p.border);
    EXPECT_EQ(canvas.at(150, 590), p.border);
    EXPECT_EQ(canvas.at(150, 629), p.border);
    EXPECT_EQ(canvas.at(111, midY), p.boxBackground);
    EXPECT_EQ(canvas.at(109, midY), CColor(255, 255, 255));

    // The name in foreground, centred on the label.
    int left = 1000, right = -1, top = 1000, bottom = -1;
    // Scans inside the 1-pixel border for anything that is not boxBackground, keeping the bounding
    // box of the text.
    for (int y = 592; y < 628; ++y)
        for (int x = 112; x < 278; ++x)
            if (!(canvas.at(x, y) == p.boxBackground)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, left);
    // The label spans 110 to 280, so its horizontal centre is 195.
    EXPECT_NEAR((left + right) / 2.0, 195, 2.5);
    EXPECT_NEAR((top + bottom) / 2.0, 610, 3.5);
    EXPECT_GT(right - left, 60); // 18-point bold text, not a speck
    // More than 20 pixels in exactly the foreground colour, so the mark found is the text itself.
    EXPECT_GT(canvas.count(112, 592, 278, 628, p.foreground), 20);

    // Hovered: 2 pixels of highlightButton, inset by 1 (so the edge pixel is covered too).
    w.frame->move(150, 600);
    // A pointer move into the label marks it entered.
    EXPECT_TRUE(w.splash->isMouseEntered);
    Canvas hovered(1278, 650);
    w.frame->render(hovered);
    EXPECT_EQ(hovered.at(110, midY), p.highlightButton);
    EXPECT_EQ(hovered.at(111, midY), p.highlightButton);
    // 112 lies past the 2-pixel highlight and is back to the box colour.
    EXPECT_EQ(hovered.at(112, midY), p.boxBackground);
    EXPECT_EQ(hovered.at(279, midY), p.highlightButton);
    EXPECT_EQ(hovered.at(278, midY), p.highlightButton);
    EXPECT_EQ(hovered.at(150, 591), p.highlightButton);

    w.frame->move(50, 50);
    // Moving out of the label clears the hover flag.
    EXPECT_FALSE(w.splash->isMouseEntered);
}

TEST(SplashLabel, CancelledGestureClearsHoverWithoutARedraw)
{
    Window w;
    w.frame->move(150, 600);
    // Per the click cases, this press on the label also shows the panel.
    w.frame->down(150, 600);
    ASSERT_TRUE(w.splash->isMouseEntered);
    // Redraw requests that have reached the frame so far.
    const int before = w.frame->redraws;
    // No platform window: count the label's own requests through the frame.
    EXPECT_EQ(w.splash->onMouseCancel(), kMouseEventHandled);
    EXPECT_FALSE(w.splash->isMouseEntered);
    // Hover ends without any new redraw request.
    EXPECT_EQ(w.frame->redraws, before);
}

// The help as the panel lists it: baseline y, first cell, second cell.
struct HelpRow {
    int y;
    const char* first;
    const char* second;
};

// Baselines step by 20 from 140. Rows with both cells empty are blank lines, and rows with an
// empty second cell are headings or running text.
const std::vector<HelpRow> barBoxRows = {
    {140, "- BarBox -", ""},
    {160, "Ctrl + Left Drag", "Reset to Default"},
    {180, "Shift + Left Drag", "Skip Between Frames"},
    {200, "Middle Drag", "Draw Line"},
    {220, "A", "Alternate Sign"},
    {240, "D", "Reset to Default"},
    {260, "Shift + D", "Toggle Min/Mid/Max"},
    {280, "E", "Emphasize Low"},
    {300, "Shift + E", "Emphasize High"},
    {320, "F", "Low-pass Filter"},
    {340, "Shift + F", "High-pass Filter"},
    {360, "I", "Invert"},
    {380, "Shift + I", "Full Invert"},
    {400, "N", "Normalize (Preserve Min)"},
    {420, "Shift + N", "Normalize"},
    {440, "P", "Permute"},
    {460, "R", "Randomize"},
    {480, "Shift + R", "Sparse Randomize"},
    {500, "S", "Sort Decending Order"},
    {520, "Shift + S", "Sort Ascending Order"},
    {540, "T", "Random Walk"},
    {560, "Shift + T", "Random Walk to 0"},
};

const std::vector<HelpRow> knobRows = {
    {140, "Z", "Undo"},
    {160, "Shift + Z", "Redo"},
    {180, ", (Comma)", "Rotate Back"},
    {200, ". (Period)", "Rotate Forward"},
    {220, "1", "Decrease"},
    {240, "2-9", "Decrease 2n-9n"},
    {260, "", ""},
    {280, "- Knob -", ""},
    {300, "Shift + Left Drag", "Fine Adjustment"},
    {320, "Ctrl + Left Click", "Reset to Default"},
    {340, "", ""},
    {360, "- Number -", ""},
    {380, "Shares same controls with knob, and:", ""},
    {400, "Middle Click", "Flip Min/Mid/Max"},
};

const std::vector<HelpRow> warningRows = {
    {140, "Changing InnerFeed or OuterFeed may", ""},
    {160, "outputs loud signal.", ""},
    {180, "", ""},
    {200, "Use Panic! button in case of blow up.", ""},
    {220, "", ""},
    {240, "Have a nice day!", ""},
};

// Rebuilds a help text: rows are joined by newlines, each written as its first cell, then | and
// the second cell only when it is not empty. For example, {"A", "Alternate Sign"} gives
// "A|Alternate Sign", and a blank row gives an empty line.
std::string joined(const std::vector<HelpRow>& rows)
{
    std::string s;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i)
            s += '\n';
        s += rows[i].first;
        if (*rows[i].second)
            s += std::string("|") + rows[i].second;
    }
    return s;
}

TEST(CreditView, HelpTextsAreTheListedRowsWithTheMiddleButtonWords)
{
    EXPECT_EQ(Steinberg::Vst::barBoxHelpText, joined(barBoxRows));
    EXPECT_EQ(Steinberg::Vst::knobHelpText, joined(knobRows));
    EXPECT_EQ(Steinberg::Vst::warningHelpText, joined(warningRows));
    // One byte more each than "Right Drag" and "Right Click" took.
    EXPECT_EQ(Steinberg::Vst::barBoxHelpText.size(), 477u);
    EXPECT_EQ(Steinberg::Vst::knobHelpText.size(), 257u);
    EXPECT_EQ(Steinberg::Vst::warningHelpText.size(), 113u);
}

TEST(CreditView, DrawsTitleCreditAndThreeHelpColumnsAtTheirPlaces)
{
    Window w;
    w.panel->setVisible(true);
    Canvas canvas(1278, 650);
    w.frame->render(canvas);
    // Writes the rendering to credits.png, relative to the current folder.
    canvas.save("credits.png");
    const Palette& p = w.palette;
    const int ox = 20, oy = 20; // the panel's corner in the window

    // Filled with background inside a 2-pixel border frame.
    EXPECT_EQ(canvas.at(ox, 300), p.border);
    EXPECT_EQ(canvas.at(ox + 1, 300), p.border);
    EXPECT_EQ(canvas.at(ox + 2, 300), p.background);
    EXPECT_EQ(canvas.at(1257, 300), p.border);
    EXPECT_EQ(canvas.at(1256, 300), p.border);
    EXPECT_EQ(canvas.at(1255, 300), p.background);
    EXPECT_EQ(canvas.at(600, 629), p.border);
    EXPECT_EQ(canvas.at(600, 628), p.border);
    EXPECT_EQ(canvas.at(600, 627), p.background);
    EXPECT_EQ(canvas.at(19, 300), CColor(255, 255, 255));

    // Text starts within a glyph's side bearing of its point, on its baseline's band.
    auto expectTextAt = [&](int x, int y, int extent, const std::string& what) {
        // Finds the first column that is not background in the glyph band, which runs from 12
        // above the baseline to 4 below. The search starts 2 px before x so ink just left of the
        // point is seen.
        const int first = canvas.leftmostOther(ox + x - 2, oy + y - 12, ox + x + extent, oy + y + 4, p.background);
        EXPECT_GE(first, ox + x - 1) << what; // anti-aliasing may touch the column before
        EXPECT_LE(first, ox + x + 3) << what;
        // Ink in the foreground colour (red here), not just any mark.
        int reddish = 0;
        for (int yy = oy + y - 12; yy < oy + y + 4; ++yy)
            for (int xx = ox + x - 1; xx < ox + x + extent; ++xx)
                reddish += canvas.at(xx, yy).green < 160 && canvas.at(xx, yy).red > 180;
        EXPECT_GT(reddish, 0) << what;
    };
    auto expectBlank = [&](int x0, int x1, int y, const std::string& what) {
        // A band counts as blank when no pixel in it differs from background.
        EXPECT_EQ(canvas.countOther(ox + x0, oy + y - 12, ox + x1, oy + y + 4, p.background), 0) << what;
    };

    expectTextAt(20, 50, 300, "title");
    // A second look at the title's band, from 14 above its baseline to 4 below, across local x 20
    // to 200.
    EXPECT_GT(canvas.countOther(ox + 20, oy + 34, ox + 200, oy + 54, p.background), 0);
    expectTextAt(20, 90, 400, "credit line");

    struct Column {
        const std::vector<HelpRow>* rows;
        int x0;
    };
    // Three columns 380 px apart; first cells start at the column's x, and second cells start 160
    // px further right.
    for (const Column& c : {Column{&barBoxRows, 20}, Column{&knobRows, 400}, Column{&warningRows, 780}}) {
        for (const HelpRow& row : *c.rows) {
            const std::string where = std::to_string(c.x0) + "," + std::to_string(row.y) + " " + row.first;
            // An empty first cell means the whole 370-px row band must stay blank.
            if (*row.first)
                expectTextAt(c.x0, row.y, 150, where);
            else
                expectBlank(c.x0, c.x0 + 370, row.y, where);
            if (*row.second)
                expectTextAt(c.x0 + 160, row.y, 200, where + " (second cell)");
            else if (*row.first && std::string(row.first).size() < 20)
                expectBlank(c.x0 + 150, c.x0 + 370, row.y, where + " (no second cell)");
        }
        // Nothing below the last row of the column.
        const int below = c.rows->back().y + 20;
        expectBlank(c.x0, c.x0 + 370, below, "below column " + std::to_string(c.x0));
    }
}

TEST(CreditView, FrameTurnsHighlightMainWhileThePointerIsOver)
{
    Window w;
    w.panel->setVisible(true);
    // Moving the pointer over the shown panel marks it entered and draws its border in
    // highlightMain.
    w.frame->move(600, 300);
    EXPECT_TRUE(w.panel->isMouseEntered);
    Canvas hovered(1278, 650);
    w.frame->render(hovered);
    EXPECT_EQ(hovered.at(20, 300), w.palette.highlightMain);
    EXPECT_EQ(hovered.at(21, 300), w.palette.highlightMain);

    // leave() clears the hover, and the border returns to the border colour.
    w.frame->leave();
    EXPECT_FALSE(w.panel->isMouseEntered);
    Canvas after(1278, 650);
    w.frame->render(after);
    EXPECT_EQ(after.at(20, 300), w.palette.border);
}

TEST(CreditView, ColoursComeFromThePaletteAtEachDraw)
{
    Window w;
    w.panel->setVisible(true);
    // The panel was built before this change, so the new colour at 600,600 shows it takes the
    // palette's values when drawing.
    w.palette.background = CColor(10, 20, 30);
    Canvas canvas(1278, 650);
    w.frame->render(canvas);
    EXPECT_EQ(canvas.at(600, 600), CColor(10, 20, 30));
}
