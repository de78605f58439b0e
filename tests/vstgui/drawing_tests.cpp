// Pixels drawn through the cairo draw context.
#include "platform/vstgui/vstgui.hpp"
#include "tests/vstgui/fakeplatform.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

using namespace VSTGUI;
using BrimlarkTest::Image;

namespace {

// White is the canvas background, so a sampled pixel equal to white means nothing was drawn there,
// and any blend of an antialiased edge fails equality with both white and the drawing colour.
const CColor white(255, 255, 255);
const CColor red(200, 30, 40);
const CColor blue(20, 40, 210);

// Member order matters: `image` is declared before `context`, so it is built and filled white
// before the context is created on its surface.
struct Canvas {
    Image image;
    CDrawContext context;
    explicit Canvas(int w = 100, int h = 100) : image(w, h), context(prepare(image))
    {
        context.setDrawMode(kAntiAliasing);
    }
    // Called from the initialiser list, so the white fill happens before `context` exists and
    // every later pixel starts from white.
    static cairo_surface_t* prepare(Image& i)
    {
        i.fill(white);
        return i.surface();
    }
    CColor at(int x, int y)
    {
        cairo_surface_flush(image.surface());
        return image.pixel(x, y);
    }
};

// CRect takes left, top, right, bottom, with right and bottom exclusive: (10, 20, 30, 25) covers
// columns 10 to 29 and rows 20 to 24. The four white samples sit one pixel outside each edge.
TEST(DrawContext, FilledRectangleCoversExactlyItsPixels)
{
    Canvas c;
    c.context.setFillColor(red);
    c.context.drawRect(CRect(10, 20, 30, 25), kDrawFilled);
    EXPECT_EQ(c.at(10, 20), red);
    EXPECT_EQ(c.at(29, 24), red);
    EXPECT_EQ(c.at(30, 22), white);
    EXPECT_EQ(c.at(15, 25), white);
    EXPECT_EQ(c.at(9, 22), white);
    EXPECT_EQ(c.at(15, 19), white);
}

// With width 1, the frame takes only the outermost columns 10 and 39. Column 11, directly inside,
// already shows the fill, so the stroke does not spill inward.
TEST(DrawContext, FillAndFrameUseTheirOwnColours)
{
    Canvas c;
    c.context.setFillColor(red);
    c.context.setFrameColor(blue);
    c.context.setLineWidth(1);
    c.context.drawRect(CRect(10, 10, 40, 40), kDrawFilledAndStroked);
    EXPECT_EQ(c.at(10, 25), blue);
    EXPECT_EQ(c.at(39, 25), blue);
    EXPECT_EQ(c.at(25, 25), red);
    EXPECT_EQ(c.at(11, 25), red);
}

// Which columns of a stroked rectangle's left and right edges are fully covered.
struct OutlineCase {
    // The two column ranges are inclusive. All of them are read on row 25, which lies away from
    // the top and bottom edges.
    double width;
    int leftFirst, leftLast, rightFirst, rightLast;
};

class StrokedOutline : public ::testing::TestWithParam<OutlineCase> {};

// Every column from 0 to 59 must be exactly blue or exactly white. A column only partly covered by
// an antialiased stroke would be a blend and fail, so the test demands whole-pixel coverage as
// well as position.
TEST_P(StrokedOutline, HasTheLineWidthInWholePixels)
{
    const OutlineCase k = GetParam();
    Canvas c;
    c.context.setFrameColor(blue);
    c.context.setLineWidth(k.width);
    c.context.drawRect(CRect(10, 10, 50, 40), kDrawStroked);
    for (int x = 0; x < 60; ++x) {
        const bool inLine = (x >= k.leftFirst && x <= k.leftLast) || (x >= k.rightFirst && x <= k.rightLast);
        EXPECT_EQ(c.at(x, 25), inLine ? blue : white) << "column " << x << " at width " << k.width;
    }
}

// Odd widths lie inside the rectangle (a 1-pixel frame on its outermost pixels),
// even widths are centred on its edges.
INSTANTIATE_TEST_SUITE_P(Widths, StrokedOutline,
                         ::testing::Values(OutlineCase{1, 10, 10, 49, 49}, OutlineCase{2, 9, 10, 49, 50},
                                           OutlineCase{3, 9, 11, 48, 50}, OutlineCase{4, 8, 11, 48, 51}));

// Sampled at column 30. Width 1 fills row 20 only, width 2 fills rows 19 and 20, and width 3 fills
// rows 19 to 21. Rows 15 to 25 are checked so that any extra row also fails.
TEST(DrawContext, HorizontalLineCoversThePixelRowsOfItsWidth)
{
    struct Case {
        double width;
        int firstRow, lastRow;
    };
    // Each case builds a fresh Canvas, so a wider line from an earlier case cannot leave red rows
    // behind.
    for (const Case k : {Case{1, 20, 20}, Case{2, 19, 20}, Case{3, 19, 21}}) {
        Canvas c;
        c.context.setFrameColor(red);
        c.context.setLineWidth(k.width);
        c.context.drawLine(CPoint(10, 20), CPoint(50, 20));
        for (int y = 15; y < 26; ++y)
            EXPECT_EQ(c.at(30, y), (y >= k.firstRow && y <= k.lastRow) ? red : white)
                << "row " << y << " at width " << k.width;
    }
}

// Dash and gap are each one line width long, so the period is twice the width. At width 2, (x -
// 10) % 4 < 2 makes 10 and 11 red, 12 and 13 white, and so on. The second half checks caps at
// width 6: butt caps end at x = 20 and x = 40, while round caps reach 3 pixels past them.
TEST(DrawContext, DashesCountInLineWidthsAndRoundCapsReachPastTheEnds)
{
    struct Case {
        double width;
        int period; // pixels of one dash plus one gap
    };
    for (const Case k : {Case{1, 2}, Case{2, 4}}) {
        Canvas c;
        // Aliased drawing makes each dash boundary a whole pixel, so the sampled pixels are pure
        // red or pure white.
        c.context.setDrawMode(kAliasing);
        c.context.setFrameColor(red);
        c.context.setLineWidth(k.width);
        c.context.setLineStyle(kLineOnOffDash);
        c.context.drawLine(CPoint(10, 20), CPoint(50, 20));
        for (int x = 10; x < 50; ++x)
            EXPECT_EQ(c.at(x, 20), ((x - 10) % k.period) < k.period / 2 ? red : white)
                << "x " << x << " at width " << k.width;
    }
    Canvas c;
    c.context.setFrameColor(red);
    c.context.setLineWidth(6);
    c.context.setLineStyle(CLineStyle(CLineStyle::kLineCapButt));
    // The butt-capped and round-capped lines lie on separate rows, 20 and 50, so each cap is
    // judged on its own. Pixels 18 and 41 lie 2 and 1 pixels beyond the ends, inside a round cap's
    // radius of 3.
    c.context.drawLine(CPoint(20, 20), CPoint(40, 20));
    c.context.setLineStyle(CLineStyle(CLineStyle::kLineCapRound, CLineStyle::kLineJoinRound));
    c.context.drawLine(CPoint(20, 50), CPoint(40, 50));
    EXPECT_EQ(c.at(18, 20), white);
    EXPECT_EQ(c.at(41, 20), white);
    EXPECT_EQ(c.at(18, 50), red);
    EXPECT_EQ(c.at(41, 50), red);
}

// Screen y grows downward, so positive angles turn clockwise. Centre (50, 50), radius 36 and 90
// degrees give (50, 86), straight below the centre.
CPoint onCircle(CPoint centre, double radius, double degrees)
{
    const double a = degrees * std::numbers::pi / 180;
    return {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)};
}

