#include "app/x11_session.h"

#include <cstdlib>

#include "app/tray_program.h"
#include "platform/x11/connection.h"
#include "platform/x11/deepest_window.h"
#include "platform/x11/x11_screen.h"

namespace pelko {

void X11Session::checkDisplay() const {
    const x11::Connection display(nullptr);
}

CaptureSource X11Session::openCapture(bool, bool withWindows,
                                      std::optional<std::uint32_t> windowId) const {
    // The pointer is drawn into X11 copies by the capture itself, where the settings say so.
    CaptureSource opened;
    auto screen = std::make_unique<X11Screen>(nullptr);
    if (windowId) {
        opened.window = screen->windowFrameRect(*windowId);
    }
    opened.screen = std::move(screen);
    if (withWindows) {
        opened.windows = std::make_unique<X11WindowLocator>(nullptr);
    }
    return opened;
}

ClipboardHolder X11Session::clipboardHolder() const {
    // The tray program's Qt would pick its Wayland plugin in a Wayland session (an X11 run
    // there talks to Xwayland): the holder is told to use the X display.
    return {trayProgramPath(), {"--platform", "x11"}};
}

std::string X11Session::displayIdentity() const {
    const char* display = std::getenv("DISPLAY");
    return std::string("x11 ") + (display ? display : "");
}

OverlayAbilities X11Session::overlayAbilities() const {
    return {.movesPointer = true, .placesWindows = true, .grabsInput = true};
}

}  // namespace pelko
