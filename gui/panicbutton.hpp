// The "Panic!" button: one left click sets the six multipliers to 0, so that nothing
// in the reverb recirculates.
#pragma once

#include "gui/palette.hpp"
#include "platform/vstgui/control.hpp"
#include "platform/vstgui/font.hpp"

#include <string>

namespace Steinberg::Vst {
class PlugEditor;
}

namespace VSTGUI {

class PanicButton : public CControl {
public:
    // The editor owns the button through its frame, so the button does not hold the
    // editor: a counted reference would keep the editor alive through its own frame.
    // Takes over the caller's reference on fontId.
    PanicButton(const CRect& size, IControlListener* listener, Steinberg::Vst::PlugEditor* editor,
                const std::string& label, CFontDesc* fontId, Palette& palette);
    PanicButton(const PanicButton& other);

    CView* newCopy() const override { return new PanicButton(*this); }
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;

    // The parameters a click sets to 0: the delay-time and the five feedback multipliers.
    static constexpr uint32_t firstId = 852;
    static constexpr uint32_t lastId = 857;

    std::string label;
    Steinberg::Vst::PlugEditor* editor;
    CFontDesc* fontId;
    Palette& palette;
    double borderWidth = 1.0;
    bool isPressed = false;
    bool isMouseEntered = false;

protected:
    ~PanicButton() noexcept override;

private:
    void release();
};

} // namespace VSTGUI
