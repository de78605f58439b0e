// What the widgets draw, read back from image surfaces. Each widget is placed away
// from the image's corner, so a picture drawn in the wrong coordinates shows.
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
#include <string>

using namespace VSTGUI;
using namespace BrimlarkTest;

namespace {

// Every Picture starts filled with this colour, so the tests take inkBounds(paper) as the area
// that a widget painted.
const CColor paper(90, 90, 90); // the image under every widget
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Draws view alone on paper and keeps the picture.
struct Picture {
    Image image;
    // The view is drawn once, in the constructor, onto a fresh image. Widgets placed at (10, 10)
    // leave a margin of paper around them in the default 100 by 70 image.
    explicit Picture(CView* view, int width = 100, int height = 70) : image(width, height)
    {
        image.fill(paper);
        CDrawContext context(image.surface());
        view->draw(&context);
    }
    CColor at(int x, int y) const { return image.pixel(x, y); }
    // Compares pixel by pixel over this picture's size, and stops at the first pair that differs.
    bool operator==(const Picture& other) const
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (!(at(x, y) == other.at(x, y)))
                    return false;
        return true;
    }
    // Ink of one colour inside a region.
    CRect inkOf(const CColor& colour, const CRect& within) const
    {
        // The bounds start past any pixel, with r and b at -1. If nothing matches, r stays
        // negative and the result is an empty rectangle. Matches in columns 14 to 19 give left 14
        // and right 20, because right and bottom are exclusive.
        int l = 1 << 30, t = 1 << 30, r = -1, b = -1;
        for (int y = int(within.top); y < int(within.bottom); ++y)
            for (int x = int(within.left); x < int(within.right); ++x)
                if (at(x, y) == colour) {
                    l = std::min(l, x);
                    t = std::min(t, y);
                    r = std::max(r, x);
                    b = std::max(b, y);
                }
        return r < 0 ? CRect() : CRect(l, t, r + 1, b + 1);
    }
    // Ink of anything but the given colours inside a region.
    CRect inkBesides(std::initializer_list<CColor> ground, const CRect& within) const
    {
        // The same bounds as in inkOf, but every colour not in ground counts as ink. This also
        // catches the blended edge pixels of text.
        int l = 1 << 30, t = 1 << 30, r = -1, b = -1;
        for (int y = int(within.top); y < int(within.bottom); ++y)
            for (int x = int(within.left); x < int(within.right); ++x) {
                const CColor c = at(x, y);
                // Matching uses CColor equality, so the ground colours must be given exactly.
                if (std::find(ground.begin(), ground.end(), c) != ground.end())
                    continue;
                l = std::min(l, x);
                t = std::min(t, y);
                r = std::max(r, x);
                b = std::max(b, y);
            }
        return r < 0 ? CRect() : CRect(l, t, r + 1, b + 1);
    }
};

// ---- knob ----

// The layout's 60 by 50 knob at (10, 10): centre (40, 35), arc radius 21, stroke 8.
class KnobPicture : public ::testing::Test {
protected:
    // The style defaults to the main one. Tests of the warning style pass it explicitly.
    template <Pelmor::Style style = Pelmor::Style::main>
    Picture draw(float v, float defaultValue, bool hovered)
    {
        // owned takes over the reference from new, so the knob is released when the test is done
        // with it.
        auto knob = owned(new Knob<style>(CRect(10, 10, 70, 60), nullptr, 1, palette));
        knob->setValueNormalized(v);
        knob->setDefaultValue(defaultValue);
        // Hover is set on the field directly rather than through mouse events, so only the drawing
        // is tested.
        knob->isMouseEntered = hovered;
        return Picture(knob);
    }
    // A point at radius on the knob's angle for a position 0..1, as a pixel.
    static CPoint on(double position, double radius)
    {
        // Position 0 maps to -150 degrees, 0.5 to straight up and 1 to +150 degrees. The y
        // coordinate subtracts the cosine because y grows downward. For example, position 0 at
        // radius 21 gives x = floor(40 - 10.5) = 29 and y = floor(35 + 18.19) = 53.
        const double theta = (2 * position - 1) * std::numbers::pi * 150 / 180;
        return CPoint(std::floor(40 + radius * std::sin(theta)), std::floor(35 - radius * std::cos(theta)));
    }
    CColor at(const Picture& p, const CPoint& point) { return p.at(int(point.x), int(point.y)); }

