/*
 * Picks the display system for a run and builds its session object, and turns an explicit
 * --platform choice back into arguments for a program the run starts. The pick weighs the command
 * line's platform together with WAYLAND_DISPLAY and XDG_SESSION_TYPE.
 */
#include "app/session_platform.h"

#include <cstdlib>

#include "app/platform_choice.h"
#include "app/wayland_session.h"
#include "app/x11_session.h"

namespace pelko {

std::unique_ptr<SessionPlatform> openSessionPlatform(const CommandLine& cl) {
    const DisplayPlatform display = choosePlatform(cl.platform, std::getenv("WAYLAND_DISPLAY"),
                                                   std::getenv("XDG_SESSION_TYPE"));
    if (display == DisplayPlatform::X11) {
        return std::make_unique<X11Session>(cl);
    }
    // Every choice but X11, the portal included, gets a Wayland session, which reads the portal
    // choice from its own command line.
    return std::make_unique<WaylandSession>(cl);
}

std::vector<std::string> platformArguments(const CommandLine& cl) {
    if (!cl.platform) {
        return {};
    }
    switch (*cl.platform) {
        case DisplayPlatform::X11:
            return {"--platform", "x11"};
        case DisplayPlatform::Wayland:
            return {"--platform", "wayland"};
        case DisplayPlatform::WaylandPortal:
            return {"--platform", "wayland-portal"};
    }
    return {};
}

}  // namespace pelko
