#include "platform/vstgui/drawcontext.hpp"
#include "platform/vstgui/x11/connection.hpp"
#include "platform/vstgui/x11/keys.hpp"

#include <cairo-xcb.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace VSTGUI {

namespace {

using X11::Connection;

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> Reply<T> reply(T* raw)
{
    return Reply<T>(raw, &std::free);
}

// Two presses of one button this close in time and place make a double click.
constexpr uint32_t doubleClickMs = 400;
constexpr int doubleClickDistance = 4;
// Beyond this many separate rectangles one covering rectangle draws faster.
constexpr size_t maxPendingRects = 16;

// The XEMBED messages the window sends or reads.
enum : uint32_t {
    embedEmbeddedNotify = 0,
    embedRequestFocus = 3,
    embedFocusIn = 4,
    embedFocusOut = 5,
};

class Frame final : public IPlatformFrame, public X11::WindowTarget {
public:
    Frame(Connection* connection_, IPlatformFrameCallback* callback_, xcb_window_t window_, xcb_window_t parent_,
          xcb_visualtype_t* visual_, const CRect& size_)
        : connection(connection_), callback(callback_), window(window_), parent(parent_), visual(visual_),
          size(size_)
    {
        connection->addWindow(this);
    }

    ~Frame() override
    {
        // Handed on while the window still exists: gone, it leaves the focus to the socket,
        // which hears no keys, or to nobody.
        try {
            if (holdsKeyboard)
                handKeyboardOverIfLost(true);
        } catch (...) {
        }
        if (surface)
            cairo_surface_destroy(surface);
        xcb_destroy_window(connection->xcb(), window);
        connection->removeWindow(this);
        connection->flush();
        connection->release();
    }

    bool invalidRect(const CRect& rect) override
    {
        CRect area = rect;
        area.normalize().makeIntegral().bound(CRect(0, 0, size.getWidth(), size.getHeight()));
        // A hidden window is drawn whole when it shows again.
        if (area.isEmpty() || hidden)
            return true;
        addPending(area);
        // Drawing happens where the events are handled, after them.
        connection->wakeUp();
        return true;
    }

    bool setSize(const CRect& newSize) override
    {
        const uint32_t width = pixels(newSize.getWidth());
        const uint32_t height = pixels(newSize.getHeight());
        const uint32_t values[] = {width, height};
        xcb_configure_window(connection->xcb(), window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                             values);
        connection->flush();
        size = CRect(0, 0, width, height);
        if (surface)
            cairo_xcb_surface_set_size(surface, static_cast<int>(width), static_cast<int>(height));
        pending.clear();
        addPending(size);
        return true;
    }

    bool getSize(CRect& result) const override
    {
        result = size;
        return true;
    }

    xcb_window_t windowId() const override { return window; }