    Palette palette;
};

TEST_F(KnobPicture, TheDotTheLineAndTheTickSitWhereTheValueAndTheDefaultAre)
{
    struct Case {
        float value;
        float defaultValue;
    };
    // The four cases cover both ends of the range, the middle, and a value and default far apart.
    for (const Case c : {Case{0.f, 0.5f}, Case{0.5f, 0.5f}, Case{1.f, 0.5f}, Case{0.25f, 0.8f}}) {
        SCOPED_TRACE(c.value);
        for (bool hovered : {false, true}) {
            const Picture p = draw(c.value, c.defaultValue, hovered);
            // The arc and the default tick share this colour, which changes with hover.
            const CColor arc = hovered ? palette.highlightMain : palette.unfocused;
            // The knob fills exactly its view.
            EXPECT_EQ(p.image.inkBounds(paper), CRect(10, 10, 70, 60));
            // Dot at the arc's centre line, value line half-way out.
            EXPECT_EQ(at(p, on(c.value, 21)), palette.foreground);
            // Radius 10.5 is half the arc's 21, a point on the value line.
            EXPECT_EQ(at(p, on(c.value, 10.5)), palette.foreground);
            // The default tick, from half the radius out to the arc, in the arc's colour.
            if (std::abs(c.value - c.defaultValue) > 0.2f) {
                // Radius 14 lies between half the radius and the arc, on the tick. The tick is
                // only checked when it is more than 0.2 away from the value, so the value line
                // cannot cover it.
                EXPECT_EQ(at(p, on(c.defaultValue, 14)), arc);
            }
            // The arc beside the value, and the opening at the bottom.
            const float aside = c.value < 0.5f ? c.value + 0.3f : c.value - 0.3f;
            // The check is skipped where the default's tick would cover the arc at that point.
            if (std::abs(aside - c.defaultValue) > 0.1f) {
                EXPECT_EQ(at(p, on(aside, 21)), arc);
            }
            // (40, 55) is 20 pixels straight below the centre, inside the arc's opening, since the
            // arc only spans plus or minus 150 degrees.
            EXPECT_EQ(p.at(40, 55), palette.background);
            // Inside, away from the lines: the knob's background.
            EXPECT_EQ(p.at(40, 47), palette.background);
        }
    }
}

TEST_F(KnobPicture, TheWarningStyleHoversInItsOwnColour)
{
    // Hovered, with value 0 and default 0.5: the arc at 0.75 and the tick at 0.5 both take the
    // warning highlight.
    const Picture p = draw<Pelmor::Style::warning>(0.f, 0.5f, true);
    EXPECT_EQ(at(p, on(0.75, 21)), palette.highlightWarning);
    EXPECT_EQ(at(p, on(0.5, 14)), palette.highlightWarning);
    const Picture rest = draw<Pelmor::Style::warning>(0.f, 0.5f, false);
    // At rest, the warning style uses the same unfocused colour as the main style.
    EXPECT_EQ(at(rest, on(0.75, 21)), palette.unfocused);
}

TEST_F(KnobPicture, BadValuesAndDefaultsDrawAsTheEndsOfTheRange)
{
    // Whole pictures are compared, so a bad input must draw exactly like its clamped value.
    EXPECT_TRUE(draw(nan, 0.5f, false) == draw(0.f, 0.5f, false));
    EXPECT_TRUE(draw(-3.f, 0.5f, false) == draw(0.f, 0.5f, false));
    EXPECT_TRUE(draw(1.7f, 0.5f, false) == draw(1.f, 0.5f, false));
    EXPECT_TRUE(draw(0.3f, nan, false) == draw(0.3f, 0.f, false));
    EXPECT_TRUE(draw(0.3f, 5.f, false) == draw(0.3f, 1.f, false));
    // Negative infinity as a default is checked while hovered, where the tick takes the highlight
    // colour.
    EXPECT_TRUE(draw(0.3f, -std::numeric_limits<float>::infinity(), true) == draw(0.3f, 0.f, true));
}

