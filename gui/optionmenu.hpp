// The kit's option menu with a frame that shows when the pointer is over it.
#pragma once

#include "gui/palette.hpp"
#include "platform/vstgui/optionmenu.hpp"

namespace VSTGUI {

class OptionMenu : public COptionMenu {
public:
    // The frame starts in defaultFrameColor.
    OptionMenu(const CRect& size, IControlListener* listener, int32_t tag, const CColor& defaultFrameColor,
               const CColor& highlightFrameColor);
    // Colours from a palette: border at rest, highlightMain under the pointer.
    OptionMenu(const CRect& size, IControlListener* listener, int32_t tag, const Palette& palette);
    OptionMenu(const OptionMenu& other);

    CView* newCopy() const override { return new OptionMenu(*this); }
    CMouseEventResult onMouseCancel() override;
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;

    // Shows at once, also under the pointer.
    void setDefaultFrameColor(const CColor& color);
    // Shows from the next time the pointer enters.
    void setHighlightFrameColor(const CColor& color) { highlightFrameColor = color; }

    CColor defaultFrameColor;
    CColor highlightFrameColor;

protected:
    ~OptionMenu() noexcept override = default;
};

} // namespace VSTGUI
