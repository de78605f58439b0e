/*
 * A bar-graph editor in which each bar is one normalized parameter value between 0 and 1. Left
 * drags draw straight lines across bars from the last pointer position, shift drags set single
 * bars, and middle drags draw from the press point. The wheel nudges one bar, and keys apply tools
 * or undo and redo. A release or cancel sends every value and pushes an undo snapshot. Before each
 * edit, keepOutsideChange snapshots any values the host changed in between, so they can be
 * returned to. draw paints the range set by setViewRange, the hover readout and the zero line.
 */
#include "gui/barbox.hpp"

#include "gui/plugeditor.hpp"
#include "platform/vst3/controllerinterfaces.hpp"
#include "platform/vstgui/frame.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

namespace VSTGUI {

namespace {

// Values from the host end up sent back to it: a NaN must not survive.
std::vector<double> limited(std::vector<double> values)
{
    for (double& v : values)
        v = clamp01(v);
    return values;
}

uint32_t freshSeed()
{
    // std::random_device may throw where no source is available; the clock count, cut to 32 bits,
    // then seeds instead.
    try {
        std::random_device device("default");
        return device();
    } catch (...) {
        return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
}

} // namespace

// Values and defaults are clamped before the base stores them. undoValue is seeded with the
// stored, clamped values, which keepOutsideChange later compares against. Index labels are
// formatted once here, each number shifted by indexOffset.
template <typename Scale>
BarBox<Scale>::BarBox(Steinberg::Vst::PlugEditor* editor_, const CRect& size_, std::vector<uint32_t> id_,
                      std::vector<double> value_, std::vector<double> defaultValue_, const Palette& palette_)
    : ArrayControl(editor_, size_, std::move(id_), limited(std::move(value_)), limited(std::move(defaultValue_))),
      undoValue(value), palette(palette_)
{
    setWantsFocus(true);
    barIndices.reserve(value.size());
    char text[32];
    for (size_t i = 0; i < value.size(); ++i) {
        std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(i + indexOffset));
        barIndices.emplace_back(text);
    }
    setViewRange(0, 1);
    indexFont = new CFontDesc("sans-serif", 10, kBoldFace);
    nameFont = new CFontDesc("sans-serif", 24, kNormalFace);
}

// The copy shares both fonts and takes a reference on each, so each copy's destructor gives back
// only its own.
template <typename Scale>
BarBox<Scale>::BarBox(const BarBox& other)
    : IReference(), ArrayControl(other), zeroLine(other.zeroLine), indexOffset(other.indexOffset),
      sendWhileDrawing(other.sendWhileDrawing), indexFont(other.indexFont), nameFont(other.nameFont),
      borderWidth(other.borderWidth), isMouseEntered(other.isMouseEntered), mousePosition(other.mousePosition),
      anchorPoint(other.anchorPoint), indexL(other.indexL), indexR(other.indexR), nElement(other.nElement),
      sliderWidth(other.sliderWidth), barGap(other.barGap), name(other.name), hoverText(other.hoverText),
      barIndices(other.barIndices), undoValue(other.undoValue), palette(other.palette)
{
    indexFont->remember();
    nameFont->remember();
}

template <typename Scale> BarBox<Scale>::~BarBox() noexcept
{
    indexFont->forget();
    nameFont->forget();
}

// Example: 32 values with left 0.25 and right 0.75 give bars 8 up to but not including 24, so
// nElement is 16. On a box 320 wide, each bar is then 20 wide with a gap of 2. A right below left
// shows no bars and leaves sliderWidth at the full width.
template <typename Scale> void BarBox<Scale>::setViewRange(double left, double right)
{
    left = clamp01(left);
    right = clamp01(right);
    const double n = static_cast<double>(value.size());
    indexL = static_cast<int32_t>(left * n);
    indexR = static_cast<int32_t>(right * n);
    nElement = indexL <= indexR ? indexR - indexL : 0;
    sliderWidth = nElement > 0 ? getWidth() / nElement : getWidth();
    barGap = sliderWidth <= 4 ? 1 : 2;
    invalid();
}

template <typename Scale> void BarBox<Scale>::pushUndo() { undoValue.push(value); }

// A change from the host since the last snapshot becomes its own undo step, so undo after the next
// edit returns to the host's values rather than to older ones.
template <typename Scale> void BarBox<Scale>::keepOutsideChange()
{
    if (value != undoValue.snapshots().back())
        pushUndo();
}

template <typename Scale> std::optional<size_t> BarBox<Scale>::pointedBar(const CPoint& point) const
{
    // Checked before any conversion: left of the box (the initial (-1, -1) too) is no bar.
    if (!(point.x >= 0))
        return std::nullopt;
    // With bars 20 wide starting at bar 8, x = 45 gives 10.25, which is bar 10.
    const double bar = point.x / sliderWidth + indexL;
    // Zoomed in, right of the box lie bars that are not shown.
    if (!(bar >= 0) || !(bar < indexR) || !(bar < static_cast<double>(value.size())))
        return std::nullopt;
    return static_cast<size_t>(bar);
}

// The top of the box is 1 and the bottom 0: a y at a quarter of the height gives 0.75.
template <typename Scale> double BarBox<Scale>::valueAt(double y) const { return clamp01(1 - y / getHeight()); }

template <typename Scale> void BarBox<Scale>::setValueFromPosition(const CPoint& point, const CButtonState& buttons)
{
    const auto k = pointedBar(point);
    if (!k)
        return;
    // Control-click resets the bar to its default; only this one bar is sent, and at once.
    value[*k] = (buttons & kControl) ? clamp01(defaultValue[*k]) : valueAt(point.y);
    updateValueAt(*k);
    invalid();
}

template <typename Scale>
void BarBox<Scale>::setValueFromLine(int32_t modifiers, double x0, double y0, double x1, double y1)
{
    // Endpoints are ordered left to right so the bar range can be walked upward.
    const bool swap = x1 < x0;
    const double xL = swap ? x1 : x0;
    const double xR = swap ? x0 : x1;
    const float yL = static_cast<float>(swap ? y1 : y0);
    const float yR = static_cast<float>(swap ? y0 : y1);
    const auto leftBar = pointedBar(CPoint(xL, yL));
    const auto rightBar = pointedBar(CPoint(xR, yR));
    if (!leftBar || !rightBar)
        return; // a line leaving the array is dropped whole
    const size_t left = *leftBar;
    const size_t right = *rightBar;
    const bool reset = (modifiers & kControl) != 0;

    // When both ends fall on one bar, it takes the middle of the two heights.
    if (left == right) {
        value[left] = reset ? clamp01(defaultValue[left]) : valueAt((yL + yR) / 2.0f);
        updateValueAt(left);
        invalid();
        return;
    }
    if (reset) {
        for (size_t i = left; i <= right; ++i)
            value[i] = clamp01(defaultValue[i]);
    } else {
        value[left] = valueAt(yL);
        value[right] = valueAt(yR);
        // Each bar between samples the line at the middle of its share of the height.
        const double xa = (left + 1) * sliderWidth;
        const double xb = right * sliderWidth;
        // The slope runs over the span of the bars in between, not between the pointer positions,
        // so those bars share the height difference evenly. For example, left 2, right 5, yL 0 and
        // yR 30 give a step of 15, and bars 3 and 4 take heights 7.5 and 22.5. With no bar in
        // between, the fallback slope goes unused, since the loop does not run.
        const float slope = std::abs(xb - xa) < 1e-5 ? static_cast<float>((yR - yL) / (xR - xL))
                                                     : static_cast<float>((yR - yL) / (xb - xa));
        const float step = slope * static_cast<float>(sliderWidth);
        float y = yL + step / 2;
        for (size_t j = left + 1; j < right; ++j) {
            value[j] = valueAt(y);
            y += step;
        }
    }
    // Otherwise the drawn values reach the host only on release or cancel.
    if (sendWhileDrawing)
        updateValue();
    invalid();
}

template <typename Scale> CMouseEventResult BarBox<Scale>::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (buttons.getButtonState() == kRButton)
        return contextMenu(where);
    // Runs before the press changes any value, so host changes made since the last snapshot stay
    // apart from this stroke.
    keepOutsideChange();
    mousePosition = anchorPoint = toLocal(where);
    pressed = true;
    setValueFromPosition(mousePosition, buttons);
    return kMouseEventHandled;
}