TEST_F(KnobPicture, AWideViewSizesTheArcByItsHeight)
{
    // The view is 120 wide but only 50 high, so the radius stays 21 and the centre moves to the
    // middle of the view, (70, 35).
    auto knob = owned(new Knob<Pelmor::Style::main>(CRect(10, 10, 130, 60), nullptr, 1, palette));
    knob->setValue(0.5f);
    knob->setDefaultValue(0.f);
    const Picture p(knob, 140, 70);
    // Centre (70, 35), radius 21: the dot's top at y 10, the arc's sides at x 49 and 91.
    EXPECT_EQ(p.at(70, 14), palette.foreground);
    // A stroke 8 wide, centred on radius 21, covers x 45 to 53 and 87 to 95 on the centre row.
    // Columns 50 and 89 fall inside it, and 44 and 96 fall just outside.
    EXPECT_EQ(p.at(50, 34), palette.unfocused);
    EXPECT_EQ(p.at(89, 34), palette.unfocused);
    EXPECT_EQ(p.at(44, 34), palette.background);
    EXPECT_EQ(p.at(96, 34), palette.background);
}

// ---- text knob ----

TEST(TextKnobPicture, AFramedBoxWithTheNumberInItsMiddle)
{
    Palette palette;
    // A box colour unlike the other palette colours, so the inkBesides call below finds only the
    // text.
    palette.boxBackground = CColor(240, 240, 200);
    for (bool hovered : {false, true}) {
        auto box = owned(new TextKnob<Corvane::LinearScale<double>, Pelmor::Style::main>(
            CRect(10, 10, 90, 30), nullptr, 1, sansSerif(), palette, Scales::unitScale, false));
        // With precision 4 and the unit scale, 0.25 shows as "0.2500".
        box->precision = 4;
        box->setValueNormalized(0.25f);
        box->isMouseEntered = hovered;
        const Picture p(box, 100, 40);
        // The frame changes colour with hover, and the pixels checked below show it is one pixel
        // wide either way.
        const CColor frame = hovered ? palette.highlightMain : palette.border;
        EXPECT_EQ(p.image.inkBounds(paper), CRect(10, 10, 90, 30));
        // The outermost columns, 10 and 89, at the top, middle and bottom rows.
        for (int y : {10, 20, 29}) {
            EXPECT_EQ(p.at(10, y), frame);
            EXPECT_EQ(p.at(89, y), frame);
        }
        // Column 11 is already box background, so the frame is exactly one pixel wide.
        for (int y : {11, 20, 28})
            EXPECT_EQ(p.at(11, y), palette.boxBackground);
        EXPECT_EQ(p.at(50, 10), frame);
        EXPECT_EQ(p.at(50, 29), frame);
        // "0.2500", centred both ways.
        const CRect ink = p.inkBesides({palette.boxBackground}, CRect(11, 11, 89, 29));
        ASSERT_FALSE(ink.isEmpty());
        // 50 and 20 are the middle of the view (10, 10)-(90, 30).
        EXPECT_NEAR((ink.left + ink.right) / 2, 50, 1.5);
        EXPECT_NEAR((ink.top + ink.bottom) / 2, 20, 2);
        // These bounds are loose, so font differences between systems do not matter.
        EXPECT_GT(ink.getWidth(), 25);
        EXPECT_LT(ink.getHeight(), 14);
    }
}

// ---- check box ----