    void handleEvent(const xcb_generic_event_t& event) override
    {
        switch (event.response_type & 0x7F) {
        case XCB_EXPOSE: {
            const auto& expose = reinterpret_cast<const xcb_expose_event_t&>(event);
            showAgain();
            addPending(CRect(expose.x, expose.y, expose.x + expose.width, expose.y + expose.height));
            break;
        }
        case XCB_VISIBILITY_NOTIFY:
            showAgain();
            break;
        case XCB_BUTTON_PRESS:
            onButtonPress(reinterpret_cast<const xcb_button_press_event_t&>(event));
            break;
        case XCB_BUTTON_RELEASE: {
            const auto& release = reinterpret_cast<const xcb_button_release_event_t&>(event);
            const int32_t bit = X11::buttonBit(release.detail);
            if (bit == 0)
                break;
            CPoint where(release.event_x, release.event_y);
            // The state still holds the released button, as the views expect on mouse up.
            callback->platformOnMouseUp(where, CButtonState(bit | X11::modifierButtons(release.state)));
            break;
        }
        case XCB_MOTION_NOTIFY: {
            const auto& motion = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
            CPoint where(motion.event_x, motion.event_y);
            callback->platformOnMouseMoved(where, X11::heldButtons(motion.state));
            break;
        }
        case XCB_ENTER_NOTIFY: {
            const auto& enter = reinterpret_cast<const xcb_enter_notify_event_t&>(event);
            CPoint where(enter.event_x, enter.event_y);
            callback->platformOnMouseMoved(where, X11::heldButtons(enter.state));
            break;
        }
        case XCB_LEAVE_NOTIFY: {
            const auto& leave = reinterpret_cast<const xcb_leave_notify_event_t&>(event);
            CPoint where(leave.event_x, leave.event_y);
            const CButtonState buttons = X11::heldButtons(leave.state);
            // A host that hides its window during a drag (Ardour's close button) takes the
            // release with it: the gesture and its edit end now, not at the next visit.
            if ((buttons.getButtonState() & (kLButton | kMButton | kRButton)) != 0 && !viewable()) {
                const std::weak_ptr<int> alive = lifetime;
                callback->platformOnPressLost();
                if (alive.expired())
                    return;
            }
            callback->platformOnMouseExited(where, buttons);
            break;
        }
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
            onKey(reinterpret_cast<const xcb_key_press_event_t&>(event), (event.response_type & 0x7F) == XCB_KEY_PRESS);
            break;
        case XCB_FOCUS_OUT:
            onFocusOut(reinterpret_cast<const xcb_focus_out_event_t&>(event));
            break;
        case XCB_CLIENT_MESSAGE:
            onEmbedMessage(reinterpret_cast<const xcb_client_message_event_t&>(event));
            break;
        case XCB_UNMAP_NOTIFY:
            onUnmap(reinterpret_cast<const xcb_unmap_notify_event_t&>(event));
            break;
        default:
            break;
        }
    }

    void drawPending() override
    {
        if (pending.empty())
            return;
        // A host that hides the editor unmaps a window above it; drawing then is wasted
        // until the server reports the window shown again.
        if (!viewable()) {
            hidden = true;
            pending.clear();
            return;
        }
        if (!surface) {
            surface = cairo_xcb_surface_create(connection->xcb(), window, visual, pixels(size.getWidth()),
                                               pixels(size.getHeight()));
            if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
                std::fputs("Brimlark: cannot draw into the window\n", stderr);
                cairo_surface_destroy(surface);
                surface = nullptr;
                pending.clear();
                return;
            }
            connection->holdCairoDevice(cairo_surface_get_device(surface));
        }
        // The views may invalidate again while they draw; that goes to the next round.
        const std::vector<CRect> areas = std::move(pending);
        pending.clear();
        for (const CRect& area : areas) {
            cairo_t* cr = cairo_create(surface);
            cairo_rectangle(cr, area.left, area.top, area.getWidth(), area.getHeight());
            cairo_clip(cr);
            // Drawn off screen first so that the window never shows half a picture.
            cairo_push_group_with_content(cr, CAIRO_CONTENT_COLOR);
            {
                CDrawContext context(cr, area);
                callback->platformDrawRect(context, area);
            }
            cairo_pop_group_to_source(cr);
            cairo_paint(cr);
            cairo_destroy(cr);
        }
        cairo_surface_flush(surface);
        xcb_flush(connection->xcb());
    }

    bool hasPending() const override { return !pending.empty(); }

    static uint32_t pixels(CCoord length)
    {
        return static_cast<uint32_t>(std::clamp(std::lround(length), 1L, 32767L));
    }

private:
    void addPending(const CRect& area)
    {
        if (area.isEmpty())
            return;
        for (CRect& other : pending) {
            if (other.rectInside(area))
                return;
            if (other.rectOverlap(area)) {
                other.unite(area);
                return;
            }
        }
        pending.push_back(area);
        if (pending.size() > maxPendingRects) {
            CRect all;
            for (const CRect& r : pending)
                all.unite(r);
            pending.assign(1, all);
        }
    }

