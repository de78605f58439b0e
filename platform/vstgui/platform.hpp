// The seam between the window kit and the window system: the frame talks to its
// window only through IPlatformFrame, and the window system reports to the frame
// only through IPlatformFrameCallback. Timers cross the same seam.
#pragma once

#include "platform/vstgui/events.hpp"
#include "platform/vstgui/geometry.hpp"

#include <cstdint>
#include <memory>

namespace VSTGUI {

class CDrawContext;

enum class PlatformType : int32_t {
    kHWND,
    kWindowRef,
    kNSView,
    kUIView,
    kHWNDTopLevel,
    kX11EmbedWindowID,
    kDefaultNative = -1,
};

// Window-system specific settings handed to CFrame::open (X11::FrameConfig on Linux).
class IPlatformFrameConfig {
public:
    virtual ~IPlatformFrameConfig() = default;
};

// Implemented by CFrame; called by the window system on the user-interface thread.
// Positions are in frame coordinates.
class IPlatformFrameCallback {
public:
    virtual void platformDrawRect(CDrawContext& context, const CRect& rect) = 0;
    virtual CMouseEventResult platformOnMouseDown(CPoint& where, const CButtonState& buttons) = 0;
    virtual CMouseEventResult platformOnMouseMoved(CPoint& where, const CButtonState& buttons) = 0;
    virtual CMouseEventResult platformOnMouseUp(CPoint& where, const CButtonState& buttons) = 0;
    virtual CMouseEventResult platformOnMouseExited(CPoint& where, const CButtonState& buttons) = 0;
    // The press in progress will see no release: the window was hidden under it.
    virtual void platformOnPressLost() {}
    virtual bool platformOnMouseWheel(const CPoint& where, const CMouseWheelAxis& axis,
                                      const float& distance, const CButtonState& buttons) = 0;
    virtual bool platformOnKeyDown(VstKeyCode& keyCode) = 0;
    virtual bool platformOnKeyUp(VstKeyCode& keyCode) = 0;
    virtual const CRect& platformGetSize() const = 0;
    // After a press: whether it went to a view that takes keys. Only then does the window
    // take the keyboard from the host, whose shortcuts would stop working otherwise; any
    // other press gives back a keyboard the window took.
    virtual bool platformPressWantsKeys() const { return false; }
    // The embedder hands the window keys again, or no longer does (its window lost the
    // focus): the view that had them stops taking them and has them again afterwards.
    virtual void platformOnActivate(bool /*state*/) {}
    // The keys are gone for good (the window was hidden): no view has them, or will again.
    virtual void platformOnKeyboardLost() {}

protected:
    ~IPlatformFrameCallback() = default;
};

// Implemented by the window system: one native child window per open frame.
class IPlatformFrame {
public:
    virtual ~IPlatformFrame() = default;
    // Schedules a redraw of rect (frame coordinates); the drawing happens later
    // through IPlatformFrameCallback::platformDrawRect.
    virtual bool invalidRect(const CRect& rect) = 0;
    virtual bool setSize(const CRect& newSize) = 0;
    virtual bool getSize(CRect& size) const = 0;
};

// Makes the native window for a frame, or answers null after a message on standard
// error when it cannot (no display, a parent that is not a window, an unsupported type).
std::unique_ptr<IPlatformFrame> makePlatformFrame(IPlatformFrameCallback* frame, const CRect& size,
                                                  void* parent, PlatformType type,
                                                  IPlatformFrameConfig* config);

class IPlatformTimerCallback {
public:
    virtual void fire() = 0;

protected:
    ~IPlatformTimerCallback() = default;
};

// A repeating timer on the window system's run loop. Starting without a run loop
// answers false and the timer never fires.
class IPlatformTimer {
public:
    virtual ~IPlatformTimer() = default;
    virtual bool start(uint32_t milliseconds) = 0;
    virtual void stop() = 0;
};

std::unique_ptr<IPlatformTimer> makePlatformTimer(IPlatformTimerCallback* callback);

} // namespace VSTGUI
