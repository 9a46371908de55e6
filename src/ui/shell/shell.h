#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/settings/main_settings.h"
#include "ui/shell/shell_services.h"

namespace pelko {

// What the entry point supplies to the tray application: the session's display system and
// desktop, as services and as the events they deliver.
class ShellPlatform {
  public:
    virtual ~ShellPlatform() = default;
    // Builds the services once the application (and its display connection) exists.
    virtual ShellServices connect() = 0;
    // Where hotkey presses go: the shell sets it to the main window's handler.
    std::function<void(std::uint32_t hotKey, std::uint16_t index)> onHotKeyPressed;
    // Where the seconds left of a delayed command-line capture go (0: the wait is over): the
    // shell sets it to the main window's tray icon countdown.
    std::function<void(int secondsLeft)> onDelayCountdown;
    // Where the files of "pelko --edit" go once the tray program runs: the shell sets it to
    // the main window's editor.
    std::function<void(std::vector<std::string> files)> onEditFiles;
    // Where a request to bring the main window forward goes ("pelko" started again while this
    // tray program runs): the shell sets it to the main window.
    std::function<void()> onShowMainWindow;
    // Where a command-line capture's selection goes (pelko --capture rect with this program
    // running): the mode and the settings of the command's run. The shell shows the selector
    // from the event loop, as for a hotkey, in its own overlay, and hands `answer` what the
    // selector program would write for it (see selectionAnswer).
    std::function<void(int mode, MainSettings settings,
                       std::function<void(std::vector<std::uint8_t> answer)> answer)>
        onCommandSelection;
    // Where the message of an error in the platform's own event handling goes (a hotkey press
    // that could not be handled): the shell shows it.
    std::function<void(const std::string& message)> onError;
    // The files the tray program was started to open in its editor.
    std::vector<std::string> startupEditFiles;
};

// Runs Pelko in the tray: creates the application (title "Pelko") and the main window, and runs
// the event loop until the main window closes. Returns the exit status.
int runShell(int& argc, char** argv, ShellPlatform& platform);

}  // namespace pelko