template <typename Scale> CMouseEventResult BarBox<Scale>::contextMenu(const CPoint& where)
{
    using namespace Steinberg;
    Vst::EditController* controller = editor ? editor->getController() : nullptr;
    Vst::IComponentHandler* handler = controller ? controller->getComponentHandler() : nullptr;
    if (!handler)
        return kMouseEventNotHandled;
    // queryInterface hands back a reference, which is given back below whether or not a menu
    // opened; a press on no bar also opens no menu.
    Vst::IComponentHandler3* handler3 = nullptr;
    if (handler->queryInterface(Vst::IComponentHandler3::iid, reinterpret_cast<void**>(&handler3)) != kResultOk ||
        !handler3)
        return kMouseEventNotHandled;
    mousePosition = toLocal(where);
    CMouseEventResult result = kMouseEventNotHandled;
    if (const auto k = pointedBar(mousePosition)) {
        if (Vst::IContextMenu* menu = handler3->createContextMenu(static_cast<IPlugView*>(editor), &id[*k])) {
            CPoint at = where;
            localToFrame(at);
            menu->popup(static_cast<UCoord>(at.x), static_cast<UCoord>(at.y));
            menu->release();
            // The host's menu took the release: holding the press now would send the next
            // click, wherever it lands, to this box.
            result = kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
    }
    handler3->release();
    return result;
}

template <typename Scale> CMouseEventResult BarBox<Scale>::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    // The hover highlight follows the pointer even without a press.
    mousePosition = toLocal(where);
    invalid();
    if (!pressed)
        return kMouseEventNotHandled;
    const int32_t modifiers = buttons.getModifierState();
    switch (buttons.getButtonState()) {
    case kLButton:
        if (buttons & kShift)
            setValueFromPosition(mousePosition, buttons);
        else
            setValueFromLine(modifiers, anchorPoint, mousePosition);
        // The anchor moves with the pointer, so successive moves chain into a polyline.
        anchorPoint = mousePosition;
        return kMouseEventHandled;
    case kMButton:
        // The anchor stays at the press point, so each move redraws one line from there to the
        // pointer.
        setValueFromLine(modifiers, anchorPoint, mousePosition);
        return kMouseEventHandled;
    default:
        return kMouseEventNotHandled;
    }
}

