// A frame stand-in that paints a known picture and writes down every call the
// window system makes to it.
#pragma once

#include "platform/vstgui/drawcontext.hpp"
#include "platform/vstgui/platform.hpp"

#include <functional>
#include <vector>

namespace BrimlarkTest {

// One record per callback. Fields a kind does not use keep their defaults: buttons 0, X axis,
// distance 0 and an empty key.
struct Call {
    enum Kind { down, moved, up, exited, wheel, keyDown, keyUp } kind;
    VSTGUI::CPoint where;
    int32_t buttons = 0;
    VSTGUI::CMouseWheelAxis axis = VSTGUI::kMouseWheelAxisX;
    float distance = 0;
    VSTGUI::VstKeyCode key{};
};

// platformGetSize reports size. Mouse and wheel callbacks always count as handled, while keys
// answer with takesKeys.
class RecordingFrame : public VSTGUI::IPlatformFrameCallback {
public:
    explicit RecordingFrame(const VSTGUI::CRect& size_) : size(size_) {}

    VSTGUI::CRect size;
    // The whole frame in `background`, with `marker` painted over it.
    VSTGUI::CColor background{200, 30, 40};
    VSTGUI::CColor markerColor{20, 180, 60};
    VSTGUI::CRect marker{10, 10, 30, 30};
    std::vector<VSTGUI::CRect> drawn;
    std::vector<Call> calls;
    // Called after each drawing.
    std::function<void()> afterDraw;

    // Ignores rect when painting and fills the whole frame, so every redrawn pixel has a known
    // colour. Example: (20,20) lies inside marker and shows markerColor, while (50,50) shows
    // background. rect is still recorded, and afterDraw runs after the paint.
    void platformDrawRect(VSTGUI::CDrawContext& context, const VSTGUI::CRect& rect) override
    {
        drawn.push_back(rect);
        context.setFillColor(background);
        context.drawRect(size, VSTGUI::kDrawFilled);
        context.setFillColor(markerColor);
        context.drawRect(marker, VSTGUI::kDrawFilled);
        if (afterDraw)
            afterDraw();
    }
    VSTGUI::CMouseEventResult platformOnMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override
    {
        return record(Call::down, where, buttons);
    }
    VSTGUI::CMouseEventResult platformOnMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override
    {
        return record(Call::moved, where, buttons);
    }
    VSTGUI::CMouseEventResult platformOnMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override
    {
        return record(Call::up, where, buttons);
    }
    VSTGUI::CMouseEventResult platformOnMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override
    {
        return record(Call::exited, where, buttons);
    }
    bool platformOnMouseWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
                              const VSTGUI::CButtonState& buttons) override
    {
        // The wheel uses its own path because it needs axis and distance, and it always reports
        // the event as taken.
        Call call{Call::wheel, where, buttons};
        call.axis = axis;
        call.distance = distance;
        calls.push_back(call);
        return true;
    }
    bool platformOnKeyDown(VSTGUI::VstKeyCode& keyCode) override { return recordKey(Call::keyDown, keyCode); }
    bool platformOnKeyUp(VSTGUI::VstKeyCode& keyCode) override { return recordKey(Call::keyUp, keyCode); }
    const VSTGUI::CRect& platformGetSize() const override { return size; }
    bool platformPressWantsKeys() const override { return wantsKeys; }
    bool wantsKeys = true;
    // The answer to every key: false leaves it to the host.
    bool takesKeys = true;

    // Keeps the calls of one kind in the order they arrived.
    std::vector<Call> callsOf(Call::Kind kind) const
    {
        std::vector<Call> result;
        for (const Call& call : calls)
            if (call.kind == kind)
                result.push_back(call);
        return result;
    }

private:
    // The button state is stored as int32_t in the Call.
    VSTGUI::CMouseEventResult record(Call::Kind kind, const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons)
    {
        calls.push_back({kind, where, buttons});
        return VSTGUI::kMouseEventHandled;
    }
    bool recordKey(Call::Kind kind, const VSTGUI::VstKeyCode& key)
    {
        // Key calls carry no position, so where stays at its default.
        Call call{kind, {}, 0};
        call.key = key;
        calls.push_back(call);
        return takesKeys;
    }
};

} // namespace BrimlarkTest
