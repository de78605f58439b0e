// The editor view, its host frame and the host's Linux run loop.
#pragma once

#include "platform/vst3/base.hpp"

namespace Steinberg {

// Edges are in pixels, with right and bottom exclusive, so a rect from 0,0 to 400,300 is 400 by
// 300.
struct ViewRect {
    constexpr ViewRect(int32 l = 0, int32 t = 0, int32 r = 0, int32 b = 0) : left(l), top(t), right(r), bottom(b) {}

    int32 left;
    int32 top;
    int32 right;
    int32 bottom;

    int32 getWidth() const { return right - left; }
    int32 getHeight() const { return bottom - top; }
};

// The type string that isPlatformTypeSupported and attached receive when the parent is an X11
// window ID.
static constexpr FIDString kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";
static constexpr FIDString kPlatformStringLinux = "Linux";

// The keys without a character that IPlugView::onKeyDown names in keyCode; codes from
// VKEY_FIRST_ASCII on stand for the character code - VKEY_FIRST_ASCII + 0x30.
enum VirtualKeyCodes : int16 {
    // The named keys run from KEY_BACK = 1 up to KEY_EQUALS = 57, all below VKEY_FIRST_ASCII.
    KEY_BACK = 1, KEY_TAB, KEY_CLEAR, KEY_RETURN, KEY_PAUSE, KEY_ESCAPE, KEY_SPACE, KEY_NEXT, KEY_END, KEY_HOME,
    KEY_LEFT, KEY_UP, KEY_RIGHT, KEY_DOWN, KEY_PAGEUP, KEY_PAGEDOWN, KEY_SELECT, KEY_PRINT, KEY_ENTER, KEY_SNAPSHOT,
    KEY_INSERT, KEY_DELETE, KEY_HELP, KEY_NUMPAD0, KEY_NUMPAD1, KEY_NUMPAD2, KEY_NUMPAD3, KEY_NUMPAD4, KEY_NUMPAD5,
    KEY_NUMPAD6, KEY_NUMPAD7, KEY_NUMPAD8, KEY_NUMPAD9, KEY_MULTIPLY, KEY_ADD, KEY_SEPARATOR, KEY_SUBTRACT,
    KEY_DECIMAL, KEY_DIVIDE, KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11,
    KEY_F12, KEY_NUMLOCK, KEY_SCROLL, KEY_SHIFT, KEY_CONTROL, KEY_ALT, KEY_EQUALS,
    VKEY_FIRST_CODE = KEY_BACK,
    VKEY_FIRST_ASCII = 128,
};

// The modifiers argument of IPlugView's key calls; on Linux the Ctrl key is kCommandKey.
enum KeyModifier : int16 {
    // Single bits that are combined with OR; Shift together with kCommandKey arrives as 1 | 4 = 5.
    kShiftKey = 1 << 0,
    kAlternateKey = 1 << 1,
    kCommandKey = 1 << 2,
    kControlKey = 1 << 3,
};

class IPlugFrame;

// Every method returns a tresult; the ViewRect arguments are pointers the host passes in and the
// view fills or reads.
class IPlugView : public FUnknown {
public:
    virtual tresult isPlatformTypeSupported(FIDString type) = 0;
    // The parent is a native handle whose kind is given by type, such as
    // kPlatformTypeX11EmbedWindowID.
    virtual tresult attached(void* parent, FIDString type) = 0;
    virtual tresult removed() = 0;
    virtual tresult onWheel(float distance) = 0;
    virtual tresult onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult getSize(ViewRect* size) = 0;
    virtual tresult onSize(ViewRect* newSize) = 0;
    virtual tresult onFocus(TBool state) = 0;
    virtual tresult setFrame(IPlugFrame* frame) = 0;
    virtual tresult canResize() = 0;
    // The view may adjust the rect it is given to the nearest size it accepts.
    virtual tresult checkSizeConstraint(ViewRect* rect) = 0;

    // Hosts and plug-ins match interfaces by these exact values, so a changed value makes the
    // interface unrecognised.
    static constexpr InterfaceID iid{0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29};
};

class IPlugFrame : public FUnknown {
public:
    // Asks the host to resize its frame around the view; the host then calls onSize on the view
    // with the new size.
    virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;

    static constexpr InterfaceID iid{0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3};
};

class IPlugViewContentScaleSupport : public FUnknown {
public:
    using ScaleFactor = float;
    virtual tresult setContentScaleFactor(ScaleFactor factor) = 0;

    static constexpr InterfaceID iid{0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F};
};

namespace Linux {

using FileDescriptor = int;
using TimerInterval = uint64;

class IEventHandler : public FUnknown {
public:
    // Called from the host's run loop when a descriptor registered through registerEventHandler is
    // ready.
    virtual void onFDIsSet(FileDescriptor fd) = 0;

    static constexpr InterfaceID iid{0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983};
};

class ITimerHandler : public FUnknown {
public:
    virtual void onTimer() = 0;

    static constexpr InterfaceID iid{0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9};
};

class IRunLoop : public FUnknown {
public:
    virtual tresult registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
    virtual tresult unregisterEventHandler(IEventHandler* handler) = 0;
    // The interval is given in milliseconds; unregisterTimer with the same handler stops the
    // calls.
    virtual tresult registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;
    virtual tresult unregisterTimer(ITimerHandler* handler) = 0;

    static constexpr InterfaceID iid{0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389};
};

} // namespace Linux
} // namespace Steinberg
