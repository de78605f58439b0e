// The bar graph that edits one parameter array: a vertical bar per element, edited with
// the pointer, the wheel and one-key tools, with four steps of undo.
#pragma once

#include "gui/arraycontrol.hpp"
#include "gui/barboxtools.hpp"
#include "gui/palette.hpp"
#include "parameters/scales.hpp"
#include "platform/vstgui/font.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace VSTGUI {

// No member depends on Scale: the box shows and edits normalized values only.
template <typename Scale> class BarBox : public ArrayControl {
public:
    // value and defaultValue are limited to 0..1 (a NaN becomes 0); the undo ring starts
    // as four copies of value, so undo never goes behind what the box was opened with.
    // The box keeps its own copy of the palette: it may be drawn after the editor is gone.
    BarBox(Steinberg::Vst::PlugEditor* editor, const CRect& size, std::vector<uint32_t> id,
           std::vector<double> value, std::vector<double> defaultValue, const Palette& palette);
    // Shares the editor link, so the copy forgets the editor when the original does.
    BarBox(const BarBox& other);

    CView* newCopy() const override { return new BarBox(*this); }
    void draw(CDrawContext* context) override;

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;
    using CView::onWheel;
    int32_t onKeyDown(VstKeyCode& keyCode) override;
    // Out of the frame, a gesture is over.
    bool removed(CView* parentView) override;

    // The shown stretch, as fractions of the array (each limited to 0..1).
    void setViewRange(double left, double right);
    // Records value as the newest undo snapshot.
    void pushUndo();
    // Records value when it differs from the newest snapshot: a change from the host, the
    // wheel or another window becomes a state that undo and redo can come back to.
    void keepOutsideChange();
    // Sets the bar under point (view-local) and sends it.
    void setValueFromPosition(const CPoint& point, const CButtonState& buttons);
    // Sets every bar on the line between two view-local points, (x0, y0) the earlier.
    void setValueFromLine(int32_t modifiers, double x0, double y0, double x1, double y1);
    void setValueFromLine(int32_t modifiers, const CPoint& from, const CPoint& to)
    {
        setValueFromLine(modifiers, from.x, from.y, to.x, to.y);
    }
    // The bar under a view-local position: none outside the shown bars.
    std::optional<size_t> pointedBar(const CPoint& point) const;

    float zeroLine = 0;
    int32_t indexOffset = 0;
    bool sendWhileDrawing = true;
    CFontDesc* indexFont = nullptr;
    CFontDesc* nameFont = nullptr;
    double borderWidth = 1.0;
    bool isMouseEntered = false;
    CPoint mousePosition{-1, -1};
    CPoint anchorPoint{-1, -1};
    int32_t indexL = 0;
    int32_t indexR = 0;
    int32_t nElement = 0;
    double sliderWidth = 0;
    double barGap = 1.0;
    std::string name;
    std::string hoverText;
    std::vector<std::string> barIndices;
    UndoRing undoValue;
    Palette palette;

protected:
    ~BarBox() noexcept override;

private:
    CMouseEventResult contextMenu(const CPoint& where);
    CPoint toLocal(const CPoint& where) const { return where - getViewSize().getTopLeft(); }
    double valueAt(double y) const;

    // A press of this box is under way; only then do moves with a button held edit.
    bool pressed = false;
};

extern template class BarBox<Corvane::LogScale<double>>;
extern template class BarBox<Corvane::LinearScale<double>>;

} // namespace VSTGUI