TEST(CheckBoxPicture, SquareAndMarkInATwentyPixelRow)
{
    Palette palette;
    // The frame is made red and the box yellowish, so frame, box and mark colours all differ when
    // not hovered.
    palette.boxBackground = CColor(240, 240, 200);
    palette.border = CColor(200, 0, 0);
    struct Case {
        float value;
        bool hovered;
    };
    // 0.3 is also expected to draw the mark, since the checks below only treat 0 as unchecked.
    for (const Case c : {Case{0, false}, Case{1, false}, Case{0.3f, false}, Case{1, true}, Case{0, true}}) {
        SCOPED_TRACE(c.value);
        auto box = owned(new CheckBox<Pelmor::Style::main>(CRect(10, 10, 90, 30), nullptr, 1, "", sansSerif(),
                                                           palette));
        box->setValue(c.value);
        box->isMouseEntered = c.hovered;
        const Picture p(box, 100, 40);
        const CColor frame = c.hovered ? palette.highlightMain : palette.border;
        const CColor mark = c.hovered ? palette.highlightMain : palette.foreground;
        // The square (2, 5)-(12, 15) in the view, its 2-pixel frame centred on its edges,
        // and the mark (4, 7)-(10, 13) in it.
        const CRect inside(13, 16, 21, 24);
        // The mark (4, 7)-(10, 13) moved by the view's corner (10, 10) becomes (14, 17)-(20, 23).
        EXPECT_EQ(p.inkOf(mark, inside), c.value == 0 ? CRect() : CRect(14, 17, 20, 23));
        EXPECT_EQ(p.inkBesides({mark, palette.boxBackground}, inside), CRect());
        // Columns 11 and 12 straddle the left edge at x 12, and 21 and 22 straddle the right edge
        // at 22. Rows 14 and 25 are the outer rows of the top and bottom sides.
        EXPECT_EQ(p.at(11, 20), frame);
        EXPECT_EQ(p.at(12, 20), frame);
        EXPECT_EQ(p.at(21, 20), frame);
        EXPECT_EQ(p.at(22, 20), frame);
        EXPECT_EQ(p.at(16, 14), frame);
        EXPECT_EQ(p.at(16, 25), frame);
        EXPECT_EQ(p.at(13, 20), palette.boxBackground);
        // Nothing else: no background, no text.
        EXPECT_EQ(p.image.inkBounds(paper), CRect(11, 14, 23, 26));
    }
}

TEST(CheckBoxPicture, TheTextStartsAfterTheBoxAndHalfItsSize)
{
    Palette palette;
    auto box = owned(new CheckBox<Pelmor::Style::main>(CRect(10, 10, 150, 30), nullptr, 1, "Modulation",
                                                       sansSerif(), palette));
    box->setTextSize(12);
    // With the background on, the whole view is painted, so text is found against the background
    // colours rather than paper.
    box->drawBackground = true;
    const Picture p(box, 160, 40);
    EXPECT_EQ(p.image.inkBounds(paper), CRect(10, 10, 150, 30));
    // The search starts at x 24, right of the square's frame, which ends at 22.
    const CRect text = p.inkBesides({palette.background, palette.boxBackground}, CRect(24, 10, 150, 30));
    ASSERT_FALSE(text.isEmpty());
    // The expected left edge is 26, that is 16 pixels into the view, with 2 pixels to spare.
    EXPECT_NEAR(text.left, 10 + 10 + 6, 2);
    EXPECT_NEAR((text.top + text.bottom) / 2, 20, 2);
}

// ---- labels ----

TEST(LabelPicture, TheAlignmentAppliesToTheWholeWidth)
{
    Palette palette;
    struct Case {
        CHoriTxtAlign align;
        double left, right; // where the ink should lie, within 2 pixels
    };
    // -1 means that side's position is not checked for that alignment.
    for (const Case c : {Case{kLeftText, 10, -1}, Case{kCenterText, -1, -1}, Case{kRightText, -1, 150}}) {
        auto label = owned(new Label(CRect(10, 10, 150, 30), nullptr, palette, "Base", c.align, sansSerif()));
        const Picture p(label, 160, 40);
        const CRect ink = p.image.inkBounds(paper);
        ASSERT_FALSE(ink.isEmpty()) << c.align;
        // In every alignment, the ink stays within the view's 10..150 columns, give or take a
        // pixel.
        EXPECT_GT(ink.left, 9) << c.align;
        EXPECT_LT(ink.right, 151) << c.align;
        EXPECT_NEAR((ink.top + ink.bottom) / 2, 20, 2) << c.align;
        if (c.left >= 0) {
            EXPECT_NEAR(ink.left, c.left, 2);
        }
        if (c.right >= 0) {
            EXPECT_NEAR(ink.right, c.right, 2);
        }
        if (c.align == kCenterText) {
            // 80 is the middle of the view's 10..150.
            EXPECT_NEAR((ink.left + ink.right) / 2, 80, 1.5);
        }
    }
    auto empty = owned(new Label(CRect(10, 10, 150, 30), nullptr, palette, "", kLeftText, sansSerif()));
    // An empty text paints nothing at all, not even a background.
    EXPECT_TRUE(Picture(empty, 160, 40).image.inkBounds(paper).isEmpty());
}

