/*
 * Keeps the shown stretch as two fractions of the array, leftPos and rightPos, from 0 to 1, and
 * turns view-local presses, drags and wheel turns into changes of them. A left press records the
 * grabbed part and its pixel offset, later drags move that part, and a release or cancel ends the
 * grab. The template wrapper passes each new range to the bar box.
 */
#include "gui/scrollbar.hpp"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

namespace {

// The lower bound wins when the bounds cross.
double limit(double v, double lo, double hi)
{
    if (v < lo)
        return lo;
    if (v > hi)
        return hi;
    return v;
}

} // namespace

ScrollBarBase::ScrollBarBase(const CRect& size_, IControlListener* listener_, Palette& palette_)
    : CControl(size_, listener_, 0, nullptr), palette(palette_)
{
}

// With the default handleWidth of 10 and a view 300 pixels wide this is 30 / 300 = 0.1, a tenth of
// the array.
double ScrollBarBase::minimumRange() const { return 3 * handleWidth / getWidth(); }

ScrollBarBase::Part ScrollBarBase::partAtPoint(const CPoint& local) const
{
    const double x = local.x;
    const double y = local.y;
    // Points above or below the bar hit nothing; the left handle is tested first, so where both
    // handles overlap the left one wins.
    if (y < 0 || y > std::trunc(getHeight()))
        return Part::none;
    const double l = getWidth() * leftPos;
    const double r = getWidth() * rightPos;
    if (l <= x && x <= l + handleWidth)
        return Part::leftHandle;
    if (r - handleWidth <= x && x <= r)
        return Part::rightHandle;
    if (l + handleWidth < x && x < r - handleWidth)
        return Part::bar;
    return Part::none;
}

bool ScrollBarBase::press(const CPoint& local, const CButtonState& buttons)
{
    const int32_t held = buttons.getButtonState();
    if (held == kLButton) {
        const Part part = partAtPoint(local);
        pointed = grabbed = part;
        // The offset keeps the grabbed edge at the same distance from the pointer, so the range
        // does not jump to the pointer; a bar grab tracks the left edge.
        if (part == Part::leftHandle || part == Part::bar)
            grabOffset = static_cast<int32_t>(getWidth() * leftPos - local.x);
        else if (part == Part::rightHandle)
            grabOffset = static_cast<int32_t>(getWidth() * rightPos - local.x);
        return false;
    }
    if (held == kRButton) {
        leftPos = 0;
        rightPos = 1;
        return true;
    }
    return false;
}

bool ScrollBarBase::drag(const CPoint& local)
{
    if (grabbed == Part::none) {
        pointed = partAtPoint(local);
        return false;
    }
    const double width = std::trunc(getWidth());
    double p = std::trunc(grabOffset + local.x);
    // The grabbed edge's pixel, truncated and clamped to the view, becomes a fraction of the
    // width.
    p = limit(p, 0, width);
    const double pos = static_cast<float>(p) / static_cast<float>(getWidth());
    const double m = minimumRange();
    switch (grabbed) {
    case Part::leftHandle:
        leftPos = limit(pos, 0, std::max(0.0, rightPos - m));
        break;
    case Part::rightHandle:
        rightPos = limit(pos, std::min(1.0, leftPos + m), 1);
        break;
    case Part::bar: {
        // The bar keeps its length d and is pushed back inside at either end: d = 0.3 and pos =
        // 0.8 would give rightPos 1.1, so rightPos becomes 1 and leftPos 0.7.
        const double d = rightPos - leftPos;
        leftPos = pos;
        rightPos = pos + d;
        if (leftPos < 0) {
            leftPos = 0;
            rightPos = d;
        } else if (rightPos > 1) {
            rightPos = 1;
            leftPos = 1 - d;
        }
        leftPos = limit(leftPos, 0, 1);
        rightPos = limit(rightPos, 0, 1);
        break;
    }
    case Part::none:
        break;
    }
    return true;
}

void ScrollBarBase::zoom(const CPoint& local, float distance)
{
    const float sensitivity = static_cast<float>(zoomSensitivity);
    float aL = 0, aR = 0;
    // A positive distance widens both ends by half the sensitivity each. Otherwise each end moves
    // in proportion so the pointer keeps its place in the range: range 0.2 to 0.6, pointer at 0.3
    // and distance -1 give a = 0.25, so the new range is 0.2125 to 0.5625.
    if (distance > 0) {
        aL = aR = 0.5f * sensitivity;
    } else {
        const float x = static_cast<float>(local.x);
        const float a = static_cast<float>((x / getWidth() - leftPos) / (rightPos - leftPos));
        if (a < 0) {
            aL = sensitivity;
        } else if (a > 1) {
            aR = sensitivity;
        } else {
            aL = sensitivity * a;
            aR = sensitivity * (1 - a);
        }
    }
    const double m = minimumRange();
    leftPos = limit(leftPos - aL * distance, 0, std::max(0.0, rightPos - m));
    // Clamped after leftPos is updated, so the minimum range holds against the new left end.
    rightPos = limit(rightPos + aR * distance, std::min(1.0, leftPos + m), 1);
}

void ScrollBarBase::draw(CDrawContext* context)
{
    context->setDrawMode(kAntiAliasing);
    CDrawContext::Transform transform(*context, CGraphicsTransform().translate(getViewSize().getTopLeft()));
    const double h = getHeight();
    const double l = getWidth() * leftPos;
    const double r = getWidth() * rightPos;
    context->setLineWidth(1);
    context->setFrameColor(palette.border);

    context->setFillColor(pointed == Part::bar ? palette.highlightButton : palette.highlightMain);
    // The bar overlaps each handle by one pixel so their strokes meet.
    context->drawRect(CRect(l + handleWidth - 1, 0, r - handleWidth + 1, h), kDrawFilledAndStroked);
    context->setFillColor(pointed == Part::leftHandle ? palette.highlightButton : palette.unfocused);
    context->drawRect(CRect(l, 0, l + handleWidth, h), kDrawFilledAndStroked);
    context->setFillColor(pointed == Part::rightHandle ? palette.highlightButton : palette.unfocused);
    context->drawRect(CRect(r - handleWidth, 0, r, h), kDrawFilledAndStroked);
    setDirty(false);
}

} // namespace VSTGUI
