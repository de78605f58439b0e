// The process's one connection to the X server, shared by every open frame and
// driven by the run loop that the first frame brought.
#pragma once

#include "platform/vstgui/x11/frameconfig.hpp"

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;
typedef struct xcb_cursor_context_t xcb_cursor_context_t;
typedef struct _cairo_device cairo_device_t;

namespace VSTGUI::X11 {

// A native window that receives the events the server sends for it.
class WindowTarget {
public:
    virtual xcb_window_t windowId() const = 0;
    virtual void handleEvent(const xcb_generic_event_t& event) = 0;
    // Draws what was collected since the last call.
    virtual void drawPending() = 0;
    virtual bool hasPending() const = 0;

protected:
    ~WindowTarget() = default;
};

class Connection final : public IEventHandler {
public:
    // Opens the connection for the first frame (which must bring a run loop) or
    // shares the open one. Null after a message on standard error.
    static Connection* acquire(IRunLoop* runLoop);
    // The open connection, or null.
    static Connection* current();
    // The run loop the layer holds while a frame is open, or null.
    static IRunLoop* currentRunLoop();

    // Gives back one acquire; the last one closes the connection.
    void release();

    xcb_connection_t* xcb() const { return connection; }
    // The visual description of `visual` on any screen, or null.
    xcb_visualtype_t* findVisual(xcb_visualid_t visual) const;
    xcb_atom_t xembedInfoAtom() const { return embedInfoAtom; }
    xcb_atom_t xembedAtom() const { return embedAtom; }
    xcb_atom_t wmStateAtom() const { return windowManagerStateAtom; }
    uint32_t defaultCursor() const { return cursor; }
    // The symbol of a key at the level the X state selects; 0 without a keyboard map.
    uint32_t keysym(uint8_t keycode, uint16_t xState) const;
    bool dispatching() const { return inDispatch; }
    // Sends what was asked of the server. Outside event handling it also makes
    // sure that events libxcb read meanwhile are not left waiting: the run loop
    // only calls back when the descriptor is readable.
    void flush();
    // Asks the run loop to come back to the connection soon (to draw).
    void wakeUp();
    // Cairo keeps a device per connection; it must be finished before the
    // connection goes, or a later connection at the same address would inherit it.
    void holdCairoDevice(cairo_device_t* device);

    void addWindow(WindowTarget* window);
    void removeWindow(WindowTarget* window);

    // Reads and hands out every queued event, then lets each window draw.
    void onEvent() override;

private:
    Connection() = default;
    ~Connection();
    bool open(IRunLoop* loop);
    void close();
    void setUpKeyboard();
    xcb_atom_t internAtom(const char* name);
    void dispatch(const xcb_generic_event_t& event);
    void dispatchAll();
    // Answers whether anything was left for another call.
    bool dispatchRounds();
    // Answers whether a wake-up message was among them (and dropped).
    bool holdQueuedEvents();

    xcb_connection_t* connection = nullptr;
    SharedPointer<IRunLoop> runLoop;
    bool registered = false;
    bool inDispatch = false;
    bool closeAfterDispatch = false;
    bool reportedBrokenConnection = false;
    int users = 0;
    std::vector<WindowTarget*> windows;
    xcb_atom_t wakeUpAtom = XCB_ATOM_NONE;
    // An unmapped window of our own that receives the wake-up messages.
    xcb_window_t messageWindow = XCB_WINDOW_NONE;
    bool wakeUpSent = false;
    std::vector<xcb_generic_event_t*> held;
    xcb_atom_t embedInfoAtom = XCB_ATOM_NONE;
    xcb_atom_t embedAtom = XCB_ATOM_NONE;
    xcb_atom_t windowManagerStateAtom = XCB_ATOM_NONE;
    xcb_cursor_context_t* cursorContext = nullptr;
    uint32_t cursor = XCB_CURSOR_NONE;
    xkb_context* keyContext = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* keyState = nullptr;
    cairo_device_t* cairoDevice = nullptr;
};

} // namespace VSTGUI::X11
