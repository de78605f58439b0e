/*
 * Holds the behaviour every knob shares: vertical drag editing, wheel steps, hover state, and the
 * arc drawing with a default tick and pointer. A left press opens a host edit, and isMouseDown
 * records that it is open. Moves then adjust the value by pixel distance and sensitivity, and a
 * release or a cancel closes the edit, with cancel first restoring dragStartValue. drawKnob works
 * in a coordinate system centred on the view, and it maps the 0..1 value and default onto the same
 * angle range.
 */
#include "gui/knob.hpp"

#include "platform/vstgui/drawcontext.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace VSTGUI {

namespace {

// NaN sits at the bottom of the range, like every other bad number.
float limitUnit(float x)
{
    // The negated comparison also catches NaN, which fails every comparison.
    if (!(x >= 0.f))
        return 0.f;
    return x > 1.f ? 1.f : x;
}

} // namespace

KnobBase::KnobBase(const CRect& size_, IControlListener* listener_, int32_t tag_, Palette& palette_)
    : CControl(size_, listener_, tag_, nullptr), palette(palette_)
{
}

CMouseEventResult KnobBase::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (buttons.getButtonState() != kLButton)
        return kMouseEventNotHandled;
    // A release the window system never delivered must not leave the host's edit open.
    if (isMouseDown) {
        isMouseDown = false;
        endEdit();
    }
    beginEdit();
    // When checkDefaultValue takes the press, the edit closes at once and no drag follows.
    if (checkDefaultValue(buttons)) {
        endEdit();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // The anchor moves with every step, so each move adds only the pixels since the last one.
    anchorPoint = where;
    dragStartValue = value;
    isMouseDown = true;
    return kMouseEventHandled;
}

CMouseEventResult KnobBase::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!isMouseDown)
        return kMouseEventNotHandled;
    const double step = (buttons & kShift) ? lowSensitivity : sensitivity;
    // Screen y grows downward, so dragging up raises the value. Example: with sensitivity 0.001,
    // 10 pixels up adds 0.01.
    value += static_cast<float>((anchorPoint.y - where.y) * step);
    // Holds the value within the control's min..max before the host hears of it.
    bounceValue();
    if (value != getOldValue())
        valueChanged();
    if (isDirty())
        invalid();
    anchorPoint = where;
    return kMouseEventHandled;
}

CMouseEventResult KnobBase::onMouseUp(CPoint&, const CButtonState&)
{
    // A press taken by the default check has already closed its edit, so only an open drag is
    // ended here.
    if (isMouseDown)
        endEdit();
    isMouseDown = false;
    return kMouseEventHandled;
}

CMouseEventResult KnobBase::onMouseCancel()
{
    if (isMouseDown) {
        // Restoring the value from the start of the drag undoes the whole gesture.
        value = dragStartValue;
        bounceValue();
        // Every drag step left the control clean, so dirty means the host holds another value.
        if (isDirty()) {
            valueChanged();
            invalid();
        }
        endEdit();
    }
    isMouseDown = false;
    isMouseEntered = false;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult KnobBase::onMouseEntered(CPoint&, const CButtonState&)
{
    isMouseEntered = true;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult KnobBase::onMouseExited(CPoint&, const CButtonState&)
{
    isMouseEntered = false;
    invalid();
    return kMouseEventHandled;
}

bool KnobBase::onWheel(const CPoint&, const CMouseWheelAxis& axis, const float& distance, const CButtonState&)
{
    // A broken event's NaN or infinity would slam the value to an end.
    if (getEditing() > 0 || axis != kMouseWheelAxisY || distance == 0 || !std::isfinite(distance))
        return false;
    beginEdit();
    // A wheel step is half a drag pixel: with sensitivity 0.001, one unit adds 0.0005.
    value = value + static_cast<float>(sensitivity) * distance * 0.5f;
    bounceValue();
    valueChanged();
    endEdit();
    invalid();
    return true;
}

float KnobBase::shownValue() const { return limitUnit(getValueNormalized()); }

float KnobBase::shownDefault() const
{
    // Maps the default onto 0..1 of the range. With min 0, max 2 and default 1, the tick sits at
    // 0.5. A zero range places it at 0.
    const float range = getRange();
    return limitUnit(range == 0.f ? 0.f : (getDefaultValue() - getMin()) / range);
}

void KnobBase::drawKnob(CDrawContext* context, const CColor& arcColor)
{
    const double w = getWidth();
    const double h = getHeight();
    context->setDrawMode(kAntiAliasing);
    const CDrawContext::Transform transform(
        *context, CGraphicsTransform().translate(getViewSize().left + w / 2, getViewSize().top + h / 2));

    context->setLineWidth(2);
    context->setFillColor(palette.background);
    context->drawRect(CRect(-w / 2, -h / 2, w / 2, h / 2), kDrawFilled);

    // The stroke is 2 × halfArcWidth wide and centred on R, so its outer edge reaches exactly r.
    const double r = std::min(w / 2, h / 2);
    const double R = r - halfArcWidth;

    context->setFrameColor(arcColor);
    context->setLineStyle(lineStyle);
    context->setLineWidth(2 * halfArcWidth);
    context->drawArc(CRect(-R, -R, R, R), static_cast<float>(90 + arcGap), static_cast<float>(90 - arcGap),
                     kDrawStroked);

    context->setLineWidth(halfArcWidth * 0.5);
    // 0 points straight up; the ends of the range are the ends of the arc.
    auto angle = [&](double position) { return (2 * position - 1) * std::numbers::pi * (180 - arcGap) / 180; };

    const double tick = angle(shownDefault());
    const double k = defaultTickInnerRatio;
    // The default tick runs from defaultTickInnerRatio × R out to the arc. The cosine is negated
    // because y points down.
    context->drawLine(CPoint(k * R * std::sin(tick), -k * R * std::cos(tick)),
                      CPoint(R * std::sin(tick), -R * std::cos(tick)));

    const double theta = angle(shownValue());
    const CPoint p(R * std::sin(theta), -R * std::cos(theta));
    context->setFrameColor(palette.foreground);
    context->drawLine(CPoint(0, 0), p);

    context->setFillColor(palette.foreground);
    // A dot of radius halfArcWidth marks the pointer's tip on the arc.
    context->drawEllipse(CRect(p.x - halfArcWidth, p.y - halfArcWidth, p.x + halfArcWidth, p.y + halfArcWidth),
                         kDrawFilled);
    setDirty(false);
}

} // namespace VSTGUI
