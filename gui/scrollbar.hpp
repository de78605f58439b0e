// The thin bar under a bar graph that picks which stretch of its array is shown: a
// handle at each end of the range, the bar between them, right button for the whole
// array, the wheel to zoom.
#pragma once

#include "gui/palette.hpp"
#include "platform/vstgui/control.hpp"

#include <cstdint>

namespace VSTGUI {

// Everything but the bar box, so that the range arithmetic is written once.
class ScrollBarBase : public CControl {
public:
    enum class Part : uint8_t { none = 0, bar = 1, leftHandle = 2, rightHandle = 3 };

    ScrollBarBase(const CRect& size, IControlListener* listener, Palette& palette);

    // The part under a point given relative to the view's top-left corner.
    Part partAtPoint(const CPoint& local) const;

    void draw(CDrawContext* context) override;

    double zoomSensitivity = 0.05;
    double handleWidth = 10;
    double leftPos = 0;
    double rightPos = 1;
    int32_t grabOffset = 0;
    Part pointed = Part::none;
    Part grabbed = Part::none;
    Palette& palette;

protected:
    ScrollBarBase(const ScrollBarBase&) = default;
    ~ScrollBarBase() noexcept override = default;

    // press and drag answer whether the range changed; positions are view-local.
    bool press(const CPoint& local, const CButtonState& buttons);
    bool drag(const CPoint& local);
    void zoom(const CPoint& local, float distance);
    void release() { grabbed = Part::none; }
    void leave() { pointed = grabbed = Part::none; }
    // A cancelled drag lets go, or plain moves would keep scrolling.
    void cancel() { grabbed = Part::none; }

    CPoint toLocal(const CPoint& where) const { return where - getViewSize().getTopLeft(); }

private:
    // The smallest range, three handle widths, as a fraction of the array.
    double minimumRange() const;
};

// BoxPointer points at a bar box: setViewRange(left, right), remember and forget.
template <typename BoxPointer> class ScrollBar : public ScrollBarBase {
public:
    ScrollBar(const CRect& size, IControlListener* listener, BoxPointer barBox_, Palette& palette)
        : ScrollBarBase(size, listener, palette), barBox(barBox_)
    {
        if (barBox)
            barBox->remember();
    }
    ScrollBar(const ScrollBar& other) : IReference(), ScrollBarBase(other), barBox(other.barBox)
    {
        if (barBox)
            barBox->remember();
    }

    CView* newCopy() const override { return new ScrollBar(*this); }

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override
    {
        if (press(toLocal(where), buttons))
            showRange();
        invalid();
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseUp(CPoint&, const CButtonState&) override
    {
        release();
        invalid();
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState&) override
    {
        if (drag(toLocal(where)))
            showRange();
        invalid();
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseCancel() override
    {
        cancel();
        invalid();
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseExited(CPoint&, const CButtonState&) override
    {
        leave();
        invalid();
        return kMouseEventHandled;
    }
    bool onWheel(const CPoint& where, const CMouseWheelAxis&, const float& distance, const CButtonState&) override
    {
        zoom(toLocal(where), distance);
        showRange();
        invalid();
        return true;
    }
    using CView::onWheel;

    BoxPointer barBox;

protected:
    ~ScrollBar() noexcept override
    {
        if (barBox)
            barBox->forget();
    }

private:
    void showRange()
    {
        if (barBox)
            barBox->setViewRange(leftPos, rightPos);
    }
};

} // namespace VSTGUI