struct ArcCase {
    float start, end;
    // `drawn` angles must be blue and `open` angles white. `start` and `end` are passed to drawArc
    // as degrees.
    std::vector<double> drawn, open; // angles on the arc's centre line
};

class ArcExtent : public ::testing::TestWithParam<ArcCase> {};

// Angles grow clockwise on screen from the positive x axis; the arc runs clockwise
// from the start angle to the end angle.
TEST_P(ArcExtent, CoversTheClockwiseSpanOnly)
{
    // The stroke is 6 wide around radius 36, so it spans radii 33 to 39. Truncating the sample
    // point with int() moves it by less than one pixel, which keeps it well inside the stroke.
    const ArcCase k = GetParam();
    Canvas c;
    const CPoint centre(50, 50);
    const double radius = 36;
    c.context.setFrameColor(blue);
    c.context.setLineWidth(6);
    // The bounding square (14, 14, 86, 86) is centred on (50, 50) with half-side 36.
    c.context.drawArc(CRect(50 - radius, 50 - radius, 50 + radius, 50 + radius), k.start, k.end, kDrawStroked);
    for (double a : k.drawn) {
        const CPoint p = onCircle(centre, radius, a);
        EXPECT_EQ(c.at(int(p.x), int(p.y)), blue) << "angle " << a;
    }
    for (double a : k.open) {
        const CPoint p = onCircle(centre, radius, a);
        EXPECT_EQ(c.at(int(p.x), int(p.y)), white) << "angle " << a;
    }
}

