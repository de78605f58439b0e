// The kit's slider with a frame that shows, in colour and width, when the pointer is over it.
#pragma once

#include "gui/palette.hpp"
#include "platform/vstgui/slider.hpp"

namespace VSTGUI {

class Slider : public CSlider {
public:
    // The frame starts with the default colour and width.
    Slider(const CRect& size, IControlListener* listener, int32_t tag, int32_t style,
           const CColor& defaultFrameColor, const CColor& highlightFrameColor, float defaultFrameWidth = 1.0f,
           float highlightFrameWidth = 2.0f);
    // Colours from a palette: border at rest, highlightMain under the pointer; widths 1 and 2.
    Slider(const CRect& size, IControlListener* listener, int32_t tag, int32_t style, const Palette& palette);
    Slider(const Slider& other);

    CView* newCopy() const override { return new Slider(*this); }
    CMouseEventResult onMouseCancel() override;
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;

    // The default setters show at once; the highlight ones from the next enter.
    void setDefaultFrameColor(const CColor& color);
    void setHighlightFrameColor(const CColor& color) { highlightFrameColor = color; }
    void setDefaultFrameWidth(float width);
    void setHighlightFrameWidth(float width) { highlightFrameWidth = width; }

    CColor defaultFrameColor;
    CColor highlightFrameColor;
    float defaultFrameWidth;
    float highlightFrameWidth;

protected:
    ~Slider() noexcept override = default;
};

} // namespace VSTGUI
