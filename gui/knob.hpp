// The value control of the rotary knobs and the number boxes, and the rotary knob.
#pragma once

#include "gui/palette.hpp"
#include "platform/vstgui/control.hpp"

namespace VSTGUI {

class KnobBase : public CControl {
public:
    KnobBase(const CRect& size, IControlListener* listener, int32_t tag, Palette& palette);
    KnobBase(const KnobBase&) = default;

    CView* newCopy() const override { return new KnobBase(*this); }
    void draw(CDrawContext*) override {}

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    // Ends a drag and puts back the value it started from (Escape).
    CMouseEventResult onMouseCancel() override;
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;
    using CControl::onWheel;

    double sensitivity = 0.004;
    double lowSensitivity = 0.0008;
    CLineStyle lineStyle{CLineStyle::kLineCapRound, CLineStyle::kLineJoinRound};
    double halfArcWidth = 4.0;
    double arcGap = 30.0;
    double defaultTickInnerRatio = 0.5;
    CPoint anchorPoint;
    bool isMouseDown = false;
    bool isMouseEntered = false;
    Palette& palette;
    // The value the current drag started from.
    float dragStartValue = 0;

protected:
    ~KnobBase() noexcept override = default;

    // The value and the default as drawn: a position 0..1 even when the number is not.
    float shownValue() const;
    float shownDefault() const;
    // The arc, the default tick, the value line and the dot, in arcColor for the arc and tick.
    void drawKnob(CDrawContext* context, const CColor& arcColor);
};

template <Pelmor::Style style>
class Knob : public KnobBase {
public:
    using KnobBase::KnobBase;
    Knob(const Knob&) = default;

    CView* newCopy() const override { return new Knob(*this); }
    void draw(CDrawContext* context) override
    {
        drawKnob(context, isMouseEntered ? palette.template highlight<style>() : palette.unfocused);
    }

protected:
    ~Knob() noexcept override = default;
};

} // namespace VSTGUI