// Every sample is at least 15 degrees from either end of its span, so how the ends are capped or
// smoothed cannot decide a result. For example, 135 and 45 are each 15 degrees from the ends 120
// and 60.
INSTANTIATE_TEST_SUITE_P(
    Spans, ArcExtent,
    ::testing::Values(
        // the knob's arc: open over 60 degrees centred straight down
        ArcCase{120, 60, {135, 180, 270, 0, 45}, {75, 90, 105}},
        // a quarter from the right end down to the bottom
        ArcCase{0, 90, {20, 45, 70}, {-45, 135, 200, 270}},
        // the same quarter's complement: start after end wraps over the top
        ArcCase{90, 0, {135, 200, 270, 315}, {30, 45, 60}}));

TEST(DrawContext, EllipseAndPolygonFillTheirInsides)
{
    Canvas c;
    c.context.setFillColor(red);
    // The ellipse has centre (30, 20) and semi-axes 20 and 10. For (11, 11), (19/20)² + (9/10)² =
    // 1.71 > 1, so it is outside. For (48, 20), (18/20)² = 0.81, so it is inside.
    c.context.drawEllipse(CRect(10, 10, 50, 30), kDrawFilled);
    EXPECT_EQ(c.at(30, 20), red);
    EXPECT_EQ(c.at(11, 11), white); // the bounding box's corner lies outside the ellipse
    EXPECT_EQ(c.at(48, 20), red);

    c.context.setFillColor(blue);
    // The first point is repeated to close the outline. The triangle's hypotenuse is x + y = 150:
    // (65, 65) sums to 130 and lies inside, while (85, 85) sums to 170 and lies outside.
    c.context.drawPolygon({CPoint(60, 60), CPoint(90, 60), CPoint(60, 90), CPoint(60, 60)}, kDrawFilled);
    EXPECT_EQ(c.at(65, 65), blue);
    EXPECT_EQ(c.at(85, 85), white); // beyond the hypotenuse
}

// The nested translations add up to (35, 45), so the red 10×10 rect covers 35 to 44 and 45 to 54.
// The blue rect at (30, 40) proves the inner transform was undone first; otherwise it would land
// on (35, 45) and leave (30, 40) white. The last 3×3 blue rect at the origin proves the outer one
// was undone too.
TEST(DrawContext, ScopedTransformMovesDrawingAndIsUndoneAfterwards)
{
    Canvas c;
    c.context.setFillColor(red);
    {
        CDrawContext::Transform outer(c.context, CGraphicsTransform().translate(30, 40));
        {
            CDrawContext::Transform inner(c.context, CGraphicsTransform().translate(5, 5));
            c.context.drawRect(CRect(0, 0, 10, 10), kDrawFilled);
        }
        c.context.setFillColor(blue);
        c.context.drawRect(CRect(0, 0, 2, 2), kDrawFilled);
    }
    c.context.drawRect(CRect(0, 0, 3, 3), kDrawFilled);
    EXPECT_EQ(c.at(35, 45), red);
    EXPECT_EQ(c.at(44, 54), red);
    EXPECT_EQ(c.at(34, 44), white);
    EXPECT_EQ(c.at(30, 40), blue);
    EXPECT_EQ(c.at(0, 0), blue);
    EXPECT_EQ(c.at(3, 3), white);
    EXPECT_TRUE(c.context.getCurrentTransform().isInvariant());
}

