/*
 * A single X server connection shared by every open frame. acquire creates it on first use, bound
 * to a run loop that watches its socket, and counts users; release drops a user and deletes the
 * connection at zero, deferring the delete while events are being dispatched. onEvent, called by
 * the run loop, routes each event to the WindowTarget whose windowId matches and then lets every
 * window draw, for up to four rounds. Events that libxcb has already read but not yet dispatched
 * are kept in held, and a client message sent to a hidden window makes the socket readable again
 * so the run loop calls back for them. The connection also owns the keyboard map, the default
 * cursor and one cairo device.
 */
#include "platform/vstgui/x11/connection.hpp"

#include <cairo.h>
#include <xcb/xcb_cursor.h>
#include <xcb/xcb_event.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace VSTGUI::X11 {

namespace {

// The shared connection, or null while no frame holds one.
Connection* instance = nullptr;

} // namespace

Connection* Connection::current()
{
    return instance;
}

IRunLoop* Connection::currentRunLoop()
{
    return instance ? instance->runLoop.get() : nullptr;
}

Connection* Connection::acquire(IRunLoop* runLoop)
{
    // Later callers get the existing connection and their runLoop argument is ignored. Clearing
    // closeAfterDispatch cancels a delete deferred by release: if frame A closes inside its own
    // event (users 0, flag set) and frame B opens in the same dispatch, users becomes 1 and
    // onEvent keeps the connection.
    if (instance) {
        // A frame opened while others are open shares their run loop.
        ++instance->users;
        instance->closeAfterDispatch = false;
        return instance;
    }
    if (!runLoop) {
        std::fputs("Brimlark: cannot open a window without a run loop to drive it\n", stderr);
        return nullptr;
    }
    // If open fails or throws, deleting the object runs close, which releases whatever open had
    // set up so far.
    auto* made = new Connection;
    bool opened = false;
    try {
        opened = made->open(runLoop);
    } catch (...) {
        delete made;
        throw;
    }
    if (!opened) {
        delete made;
        return nullptr;
    }
    made->users = 1;
    instance = made;
    return instance;
}

bool Connection::open(IRunLoop* loop)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fputs("Brimlark: cannot open a window: DISPLAY is not set\n", stderr);
        return false;
    }
    // xcb_connect reads DISPLAY itself; the check above exists only to give a clear message. A
    // failed connection is still freed by close through xcb_disconnect.
    connection = xcb_connect(nullptr, nullptr);
    if (const int error = xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "Brimlark: cannot connect to the X display \"%s\" (error %d)\n", display, error);
        return false;
    }
    wakeUpAtom = internAtom("_BRIMLARK_WAKE_UP");
    embedInfoAtom = internAtom("_XEMBED_INFO");
    embedAtom = internAtom("_XEMBED");
    windowManagerStateAtom = internAtom("WM_STATE");
    // If the cursor context cannot be made it is left null, so close frees no cursor.
    if (xcb_cursor_context_new(connection, xcb_setup_roots_iterator(xcb_get_setup(connection)).data,
                               &cursorContext) == 0)
        cursor = xcb_cursor_load_cursor(cursorContext, "default");
    else
        cursorContext = nullptr;
    setUpKeyboard();
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // A 1x1 input-only window that serves only as the address of wake-up messages.
    messageWindow = xcb_generate_id(connection);
    xcb_create_window(connection, 0, messageWindow, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);

    runLoop = loop;
    if (!runLoop->registerEventHandler(xcb_get_file_descriptor(connection), this)) {
        std::fputs("Brimlark: the run loop refused the X connection; the window could not be driven\n", stderr);
        return false;
    }
    // Set only once the run loop has accepted the descriptor, so close and onEvent unregister only
    // what was registered.
    registered = true;
    return true;
}

void Connection::setUpKeyboard()
{
    // Uses the server's keymap through the XKB extension when possible, otherwise a default
    // keymap. With no keyState, keysym answers 0 for every key.
    keyContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!keyContext)
        return;
    if (xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr,
                                    nullptr)) {
        const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
        if (device >= 0)
            keymap = xkb_x11_keymap_new_from_device(keyContext, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    }
    if (!keymap)
        keymap = xkb_keymap_new_from_names(keyContext, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap)
        keyState = xkb_state_new(keymap);
    if (!keyState)
        std::fputs("Brimlark: no keyboard map; key presses are ignored\n", stderr);
}

