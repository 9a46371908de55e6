/*
 * Implements the Wayland side of a session: the display check, the screen copy, the compositor's
 * window locator, the clipboard holder, the display identity and the overlay limits. openCapture
 * opens the screen first and derives both knowsWindows and the optional locator from it. The
 * locator refers to that screen, which must outlive it.
 */
#include "app/wayland_session.h"

#include <unistd.h>

#include <cstdlib>

#include "core/error.h"
#include "platform/desktop/program_location.h"
#include "platform/wayland/compositor_window_locator.h"
#include "platform/wayland/compositor_windows.h"
#include "platform/wayland/display.h"
#include "platform/wayland/wayland_screen.h"

namespace pelko {

namespace {

// What the session's compositor tells of its windows, as its variables name its IPC socket.
std::unique_ptr<wayland::CompositorWindows> sessionWindows() {
    // An unset variable becomes an empty string rather than a null pointer.
    auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    return wayland::openCompositorWindows({variable("SWAYSOCK"),
                                           variable("HYPRLAND_INSTANCE_SIGNATURE"),
                                           variable("XDG_RUNTIME_DIR")});
}

}  // namespace

void WaylandSession::checkDisplay() const {
    // The connection is opened only to close again at the end of the scope; the check rests on its
    // constructor failing.
    const wayland::Display compositor;
}

std::unique_ptr<WaylandScreen> WaylandSession::openScreen(bool drawPointer) const {
    return std::make_unique<WaylandScreen>(
        drawPointer, commandLine().platform == DisplayPlatform::WaylandPortal, sessionWindows());
}

std::unique_ptr<WindowLocator> WaylandSession::windowsOn(WaylandScreen& screen) {
    if (!screen.tellsWindows()) {
        return nullptr;
    }
    return std::make_unique<CompositorWindowLocator>(screen, ::getpid());
}

CaptureSource WaylandSession::openCapture(bool drawPointer, bool withWindows,
                                          std::optional<std::uint32_t> windowId) const {
    // Checked before anything is opened, so --window fails without connecting to the compositor.
    if (windowId) {
        throw Error("Option --window needs an X11 session: Wayland has no window ids");
    }
    CaptureSource opened;
    std::unique_ptr<WaylandScreen> screen = openScreen(drawPointer);
    // knowsWindows follows the screen even when withWindows is false and no locator is made.
    opened.knowsWindows = screen->tellsWindows();
    if (withWindows) {
        opened.windows = windowsOn(*screen);
    }
    // Moving the pointer leaves the screen object where it is, so the locator's reference stays
    // valid.
    opened.screen = std::move(screen);
    return opened;
}

ClipboardHolder WaylandSession::clipboardHolder() const {
    // The command itself serves the clipboard (see serveWaylandClipboard).
    return {executablePath(), {}};
}

std::string WaylandSession::displayIdentity() const {
    // The name wl_display_connect uses: $WAYLAND_DISPLAY, else "wayland-0".
    const char* display = std::getenv("WAYLAND_DISPLAY");
    // WAYLAND_DISPLAY=wayland-1 with --platform wayland-portal gives "wayland-portal wayland-1";
    // unset or empty gives "wayland wayland-0". Portal and plain runs on one display thus count as
    // different displays.
    const bool portal = commandLine().platform == DisplayPlatform::WaylandPortal;
    return std::string(portal ? "wayland-portal " : "wayland ") +
           (display && *display ? display : "wayland-0");
}

OverlayAbilities WaylandSession::overlayAbilities() const {
    // All three abilities are off for every Wayland run, portal or not.
    return {.movesPointer = false, .placesWindows = false, .grabsInput = false};
}

}  // namespace pelko