    // Whether `other` is mapped with all its ancestors; `unknown` where X cannot say.
    bool shown(xcb_window_t other, bool unknown = false) const
    {
        xcb_connection_t* c = connection->xcb();
        auto attributes = reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, other), nullptr));
        return attributes ? attributes->map_state == XCB_MAP_STATE_VIEWABLE : unknown;
    }

    bool viewable() const { return shown(window, true); }

    // The windows above `of`, the root last; empty for the root or a window gone.
    std::vector<xcb_window_t> ancestors(xcb_window_t of) const
    {
        xcb_connection_t* c = connection->xcb();
        std::vector<xcb_window_t> result;
        xcb_window_t at = of;
        while (auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, at), nullptr))) {
            if (tree->parent == XCB_WINDOW_NONE)
                break;
            result.push_back(tree->parent);
            if (tree->parent == tree->root)
                break;
            at = tree->parent;
        }
        return result;
    }

    // The host's own window that the editor sits in: the one a window manager manages,
    // else the one just below the root.
    xcb_window_t topLevel(const std::vector<xcb_window_t>& up) const
    {
        xcb_connection_t* c = connection->xcb();
        for (size_t i = 0; i + 1 < up.size(); ++i) {
            auto property = reply(xcb_get_property_reply(
                c, xcb_get_property(c, 0, up[i], connection->wmStateAtom(), XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
            if (property && property->type != XCB_ATOM_NONE)
                return up[i];
        }
        return up.size() >= 2 ? up[up.size() - 2] : xcb_window_t(XCB_WINDOW_NONE);
    }

    // When the window is closed, or hidden with the focus on it, X reverts the focus to an
    // ancestor or to nobody; the keyboard goes where the host hears it instead.
    void handKeyboardOverIfLost(bool closing)
    {
        holdsKeyboard = false;
        xcb_connection_t* c = connection->xcb();
        auto focus = reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        if (!focus)
            return;
        const std::vector<xcb_window_t> up = ancestors(window);
        const bool reverted = focus->focus == XCB_WINDOW_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT ||
                              std::find(up.begin(), up.end(), focus->focus) != up.end();
        const bool ours = focus->focus == window;
        if (!(closing && ours) && !(reverted && !viewable()))
            return;
        // The saved window, if still shown; else the host's top-level; with both hidden,
        // whichever window the pointer is in.
        xcb_window_t target = XCB_INPUT_FOCUS_POINTER_ROOT;
        uint8_t revert = XCB_INPUT_FOCUS_POINTER_ROOT;
        if (focusBefore != XCB_INPUT_FOCUS_POINTER_ROOT) {
            const xcb_window_t host = topLevel(up);
            if (focusBefore != XCB_WINDOW_NONE && shown(focusBefore)) {
                target = focusBefore;
                revert = revertBefore;
            } else if (host != XCB_WINDOW_NONE && shown(host)) {
                target = host;
                revert = XCB_INPUT_FOCUS_PARENT;
            }
        }
        setFocusOr(revert, target, XCB_CURRENT_TIME, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT);
    }

    // X refuses a focus on a window that went meanwhile; the fallback takes it then.
    void setFocusOr(uint8_t revert, xcb_window_t target, xcb_timestamp_t time, uint8_t fallbackRevert,
                    xcb_window_t fallback)
    {
        xcb_connection_t* c = connection->xcb();
        if (xcb_generic_error_t* error = xcb_request_check(c, xcb_set_input_focus_checked(c, revert, target, time))) {
            std::free(error);
            xcb_set_input_focus(c, fallbackRevert, fallback, time);
        }
        connection->flush();
    }

    void onFocusOut(const xcb_focus_out_event_t& out)
    {
        // Grabs (a host menu) lend the keyboard and give it back; pointer details are not ours.
        if (!holdsKeyboard || out.mode != XCB_NOTIFY_MODE_NORMAL || out.detail == XCB_NOTIFY_DETAIL_INFERIOR ||
            out.detail >= XCB_NOTIFY_DETAIL_POINTER)
            return;
        handKeyboardOverIfLost(false);
    }

    void onEmbedMessage(const xcb_client_message_event_t& message)
    {
        if (message.type != connection->xembedAtom() || message.format != 32)
            return;
        switch (message.data.data32[1]) {
        case embedEmbeddedNotify:
            embedder = message.data.data32[3] != XCB_WINDOW_NONE ? message.data.data32[3] : parent;
            break;
        // The embedder's window won or lost the focus: the view that had the keys keeps them
        // for when it comes back, unless the window went with it.
        case embedFocusIn:
            embedderFocused = true;
            callback->platformOnActivate(true);
            break;
        case embedFocusOut: {
            embedderFocused = false;
            const std::weak_ptr<int> alive = lifetime;
            callback->platformOnActivate(false);
            if (alive.expired())
                break;
            if (viewable())
                watchForHiding();
            else
                callback->platformOnKeyboardLost();
            break;
        }
        default:
            break;
        }
    }

    // A window hidden while the embedder's focus is elsewhere hears nothing of it from the
    // embedder: the unmap of the window or of one above it is watched for instead. Events
    // selected on the host's windows come to this connection only; the host's stay as they are.
    void watchForHiding()
    {
        xcb_connection_t* c = connection->xcb();
        std::vector<xcb_window_t> up = ancestors(window);
        if (!up.empty())
            up.pop_back(); // the root
        const uint32_t mask[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        for (const xcb_window_t w : up)
            if (std::find(watched.begin(), watched.end(), w) == watched.end()) {
                xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, mask);
                watched.push_back(w);
            }
        connection->flush();
    }

    void onUnmap(const xcb_unmap_notify_event_t& unmap)
    {
        const bool ours = unmap.event == window ||
                          std::find(watched.begin(), watched.end(), unmap.event) != watched.end();
        if (ours && !embedderFocused)
            callback->platformOnKeyboardLost();
    }

    void sendEmbedMessage(uint32_t message, xcb_timestamp_t time)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = embedder;
        event.type = connection->xembedAtom();
        event.data.data32[0] = time;
        event.data.data32[1] = message;
        xcb_send_event(connection->xcb(), 0, embedder, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        connection->flush();
    }

    void showAgain()
    {
        if (!hidden)
            return;
        hidden = false;
        addPending(CRect(0, 0, size.getWidth(), size.getHeight()));
    }

    void onKey(const xcb_key_press_event_t& key, bool press)
    {
        bool handled = false;
        if (const uint32_t keysym = connection->keysym(key.detail, key.state)) {
            VstKeyCode code = X11::translateKey(keysym, key.state);
            if (code.character != 0 || code.virt != 0) {
                const std::weak_ptr<int> alive = lifetime;
                handled = press ? callback->platformOnKeyDown(code) : callback->platformOnKeyUp(code);
                if (alive.expired())
                    return;
            }
        }
        // A release follows its press: to the host only when the host had the press.
        if (press) {
            keysTaken[key.detail] = handled;
        } else {
            handled = handled || keysTaken[key.detail];
            keysTaken[key.detail] = false;
        }
        // A key sent by a client is the host's own, handed on (a GtkSocket forwards what
        // its shortcuts leave): sent back, it would bounce between the two for ever.
        const bool fromClient = (key.response_type & 0x80) != 0;
        if (!handled && !fromClient)
            passToHost(key, press);
    }

    // What the editor does not take goes to the host's window, as if the editor were not
    // there: the host's shortcuts work while the pointer is over it.
    void passToHost(const xcb_key_press_event_t& key, bool press)
    {
        xcb_key_press_event_t passed = key;
        passed.response_type = press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
        passed.event = parent;
        // The window sits at the parent's origin, so its positions are the parent's too.
        passed.child = window;
        // An empty mask delivers to the client that made the window: a GtkSocket selects
        // no key events, and a mask naming them would reach nobody.
        xcb_send_event(connection->xcb(), 0, parent, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&passed));
        connection->flush();
    }

    // Whether X gives the keys to the host's top-level that holds the window, or to the
    // window itself while the pointer is over it, with the focus where it is now.
    bool keysReachTopLevel(xcb_window_t focus) const
    {
        if (focus == XCB_INPUT_FOCUS_POINTER_ROOT)
            return true;
        if (focus == XCB_WINDOW_NONE)
            return false;
        const std::vector<xcb_window_t> up = ancestors(window);
        if (up.size() < 2)
            return false;
        // A focus on the root, like PointerRoot, sends the keys to the window under the pointer.
        if (focus == up.back() || focus == window)
            return true;
        const std::vector<xcb_window_t> above = ancestors(focus);
        const xcb_window_t top = up[up.size() - 2];
        return focus == top || std::find(above.begin(), above.end(), top) != above.end();
    }

    void takeKeyboard(xcb_timestamp_t time)
    {
        xcb_connection_t* c = connection->xcb();
        auto focus = reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        // An embedder that speaks XEMBED keeps the focus on its own window and hands the keys
        // on; a focus taken behind its back loses to it and to the window manager. Where X
        // gives its top-level no keys (the focus on nobody, or on another top-level with no
        // window manager to move it), the request brings none, and the window takes them.
        if (embedder != XCB_WINDOW_NONE) {
            sendEmbedMessage(embedRequestFocus, time);
            if (!focus || keysReachTopLevel(focus->focus))
                return;
        }
        if (focus && focus->focus != window) {
            focusBefore = focus->focus;
            revertBefore = focus->revert_to;
            holdsKeyboard = true;
        }
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window, time);
        connection->flush();
        // The keys come straight to the window now, whatever the embedder said of its focus.
        embedderFocused = true;
        callback->platformOnActivate(true);
    }

    // Back to the window that had the focus before the editor took it, as long as the
    // editor still has it; that window may be gone, then the host's window takes it.
    void giveKeyboardBack(xcb_timestamp_t time)
    {
        if (!holdsKeyboard)
            return;
        holdsKeyboard = false;
        xcb_connection_t* c = connection->xcb();
        auto focus = reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        if (!focus || focus->focus != window)
            return;
        setFocusOr(revertBefore, focusBefore, time, XCB_INPUT_FOCUS_PARENT, parent);
    }

    void onButtonPress(const xcb_button_press_event_t& press)
    {
        const CPoint where(press.event_x, press.event_y);
        const int32_t modifiers = X11::modifierButtons(press.state);
        if (press.detail >= 4 && press.detail <= 7) {
            const CMouseWheelAxis axis = press.detail <= 5 ? kMouseWheelAxisY : kMouseWheelAxisX;
            const float distance = (press.detail == 4 || press.detail == 6) ? 1.0f : -1.0f;
            callback->platformOnMouseWheel(where, axis, distance, CButtonState(modifiers));
            return;
        }
        const int32_t bit = X11::buttonBit(press.detail);
        if (bit == 0)
            return;

        // The state holds the buttons down before this one: a press during a drag says so.
        int32_t state = bit | X11::heldButtons(press.state);
        const bool doubleClick = bit == lastPressButton && press.time - lastPressTime <= doubleClickMs &&
                                 std::abs(press.event_x - lastPressX) <= doubleClickDistance &&
                                 std::abs(press.event_y - lastPressY) <= doubleClickDistance;
        if (doubleClick) {
            state |= kDoubleClick;
            lastPressButton = 0; // a third press starts anew
        } else {
            lastPressButton = bit;
        }
        lastPressTime = press.time;
        lastPressX = press.event_x;
        lastPressY = press.event_y;
        CPoint position = where;
        const std::weak_ptr<int> alive = lifetime;
        callback->platformOnMouseDown(position, CButtonState(state));
        // The press may have closed the window.
        if (alive.expired())
            return;
        if (callback->platformPressWantsKeys())
            takeKeyboard(press.time);
        else
            giveKeyboardBack(press.time);
    }

    Connection* connection;
    IPlatformFrameCallback* callback;
    xcb_window_t window;
    xcb_window_t parent;
    xcb_visualtype_t* visual;
    CRect size;
    cairo_surface_t* surface = nullptr;
    std::vector<CRect> pending;
    int32_t lastPressButton = 0;
    uint32_t lastPressTime = 0;
    int lastPressX = 0;
    int lastPressY = 0;
    bool hidden = false;
    bool holdsKeyboard = false;
    xcb_window_t focusBefore = XCB_WINDOW_NONE;
    uint8_t revertBefore = XCB_INPUT_FOCUS_PARENT;
    // The XEMBED embedder, once it has said that it is one.
    xcb_window_t embedder = XCB_WINDOW_NONE;
    // False from the embedder's FOCUS_OUT until the keys come again.
    bool embedderFocused = true;
    // The host's windows whose unmap this connection hears of.
    std::vector<xcb_window_t> watched;
    // Key codes whose last press a view or the editor took.
    std::bitset<256> keysTaken;
    // Expires with the window, which an event handler may close.
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
};