// A blocking round trip to the server; answers XCB_ATOM_NONE if no reply comes.
xcb_atom_t Connection::internAtom(const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

Connection::~Connection()
{
    close();
}

// Can run more than once, because each resource is nulled after release. The cursor and the cairo
// device are released before xcb_disconnect, while the connection still exists; the handler is
// unregistered first, because runLoop is cleared only at the end.
void Connection::close()
{
    // The handler leaves the run loop before the run loop is let go.
    if (registered && runLoop)
        runLoop->unregisterEventHandler(this);
    registered = false;
    for (xcb_generic_event_t* event : held)
        std::free(event);
    held.clear();
    if (keyState)
        xkb_state_unref(keyState);
    if (keymap)
        xkb_keymap_unref(keymap);
    if (keyContext)
        xkb_context_unref(keyContext);
    keyState = nullptr;
    keymap = nullptr;
    keyContext = nullptr;
    if (cursorContext) {
        if (cursor != XCB_CURSOR_NONE)
            xcb_free_cursor(connection, cursor);
        xcb_cursor_context_free(cursorContext);
    }
    cursorContext = nullptr;
    cursor = XCB_CURSOR_NONE;
    if (cairoDevice) {
        cairo_device_finish(cairoDevice);
        cairo_device_destroy(cairoDevice);
    }
    cairoDevice = nullptr;
    if (connection)
        xcb_disconnect(connection);
    connection = nullptr;
    runLoop = nullptr;
}

void Connection::release()
{
    if (users > 0)
        --users;
    if (users > 0)
        return;
    // The delete is left to onEvent, which checks closeAfterDispatch once dispatching ends.
    if (inDispatch) {
        // A frame closed from inside one of its own events: finish the round first.
        closeAfterDispatch = true;
        return;
    }
    if (instance == this)
        instance = nullptr;
    delete this;
}

// Searches every screen and depth; null if no visual has that id.
xcb_visualtype_t* Connection::findVisual(xcb_visualid_t visual) const
{
    for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection)); screen.rem;
         xcb_screen_next(&screen)) {
        for (xcb_depth_iterator_t depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem;
             xcb_depth_next(&depth)) {
            for (xcb_visualtype_iterator_t type = xcb_depth_visuals_iterator(depth.data); type.rem;
                 xcb_visualtype_next(&type)) {
                if (type.data->visual_id == visual)
                    return type.data;
            }
        }
    }
    return nullptr;
}

uint32_t Connection::keysym(uint8_t keycode, uint16_t xState) const
{
    if (!keyState)
        return 0;
    // The event's own state decides the level, so no state tracking is needed.
    const uint32_t group = (xState >> 13) & 3;
    xkb_state_update_mask(keyState, xState & 0xFF, 0, 0, 0, 0, group);
    return xkb_state_key_get_one_sym(keyState, keycode);
}

// Keeps a reference to the first non-null device only; later ones are ignored until close releases
// it.
void Connection::holdCairoDevice(cairo_device_t* device)
{
    if (!cairoDevice && device)
        cairoDevice = cairo_device_reference(device);
}

void Connection::addWindow(WindowTarget* window)
{
    windows.push_back(window);
}

void Connection::removeWindow(WindowTarget* window)
{
    // Removes every occurrence. Dispatch loops walk copies because a handler may call this.
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}

void Connection::dispatch(const xcb_generic_event_t& event)
{
    // The high bit marks events sent by a client, so masking it routes synthetic events like real
    // ones. Type 0 is an error.
    const uint8_t type = event.response_type & 0x7F;
    if (type == 0) {
        const auto& error = reinterpret_cast<const xcb_generic_error_t&>(event);
        // Extension errors have no label.
        if (const char* label = xcb_event_get_error_label(error.error_code))
            std::fprintf(stderr, "Brimlark: X error %s (request %u, resource 0x%x)\n", label, error.major_code,
                         error.resource_id);
        else
            std::fprintf(stderr, "Brimlark: X error %u (request %u.%u, resource 0x%x)\n", error.error_code,
                         error.major_code, error.minor_code, error.resource_id);
        return;
    }
    xcb_window_t target = XCB_WINDOW_NONE;
    switch (type) {
    case XCB_EXPOSE:
        target = reinterpret_cast<const xcb_expose_event_t&>(event).window;
        break;
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_MOTION_NOTIFY:
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY:
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
        // These events share one layout up to the event window.
        target = reinterpret_cast<const xcb_button_press_event_t&>(event).event;
        break;
    case XCB_VISIBILITY_NOTIFY:
        target = reinterpret_cast<const xcb_visibility_notify_event_t&>(event).window;
        break;
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT:
        target = reinterpret_cast<const xcb_focus_in_event_t&>(event).event;
        break;
    case XCB_UNMAP_NOTIFY: {
        // Also of the host's windows above a frame's own, which each frame tells apart.
        const std::vector<WindowTarget*> open = windows;
        for (WindowTarget* window : open)
            if (std::find(windows.begin(), windows.end(), window) != windows.end())
                window->handleEvent(event);
        return;
    }
    case XCB_CLIENT_MESSAGE: {
        const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
        if (message.window == messageWindow) {
            // The wake-up has arrived, so a new one may be sent. Other messages to this window are
            // dropped.
            if (message.type == wakeUpAtom)
                wakeUpSent = false;
            return;
        }
        target = message.window;
        break;
    }
    default:
        return;
    }
    // Only the first window with a matching id gets the event; events for unknown windows are
    // dropped.
    for (WindowTarget* window : windows) {
        if (window->windowId() == target) {
            window->handleEvent(event);
            return;
        }
    }
}

