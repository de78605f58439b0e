/*
 * Switches the frame colour of the kit's option menu between a resting colour and a hover colour
 * as the pointer enters and leaves. A cancelled gesture also returns it to the resting colour.
 */
#include "gui/optionmenu.hpp"

namespace VSTGUI {

OptionMenu::OptionMenu(const CRect& size_, IControlListener* listener_, int32_t tag_, const CColor& defaultColor,
                       const CColor& highlightColor)
    : COptionMenu(size_, listener_, tag_), defaultFrameColor(defaultColor), highlightFrameColor(highlightColor)
{
    setFrameColor(defaultFrameColor);
}

OptionMenu::OptionMenu(const CRect& size_, IControlListener* listener_, int32_t tag_, const Palette& palette)
    : OptionMenu(size_, listener_, tag_, palette.border, palette.highlightMain)
{
}

OptionMenu::OptionMenu(const OptionMenu& other)
    : IReference(), COptionMenu(other), defaultFrameColor(other.defaultFrameColor),
      highlightFrameColor(other.highlightFrameColor)
{
}

CMouseEventResult OptionMenu::onMouseEntered(CPoint&, const CButtonState&)
{
    setFrameColor(highlightFrameColor);
    return kMouseEventHandled;
}

CMouseEventResult OptionMenu::onMouseExited(CPoint&, const CButtonState&)
{
    setFrameColor(defaultFrameColor);
    return kMouseEventHandled;
}

CMouseEventResult OptionMenu::onMouseCancel()
{
    setFrameColor(defaultFrameColor);
    // The resting frame is set before the base class handles the cancel, so a cancelled gesture
    // never leaves the hover frame showing.
    return COptionMenu::onMouseCancel();
}

void OptionMenu::setDefaultFrameColor(const CColor& color)
{
    defaultFrameColor = color;
    // Applied at once even while the pointer is over the menu. The next exit sets the same colour
    // again.
    setFrameColor(color);
}

} // namespace VSTGUI
