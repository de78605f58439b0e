/*
 * Gives a view a float value held between a minimum and a maximum, with a normalized 0..1 form
 * mapped linearly onto that range. Begin and end edit calls nest through a counter, and only the
 * outermost pair reaches the listener and the frame. Dirty tracking compares the value with
 * oldValue, which setDirty either records or deliberately makes differ.
 */
#include "platform/vstgui/control.hpp"

#include "platform/vstgui/frame.hpp"

#include <algorithm>

namespace VSTGUI {

CControl::CControl(const CRect& size_, IControlListener* listener_, int32_t tag_, CBitmap*)
    : CView(size_), listener(listener_), tag(tag_)
{
}

// The edit counter is not copied, so the copy starts with no open edit.
CControl::CControl(const CControl& other)
    : IReference(), CView(other), listener(other.listener), tag(other.tag), oldValue(other.oldValue),
      defaultValue(other.defaultValue), value(other.value), vmin(other.vmin), vmax(other.vmax)
{
}

CControl::~CControl() noexcept = default;

void CControl::setValue(float newValue)
{
    // Sorting the two bounds keeps clamping valid when min is above max: with min 1 and max 0, lo
    // is 0 and hi is 1.
    const float lo = std::min(getMin(), getMax());
    const float hi = std::max(getMin(), getMax());
    // NaN compares false everywhere and would stick; it becomes the minimum.
    if (!(newValue >= lo))
        newValue = lo;
    else if (newValue > hi)
        newValue = hi;
    value = newValue;
}

void CControl::setValueNormalized(float normalized)
{
    if (!(normalized >= 0.f))
        normalized = 0.f;
    else if (normalized > 1.f)
        normalized = 1.f;
    // With min 20, max 100 and normalized 0.25, the value becomes 20 + 0.25 * 80 = 40.
    setValue(getMin() + normalized * getRange());
}

float CControl::getValueNormalized() const
{
    const float range = getRange();
    // An empty range returns 0 instead of dividing by zero.
    if (range == 0.f)
        return 0.f;
    return (value - getMin()) / range;
}

void CControl::bounceValue()
{
    const float lo = std::min(getMin(), getMax());
    const float hi = std::max(getMin(), getMax());
    if (!(value >= lo))
        value = lo;
    else if (value > hi)
        value = hi;
}

void CControl::valueChanged()
{
    if (listener)
        listener->valueChanged(this);
}

void CControl::beginEdit()
{
    // The counter rises on every call, but only the transition from 0 to 1 notifies anyone.
    if (editing++ > 0)
        return;
    if (listener)
        listener->controlBeginEdit(this);
    if (CFrame* frame = getFrame())
        frame->beginEdit(tag);
}

void CControl::endEdit()
{
    if (editing == 0)
        return; // an end without a begin is ignored rather than sent on
    if (--editing > 0)
        return;
    // Notifies the frame first and the listener last, the reverse of beginEdit. Two begins and one
    // end leave the counter at 1 and send nothing.
    if (CFrame* frame = getFrame())
        frame->endEdit(tag);
    if (listener)
        listener->controlEndEdit(this);
}

bool CControl::checkDefaultValue(CButtonState buttons)
{
    if (buttons.getButtonState() != kLButton || buttons.getModifierState() != kDefaultValueModifier)
        return false;
    if (getDefaultValue() != getValue()) {
        beginEdit();
        setValue(getDefaultValue());
        valueChanged();
        endEdit();
        setDirty();
    }
    return true;
}

bool CControl::isDirty() const { return oldValue != value || CView::isDirty(); }

void CControl::setDirty(bool state)
{
    CView::setDirty(state);
    if (state)
        oldValue = value != -1.f ? -1.f : 0.f;
    else
        oldValue = value;
}

} // namespace VSTGUI