template <typename Scale> CMouseEventResult BarBox<Scale>::onMouseUp(CPoint&, const CButtonState&)
{
    pressed = false;
    // Each stroke ends as one undo step holding everything it drew.
    updateValue();
    pushUndo();
    return kMouseEventHandled;
}

template <typename Scale> CMouseEventResult BarBox<Scale>::onMouseCancel()
{
    // As a release: what the stroke drew may not have reached the host yet.
    if (pressed) {
        pressed = false;
        updateValue();
        pushUndo();
    }
    invalid();
    return kMouseEventHandled;
}

template <typename Scale> bool BarBox<Scale>::removed(CView* parentView)
{
    // No release can come once out of the frame. The frame has already ended a gesture
    // under way (it cancels the pressed view before letting it go), unless the frame is
    // being destroyed, when nothing may reach the host any more.
    pressed = false;
    return ArrayControl::removed(parentView);
}

template <typename Scale> CMouseEventResult BarBox<Scale>::onMouseEntered(CPoint&, const CButtonState&)
{
    isMouseEntered = true;
    invalid();
    return kMouseEventHandled;
}

template <typename Scale> CMouseEventResult BarBox<Scale>::onMouseExited(CPoint&, const CButtonState&)
{
    isMouseEntered = false;
    invalid();
    return kMouseEventHandled;
}

template <typename Scale>
bool BarBox<Scale>::onWheel(const CPoint&, const CMouseWheelAxis& axis, const float& distance, const CButtonState&)
{
    if (axis != kMouseWheelAxisY || distance == 0)
        return false;
    // Uses the last position seen by a mouse move, not the wheel event's point. A distance of 1
    // adds 0.01, clamped to 0..1.
    const auto k = pointedBar(mousePosition);
    if (!k)
        return false;
    value[*k] = clamp01(value[*k] + distance * 0.01f);
    updateValueAt(*k);
    invalid();
    return true;
}

