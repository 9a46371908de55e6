/*
 * Builds the tray program's services on the X connection Qt already holds. connect() wraps that
 * connection in a screen source, a window locator and a hotkey manager, then fills ShellServices
 * with closures that bind, test and release grabs through that manager. Presses reach the manager
 * through an event hook on the application and are forwarded to onHotKeyPressed; errors raised
 * while handling events go to onError. connect() needs a running application, and the services it
 * returns point into this object's members and capture this, so the object must outlive them.
 */
#include "app/x11_shell_platform.h"

#include <xcb/xcb.h>

#include <cstdlib>

#include "app/shell_desktop.h"
#include "app/tray_commands.h"
#include "app/x11_application_display.h"
#include "app/x11_event_hook.h"
#include "app/x11_session.h"
#include "core/error.h"
#include "platform/desktop/detached_process.h"
#include "platform/x11/connection.h"
#include "platform/x11/deepest_window.h"
#include "platform/x11/hotkey_manager.h"
#include "platform/x11/x11_screen.h"

namespace pelko {

X11ShellPlatform::X11ShellPlatform(const X11Session& session, ProgramPaths paths,
                                   std::string executablePath, std::string displayName)
    : m_overlayAbilities(session.overlayAbilities()),
      m_displayIdentity(session.displayIdentity()),
      m_displayName(std::move(displayName)),
      m_paths(std::move(paths)),
      m_executable(std::move(executablePath)) {}

X11ShellPlatform::~X11ShellPlatform() = default;

ShellServices X11ShellPlatform::connect() {
    const X11Display display = applicationX11Display(m_displayName);
    xcb_connection_t* c = display.connection;
    const int screenNumber = display.screenNumber;
    // A null connection means Qt is not on xcb (Wayland, offscreen), so none of the objects below
    // could be built.
    if (c == nullptr) {
        throw Error("Pelko needs an X11 display");
    }
    m_connection = std::make_unique<x11::Connection>(c, screenNumber);
    m_screen = std::make_unique<X11Screen>(c, screenNumber);
    m_windows = std::make_unique<X11WindowLocator>(c, screenNumber);
    m_hotkeys = std::make_unique<x11::THotKeyManager>(*m_connection);
    // The selector draws the pointer into X11 copies itself, as each selection's settings say.
    m_commands = std::make_unique<TrayCommands>(m_paths, *this, m_displayIdentity, std::nullopt);
    // The member callback is checked on every press rather than captured here, so onHotKeyPressed
    // may be set or changed after connect().
    m_hotkeys->OnHotKeyPressed = [this](std::uint32_t hotKey, std::uint16_t index) {
        if (onHotKeyPressed) {
            onHotKeyPressed(hotKey, index);
        }
    };
    m_eventHook = std::make_unique<X11EventHook>(
        [this](const xcb_generic_event_t* event) { return handleEvent(event); });

    ShellServices s = desktopServices(m_paths, m_executable, m_autostart, m_mailer, m_notifier);
    s.bindHotkeys = [this](const std::array<std::uint32_t, 9>& values) {
        // Each binding starts from nothing. Slots are bound in order 0 to 8, and a slot is
        // recorded as refused only when its value is nonzero and the manager returned id 0; zero
        // marks an empty slot. For example, values {0, X, Y, 0, ...} with Y refused leave
        // m_refusedSlots as {2}.
        m_hotkeys->UnbindAll();
        m_refusedSlots.clear();
        for (std::size_t slot = 0; slot < values.size(); ++slot) {
            if (m_hotkeys->BindHotKey(values[slot]) == 0 && values[slot] != 0) {
                m_refusedSlots.push_back(slot);
            }
        }
    };
    s.refusedHotkeySlots = [this] { return m_refusedSlots; };
    // A trial grab: a value another client holds is refused by the server. One of our own
    // registrations is not held elsewhere.
    s.hotkeyHeldElsewhere = [this](std::uint32_t value) {
        // Answered from the manager's own records before any trial grab, so a value bound by this
        // program never takes part in the test.
        for (const x11::HotKeyRecord& record : m_hotkeys->records()) {
            if (record.value == value) {
                return false;
            }
        }
        const std::uint16_t id = m_hotkeys->BindHotKey(value);
        if (id == 0) {
            return true;
        }
        // The trial grab succeeded, so it is released at once and the bound set stays as it was.
        m_hotkeys->UnbindHotKey(id);
        return false;
    };
    s.releaseHotkeys = [this] { m_hotkeys->UnbindAll(); };
    s.keySymbols = [this](std::uint32_t keycode) {
        // xcb keycodes are 8 bits wide, so a larger value can name no key; it gets an empty list
        // instead of being truncated to a different key.
        return keycode <= 0xFF ? m_hotkeys->keysymsOfKeycode(xcb_keycode_t(keycode))
                               : std::vector<std::uint32_t>{};
    };
    // A round trip: every request before it has been handled by the server.
    s.flushDisplay = [c] {
        // The focus reply itself is unused. Waiting for it is the round trip, and free then
        // releases it; free of a null reply from a failed request does nothing.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    };
    s.screen = m_screen.get();
    s.windows = m_windows.get();
    s.overlayAbilities = m_overlayAbilities;
    setWindowOutputs(s);
    return s;
}

bool X11ShellPlatform::handleEvent(const xcb_generic_event_t* event) {
    try {
        // Only a press the manager recognised yields a value, so every other event goes on to Qt.
        // An exception is caught here and reported through onError, and the event is passed on
        // rather than consumed.
        return m_hotkeys->handleEvent(event).has_value();
    } catch (const std::exception& e) {
        if (onError) {
            onError(e.what());
        }
        return false;
    }
}

}  // namespace pelko
