/*
 * Draws two kinds of static text controls: a line of text in the palette's foreground colour with
 * a chosen alignment, and a group title centred on a background fill with a rule on each side.
 * Both move the drawing origin to the view's top-left corner, so their rectangles start at 0,0.
 * Each object holds one reference on its font: a copy takes its own, and the destructor releases
 * it.
 */
#include "gui/label.hpp"

#include "platform/vstgui/drawcontext.hpp"

namespace VSTGUI {

namespace {

// The returned transform is scoped. While it lives, coordinates start at the view's corner, so
// callers keep it in a named local until drawing ends.
CDrawContext::Transform toViewOrigin(CDrawContext& context, const CRect& size)
{
    return CDrawContext::Transform(context, CGraphicsTransform().translate(size.left, size.top));
}

} // namespace

Label::Label(const CRect& size_, IControlListener* listener_, Palette& palette_, const std::string& text_,
             CHoriTxtAlign align_, CFontDesc* fontId_)
    : CControl(size_, listener_, 0, nullptr), text(text_), fontId(fontId_), palette(palette_), align(align_)
{
}

// The copy shares the font pointer, so it takes its own reference. Each destructor then releases
// exactly one.
Label::Label(const Label& other)
    : IReference(), CControl(other), text(other.text), fontId(other.fontId), palette(other.palette),
      align(other.align)
{
    if (fontId)
        fontId->remember();
}

Label::~Label() noexcept
{
    if (fontId)
        fontId->forget();
}

void Label::draw(CDrawContext* context)
{
    context->setDrawMode(kAntiAliasing);
    // Held to the end of draw so that the string rectangle below is in view-local coordinates.
    const auto transform = toViewOrigin(*context, getViewSize());
    context->setFont(fontId, 0, -1);
    context->setFontColor(palette.foreground);
    context->drawString(text, CRect(0, 0, getWidth(), getHeight()), align, true);
    // Marks the view as painted, so it waits for the next invalidation before it is drawn again.
    setDirty(false);
}

GroupLabel::GroupLabel(const CRect& size_, IControlListener* listener_, Palette& palette_,
                       const std::string& text_, CFontDesc* fontId_)
    : CControl(size_, listener_, 0, nullptr), text(text_), fontId(fontId_), palette(palette_)
{
}

GroupLabel::GroupLabel(const GroupLabel& other)
    : IReference(), CControl(other), text(other.text), fontId(other.fontId), palette(other.palette),
      lineWidth(other.lineWidth), margin(other.margin)
{
    if (fontId)
        fontId->remember();
}

GroupLabel::~GroupLabel() noexcept
{
    if (fontId)
        fontId->forget();
}

void GroupLabel::draw(CDrawContext* context)
{
    const double w = getWidth();
    const double h = getHeight();
    context->setDrawMode(kAntiAliasing);
    const auto transform = toViewOrigin(*context, getViewSize());

    context->setFillColor(palette.background);
    context->drawRect(CRect(0, 0, w, h), kDrawFilled);

    context->setFont(fontId, 0, -1);
    context->setFontColor(palette.foreground);
    const double tw = context->getStringWidth(text);
    // Centres the title on its own width. For w 200 and tw 60 the text spans 70..130, and with
    // margin 10 the rules run 0..60 and 140..200.
    const double left = 0.5 * (w - tw);
    const double right = 0.5 * (w + tw);
    context->drawString(text, CRect(left, 0, right, h), kCenterText, true);

    // A title wider than the strip leaves rules that run backwards; they are drawn as they fall.
    context->setFrameColor(palette.border);
    context->setLineWidth(lineWidth);
    context->drawLine(CPoint(0, h / 2), CPoint(left - margin, h / 2));
    context->drawLine(CPoint(right + margin, h / 2), CPoint(w, h / 2));
    setDirty(false);
}

} // namespace VSTGUI
