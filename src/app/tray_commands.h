#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/settings/program_paths.h"

class QSocketNotifier;

namespace pelko {

class ShellPlatform;
class TraySocketServer;
struct TrayMessage;

// The tray program's socket for the command line of its program folder, on X11 and Wayland
// alike: "pelko" started again brings the main window forward, "pelko --edit" hands files over
// (in a Wayland session), a delayed capture counts down and an interactive capture of the
// command shows its selector in this program's overlay. Messages go to the platform's
// handlers, which the shell sets. A socket that cannot be made is said on stderr; the tray
// program runs on without it, and a command then starts a tray program of its own.
class TrayCommands {
  public:
    // display: the identity of the display this program shows on (see
    // SessionPlatform::displayIdentity); a command's selection on another display is declined.
    // fixedPointer: where the screen copies of this program draw the pointer or not whatever
    // a selection's settings say (the compositor draws it), that choice; a selection asking
    // for the other one is declined.
    TrayCommands(ProgramPaths paths, ShellPlatform& platform, std::string display,
                 std::optional<bool> fixedPointer);
    ~TrayCommands();
    TrayCommands(const TrayCommands&) = delete;
    TrayCommands& operator=(const TrayCommands&) = delete;

  private:
    void deliver();
    // Hands a command's selection to the shell, which answers it from the event loop; or
    // declines it at once.
    void select(const TrayMessage& message, std::uint64_t peer);

    ProgramPaths m_paths;
    ShellPlatform& m_platform;
    std::string m_display;
    std::optional<bool> m_fixedPointer;
    std::unique_ptr<TraySocketServer> m_server;
    std::unique_ptr<QSocketNotifier> m_watch;
};

}  // namespace pelko
