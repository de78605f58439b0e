// A host's window as a GtkSocket makes it, on a connection of its own: a top-level that
// hears keys and a socket inside it that hears none. Speaking XEMBED, the socket tells the
// window put into it that it is embedded, answers its focus request by moving the toolkit's
// focus to itself (the X focus stays where it is), and hands on every key the top-level
// hears while the socket has that focus, as sent events. As GTK does, the top-level keeps
// the X focus that a window manager gives it on a hidden child of its own, so that keys
// reach it wherever the pointer is; it counts as focused while the X focus is on it or
// inside it, or, with the X focus on no window of its own (PointerRoot), while the pointer
// is in it, and the socket holding the toolkit's focus tells the window each time that
// changes (FOCUS_IN, FOCUS_OUT). The SDK's EditorHost speaks XEMBED only in part: it
// answers the request with FOCUS_IN, and neither moves the focus nor hands on keys.
#pragma once

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace BrimlarkTest {

class FakeEmbedder {
public:
    enum Message : uint32_t { embeddedNotify = 0, windowActivate = 1, requestFocus = 3, focusIn = 4, focusOut = 5 };
    enum class Kind { plain, gtkSocket, editorHost };

    struct Key {
        xcb_window_t window;
        uint8_t keycode;
        bool press;
        uint16_t state;
    };

    // `managed`: a window manager places and decorates the top-level; otherwise it sits
    // at (x, y) untouched.
    FakeEmbedder(int x, int y, int width, int height, Kind kind, bool managed)
        : speaksXembed(kind != Kind::plain), handsKeysOn(kind == Kind::gtkSocket)
    {
        connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection))
            return;
        screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        embedAtom = atom("_XEMBED");
        topLevel = makeTopLevel(x, y, width, height, managed);
        keyWindow = xcb_generate_id(connection);
        const uint32_t keyEvents[] = {XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                      XCB_EVENT_MASK_FOCUS_CHANGE};
        xcb_create_window(connection, 0, keyWindow, topLevel, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, keyEvents);
        xcb_map_window(connection, keyWindow);
        socket = xcb_generate_id(connection);
        const uint32_t socketEvents[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, socket, topLevel, 0, 0, uint16_t(width),
                          uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_EVENT_MASK, socketEvents);
        xcb_map_window(connection, socket);
        xcb_map_window(connection, topLevel);
        xcb_flush(connection);
        // A window manager just started may drop a map request it had no place for yet.
        for (int attempt = 1; attempt <= 300 && !shown(socket); ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (attempt % 50 == 0) {
                xcb_map_window(connection, topLevel);
                xcb_flush(connection);
            }
        }
        ready = shown(socket);
    }
    ~FakeEmbedder() { xcb_disconnect(connection); }
    FakeEmbedder(const FakeEmbedder&) = delete;
    FakeEmbedder& operator=(const FakeEmbedder&) = delete;

    bool ok() const { return ready; }

    // Another top-level of the host that hears keys (a DAW's main window).
    xcb_window_t makeOther(int x, int y)
    {
        const xcb_window_t window = makeTopLevel(x, y, 100, 100, false);
        xcb_map_window(connection, window);
        sync();
        return window;
    }

    // Handles what reached the host since the last call.
    void pump()
    {
        xcb_flush(connection);
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            handle(*event);
            std::free(event);
        }
    }

    // Whether `window` heard `keycode` pressed and released.
    bool heard(xcb_window_t window, uint8_t keycode)
    {
        pump();
        const auto on = [&](bool press) {
            return std::any_of(keys.begin(), keys.end(), [&](const Key& k) {
                return k.window == window && k.keycode == keycode && k.press == press;
            });
        };
        return on(true) && on(false);
    }

    // The host's window becomes the active one.
    void takeFocus()
    {
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, keyWindow, XCB_CURRENT_TIME);
        sync();
    }

    // The host moves its own focus to one of its widgets, and back to the socket.
    void focusElsewhere()
    {
        socketFocused = false;
        send(focusOut);
    }
    void focusSocket()
    {
        socketFocused = true;
        send(focusIn);
    }

    // Where the socket's origin is on the screen, wherever a window manager put it.
    std::pair<int, int> socketOnScreen()
    {
        auto* reply = xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, socket, screen->root, 0, 0), nullptr);
        std::pair<int, int> at{0, 0};
        if (reply) {
            at = {reply->dst_x, reply->dst_y};
            std::free(reply);
        }
        return at;
    }

    void map(xcb_window_t window)
    {
        xcb_map_window(connection, window);
        sync();
    }
    void unmap(xcb_window_t window)
    {
        xcb_unmap_window(connection, window);
        sync();
    }
    void destroy(xcb_window_t window)
    {
        xcb_destroy_window(connection, window);
        sync();
    }

    bool shown(xcb_window_t window)
    {
        auto* reply =
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
        const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return viewable;
    }

    const bool speaksXembed;
    const bool handsKeysOn;
    xcb_window_t topLevel = XCB_WINDOW_NONE;
    xcb_window_t socket = XCB_WINDOW_NONE;
    // Where the top-level keeps its focus; its keys count as the top-level's.
    xcb_window_t keyWindow = XCB_WINDOW_NONE;
    xcb_window_t client = XCB_WINDOW_NONE; // the window put into the socket
    int focusRequests = 0;
    bool socketFocused = false;
    std::vector<Key> keys;