void Connection::flush()
{
    xcb_flush(connection);
    // Inside dispatch, onEvent decides about wake-ups itself. Outside it, events libxcb read
    // during the flush sit in memory and would not make the socket readable, so they are held and
    // a wake-up is sent; a wake-up swallowed by holdQueuedEvents is sent again too.
    if (inDispatch)
        return;
    if (holdQueuedEvents() || !held.empty())
        wakeUp();
}

void Connection::wakeUp()
{
    // At most one wake-up is in flight at a time.
    if (wakeUpSent || inDispatch)
        return;
    // The message comes back through the server after everything sent so far,
    // so the descriptor becomes readable once more.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = messageWindow;
    message.type = wakeUpAtom;
    xcb_send_event(connection, 0, messageWindow, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    wakeUpSent = true;
}

bool Connection::holdQueuedEvents()
{
    bool droppedWakeUp = false;
    // Takes only events libxcb already has in memory and reads nothing from the socket.
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(connection)) {
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE && message->window == messageWindow) {
            // A wake-up that was read here can no longer wake the run loop.
            wakeUpSent = false;
            droppedWakeUp = true;
            std::free(event);
            continue;
        }
        // Frees the event if push_back throws before held owns it.
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> queued(event, &std::free);
        held.push_back(event);
        queued.release();
    }
    return droppedWakeUp;
}

void Connection::dispatchAll()
{
    std::vector<xcb_generic_event_t*> events;
    // Held events come first, then those newly read, so arrival order is kept.
    events.swap(held);
    // Whatever a failure leaves undispatched is freed all the same.
    struct FreeLeftOver {
        std::vector<xcb_generic_event_t*>& events;
        ~FreeLeftOver()
        {
            for (xcb_generic_event_t* event : events)
                std::free(event);
        }
    } freeLeftOver{events};
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> polled(event, &std::free);
        events.push_back(event);
        polled.release();
    }
    for (size_t i = 0; i < events.size(); ++i) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(events[i], &std::free);
        // Nulling the slot before dispatch leaves the guard to free only events not yet reached. A
        // throwing handler is logged and the next event still runs.
        events[i] = nullptr;
        try {
            dispatch(*owned);
        } catch (...) {
            std::fputs("Brimlark: an X event could not be handled\n", stderr);
        }
    }
}

void Connection::onEvent()
{
    if (!connection)
        return;
    // Marks dispatch as running, so wake-ups and deletes from release wait until it ends.
    inDispatch = true;
    bool leftOver = false;
    try {
        leftOver = dispatchRounds();
    } catch (...) {
        // Out of memory, most likely. The flag must not stay set: it holds back every
        // wake-up, and the windows would never draw again.
        std::fputs("Brimlark: X events could not be handled\n", stderr);
        leftOver = !held.empty();
    }
    inDispatch = false;
    if (xcb_connection_has_error(connection)) {
        // A dead connection stays readable forever; stop the run loop from spinning on it.
        if (!reportedBrokenConnection)
            std::fputs("Brimlark: the connection to the X server was lost\n", stderr);
        reportedBrokenConnection = true;
        // runLoop is still set here: release cannot delete the object while inDispatch was true.
        if (registered)
            runLoop->unregisterEventHandler(this);
        registered = false;
    } else if (leftOver) {
        // Left for the next call: events beyond the last round, or rectangles
        // that became invalid while drawing.
        wakeUp();
    }
    // The deferred delete from release, unless acquire has since cancelled it.
    if (closeAfterDispatch && users == 0) {
        if (instance == this)
            instance = nullptr;
        delete this;
    }
}

bool Connection::dispatchRounds()
{
    // Drawing talks to the server too and may bring in more events: a few rounds
    // take them; what remains waits for the next call.
    for (int round = 0; round < 4; ++round) {
        dispatchAll();
        // Windows may close while drawing, so walk a copy and look each one up.
        const std::vector<WindowTarget*> open = windows;
        for (WindowTarget* window : open) {
            if (std::find(windows.begin(), windows.end(), window) == windows.end())
                continue;
            try {
                window->drawPending();
            } catch (...) {
                std::fputs("Brimlark: a window could not be drawn\n", stderr);
            }
        }
        xcb_flush(connection);
        // Events read during drawing or flushing are held for the next round.
        holdQueuedEvents();
        if (held.empty())
            break;
    }
    // True if events remain held or some window still has drawing pending, which makes onEvent
    // send a wake-up.
    return !held.empty() ||
           std::any_of(windows.begin(), windows.end(), [](const WindowTarget* w) { return w->hasPending(); });
}

} // namespace VSTGUI::X11