// Checks the parent and creates the child window; XCB_WINDOW_NONE after a message.
xcb_window_t createWindow(Connection& connection, xcb_window_t parent, const CRect& size, xcb_visualtype_t*& visual)
{
    xcb_connection_t* c = connection.xcb();
    auto attributes = reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, parent), nullptr));
    if (!attributes) {
        std::fprintf(stderr, "Brimlark: cannot open a window: the parent 0x%x is not a window\n", parent);
        return XCB_WINDOW_NONE;
    }
    if (attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY) {
        std::fprintf(stderr, "Brimlark: cannot open a window: the parent 0x%x cannot be drawn in\n", parent);
        return XCB_WINDOW_NONE;
    }
    visual = connection.findVisual(attributes->visual);
    if (!visual) {
        std::fprintf(stderr, "Brimlark: cannot open a window: unknown visual of the parent 0x%x\n", parent);
        return XCB_WINDOW_NONE;
    }

    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t eventMask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                               XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                               XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
                               XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                               XCB_EVENT_MASK_VISIBILITY_CHANGE | XCB_EVENT_MASK_FOCUS_CHANGE |
                               XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    uint32_t mask = XCB_CW_EVENT_MASK;
    uint32_t values[2] = {eventMask, 0};
    if (connection.defaultCursor() != XCB_CURSOR_NONE) {
        mask |= XCB_CW_CURSOR;
        values[1] = connection.defaultCursor();
    }
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_create_window_checked(c, XCB_COPY_FROM_PARENT, window, parent, 0, 0,
                                     static_cast<uint16_t>(Frame::pixels(size.getWidth())),
                                     static_cast<uint16_t>(Frame::pixels(size.getHeight())), 0,
                                     XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, mask, values));
    if (error) {
        std::fprintf(stderr, "Brimlark: cannot open a window in the parent 0x%x (X error %u)\n", parent,
                     error->error_code);
        std::free(error);
        return XCB_WINDOW_NONE;
    }
    // Embedding hosts read this to know the protocol version and that the window wants to be shown.
    const uint32_t embedInfo[] = {0, 1};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, connection.xembedInfoAtom(), connection.xembedInfoAtom(),
                        32, 2, embedInfo);
    xcb_map_window(c, window);
    connection.flush();
    return window;
}

