/*
 * A CSlider whose frame colour and width switch between a default pair and a highlight pair as the
 * pointer enters and leaves. Both pairs are stored, and the constructor applies the default pair.
 * Entering, leaving or cancelling applies one pair again; cancel then hands on to the base
 * slider's own handling.
 */
#include "gui/slider.hpp"

namespace VSTGUI {

Slider::Slider(const CRect& size_, IControlListener* listener_, int32_t tag_, int32_t style_,
               const CColor& defaultColor, const CColor& highlightColor, float defaultWidth, float highlightWidth)
    : CSlider(size_, listener_, tag_, style_), defaultFrameColor(defaultColor), highlightFrameColor(highlightColor),
      defaultFrameWidth(defaultWidth), highlightFrameWidth(highlightWidth)
{
    setFrameWidth(defaultFrameWidth);
    setFrameColor(defaultFrameColor);
}

// Delegates with the palette's two colours, leaving both widths at their declared defaults.
Slider::Slider(const CRect& size_, IControlListener* listener_, int32_t tag_, int32_t style_, const Palette& palette)
    : Slider(size_, listener_, tag_, style_, palette.border, palette.highlightMain)
{
}

Slider::Slider(const Slider& other)
    : IReference(), CSlider(other), defaultFrameColor(other.defaultFrameColor),
      highlightFrameColor(other.highlightFrameColor), defaultFrameWidth(other.defaultFrameWidth),
      highlightFrameWidth(other.highlightFrameWidth)
{
}

CMouseEventResult Slider::onMouseEntered(CPoint&, const CButtonState&)
{
    setFrameWidth(static_cast<double>(highlightFrameWidth));
    setFrameColor(highlightFrameColor);
    return kMouseEventHandled;
}

CMouseEventResult Slider::onMouseExited(CPoint&, const CButtonState&)
{
    setFrameWidth(static_cast<double>(defaultFrameWidth));
    setFrameColor(defaultFrameColor);
    return kMouseEventHandled;
}

// Restores the default look, as leaving does, before the base handles the cancel.
CMouseEventResult Slider::onMouseCancel()
{
    setFrameWidth(static_cast<double>(defaultFrameWidth));
    setFrameColor(defaultFrameColor);
    return CSliderBase::onMouseCancel();
}

void Slider::setDefaultFrameColor(const CColor& color)
{
    defaultFrameColor = color;
    setFrameColor(color);
}

void Slider::setDefaultFrameWidth(float width)
{
    defaultFrameWidth = width;
    setFrameWidth(static_cast<double>(width));
}

} // namespace VSTGUI