TEST(LabelPicture, APaletteChangeShowsAtTheNextDraw)
{
    Palette palette;
    // The label is built before the colour changes, so red ink shows that the palette is read when
    // drawing.
    auto label = owned(new Label(CRect(0, 0, 80, 20), nullptr, palette, "Time", kLeftText, sansSerif()));
    palette.foreground = CColor(200, 0, 0);
    const Picture p(label, 80, 20);
    EXPECT_FALSE(p.inkOf(CColor(200, 0, 0), CRect(0, 0, 80, 20)).isEmpty());
}

class GroupLabelPicture : public ::testing::Test {
protected:
    // The rules are drawn in a red that differs from the foreground, so inkOf can separate rules
    // from title.
    void SetUp() override { palette.border = CColor(200, 0, 0); }
    // The title's width as the label measures it.
    double titleWidth(const std::string& title)
    {
        Image scratch(10, 10);
        CDrawContext context(scratch.surface());
        auto font = owned(sansSerif(12, kBoldFace));
        context.setFont(font);
        return context.getStringWidth(title);
    }
    Picture draw(const std::string& title)
    {
        // The strip runs from x 10 to 360, 350 wide, with its middle at 185.
        auto label = owned(new GroupLabel(CRect(10, 10, 360, 30), nullptr, palette, title, sansSerif(12, kBoldFace)));
        return Picture(label, 370, 40);
    }
    Palette palette;
};

TEST_F(GroupLabelPicture, RulesRunFromTheEdgesToAMarginBeforeTheTitle)
{
    const std::string title = "Multiplier";
    const Picture p = draw(title);
    const double tw = titleWidth(title);
    ASSERT_GT(tw, 40);
    // Edges of the centred title. For example, a title 80 wide gives left 145 and right 225.
    const double left = 10 + 0.5 * (350 - tw);
    const double right = 10 + 0.5 * (350 + tw);

    EXPECT_EQ(p.image.inkBounds(paper), CRect(10, 10, 360, 30)); // the strip is filled
    // The rules are 2 pixels thick, centred on the strip's middle row.
    for (int row : {19, 20}) {
        const CRect rules = p.inkOf(palette.border, CRect(10, row, 360, row + 1));
        EXPECT_EQ(rules.left, 10);
        EXPECT_EQ(rules.right, 360);
    }
    // The rows just above and below the rule are background.
    EXPECT_EQ(p.at(30, 18), palette.background);
    EXPECT_EQ(p.at(30, 21), palette.background);
    // Splitting at x 180 separates the two rules. The title's middle at 185 and the 10-pixel
    // margins keep each rule on its own side.
    const CRect leftRule = p.inkOf(palette.border, CRect(10, 19, 180, 21));
    const CRect rightRule = p.inkOf(palette.border, CRect(180, 19, 360, 21));
    // Each rule stops 10 pixels short of the title's measured edge.
    EXPECT_NEAR(leftRule.right, left - 10, 1);
    EXPECT_NEAR(rightRule.left, right + 10, 1);
    // The title lies between them, centred.
    const CRect ink = p.inkOf(palette.foreground, CRect(10, 10, 360, 30));
    // The drawn title stays at least 9 pixels clear of each rule's end.
    EXPECT_GE(ink.left, leftRule.right + 9);
    EXPECT_LE(ink.right, rightRule.left - 9);
    EXPECT_NEAR((ink.left + ink.right) / 2, 185, 1.5);
}

TEST_F(GroupLabelPicture, WithoutATitleTheRulesStopAMarginEitherSideOfTheMiddle)
{
    const Picture p = draw("");
    // With no title, the title's width counts as zero, so the rules end 10 pixels either side of
    // the middle, at 175 and 195.
    EXPECT_EQ(p.inkOf(palette.border, CRect(10, 19, 185, 21)), CRect(10, 19, 175, 21));
    EXPECT_EQ(p.inkOf(palette.border, CRect(185, 19, 360, 21)), CRect(195, 19, 360, 21));
    EXPECT_TRUE(p.inkOf(palette.foreground, CRect(10, 10, 360, 30)).isEmpty());
}

