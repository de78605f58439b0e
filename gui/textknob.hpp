// A number box: a parameter's plain value as text, edited like a knob, with a
// middle-click cycle through bottom, middle and top, and the key "t".
#pragma once

#include "gui/knob.hpp"
#include "platform/vstgui/drawcontext.hpp"
#include "platform/vstgui/font.hpp"

#include <cmath>
#include <cstdint>
#include <ios>
#include <sstream>
#include <string>

namespace VSTGUI {

// The text a number box shows for a plain value: in dB when asked, cut to an integer
// at precision 0, with the offset added, in fixed notation.
inline std::string knobValueText(double mapped, bool isDecibel, int32_t precision, int32_t offset)
{
    double shown = isDecibel ? 20 * std::log10(mapped) : mapped;
    if (precision == 0)
        shown = std::floor(shown);
    std::ostringstream stream;
    stream.setf(std::ios::fixed, std::ios::floatfield);
    stream.precision(precision < 0 ? 0 : precision);
    stream << offset + shown;
    return stream.str();
}

template <typename Scale, Pelmor::Style style>
class TextKnob : public KnobBase {
public:
    // Takes over the caller's reference on fontId; scale must outlive the box.
    TextKnob(const CRect& size, IControlListener* listener, int32_t tag, CFontDesc* fontId_, Palette& palette,
             const Scale& scale_, bool isDecibel_)
        : KnobBase(size, listener, tag, palette), fontId(fontId_), scale(scale_), isDecibel(isDecibel_)
    {
        setWantsFocus(true);
        sensitivity = 0.002f;
        lowSensitivity = 0.0002f;
    }
    TextKnob(const TextKnob& other)
        : IReference(), KnobBase(other), offset(other.offset), borderWidth(other.borderWidth),
          precision(other.precision), fontId(other.fontId), scale(other.scale), isDecibel(other.isDecibel),
          text(other.text)
    {
        if (fontId)
            fontId->remember();
    }

    CView* newCopy() const override { return new TextKnob(*this); }

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override
    {
        if (buttons.getButtonState() == kLButton)
            return KnobBase::onMouseDown(where, buttons);
        if (buttons.getButtonState() != kMButton)
            return kMouseEventNotHandled;
        beginEdit();
        if (value >= getMax()) {
            value = getMin();
        } else {
            const double half = (double(getMax()) - getMin()) * 0.5;
            value = half > value ? static_cast<float>(half) : getMax();
        }
        bounceValue();
        if (value != getOldValue())
            valueChanged();
        endEdit();
        if (isDirty())
            invalid();
        // The step is done within the press: no moves or release are wanted.
        return kMouseEventNotHandled;
    }

    int32_t onKeyDown(VstKeyCode& keyCode) override
    {
        // Held focus is enough: the pointer and the modifiers play no part.
        if (keyCode.character != 't')
            return -1;
        beginEdit();
        value = value > getMin() ? getMin() : getMax();
        bounceValue();
        valueChanged();
        endEdit();
        invalid();
        return 1;
    }

    // The text for the value held now.
    std::string valueText() const
    {
        return knobValueText(static_cast<double>(scale.map(shownValue())), isDecibel, precision, offset);
    }

    void draw(CDrawContext* context) override
    {
        const double w = getWidth();
        const double h = getHeight();
        context->setDrawMode(kAntiAliasing);
        const CDrawContext::Transform transform(
            *context, CGraphicsTransform().translate(getViewSize().left, getViewSize().top));

        context->setFrameColor(isMouseEntered ? palette.template highlight<style>() : palette.border);
        context->setFillColor(palette.boxBackground);
        context->setLineWidth(borderWidth);
        context->drawRect(CRect(0, 0, w, h), kDrawFilledAndStroked);

        context->setFont(fontId, 0, -1);
        context->setFontColor(palette.foreground);
        text = valueText();
        context->drawString(text, CRect(0, 0, w, h), kCenterText, true);
        setDirty(false);
    }

    int32_t offset = 0;
    float borderWidth = 1.0f;
    int32_t precision = 0;
    CFontDesc* fontId;
    const Scale& scale;
    bool isDecibel;
    std::string text;

protected:
    ~TextKnob() noexcept override
    {
        if (fontId)
            fontId->forget();
    }
};

} // namespace VSTGUI
