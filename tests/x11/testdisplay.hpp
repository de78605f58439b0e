// The tests' own connection to the display: it makes parent windows, reads pixels
// back and injects pointer and key input through the XTest extension.
#pragma once

#include "platform/vstgui/geometry.hpp"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <optional>
#include <vector>

namespace BrimlarkTest {

class TestDisplay {
public:
    TestDisplay()
    {
        // The server resets when its last client leaves, as it does between test
        // processes, and refuses connections for a moment then.
        for (int attempt = 0; attempt < 50; ++attempt) {
            connection = xcb_connect(nullptr, nullptr);
            if (!xcb_connection_has_error(connection))
                break;
            xcb_disconnect(connection);
            connection = nullptr;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!connection)
            return;
        screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    }
    ~TestDisplay()
    {
        for (xcb_window_t window : made)
            xcb_destroy_window(connection, window);
        xcb_disconnect(connection);
    }
    TestDisplay(const TestDisplay&) = delete;
    TestDisplay& operator=(const TestDisplay&) = delete;

    bool ok() const { return screen != nullptr; }
    xcb_connection_t* xcb() const { return connection; }
    xcb_window_t root() const { return screen->root; }

    // A top-level window at (x, y) on the root that no window manager moves.
    xcb_window_t makeParent(int x, int y, int width, int height, xcb_window_class_t kind = XCB_WINDOW_CLASS_INPUT_OUTPUT)
    {
        const xcb_window_t window = xcb_generate_id(connection);
        const uint32_t values[] = {1};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<int16_t>(x),
                          static_cast<int16_t>(y), static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                          kind, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(connection, window);
        made.push_back(window);
        sync();
        return window;
    }

    // Another connection's requests reach the server in their own time: asks again
    // until the answer holds or two seconds have passed.
    static bool eventually(const std::function<bool()>& holds)
    {
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (holds())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return holds();
    }

    // Waits until the server has handled everything sent so far on this connection.
    void sync() { std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)); }

    void setFocus(xcb_window_t window)
    {
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        sync();
    }

    xcb_window_t focus()
    {
        xcb_window_t window = XCB_WINDOW_NONE;
        if (auto* reply = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)) {
            window = reply->focus;
            std::free(reply);
        }
        return window;
    }

    std::vector<xcb_window_t> children(xcb_window_t window)
    {
        std::vector<xcb_window_t> result;
        if (auto* reply = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr)) {
            const xcb_window_t* list = xcb_query_tree_children(reply);
            result.assign(list, list + xcb_query_tree_children_length(reply));
            std::free(reply);
        }
        return result;
    }

    std::optional<VSTGUI::CRect> geometry(xcb_window_t window)
    {
        auto* reply = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
        if (!reply)
            return std::nullopt;
        VSTGUI::CRect rect(reply->x, reply->y, reply->x + reply->width, reply->y + reply->height);
        std::free(reply);
        return rect;
    }

    // The colour of one pixel of a window (24-bit true colour); none if it cannot be read.
    std::optional<VSTGUI::CColor> pixel(xcb_window_t window, int x, int y)
    {
        auto* reply = xcb_get_image_reply(
            connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<int16_t>(x),
                          static_cast<int16_t>(y), 1, 1, ~0u),
            nullptr);
        if (!reply)
            return std::nullopt;
        const uint8_t* data = xcb_get_image_data(reply);
        VSTGUI::CColor colour(data[2], data[1], data[0]);
        std::free(reply);
        return colour;
    }

    void movePointer(int rootX, int rootY)
    {
        xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen->root,
                            static_cast<int16_t>(rootX), static_cast<int16_t>(rootY), 0);
        sync();
    }
    void button(uint8_t button, bool press)
    {
        xcb_test_fake_input(connection, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME,
                            XCB_WINDOW_NONE, 0, 0, 0);
        sync();
    }
    void click(uint8_t which)
    {
        button(which, true);
        button(which, false);
    }
    void key(uint8_t keycode, bool press)
    {
        xcb_test_fake_input(connection, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME,
                            XCB_WINDOW_NONE, 0, 0, 0);
        sync();
    }

    // A key as a client hands it on (a GtkSocket forwards keys to its plug so), not typed.
    void sendKey(xcb_window_t window, uint8_t keycode, bool press)
    {
        xcb_key_press_event_t event{};
        event.response_type = press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
        event.detail = keycode;
        event.time = XCB_CURRENT_TIME;
        event.root = screen->root;
        event.event = window;
        event.child = XCB_WINDOW_NONE;
        event.same_screen = 1;
        xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        sync();
    }

    struct KeyEvent {
        xcb_window_t window;
        uint8_t keycode;
        bool press;
        bool sent; // by a client, not typed
        xcb_window_t child;
        bool operator==(const KeyEvent&) const = default;
    };
    // The key events sent to or typed into this connection's windows since the last call.
    std::vector<KeyEvent> keyEvents()
    {
        sync();
        std::vector<KeyEvent> result;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const uint8_t type = event->response_type & 0x7F;
            if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
                const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
                result.push_back(
                    {key->event, key->detail, type == XCB_KEY_PRESS, (event->response_type & 0x80) != 0, key->child});
            }
            std::free(event);
        }
        return result;
    }

    void destroy(xcb_window_t window)
    {
        xcb_destroy_window(connection, window);
        made.erase(std::remove(made.begin(), made.end(), window), made.end());
        sync();
    }

    void unmap(xcb_window_t window)
    {
        xcb_unmap_window(connection, window);
        sync();
    }
    void map(xcb_window_t window)
    {
        xcb_map_window(connection, window);
        sync();
    }

    // The first key code whose unshifted symbol is keysym; 0 if the map has none.
    uint8_t keycodeOf(uint32_t keysym)
    {
        const xcb_setup_t* setup = xcb_get_setup(connection);
        const uint8_t first = setup->min_keycode;
        const uint8_t count = static_cast<uint8_t>(setup->max_keycode - first + 1);
        auto* reply = xcb_get_keyboard_mapping_reply(connection, xcb_get_keyboard_mapping(connection, first, count),
                                                     nullptr);
        if (!reply)
            return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        uint8_t found = 0;
        for (int i = 0; i < count && !found; ++i) {
            if (syms[i * reply->keysyms_per_keycode] == keysym)
                found = static_cast<uint8_t>(first + i);
        }
        std::free(reply);
        return found;
    }

private:
    xcb_connection_t* connection = nullptr;
    xcb_screen_t* screen = nullptr;
    std::vector<xcb_window_t> made;
};

} // namespace BrimlarkTest
