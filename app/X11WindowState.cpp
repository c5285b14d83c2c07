/*
 * Clears the two marks X11 keeps that would make a hidden window map minimised: the initial_state
 * in WM_HINTS, and the hidden atom in _NET_WM_STATE. Each property is read with a blocking request
 * on Qt's xcb connection and written back only when it holds the mark. One flush at the end sends
 * the writes to the server before the window's next show.
 */
#include "app/X11WindowState.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace trq::app {
namespace {

// xcb returns its replies in malloc'd memory, so they are released with free.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, FreeReply>;

// Blocks until the reply comes and reads at most `longs` 32-bit units from offset 0, leaving the
// property in place. An error gives a null reply.
PropertyReply GetProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                          xcb_atom_t type, std::uint32_t longs) {
    return PropertyReply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, type, 0, longs), nullptr));
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    // With only_if_exists 0 the atom is made if it does not exist yet. A failed request gives
    // XCB_ATOM_NONE, which makes the caller skip that property.
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The 32-bit items of a property of format 32.
std::vector<std::uint32_t> Longs(const xcb_get_property_reply_t& reply) {
    // A missing property comes back with format 0 and gives an empty list.
    if (reply.format != 32) return {};
    const auto* data = static_cast<const std::uint32_t*>(
        xcb_get_property_value(const_cast<xcb_get_property_reply_t*>(&reply)));
    return std::vector<std::uint32_t>(data, data + reply.value_len);
}

// WM_HINTS (ICCCM 4.1.2.4): flags, input, initial_state, ...
constexpr std::uint32_t kStateHint = 1u << 1;
constexpr std::uint32_t kNormalState = 1;
// Nine longs hold the whole WM_HINTS structure, so the write-back keeps every field it read.
constexpr std::uint32_t kWmHintsLongs = 9;

}  // namespace

void ForgetMinimisedStart(QWidget& window) {
    // A window with no native window yet is left alone: calling winId() would create one.
    if (window.isVisible() || !window.testAttribute(Qt::WA_WState_Created)) return;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Off X11 there is no such interface, and nothing is done.
    if (x11 == nullptr || x11->connection() == nullptr) return;
    xcb_connection_t* c = x11->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());

    if (const PropertyReply hints =
            GetProperty(c, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, kWmHintsLongs)) {
        std::vector<std::uint32_t> values = Longs(*hints);
        // For example, flags 0x3 (input and state hints) with state 3 (iconic) becomes state 1. A
        // hint without the state flag is ignored.
        if (values.size() >= 3 && (values[0] & kStateHint) != 0 && values[2] != kNormalState) {
            values[2] = kNormalState;
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS,
                                32, static_cast<std::uint32_t>(values.size()), values.data());
        }
    }

    // A window manager should drop _NET_WM_STATE when a window is withdrawn; one that keeps
    // "hidden" there would minimise the window at its next map as well (Qt keeps what it
    // finds there).
    const xcb_atom_t netState = Atom(c, "_NET_WM_STATE");
    const xcb_atom_t hidden = Atom(c, "_NET_WM_STATE_HIDDEN");
    if (netState != XCB_ATOM_NONE && hidden != XCB_ATOM_NONE) {
        if (const PropertyReply state = GetProperty(c, id, netState, XCB_ATOM_ATOM, 1024)) {
            std::vector<std::uint32_t> atoms = Longs(*state);
            // Every copy of the hidden atom is removed. The property is written back only if at
            // least one was found.
            const auto end = std::remove(atoms.begin(), atoms.end(), hidden);
            if (end != atoms.end()) {
                atoms.erase(end, atoms.end());
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, netState, XCB_ATOM_ATOM, 32,
                                    static_cast<std::uint32_t>(atoms.size()), atoms.data());
            }
        }
    }
    // The change requests wait for no reply, so they sit in xcb's buffer until this flush.
    xcb_flush(c);
}

}  // namespace trq::app