TEST(DrawContext, ClipRectLimitsDrawingInTransformedCoordinates)
{
    Canvas c;
    // `t` lives to the end of the test, so the clip is set and read back while the translation by
    // (20, 20) is still active.
    CDrawContext::Transform t(c.context, CGraphicsTransform().translate(20, 20));
    // The clip is given in local coordinates: (0, 0, 10, 10) lands on device pixels 20 to 29.
    // Reading it back still yields the local rect.
    c.context.setClipRect(CRect(0, 0, 10, 10));
    c.context.setFillColor(red);
    c.context.drawRect(CRect(-20, -20, 80, 80), kDrawFilled);
    EXPECT_EQ(c.at(20, 20), red);
    EXPECT_EQ(c.at(29, 29), red);
    EXPECT_EQ(c.at(30, 25), white);
    EXPECT_EQ(c.at(19, 25), white);
    CRect clip;
    EXPECT_EQ(c.context.getClipRect(clip), CRect(0, 0, 10, 10));
}

// One descriptor serves both styles. The distinct getFontFace results show that the bold request
// does not fall back to the normal face.
TEST(Font, SansSerifResolvesToItsNormalAndBoldFaces)
{
    auto font = owned(new CFontDesc("sans-serif", 12, kNormalFace));
    EXPECT_EQ(font->getResolvedFamily(kNormalFace), "DejaVu Sans");
    EXPECT_EQ(font->getResolvedStyle(kNormalFace), "Book");
    EXPECT_EQ(font->getResolvedStyle(kBoldFace), "Bold");
    EXPECT_NE(font->getFontFace(kNormalFace), nullptr);
    EXPECT_NE(font->getFontFace(kNormalFace), font->getFontFace(kBoldFace));
}

// A size of 0 keeps the descriptor's 20, and a style of -1 keeps its bold. Width scales with size,
// so size 10 measures about half of size 20. Forcing the normal style narrows the text, and with
// no font the width is 0.
TEST(Font, SizeZeroAndStyleMinusOneMeanTheFontsOwn)
{
    Canvas c;
    auto bold = owned(new CFontDesc("sans-serif", 20, kBoldFace));
    const std::string text = "Brimlark";
    c.context.setFont(bold, 0, -1);
    const CCoord own = c.context.getStringWidth(text);
    c.context.setFont(bold, 10, -1);
    const CCoord half = c.context.getStringWidth(text);
    c.context.setFont(bold, 0, kNormalFace);
    const CCoord normal = c.context.getStringWidth(text);
    // An assert rather than an expect, so the ratio below is never computed with a zero width.
    ASSERT_GT(own, 0);
    EXPECT_NEAR(half / own, 0.5, 0.02);
    EXPECT_LT(normal, own); // the bold face is wider
    c.context.setFont(nullptr);
    EXPECT_EQ(c.context.getStringWidth(text), 0);
}

struct TextCase {
    CRect rect;
    CHoriTxtAlign align;
};

class TextInRect : public ::testing::TestWithParam<TextCase> {};

// Capital letters span most of the line's ascent, so their ink is centred vertically
// to within a pixel or two when the line box is.
TEST_P(TextInRect, IsAlignedAndCentredVertically)
{
    // The advance width is measured before drawing. The ink box is then found by scanning for
    // non-white pixels. The ink may be up to 20% narrower than the advance but at most one pixel
    // wider.
    const TextCase k = GetParam();
    // The 220×120 canvas contains every rect in the cases below.
    Canvas c(220, 120);
    auto font = owned(new CFontDesc("sans-serif", 20, kNormalFace));
    c.context.setFont(font);
    c.context.setFontColor(CColor(0, 0, 0));
    const std::string text = "HEIH";
    const CCoord width = c.context.getStringWidth(text);
    c.context.drawString(text, k.rect, k.align);
    const CRect ink = c.image.inkBounds(white);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.getCenter().y, k.rect.getCenter().y, 2.0);
    EXPECT_LE(ink.getWidth(), width + 1);
    EXPECT_GT(ink.getWidth(), width * 0.8);
    switch (k.align) {
    case kLeftText:
        EXPECT_GE(ink.left, k.rect.left);
        EXPECT_LE(ink.left, k.rect.left + 3);
        break;
    case kCenterText:
        EXPECT_NEAR(ink.getCenter().x, k.rect.getCenter().x, 1.5);
        break;
    case kRightText:
        EXPECT_LE(ink.right, k.rect.right);
        EXPECT_GE(ink.right, k.rect.right - 3);
        break;
    }
}