private:
    xcb_atom_t atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    void sync() { std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)); }

    xcb_window_t makeTopLevel(int x, int y, int width, int height, bool managed)
    {
        const xcb_window_t window = xcb_generate_id(connection);
        const uint32_t events = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_FOCUS_CHANGE |
                                XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW;
        const uint32_t values[] = {managed ? 0u : 1u, events};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, int16_t(x), int16_t(y),
                          uint16_t(width), uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        if (managed) {
            // Placed where asked, and given the focus when clicked.
            const uint32_t sizeHints[18] = {1 | 2, uint32_t(x), uint32_t(y), uint32_t(width), uint32_t(height)};
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                                XCB_ATOM_WM_SIZE_HINTS, 32, 18, sizeHints);
            const uint32_t hints[9] = {1, 1};
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                                9, hints);
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 4,
                                "host");
        }
        return window;
    }

    void send(Message message)
    {
        if (client == XCB_WINDOW_NONE)
            return;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = client;
        event.type = embedAtom;
        event.data.data32[0] = XCB_CURRENT_TIME;
        event.data.data32[1] = message;
        event.data.data32[3] = message == embeddedNotify ? socket : 0;
        xcb_send_event(connection, 0, client, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        xcb_flush(connection);
    }

    bool topLevelFocused() const { return hasFocusWindow || hasPointerFocus; }

    // The socket holding the toolkit's focus passes on a change of the top-level's.
    void focusChanged(bool before)
    {
        if (socketFocused && topLevelFocused() != before)
            send(topLevelFocused() ? focusIn : focusOut);
    }

    void handle(const xcb_generic_event_t& event)
    {
        switch (event.response_type & 0x7F) {
        case XCB_CREATE_NOTIFY: {
            const auto& created = reinterpret_cast<const xcb_create_notify_event_t&>(event);
            if (created.parent != socket || client != XCB_WINDOW_NONE)
                break;
            client = created.window;
            if (speaksXembed)
                send(embeddedNotify);
            if (speaksXembed && !handsKeysOn) {
                send(windowActivate);
                send(focusIn);
            }
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
            if (!speaksXembed || message.type != embedAtom || message.data.data32[1] != requestFocus)
                break;
            ++focusRequests;
            if (!handsKeysOn) {
                socketFocused = true;
                send(focusIn);
                break;
            }
            // The socket takes the toolkit's focus; the window hears of it once the top-level
            // has the focus too.
            if (!socketFocused) {
                socketFocused = true;
                if (topLevelFocused())
                    send(focusIn);
            }
            break;
        }
        case XCB_FOCUS_OUT:
        case XCB_FOCUS_IN: {
            const auto& focus = reinterpret_cast<const xcb_focus_in_event_t&>(event);
            const bool in = (event.response_type & 0x7F) == XCB_FOCUS_IN;
            if (!handsKeysOn || focus.event != topLevel)
                break;
            // A window manager gives the focus to the top-level itself; the toolkit moves it on.
            // A focus set on a window inside stays there.
            if (in && focus.mode == XCB_NOTIFY_MODE_NORMAL && focus.detail < XCB_NOTIFY_DETAIL_POINTER &&
                focus.detail != XCB_NOTIFY_DETAIL_VIRTUAL && focus.detail != XCB_NOTIFY_DETAIL_NONLINEAR_VIRTUAL) {
                xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, keyWindow, XCB_CURRENT_TIME);
                xcb_flush(connection);
            }
            // Grabs (a menu) lend the keyboard and change nothing; a move within changes nothing.
            if (focus.mode != XCB_NOTIFY_MODE_NORMAL && focus.mode != XCB_NOTIFY_MODE_WHILE_GRABBED)
                break;
            const bool before = topLevelFocused();
            switch (focus.detail) {
            case XCB_NOTIFY_DETAIL_ANCESTOR:
            case XCB_NOTIFY_DETAIL_VIRTUAL:
                // Between the top-level and an ancestor with the pointer inside: the keys come
                // by the pointer instead, or no longer do.
                if (hasPointer)
                    hasPointerFocus = !in;
                [[fallthrough]];
            case XCB_NOTIFY_DETAIL_NONLINEAR:
            case XCB_NOTIFY_DETAIL_NONLINEAR_VIRTUAL:
                hasFocusWindow = in;
                break;
            case XCB_NOTIFY_DETAIL_POINTER:
                hasPointerFocus = in;
                break;
            default:
                break;
            }
            focusChanged(before);
            break;
        }
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY: {
            const auto& crossing = reinterpret_cast<const xcb_enter_notify_event_t&>(event);
            const bool in = (event.response_type & 0x7F) == XCB_ENTER_NOTIFY;
            if (!handsKeysOn || crossing.event != topLevel || crossing.detail == XCB_NOTIFY_DETAIL_INFERIOR)
                break;
            const bool before = topLevelFocused();
            hasPointer = in;
            // The pointer brings the keys where the X focus is above the top-level (PointerRoot).
            const bool focusAbove = (crossing.same_screen_focus & 1) != 0;
            if (focusAbove && !hasFocusWindow)
                hasPointerFocus = in;
            focusChanged(before);
            break;
        }
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE: {
            const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
            const bool press = (event.response_type & 0x7F) == XCB_KEY_PRESS;
            // What reaches the socket's window goes to the top-level's handler too.
            const bool onTop = key.event == keyWindow || key.event == topLevel;
            keys.push_back({onTop || key.event == socket ? topLevel : key.event, key.detail, press, key.state});
            if (handsKeysOn && socketFocused && onTop && client != XCB_WINDOW_NONE) {
                xcb_key_press_event_t passed = key;
                passed.response_type = press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
                passed.event = client;
                passed.child = XCB_WINDOW_NONE;
                xcb_send_event(connection, 0, client, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&passed));
                xcb_flush(connection);
            }
            break;
        }
        default:
            break;
        }
    }

    xcb_connection_t* connection = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_atom_t embedAtom = XCB_ATOM_NONE;
    bool ready = false;
    // The top-level's focus as GTK keeps it.
    bool hasFocusWindow = false;
    bool hasPointerFocus = false;
    bool hasPointer = false;
};

} // namespace BrimlarkTest
