/*
 * A push button that, on a left press, sends 0 to the host for each parameter from firstId to
 * lastId and then shows 0 on the controls bound to them. Its own value only drives the pressed
 * look and is never reported. Release on mouse up or cancel clears the pressed state, and exit
 * also clears the hover state. draw paints the box with a border that doubles in width under the
 * pointer and a highlightButton fill while pressed, then centres the label.
 */
#include "gui/panicbutton.hpp"

#include "gui/plugeditor.hpp"
#include "platform/vstgui/drawcontext.hpp"

namespace VSTGUI {

PanicButton::PanicButton(const CRect& size_, IControlListener* listener_, Steinberg::Vst::PlugEditor* editor_,
                         const std::string& label_, CFontDesc* fontId_, Palette& palette_)
    : CControl(size_, listener_, 0, nullptr), label(label_), editor(editor_), fontId(fontId_), palette(palette_)
{
}

PanicButton::PanicButton(const PanicButton& other)
    : IReference(), CControl(other), label(other.label), editor(other.editor), fontId(other.fontId),
      palette(other.palette), borderWidth(other.borderWidth), isPressed(other.isPressed),
      isMouseEntered(other.isMouseEntered)
{
    if (fontId)
        fontId->remember();
}

PanicButton::~PanicButton() noexcept
{
    if (fontId)
        fontId->forget();
}

CMouseEventResult PanicButton::onMouseDown(CPoint&, const CButtonState& buttons)
{
    // Any button state other than the left button alone goes unhandled.
    if (buttons.getButtonState() != kLButton)
        return kMouseEventNotHandled;
    isPressed = true;
    value = 1.0f; // the pressed look only: no listener, no edit of the button's own
    if (editor) {
        // Each id gets its own begin, change and end, so the host records one complete edit per
        // parameter. With no editor, nothing is sent.
        for (uint32_t id = firstId; id <= lastId; ++id) {
            editor->beginEdit(static_cast<int32_t>(id));
            editor->valueChanged(id, 0.0);
            editor->endEdit(static_cast<int32_t>(id));
        }
        // updateUI only redraws bound controls and sends nothing back, so the window shows 0
        // without a second round of edits.
        for (uint32_t id = firstId; id <= lastId; ++id)
            editor->updateUI(id, 0.0);
    }
    invalid();
    return kMouseEventHandled;
}

void PanicButton::release()
{
    if (!isPressed)
        return;
    isPressed = false;
    value = 0.0f;
    invalid();
}

CMouseEventResult PanicButton::onMouseUp(CPoint&, const CButtonState&)
{
    release();
    return kMouseEventHandled;
}

CMouseEventResult PanicButton::onMouseCancel()
{
    release();
    isMouseEntered = false;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult PanicButton::onMouseEntered(CPoint&, const CButtonState&)
{
    isMouseEntered = true;
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult PanicButton::onMouseExited(CPoint&, const CButtonState&)
{
    // Leaving while held drops the pressed look at once. A later mouse up then finds isPressed
    // false, so release does nothing.
    if (value == 1.0f)
        value = 0.0f;
    isPressed = false;
    isMouseEntered = false;
    invalid();
    return kMouseEventHandled;
}

void PanicButton::draw(CDrawContext* context)
{
    const double w = getWidth();
    const double h = getHeight();
    context->setDrawMode(kAntiAliasing);
    const CDrawContext::Transform transform(*context,
                                            CGraphicsTransform().translate(getViewSize().left, getViewSize().top));

    const double bw = isMouseEntered ? 2 * borderWidth : borderWidth;
    // The inset is half the stroke rounded toward zero, which keeps the stroke inside the view: bw
    // 2 gives d 1, and bw 1 gives d 0.
    const double d = static_cast<double>(static_cast<int64_t>(bw / 2));
    context->setFillColor(isPressed ? palette.highlightButton : palette.boxBackground);
    // The frame takes the highlight only when hovered and not pressed, because the pressed fill
    // already uses that colour.
    context->setFrameColor(isMouseEntered && !isPressed ? palette.highlightButton : palette.border);
    context->setLineWidth(bw);
    context->drawRect(CRect(d, d, w - d, h - d), kDrawFilledAndStroked);

    context->setFont(fontId, 0, -1);
    context->setFontColor(palette.foreground);
    context->drawString(label, CRect(0, 0, w, h), kCenterText, true);
    setDirty(false);
}

} // namespace VSTGUI
