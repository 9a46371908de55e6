#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/settings/program_paths.h"

namespace pelko {

// The command's messages to the running tray program of the same program folder, through that
// tray program's socket, in X11 and Wayland sessions alike.

// Hands the files to the running tray program's editor. Returns false, sending nothing, when
// no tray program of this program folder runs.
bool sendToTrayEditor(const ProgramPaths& paths, const std::vector<std::string>& files);

// Brings the main window of the tray program of this program folder forward. Returns false,
// sending nothing, when none runs.
bool showRunningTray(const ProgramPaths& paths);

// Shows the selector of a command-line capture in the overlay of the running tray program of
// this program folder, which is resident and opens it fast: the tray program's answer, as the
// selector program writes it (see parseSelectorAnswer; empty when the tray program ended
// before it answered). None when no tray program of this program folder runs, when it
// declines (it shows on another display than `display`, see SessionPlatform::displayIdentity,
// or cannot honour the options) and when it does not take the selection on within a second (a
// tray program of an older version, or a stuck one); the command then starts the selector
// program itself.
// options: the run's options for the selector (see selectorOptionArguments).
std::optional<std::vector<std::uint8_t>> selectInRunningTray(
    const ProgramPaths& paths, const std::string& display, int mode,
    const std::vector<std::string>& options);

// Tells a running tray program the seconds left of a delayed capture, so that its icon counts
// down; its end tells that the wait is over.
class DelayAnnouncer {
  public:
    virtual ~DelayAnnouncer() = default;
    virtual void announce(int secondsLeft) = 0;
};

// The announcer of this program folder's tray program; none when none runs.
std::unique_ptr<DelayAnnouncer> trayDelayAnnouncer(const ProgramPaths& paths);

}  // namespace pelko