// The rect heights are 60, 30, 120 and 30, so the vertical check shows centring follows each rect
// rather than a fixed offset.
INSTANTIATE_TEST_SUITE_P(Alignments, TextInRect,
                         ::testing::Values(TextCase{CRect(10, 10, 210, 70), kCenterText},
                                           TextCase{CRect(0, 50, 150, 80), kCenterText},
                                           TextCase{CRect(20, 0, 200, 120), kLeftText},
                                           TextCase{CRect(20, 30, 200, 60), kRightText}));

TEST(DrawContext, StringAtPointSitsOnItsBaseline)
{
    Canvas c;
    auto font = owned(new CFontDesc("sans-serif", 18, kBoldFace));
    c.context.setFont(font);
    c.context.setFontColor(CColor(0, 0, 0));
    // The point is the left end of the baseline, so the capitals' ink should end at row 50 and
    // begin within 3 pixels right of x = 20. The expected height of 18 × 0.73 is about 13.1
    // pixels.
    c.context.drawString("HH", CPoint(20, 50));
    const CRect ink = c.image.inkBounds(white);
    EXPECT_NEAR(ink.bottom, 50, 1);
    EXPECT_GE(ink.left, 20);
    EXPECT_LE(ink.left, 23);
    EXPECT_NEAR(ink.getHeight(), 18 * 0.73, 2); // a capital's height
}

} // namespace

