/*
 * Builds the credits panel and the name button that opens it. The three help texts are plain
 * strings that drawHelp draws as rows of cells at fixed columns. The panel draws a title, a credit
 * line and the three columns over a filled, framed background. The button keeps a counted
 * reference on the panel and shows it on any click, and a plain left click on the panel hides it
 * again. Each view creates its fonts with one reference, copies take one more, and destructors
 * give them back.
 */
#include "gui/splash.hpp"

#include "platform/vstgui/drawcontext.hpp"

#include <cmath>
#include <utility>

namespace Steinberg {
namespace Vst {

using namespace VSTGUI;

const std::string_view barBoxHelpText = "- BarBox -\n"
                                        "Ctrl + Left Drag|Reset to Default\n"
                                        "Shift + Left Drag|Skip Between Frames\n"
                                        "Middle Drag|Draw Line\n"
                                        "A|Alternate Sign\n"
                                        "D|Reset to Default\n"
                                        "Shift + D|Toggle Min/Mid/Max\n"
                                        "E|Emphasize Low\n"
                                        "Shift + E|Emphasize High\n"
                                        "F|Low-pass Filter\n"
                                        "Shift + F|High-pass Filter\n"
                                        "I|Invert\n"
                                        "Shift + I|Full Invert\n"
                                        "N|Normalize (Preserve Min)\n"
                                        "Shift + N|Normalize\n"
                                        "P|Permute\n"
                                        "R|Randomize\n"
                                        "Shift + R|Sparse Randomize\n"
                                        "S|Sort Decending Order\n"
                                        "Shift + S|Sort Ascending Order\n"
                                        "T|Random Walk\n"
                                        "Shift + T|Random Walk to 0";

const std::string_view knobHelpText = "Z|Undo\n"
                                      "Shift + Z|Redo\n"
                                      ", (Comma)|Rotate Back\n"
                                      ". (Period)|Rotate Forward\n"
                                      "1|Decrease\n"
                                      "2-9|Decrease 2n-9n\n"
                                      "\n"
                                      "- Knob -\n"
                                      "Shift + Left Drag|Fine Adjustment\n"
                                      "Ctrl + Left Click|Reset to Default\n"
                                      "\n"
                                      "- Number -\n"
                                      "Shares same controls with knob, and:\n"
                                      "Middle Click|Flip Min/Mid/Max";

const std::string_view warningHelpText = "Changing InnerFeed or OuterFeed may\n"
                                         "outputs loud signal.\n"
                                         "\n"
                                         "Use Panic! button in case of blow up.\n"
                                         "\n"
                                         "Have a nice day!";

namespace {

constexpr std::string_view titleText = "Brimlark 0.1.0";
constexpr std::string_view creditText = "A stereo nested-lattice reverb by Pelmor.";

constexpr double helpTop = 140;
constexpr double cellWidth = 160;
constexpr double lineHeight = 20;

// Each cell at its column; an empty cell or line still takes its place.
void drawHelp(CDrawContext* context, std::string_view text, double x0)
{
    // substr clamps the npos-based length to the rest of the text, so the last line and the last
    // cell need no special case. "Shift + D|Toggle Min/Mid/Max" puts its first cell at x0 and its
    // second at x0 + 160. A blank line draws nothing but still moves y on by 20, so the 22 lines
    // of the bar-box column end at y = 140 + 21 * 20 = 560.
    double y = helpTop;
    size_t lineStart = 0;
    while (true) {
        const size_t lineEnd = text.find('\n', lineStart);
        const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        double x = x0;
        size_t cellStart = 0;
        while (true) {
            const size_t cellEnd = line.find('|', cellStart);
            const std::string_view cell = line.substr(cellStart, cellEnd - cellStart);
            if (!cell.empty())
                context->drawString(cell, CPoint(x, y), true);
            x += cellWidth;
            if (cellEnd == std::string_view::npos)
                break;
            cellStart = cellEnd + 1;
        }
        y += lineHeight;
        if (lineEnd == std::string_view::npos)
            break;
        lineStart = lineEnd + 1;
    }
}

} // namespace

// ---- CreditView ------------------------------------------------------------------

CreditView::CreditView(const CRect& size_, IControlListener* listener_, Palette& palette_)
    : CControl(size_, listener_, 0, nullptr), palette(palette_)
{
    // Starts hidden. The fonts take their sizes from the member defaults here, so changing
    // fontSize or fontSizeTitle later leaves the fonts as they were.
    setVisible(false);
    fontIdTitle = new CFontDesc("sans-serif", fontSizeTitle, kBoldFace);
    fontIdText = new CFontDesc("sans-serif", fontSize, kNormalFace);
}

// The copy shares both font objects and takes its own reference on each, which its destructor
// gives back.
CreditView::CreditView(const CreditView& other)
    : IReference(), CControl(other), fontSize(other.fontSize), fontSizeTitle(other.fontSizeTitle),
      fontIdTitle(other.fontIdTitle), fontIdText(other.fontIdText), palette(other.palette),
      isMouseEntered(other.isMouseEntered)
{
    if (fontIdTitle)
        fontIdTitle->remember();
    if (fontIdText)
        fontIdText->remember();
}

CreditView::~CreditView() noexcept
{
    if (fontIdTitle)
        fontIdTitle->forget();
    if (fontIdText)
        fontIdText->forget();
}

void CreditView::draw(CDrawContext* context)
{
    context->setDrawMode(kAntiAliasing);
    // Drawing is in view-local coordinates from here on.
    CDrawContext::Transform transform(*context, CGraphicsTransform().translate(size.left, size.top));
    const double w = getWidth();
    const double h = getHeight();

    context->setLineWidth(2);
    context->setFillColor(palette.background);
    context->drawRect(CRect(0, 0, w, h), kDrawFilled);
    context->setFrameColor(isMouseEntered ? palette.highlightMain : palette.border);
    // A 2-pixel stroke centred on a rectangle inset by 1 lies fully inside the view.
    context->drawRect(CRect(1, 1, w - 1, h - 1), kDrawStroked);

    context->setFont(fontIdTitle, 0, -1);
    context->setFontColor(palette.foreground);
    context->drawString(titleText, CPoint(20, 50), true);

    context->setFont(fontIdText, 0, -1);
    context->drawString(creditText, CPoint(20, 90), true);

    // Columns side by side: the first puts its cells at 20 and 180, the second at 400 and 560, and
    // the third starts at 780.
    drawHelp(context, barBoxHelpText, 20);
    drawHelp(context, knobHelpText, 400);
    drawHelp(context, warningHelpText, 780);

    setDirty(false);
}

CMouseEventResult CreditView::onMouseDown(CPoint&, const CButtonState& buttons)
{
    // Only a state equal to the left button alone closes the panel; anything else is passed on as
    // not handled. Hiding needs no further move or up events.
    if (buttons.getButtonState() != kLButton)
        return kMouseEventNotHandled;
    setVisible(false);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult CreditView::onMouseEntered(CPoint&, const CButtonState&)
{
    isMouseEntered = true;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult CreditView::onMouseExited(CPoint&, const CButtonState&)
{
    isMouseEntered = false;
    invalid();
    return kMouseEventHandled;
}

// ---- SplashLabel -----------------------------------------------------------------

SplashLabel::SplashLabel(const CRect& size_, IControlListener* listener_, CreditView* creditView_,
                         std::string label_, Palette& palette_)
    : CControl(size_, listener_, 0, nullptr), creditView(creditView_), label(std::move(label_)), palette(palette_)
{
    // The label holds its own reference on the panel while it lives, balanced in the destructor;
    // with a null panel, clicks do nothing.
    if (creditView)
        creditView->remember();
    fontId = new CFontDesc("sans-serif", fontSize, kBoldFace);
}

SplashLabel::SplashLabel(const SplashLabel& other)
    : IReference(), CControl(other), creditView(other.creditView), label(other.label), fontSize(other.fontSize),
      fontId(other.fontId), palette(other.palette), defaultBorderWidth(other.defaultBorderWidth),
      highlightBorderWidth(other.highlightBorderWidth), isMouseEntered(other.isMouseEntered)
{
    if (creditView)
        creditView->remember();
    if (fontId)
        fontId->remember();
}

SplashLabel::~SplashLabel() noexcept
{
    if (creditView)
        creditView->forget();
    if (fontId)
        fontId->forget();
}

void SplashLabel::draw(CDrawContext* context)
{
    context->setDrawMode(kAntiAliasing);
    CDrawContext::Transform transform(*context, CGraphicsTransform().translate(size.left, size.top));
    const double w = getWidth();
    const double h = getHeight();

    // The inset is half the border width rounded toward zero. A width of 2 gives 1, so the stroke
    // spans 0 to 2 inside the edge; a width of 1 gives 0, so the stroke is centred on the edge.
    const double bw = isMouseEntered ? highlightBorderWidth : defaultBorderWidth;
    const double inset = std::trunc(bw * 0.5);
    context->setFillColor(palette.boxBackground);
    context->setFrameColor(isMouseEntered ? palette.highlightButton : palette.border);
    context->setLineWidth(bw);
    context->drawRect(CRect(inset, inset, w - inset, h - inset), kDrawFilledAndStroked);

    context->setFont(fontId, 0, -1);
    context->setFontColor(palette.foreground);
    // The label is centred in the whole view, not in the inset rectangle.
    context->drawString(label, CRect(0, 0, w, h), kCenterText, true);

    setDirty(false);
}

CMouseEventResult SplashLabel::onMouseDown(CPoint&, const CButtonState&)
{
    // Any button opens the panel; the button itself keeps its look.
    if (creditView)
        creditView->setVisible(true);
    return kMouseEventHandled;
}

CMouseEventResult SplashLabel::onMouseCancel()
{
    // Unlike leaving, this clears the hover flag without asking for a redraw.
    isMouseEntered = false;
    return kMouseEventHandled;
}

CMouseEventResult SplashLabel::onMouseEntered(CPoint&, const CButtonState&)
{
    isMouseEntered = true;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult SplashLabel::onMouseExited(CPoint&, const CButtonState&)
{
    isMouseEntered = false;
    invalid();
    return kMouseEventHandled;
}

} // namespace Vst
} // namespace Steinberg
