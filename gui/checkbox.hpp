// An on/off box for a switch parameter, with an optional text to its right.
#pragma once

#include "gui/palette.hpp"
#include "platform/vstgui/control.hpp"
#include "platform/vstgui/drawcontext.hpp"
#include "platform/vstgui/font.hpp"

#include <string>

namespace VSTGUI {

template <Pelmor::Style style>
class CheckBox : public CControl {
public:
    // Takes over the caller's reference on fontId_.
    CheckBox(const CRect& size, IControlListener* listener, int32_t tag, const std::string& label_,
             CFontDesc* fontId_, Palette& palette_)
        : CControl(size, listener, tag, nullptr), label(label_), fontId(fontId_), palette(palette_)
    {
    }
    // The copy shares fontId and refers to the same palette. Because the palette is held by
    // reference, it must outlive the box and every copy of it.
    CheckBox(const CheckBox& other)
        : IReference(), CControl(other), label(other.label), drawBackground(other.drawBackground),
          boxSize(other.boxSize), lineWidth(other.lineWidth), textSize(other.textSize), align(other.align),
          fontId(other.fontId), palette(other.palette), isMouseEntered(other.isMouseEntered)
    {
        // Each copy holds its own reference on the font, which the destructor releases.
        if (fontId)
            fontId->remember();
    }

    CView* newCopy() const override { return new CheckBox(*this); }

    // Where the text starts follows the font size; stored in single precision, never below 0.
    void setTextSize(double size)
    {
        const float s = static_cast<float>(size);
        textSize = s > 0.f ? s : 0.f;
    }

    CMouseEventResult onMouseDown(CPoint&, const CButtonState& buttons) override
    {
        // Any button state other than the left button alone is left to other handlers.
        if (buttons.getButtonState() != kLButton)
            return kMouseEventNotHandled;
        beginEdit();
        // Any nonzero value, including one between the ends sent by the host, switches off. Only 0
        // switches on.
        value = value == 0.f ? 1.f : 0.f;
        // The host receives begin, change and end as one complete gesture within this single
        // click.
        valueChanged();
        endEdit();
        invalid();
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseCancel() override { return hover(false); }
    CMouseEventResult onMouseEntered(CPoint&, const CButtonState&) override { return hover(true); }
    CMouseEventResult onMouseExited(CPoint&, const CButtonState&) override { return hover(false); }

    void draw(CDrawContext* context) override
    {
        const double w = getWidth();
        const double h = getHeight();
        // The box is centred vertically. With height 20 and boxSize 10, it spans y 5..15 and x
        // 2..12.
        const double c = h / 2;
        context->setDrawMode(kAntiAliasing);
        // Moves the origin to the view's corner, so every rectangle below is in view-local
        // coordinates.
        const CDrawContext::Transform transform(
            *context, CGraphicsTransform().translate(getViewSize().left, getViewSize().top));

        if (drawBackground) {
            context->setFillColor(palette.background);
            context->drawRect(CRect(0, 0, w, h), kDrawFilled);
        }

        // The hover colour depends on the style template argument, so one palette serves every
        // style.
        const CColor& hoverColor = palette.template highlight<style>();
        context->setFillColor(palette.boxBackground);
        context->setFrameColor(isMouseEntered ? hoverColor : palette.border);
        context->setLineWidth(lineWidth);
        context->drawRect(CRect(2, c - boxSize / 2, 2 + boxSize, c + boxSize / 2), kDrawFilledAndStroked);

        // Any value but 0 is on: the host may send numbers between the two.
        if (value != 0.f) {
            // The mark is inset 2 pixels on each side. With boxSize 10 it is a 6-pixel square at
            // (4, c - 3).
            const double inner = boxSize - 4;
            const CPoint corner(2 + (boxSize - inner) / 2, c - inner / 2);
            context->setFillColor(isMouseEntered ? hoverColor : palette.foreground);
            context->drawRect(CRect(corner.x, corner.y, corner.x + inner, corner.y + inner), kDrawFilled);
        }

        if (!label.empty()) {
            context->setFont(fontId, 0, -1);
            context->setFontColor(palette.foreground);
            // The text starts half a text size past the box: 10 + 14 / 2 = 17 with the defaults.
            context->drawString(label, CRect(boxSize + textSize / 2, 0, w, h), align, true);
        }
        // Marks the view as drawn, so it is not redrawn until something invalidates it.
        setDirty(false);
    }

    std::string label;
    bool drawBackground = false;
    double boxSize = 10.0;
    double lineWidth = 2.0;
    double textSize = 14.0;
    CHoriTxtAlign align = kLeftText;
    CFontDesc* fontId;
    // A reference, not a copy: colour changes made to the editor's palette show on the next draw.
    Palette& palette;
    bool isMouseEntered = false;

protected:
    ~CheckBox() noexcept override
    {
        if (fontId)
            fontId->forget();
    }

private:
    // Shared by enter, exit and cancel. Cancel clears the hover state just as exit does.
    CMouseEventResult hover(bool entered)
    {
        isMouseEntered = entered;
        invalid();
        return kMouseEventHandled;
    }
};

} // namespace VSTGUI
