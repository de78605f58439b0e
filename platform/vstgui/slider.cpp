/*
 * Turns pointer presses, drags and wheel turns into a normalized slider value, and draws that
 * value as a filled bar. CSliderBase maps a point to 0..1 through valueAtPoint, and the mouse
 * handlers bracket a drag between beginEdit in onMouseDown and endEdit in onMouseUp or
 * onMouseCancel. setValueFromDrag is where a drag notifies the listener and redraws. The dragging
 * flag, startValue and lastPoint are shared by the handlers, so onMouseMoved answers not handled
 * until a press has started a drag. CSlider adds colors and draw flags and paints the back, the
 * bar and the frame in that order.
 */
#include "platform/vstgui/slider.hpp"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

CSliderBase::CSliderBase(const CRect& size_, IControlListener* listener_, int32_t tag_, int32_t style_)
    : CControl(size_, listener_, tag_), style(style_)
{
}

CSliderBase::CSliderBase(const CSliderBase& other)
    : IReference(), CControl(other), style(other.style), zoomFactor(other.zoomFactor), wheelInc(other.wheelInc)
{
}

CSliderBase::~CSliderBase() noexcept = default;

// The point is measured from size's edges, so it is in parent coordinates. Example: a horizontal
// slider at left 10 with width 100 and x 35 gives 0.25, or 0.75 under kRight. Points outside clamp
// to 0 or 1. A zero-size axis gives 0 before the flip, so 1 for a vertical slider without kTop.
float CSliderBase::valueAtPoint(const CPoint& where) const
{
    double n = 0;
    if (isHorizontal()) {
        n = getWidth() > 0 ? (where.x - size.left) / getWidth() : 0;
        if (style & kRight)
            n = 1 - n;
    } else {
        n = getHeight() > 0 ? (where.y - size.top) / getHeight() : 0;
        // Screen y grows downward, so the fraction is inverted unless the minimum is at the top: y
        // 25 on a slider with top 0 and height 100 gives 0.75.
        if (!(style & kTop))
            n = 1 - n;
    }
    return static_cast<float>(std::clamp(n, 0.0, 1.0));
}

// Listener and redraw follow only when setValueNormalized leaves the control dirty. onMouseDown
// clears the flag first, so a press on the current value sends nothing.
void CSliderBase::setValueFromDrag(float normalized)
{
    setValueNormalized(normalized);
    if (isDirty()) {
        valueChanged();
        invalid();
    }
}

CMouseEventResult CSliderBase::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (buttons.getButtonState() != kLButton)
        return kMouseEventNotHandled;
    // A reset to the default returns before beginEdit, so no edit is opened and no move or release
    // follows.
    if (checkDefaultValue(buttons)) {
        invalid();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    beginEdit();
    dragging = true;
    // onMouseCancel puts this value back.
    startValue = value;
    lastPoint = where;
    setDirty(false);
    // With Shift held, the press starts a fine drag from the current value instead of jumping to
    // the pointer.
    if (!(buttons & kShift))
        setValueFromDrag(valueAtPoint(where));
    return kMouseEventHandled;
}

CMouseEventResult CSliderBase::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!dragging)
        return kMouseEventNotHandled;
    float n = valueAtPoint(where);
    if (buttons & kShift) {
        // Fine steps: the pointer's movement since the last step, scaled down.
        const double travel = isHorizontal() ? getWidth() : getHeight();
        // Movement toward the maximum counts as positive: rightward, or upward, since screen y
        // shrinks going up.
        double delta = isHorizontal() ? where.x - lastPoint.x : lastPoint.y - where.y;
        if ((isHorizontal() && (style & kRight)) || (!isHorizontal() && (style & kTop)))
            delta = -delta;
        // Example: travel 200, zoom 10 and a 20-pixel move add 20/200/10 = 0.01 to the current
        // value. Zero travel adds nothing.
        n = static_cast<float>(getValueNormalized() + (travel > 0 ? delta / travel / zoomFactor : 0));
    }
    // lastPoint advances on every move, shifted or not, so pressing Shift mid-drag measures only
    // from the latest point.
    lastPoint = where;
    setValueFromDrag(n);
    return kMouseEventHandled;
}

