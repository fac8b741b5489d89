// A key pressed while the saver animates a turn, seen from one X client: the client watches the saver's
// window being drawn (through the DAMAGE extension), presses a key through XTEST the moment a turn's frames
// begin after a still spell, and waits for the window to be unmapped or destroyed. Shared by the X11 test probe
// and the latency benchmark; header-only, one connection, no toolkit.
#pragma once

#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace turnkey {

using Clock = std::chrono::steady_clock;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

inline long millisecondsSince(Clock::time_point start)
{
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// The next event, or none once the deadline has passed (or the connection broke).
inline Reply<xcb_generic_event_t> nextEvent(xcb_connection_t* connection, Clock::time_point deadline)
{
    for (;;) {
        if (xcb_generic_event_t* event = xcb_poll_for_event(connection))
            return Reply<xcb_generic_event_t>(event);
        if (xcb_connection_has_error(connection))
            return nullptr;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return nullptr;
        pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&fd, 1, int(left));
    }
}

// The window's name (WM_NAME), empty when it has none.
inline std::string windowName(xcb_connection_t* connection, xcb_window_t window)
{
    Reply<xcb_get_property_reply_t> name(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
        nullptr));
    if (!name)
        return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(name.get())),
                       size_t(xcb_get_property_value_length(name.get())));
}

// A mapped top-level window with this name that covers the whole screen, or 0.
inline xcb_window_t fullScreenWindow(xcb_connection_t* connection, xcb_screen_t* screen, const std::string& name)
{
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, screen->root), nullptr));
    if (!tree)
        return 0;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[i]), nullptr));
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, children[i]), nullptr));
        if (attributes && geometry && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
            geometry->width == screen->width_in_pixels && geometry->height == screen->height_in_pixels &&
            windowName(connection, children[i]) == name)
            return children[i];
    }
    return 0;
}

// The keycode that types this keysym on the server's keyboard, or 0.
inline xcb_keycode_t keycodeOf(xcb_connection_t* connection, xcb_keysym_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    Reply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, uint8_t(count)), nullptr));
    if (!mapping)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    for (int code = 0; code < count; ++code)
        for (int k = 0; k < mapping->keysyms_per_keycode; ++k)
            if (syms[code * mapping->keysyms_per_keycode + k] == keysym)
                return xcb_keycode_t(setup->min_keycode + code);
    return 0;
}

enum class Outcome { Ended, NoTurn, StillThere, Broken };

struct Result {
    Outcome outcome = Outcome::Broken;
    long milliseconds = 0; // from pressing the key to the window's unmapping or destruction
    std::string problem;
};

// Waits (up to waitMs) for a turn's frames to begin on the window after it stayed still for stillMs, presses
// and releases the space bar there, and waits (up to waitMs again) for the window to go away.
inline Result keyDuringTurn(xcb_connection_t* connection, xcb_screen_t* screen, xcb_window_t window, long stillMs,
                            long waitMs)
{
    if (!xcb_get_extension_data(connection, &xcb_damage_id)->present ||
        !xcb_get_extension_data(connection, &xcb_test_id)->present)
        return {Outcome::Broken, 0, "the X server lacks DAMAGE or XTEST"};
    Reply<xcb_damage_query_version_reply_t>(
        xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, 1, 1), nullptr));
    const uint8_t damageNotify = xcb_get_extension_data(connection, &xcb_damage_id)->first_event + XCB_DAMAGE_NOTIFY;
    const xcb_keycode_t space = keycodeOf(connection, 0x20);
    if (!space)
        return {Outcome::Broken, 0, "no key types a space"};

    // Its unmapping and destruction are reported from now on, so none is missed once the key is down.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
    const xcb_damage_damage_t damage = xcb_generate_id(connection);
    xcb_damage_create(connection, damage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_flush(connection);

    const auto gone = [&](const xcb_generic_event_t* event) {
        const uint8_t type = event->response_type & 0x7f;
        return (type == XCB_UNMAP_NOTIFY &&
                reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window == window) ||
            (type == XCB_DESTROY_NOTIFY &&
             reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == window);
    };
    auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    auto lastDrawn = Clock::now();
    for (;;) {
        Reply<xcb_generic_event_t> event = nextEvent(connection, deadline);
        if (!event)
            return {Outcome::NoTurn, 0, "no turn began to draw within " + std::to_string(waitMs) + " ms"};
        if (gone(event.get()))
            return {Outcome::Broken, 0, "the window went away before the key"};
        if ((event->response_type & 0x7f) != damageNotify)
            continue;
        if (millisecondsSince(lastDrawn) >= stillMs)
            break;
        lastDrawn = Clock::now();
    }

    const auto pressed = Clock::now();
    xcb_test_fake_input(connection, XCB_KEY_PRESS, space, XCB_CURRENT_TIME, screen->root, 0, 0, 0);
    xcb_test_fake_input(connection, XCB_KEY_RELEASE, space, XCB_CURRENT_TIME, screen->root, 0, 0, 0);
    xcb_flush(connection);
    deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    while (Reply<xcb_generic_event_t> event = nextEvent(connection, deadline))
        if (gone(event.get()))
            return {Outcome::Ended, millisecondsSince(pressed), {}};
    return {Outcome::StillThere, 0, "the window was still there " + std::to_string(waitMs) + " ms after the key"};
}

} // namespace turnkey
