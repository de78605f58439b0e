// Sliders: the value follows the pointer along one axis.
#pragma once

#include "platform/vstgui/control.hpp"

#include <cstdint>

namespace VSTGUI {

class CSliderBase : public CControl {
public:
    enum Style : int32_t {
        kHorizontal = 1 << 0,
        kVertical = 1 << 1,
        kLeft = 1 << 2,   // horizontal: the minimum at the left
        kRight = 1 << 3,  // horizontal: the minimum at the right
        kTop = 1 << 4,    // vertical: the minimum at the top
        kBottom = 1 << 5, // vertical: the minimum at the bottom
    };

    CSliderBase(const CRect& size, IControlListener* listener, int32_t tag, int32_t style = kHorizontal | kLeft);
    CSliderBase(const CSliderBase& other);

    int32_t getStyle() const { return style; }
    void setStyle(int32_t newStyle) { style = newStyle; }
    bool isHorizontal() const { return !(style & kVertical); }
    // Shift divides the drag's step by this factor.
    void setZoomFactor(float factor) { zoomFactor = factor > 0 ? factor : 1; }
    float getZoomFactor() const { return zoomFactor; }
    // Fraction of the range one wheel notch moves.
    void setWheelInc(float increment) { wheelInc = increment; }
    float getWheelInc() const { return wheelInc; }

    // The normalized value that a point (parent coordinates) stands for, 0..1.
    float valueAtPoint(const CPoint& where) const;

    // A left press puts the value at the pointer and starts a drag inside one edit; a
    // Ctrl+left press resets to the default instead.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    // Puts back the value from before the drag and ends the edit.
    CMouseEventResult onMouseCancel() override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
    using CControl::onWheel;
    bool isDragging() const { return dragging; }

protected:
    ~CSliderBase() noexcept override;
    void setValueFromDrag(float normalized);

    int32_t style;
    float zoomFactor = 10;
    float wheelInc = 0.1f;
    bool dragging = false;
    float startValue = 0;
    CPoint lastPoint;
};

class CSlider : public CSliderBase {
public:
    enum DrawStyle : int32_t { kDrawFrame = 1 << 0, kDrawBack = 1 << 1, kDrawValue = 1 << 2 };

    CSlider(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1,
            int32_t style = kHorizontal | kLeft);
    CSlider(const CSlider& other);
    CView* newCopy() const override { return new CSlider(*this); }
    void draw(CDrawContext* context) override;

    // Each setter redraws only when the setting changes.
    void setFrameWidth(CCoord width);
    CCoord getFrameWidth() const { return frameWidth; }
    void setFrameColor(const CColor& color);
    CColor getFrameColor() const { return frameColor; }
    void setBackColor(const CColor& color);
    CColor getBackColor() const { return backColor; }
    void setValueColor(const CColor& color);
    CColor getValueColor() const { return valueColor; }
    void setDrawStyle(int32_t newStyle);
    int32_t getDrawStyle() const { return drawStyle; }

protected:
    ~CSlider() noexcept override;

private:
    CCoord frameWidth = 1;
    CColor frameColor{0, 0, 0, 255};
    CColor backColor{255, 255, 255, 255};
    CColor valueColor{127, 127, 127, 255};
    int32_t drawStyle = kDrawFrame | kDrawBack | kDrawValue;
};

} // namespace VSTGUI