namespace {

// A knob-like picture in the view's own coordinates, as the editor's widgets draw.
class SceneKnob : public CView {
public:
    using CView::CView;
    // The origin is moved to the view's centre. The radius is half the shorter side minus 4: for
    // the 60×60 view at (20, 20) it is 26 about (50, 50). The pointer maps 0.7 to 0.4 of a
    // 150-degree swing from straight up, which is 60 degrees, giving a tip near (22.5, -13).
    void draw(CDrawContext* context) override
    {
        context->setDrawMode(kAntiAliasing);
        const CRect& r = getViewSize();
        CDrawContext::Transform t(*context, CGraphicsTransform().translate(r.left + r.getWidth() / 2,
                                                                           r.top + r.getHeight() / 2));
        const double radius = std::min(r.getWidth(), r.getHeight()) / 2 - 4;
        context->setFrameColor(CColor(0, 120, 200));
        context->setLineStyle(CLineStyle(CLineStyle::kLineCapRound, CLineStyle::kLineJoinRound));
        context->setLineWidth(8);
        context->drawArc(CRect(-radius, -radius, radius, radius), 120, 60, kDrawStroked);
        const double theta = (2 * 0.7 - 1) * std::numbers::pi * 150 / 180;
        const CPoint tip(radius * std::sin(theta), -radius * std::cos(theta));
        context->setLineWidth(2);
        context->setFrameColor(CColor(0, 0, 0));
        context->drawLine(CPoint(0, 0), tip);
        context->setFillColor(CColor(0, 0, 0));
        context->drawEllipse(CRect(tip.x - 4, tip.y - 4, tip.x + 4, tip.y + 4), kDrawFilled);
    }
};

// Draws a white box with a 1-pixel black border and the word centred in it, at the font's own size
// and style (0 and -1).
class SceneLabel : public CView {
public:
    SceneLabel(const CRect& r, SharedPointer<CFontDesc> f) : CView(r), font(std::move(f)) {}
    void draw(CDrawContext* context) override
    {
        context->setDrawMode(kAntiAliasing);
        const CRect& r = getViewSize();
        CDrawContext::Transform t(*context, CGraphicsTransform().translate(r.left, r.top));
        context->setFillColor(CColor(255, 255, 255));
        context->setFrameColor(CColor(0, 0, 0));
        context->setLineWidth(1);
        context->drawRect(CRect(0, 0, r.getWidth(), r.getHeight()), kDrawFilledAndStroked);
        context->setFont(font, 0, -1);
        context->setFontColor(CColor(0, 0, 0));
        context->drawString("Brimlark", CRect(0, 0, r.getWidth(), r.getHeight()), kCenterText);
    }

private:
    // Shared ownership keeps the descriptor alive for as long as the view draws with it.
    SharedPointer<CFontDesc> font;
};

TEST(Scene, RendersAFrameOfViewsAndSavesItForInspection)
{
    // Clears the refusal flags that an earlier test in the same process may have left set on the
    // shared fake platform.
    BrimlarkTest::FakePlatform::get().reset();
    auto frame = owned(new CFrame(CRect(0, 0, 320, 160), nullptr));
    ASSERT_TRUE(frame->open(nullptr));
    frame->setBackgroundColor(CColor(236, 236, 236));
    frame->addView(new SceneKnob(CRect(20, 20, 80, 80)));
    frame->addView(new SceneLabel(CRect(110, 30, 280, 70), makeOwned<CFontDesc>("sans-serif", 18, kBoldFace)));
    // The slider and the menu appear only in the saved picture; no pixel is checked for them.
    auto slider = new CSlider(CRect(110, 100, 280, 116));
    slider->setValue(0.4f);
    slider->setValueColor(CColor(0, 120, 200));
    frame->addView(slider);
    auto menu = new COptionMenu(CRect(20, 110, 90, 134));
    menu->addEntry("Hall");
    menu->addEntry("Room");
    menu->setCurrent(1);
    frame->addView(menu);

    Image image(320, 160);
    {
        // The context is confined to this block, so it is gone before the image is saved and read.
        CDrawContext context(image.surface());
        frame->platformDrawRect(context, CRect(0, 0, 320, 160));
    }
    const std::string path = std::string(BRIMLARK_TEST_OUTPUT_DIR) + "/vstgui_scene.png";
    EXPECT_TRUE(image.savePng(path.c_str())) << path;
    // The knob's centre line runs at radius 26 about (50, 50). Row 24 is therefore its top at 270
    // degrees, and row 76 is the bottom at 90 degrees, which falls inside the gap between 60 and
    // 120.
    EXPECT_EQ(image.pixel(2, 2), CColor(236, 236, 236));
    EXPECT_EQ(image.pixel(50, 24), CColor(0, 120, 200)); // top of the knob's arc
    EXPECT_EQ(image.pixel(50, 76), CColor(236, 236, 236)); // its opening at the bottom
    const CRect labelInk = [&] {
        Image label(170, 40);
        {
            CDrawContext context(label.surface());
            // Shifting by (-110, -30) maps the label's rect (110, 30, 280, 70) onto the 170×40
            // image at the origin.
            CDrawContext::Transform t(context, CGraphicsTransform().translate(-110, -30));
            frame->platformDrawRect(context, CRect(110, 30, 280, 70));
        }
        CRect ink;
        // Ink inside the frame line: everything that is not the white fill or the border.
        int l = 170, t = 40, r = -1, b = -1;
        // Rows 0 and 39 and columns 0 and 169 hold the 1-pixel black border, so the scan stops one
        // pixel short of every edge.
        for (int y = 1; y < 39; ++y)
            for (int x = 1; x < 169; ++x)
                if (!(label.pixel(x, y) == CColor(255, 255, 255))) {
                    l = std::min(l, x);
                    t = std::min(t, y);
                    r = std::max(r, x);
                    b = std::max(b, y);
                }
        return CRect(l, t, r + 1, b + 1);
    }();
    // The image is 170 wide and 40 high, so the text must centre near column 85 and straddle row
    // 20.
    EXPECT_NEAR(labelInk.getCenter().x, 85, 1.5);
    EXPECT_LT(labelInk.top, 20);
    EXPECT_GT(labelInk.bottom, 20);
}

} // namespace