// The edit ends only if a drag began; a stray release is still reported handled.
CMouseEventResult CSliderBase::onMouseUp(CPoint&, const CButtonState&)
{
    if (dragging) {
        dragging = false;
        endEdit();
    }
    return kMouseEventHandled;
}

CMouseEventResult CSliderBase::onMouseCancel()
{
    if (!dragging)
        return kMouseEventHandled;
    dragging = false;
    // The old value is written directly and bounceValue keeps it in range. Listener and redraw
    // follow only if the control is dirty then.
    value = startValue;
    bounceValue();
    if (isDirty()) {
        valueChanged();
        invalid();
    }
    endEdit();
    return kMouseEventHandled;
}

bool CSliderBase::onWheel(const CPoint&, const float& distance, const CButtonState& buttons)
{
    // A zero distance, or any wheel turn while an edit is open (such as a drag), is left
    // unhandled.
    if (distance == 0 || isEditing())
        return false;
    // Example: wheelInc 0.1 and two notches step 0.2 of the range; with Shift and zoom 10 that
    // becomes 0.02.
    float step = wheelInc * distance;
    if (buttons & kShift)
        step /= zoomFactor;
    // Each wheel event is one complete edit of its own.
    beginEdit();
    setValueNormalized(getValueNormalized() + step);
    if (isDirty())
        valueChanged();
    endEdit();
    invalid();
    return true;
}

CSlider::CSlider(const CRect& size_, IControlListener* listener_, int32_t tag_, int32_t style_)
    : CSliderBase(size_, listener_, tag_, style_)
{
}

CSlider::CSlider(const CSlider& other)
    : IReference(), CSliderBase(other), frameWidth(other.frameWidth), frameColor(other.frameColor),
      backColor(other.backColor), valueColor(other.valueColor), drawStyle(other.drawStyle)
{
}

CSlider::~CSlider() noexcept = default;

void CSlider::setFrameWidth(CCoord width)
{
    if (width == frameWidth)
        return;
    frameWidth = width;
    invalid();
}

void CSlider::setFrameColor(const CColor& color)
{
    if (color == frameColor)
        return;
    frameColor = color;
    invalid();
}

void CSlider::setBackColor(const CColor& color)
{
    if (color == backColor)
        return;
    backColor = color;
    invalid();
}

void CSlider::setValueColor(const CColor& color)
{
    if (color == valueColor)
        return;
    valueColor = color;
    invalid();
}

void CSlider::setDrawStyle(int32_t newStyle)
{
    if (newStyle == drawStyle)
        return;
    drawStyle = newStyle;
    invalid();
}

void CSlider::draw(CDrawContext* context)
{
    context->setDrawMode(kAntiAliasing);
    if (drawStyle & kDrawBack) {
        context->setFillColor(backColor);
        context->drawRect(size, kDrawFilled);
    }
    if (drawStyle & kDrawValue) {
        // Clamping keeps a value outside the range from drawing past the slider.
        const double n = std::clamp<double>(getValueNormalized(), 0, 1);
        CRect bar = size;
        if (isHorizontal()) {
            // Example: width 100 at 0.3 gives a bar 30 wide, anchored at the right edge under
            // kRight and otherwise at the left.
            const double w = getWidth() * n;
            if (style & kRight)
                bar.left = bar.right - w;
            else
                bar.right = bar.left + w;
        } else {
            const double h = getHeight() * n;
            if (style & kTop)
                bar.bottom = bar.top + h;
            else
                bar.top = bar.bottom - h;
        }
        if (!bar.isEmpty()) {
            context->setFillColor(valueColor);
            context->drawRect(bar, kDrawFilled);
        }
    }
    if ((drawStyle & kDrawFrame) && frameWidth > 0) {
        context->setFrameColor(frameColor);
        context->setLineWidth(frameWidth);
        context->setLineStyle(CLineStyle());
        CRect r = size;
        // A stroke is centered on the rect's edge, so half its width, rounded down, goes inward: a
        // width of 4 insets by 2.
        const CCoord half = std::floor(frameWidth / 2);
        r.inset(half, half); // the whole line stays inside the slider
        context->drawRect(r, kDrawStroked);
    }
    setDirty(false);
}

} // namespace VSTGUI