TEST_F(GroupLabelPicture, ATitleWiderThanTheStripKeepsItsBackwardRules)
{
    const std::string title = "A title far too wide for its strip of a label";
    // The view spans 10 to 210, 200 wide. A title wider than 180 leaves no room for its two
    // 10-pixel margins.
    ASSERT_GT(titleWidth(title), 200 - 20);
    auto label = owned(new GroupLabel(CRect(10, 10, 210, 30), nullptr, palette, title, sansSerif(12, kBoldFace)));
    // Drawn unclipped: the right rule runs backwards from beyond the view's right edge
    // to that edge, and is drawn so, not dropped.
    const Picture p(label, 240, 40);
    for (int row : {19, 20})
        EXPECT_EQ(p.inkOf(palette.border, CRect(200, row, 240, row + 1)).left, 210) << row;
    EXPECT_FALSE(p.inkOf(palette.foreground, CRect(0, 10, 240, 30)).isEmpty());
}

// ---- panic button ----

TEST(PanicButtonPicture, RestHoverAndPressedLooks)
{
    Palette palette;
    palette.boxBackground = CColor(240, 240, 200);
    struct Case {
        bool hovered, pressed;
        CColor fill, frame;
        int frameWidth;
    };
    // Hover widens the frame to 2 pixels in the button highlight. Pressing fills the button with
    // that highlight and returns the frame to the border colour.
    const Case cases[] = {
        {false, false, palette.boxBackground, palette.border, 1},
        {true, false, palette.boxBackground, palette.highlightButton, 2},
        {true, true, palette.highlightButton, palette.border, 2},
        {false, true, palette.highlightButton, palette.border, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hovered) + std::to_string(c.pressed));
        auto button =
            owned(new PanicButton(CRect(10, 10, 180, 50), nullptr, nullptr, "Panic!", sansSerif(18), palette));
        button->isMouseEntered = c.hovered;
        button->isPressed = c.pressed;
        const Picture p(button, 190, 60);
        EXPECT_EQ(p.image.inkBounds(paper), CRect(10, 10, 180, 50));
        // Frame pixels are checked at the middle of each side, one column or row per pixel of
        // frame width.
        for (int i = 0; i < c.frameWidth; ++i) {
            EXPECT_EQ(p.at(10 + i, 30), c.frame);
            EXPECT_EQ(p.at(179 - i, 30), c.frame);
            EXPECT_EQ(p.at(30, 10 + i), c.frame);
            EXPECT_EQ(p.at(30, 49 - i), c.frame);
        }
        // The first pixel past the frame shows the fill.
        EXPECT_EQ(p.at(10 + c.frameWidth, 30), c.fill);
        // Anything other than the fill, at least 4 pixels in from the view's edges, is taken as
        // the text.
        const CRect text = p.inkBesides({c.fill}, CRect(14, 14, 176, 46));
        ASSERT_FALSE(text.isEmpty());
        // 95 and 30 are the middle of the view (10, 10)-(180, 50).
        EXPECT_NEAR((text.left + text.right) / 2, 95, 1.5);
        EXPECT_NEAR((text.top + text.bottom) / 2, 30, 2);
        EXPECT_GT(text.getHeight(), 10); // size 18
    }
}

// ---- all of them ----