std::unique_ptr<IPlatformFrame> openFrame(IPlatformFrameCallback* callback, const CRect& size, void* parent,
                                          PlatformType type, IPlatformFrameConfig* config)
{
    if (!callback) {
        std::fputs("Brimlark: cannot open a window without a frame\n", stderr);
        return nullptr;
    }
    if (type != PlatformType::kX11EmbedWindowID && type != PlatformType::kDefaultNative) {
        std::fputs("Brimlark: cannot open a window: only X11 window ids are supported\n", stderr);
        return nullptr;
    }
    const auto parentId = reinterpret_cast<uintptr_t>(parent);
    if (parentId == 0 || parentId > 0xFFFFFFFFu) {
        std::fprintf(stderr, "Brimlark: cannot open a window: %#lx is not an X window id\n",
                     static_cast<unsigned long>(parentId));
        return nullptr;
    }
    auto* frameConfig = dynamic_cast<X11::FrameConfig*>(config);
    Connection* connection = Connection::acquire(frameConfig ? frameConfig->runLoop.get() : nullptr);
    if (!connection)
        return nullptr;
    xcb_visualtype_t* visual = nullptr;
    const xcb_window_t window = createWindow(*connection, static_cast<xcb_window_t>(parentId), size, visual);
    if (window == XCB_WINDOW_NONE) {
        connection->release();
        return nullptr;
    }
    std::unique_ptr<Frame> frame;
    try {
        frame = std::make_unique<Frame>(connection, callback, window, static_cast<xcb_window_t>(parentId), visual,
                                        CRect(0, 0, Frame::pixels(size.getWidth()), Frame::pixels(size.getHeight())));
    } catch (...) {
        xcb_destroy_window(connection->xcb(), window);
        connection->release();
        throw;
    }
    return frame;
}

} // namespace

std::unique_ptr<IPlatformFrame> makePlatformFrame(IPlatformFrameCallback* frame, const CRect& size, void* parent,
                                                  PlatformType type, IPlatformFrameConfig* config)
{
    try {
        return openFrame(frame, size, parent, type, config);
    } catch (...) {
        std::fputs("Brimlark: out of memory while opening a window\n", stderr);
        return nullptr;
    }
}

} // namespace VSTGUI