template <typename Scale> int32_t BarBox<Scale>::onKeyDown(VstKeyCode& keyCode)
{
    // -1 leaves the key to others and 1 marks it handled; keys act only while the pointer is over
    // the box.
    if (!isMouseEntered)
        return -1;
    const auto key = barKeyFor(keyCode.character, keyCode.modifier);
    if (!key)
        return -1;
    keepOutsideChange();
    if (key->tool == BarTool::undo || key->tool == BarTool::redo) {
        // Undo and redo send the restored values but push nothing, so the history is walked rather
        // than added to.
        value = key->tool == BarTool::undo ? undoValue.undo() : undoValue.redo();
        updateValue();
        invalid();
        return 1;
    }
    // With no bar under the pointer, the tool gets value.size(), one past the last bar. Only
    // random tools get a fresh seed; the others get 0.
    const size_t k = pointedBar(mousePosition).value_or(value.size());
    const uint32_t seed = isRandomTool(key->tool) ? freshSeed() : 0;
    applyBarTool(*key, value, defaultValue, k, zeroLine, seed);
    invalid();
    updateValue();
    pushUndo();
    return 1;
}

template <typename Scale> void BarBox<Scale>::draw(CDrawContext* context)
{
    context->setDrawMode(kAntiAliasing);
    // Everything below is drawn in box-local coordinates, with the origin at the box's top-left
    // corner.
    CDrawContext::Transform transform(*context, CGraphicsTransform().translate(getViewSize().getTopLeft()));
    const double w = getWidth();
    const double h = getHeight();
    const size_t n = value.size();
    char text[64];

    context->setFillColor(palette.boxBackground);
    context->drawRect(CRect(0, 0, w, h), kDrawFilled);

    context->setFillColor(palette.highlightMain);
    // Each bar is filled between the zero line and its value, whichever is higher, so values below
    // the zero line hang down from it.
    const double zeroY = static_cast<float>(h * (1 - zeroLine));
    for (int32_t i = indexL; i < indexR; ++i) {
        const double top = h - value[i] * h;
        const double x = (i - indexL) * sliderWidth;
        context->drawRect(CRect(x, std::min(zeroY, top), x + sliderWidth - barGap, std::max(zeroY, top)),
                          kDrawFilled);
    }

    context->setFont(indexFont);
    context->setFontColor(palette.foreground);
    // Index labels are drawn only on bars at least 8 wide.
    if (sliderWidth >= 8) {
        for (int32_t i = indexL; i < indexR; ++i) {
            const double x = (i - indexL) * sliderWidth;
            context->drawString(barIndices[i], CRect(x, h - 16, x + sliderWidth - barGap, h - 4), kCenterText, true);
        }
    }
    // A zoomed view shows the first visible index at the top left.
    if (static_cast<size_t>(nElement) != n) {
        context->setFontColor(palette.overlay);
        std::snprintf(text, sizeof text, "<- #%d", indexL);
        context->drawString(text, CRect(2, 2, 120, 30), kLeftText, true);
    }

    context->setLineWidth(borderWidth);
    context->setFrameColor(palette.border);
    context->drawRect(CRect(0, 0, w, h), kDrawStroked);

    context->setFont(nameFont);
    context->setFontColor(palette.overlay);
    if (isMouseEntered) {
        // Since w divided by nElement is sliderWidth, this picks the same bar as pointedBar, but
        // it is bounded by the array's length rather than by indexR.
        const double hovered = std::floor(nElement * mousePosition.x / w + indexL);
        if (hovered >= 0 && hovered < static_cast<double>(n)) {
            const auto k = static_cast<size_t>(hovered);
            const double x = (static_cast<double>(k) - indexL) * sliderWidth;
            context->setFillColor(palette.overlayHighlight);
            context->drawRect(CRect(x, 0, x + sliderWidth, h), kDrawFilled);
            std::snprintf(text, sizeof text, "#%lu: %f", static_cast<unsigned long>(k + indexOffset), value[k]);
            hoverText = text;
            context->drawString(hoverText, CRect(0, 0, w, h), kCenterText, true);
        }
    } else {
        context->drawString(name, CRect(0, 0, w, h), kCenterText, true);
    }

    context->setFrameColor(palette.overlay);
    context->setLineWidth(1);
    // The zero line is drawn last, over the bars and the text.
    const double lineY = h - zeroLine * h;
    context->drawLine(CPoint(0, lineY), CPoint(w, lineY));
    setDirty(false);
}

// Only these two scales are instantiated, since the member definitions live in this file.
template class BarBox<Corvane::LogScale<double>>;
template class BarBox<Corvane::LinearScale<double>>;

} // namespace VSTGUI