TEST(WidgetSheet, EveryWidgetInOnePicture)
{
    // The window gives the frame, and a palette shared by every widget added below.
    Window w(660, 300);
    Palette& pal = w.palette;
    auto font = [](double size = 12, int32_t style = kNormalFace) { return sansSerif(size, style); };

    w.add(new GroupLabel(CRect(20, 10, 640, 30), nullptr, pal, "Knobs: 0, default, 1, hovered", font(12, kBoldFace)));
    const float knobValues[] = {0.f, 0.5f, 1.f, 0.3f};
    for (int i = 0; i < 4; ++i) {
        // Knobs 60 wide are spaced 70 apart. Each one's label is 80 wide and starts 10 pixels
        // further left, so the label is centred under its knob.
        auto* k = w.add(new Knob<Pelmor::Style::main>(CRect(20 + 70 * i, 40, 80 + 70 * i, 90), nullptr, 1, pal));
        k->setValue(knobValues[i]);
        k->isMouseEntered = i == 3;
        w.add(new Label(CRect(10 + 70 * i, 92, 90 + 70 * i, 110), nullptr, pal, "Main", kCenterText, font()));
    }
    for (int i = 0; i < 2; ++i) {
        auto* k = w.add(new Knob<Pelmor::Style::warning>(CRect(320 + 70 * i, 40, 380 + 70 * i, 90), nullptr, 1, pal));
        k->setValue(0.8f);
        k->isMouseEntered = i == 1;
        w.add(new Label(CRect(310 + 70 * i, 92, 390 + 70 * i, 110), nullptr, pal, "Warning", kCenterText, font()));
    }
    auto* nanKnob = w.add(new Knob<Pelmor::Style::main>(CRect(480, 40, 540, 90), nullptr, 1, pal));
    // A NaN value is drawn in the sheet alongside the ordinary ones.
    nanKnob->setValueNormalized(nan);
    w.add(new Label(CRect(470, 92, 550, 110), nullptr, pal, "NaN", kCenterText, font()));

    w.add(new GroupLabel(CRect(20, 120, 640, 140), nullptr, pal, "Number boxes, check boxes, panic", font(12, kBoldFace)));
    auto* lin = w.add(new TextKnob<Corvane::LinearScale<double>, Pelmor::Style::main>(
        CRect(20, 150, 100, 170), nullptr, 853, font(), pal, Scales::unitScale, false));
    lin->precision = 4;
    lin->setValue(0.25f);
    auto* log = w.add(new TextKnob<Corvane::LogScale<double>, Pelmor::Style::main>(
        CRect(110, 150, 190, 170), nullptr, 852, font(), pal, Scales::timeMultiply, false));
    log->precision = 8;
    log->setValue(0.75f);
    log->isMouseEntered = true;
    auto* seed = w.add(new TextKnob<Corvane::IntScale<double>, Pelmor::Style::main>(
        CRect(200, 150, 280, 170), nullptr, 870, font(), pal, Scales::seed, false));
    seed->offset = 1;
    seed->setValue(0.5f);
    auto* db = w.add(new TextKnob<Corvane::LinearScale<double>, Pelmor::Style::main>(
        CRect(290, 150, 370, 170), nullptr, 1, font(), pal, Scales::unitScale, true));
    db->precision = 2;
    db->setValue(0.f);
    const float checks[] = {0.f, 1.f, 1.f};
    for (int i = 0; i < 3; ++i) {
        // Three check boxes, 90 apart: off, on, and on while hovered.
        auto* c = w.add(new CheckBox<Pelmor::Style::main>(CRect(20 + 90 * i, 180, 110 + 90 * i, 200), nullptr, 864,
                                                          i == 2 ? "hovered" : (i ? "on" : "off"), font(), pal));
        c->setTextSize(12);
        c->setValue(checks[i]);
        c->isMouseEntered = i == 2;
    }
    const char* names[] = {"Panic!", "Hovered", "Pressed"};
    for (int i = 0; i < 3; ++i) {
        // Panic buttons 170 wide are spaced 180 apart: at rest, hovered, and hovered while
        // pressed.
        auto* b = w.add(new PanicButton(CRect(20 + 180 * i, 220, 190 + 180 * i, 260), nullptr, nullptr, names[i],
                                        font(18), pal));
        b->isMouseEntered = i > 0;
        b->isPressed = i == 2;
    }
    w.add(new Label(CRect(20, 270, 220, 290), nullptr, pal, "Left", kLeftText, font()));
    w.add(new Label(CRect(220, 270, 420, 290), nullptr, pal, "Centre", kCenterText, font()));
    w.add(new Label(CRect(420, 270, 640, 290), nullptr, pal, "Right", kRightText, font()));

    Image image(660, 300);
    image.fill(CColor(255, 0, 255)); // anything left unpainted shows
    CDrawContext context(image.surface());
    w.frame->setBackgroundColor(pal.background);
    // The whole frame is drawn straight into the context, with the frame's background set first.
    w.frame->platformDrawRect(context, CRect(0, 0, 660, 300));
    // Something covered the magenta fill.
    EXPECT_TRUE(image.inkBounds(CColor(255, 0, 255)).isEmpty() == false);
    EXPECT_EQ(image.pixel(5, 5), pal.background);
    // The boxes' texts are checked after drawing the sheet.
    EXPECT_EQ(log->text, "0.38455858");
    EXPECT_EQ(seed->text, "8388609");
    EXPECT_EQ(db->text, "-inf");
    // The sheet is written under the directory given by BRIMLARK_TEST_OUTPUT_DIR. A failed write
    // fails the test and names the path.
    const std::string path = std::string(BRIMLARK_TEST_OUTPUT_DIR) + "/widgets.png";
    EXPECT_TRUE(image.savePng(path.c_str())) << path;
}

} // namespace
