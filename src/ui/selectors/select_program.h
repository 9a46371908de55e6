#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/capture/screen.h"
#include "core/capture/window_locator.h"
#include "core/settings/main_settings.h"
#include "ui/selectors/overlay_abilities.h"

namespace pelko {

class Selectors;

// Runs the selector of `mode` and returns what the selector program writes for the pelko
// command: "picture\n" and the picture as a Windows bitmap file (nothing after the line for a
// selection without area), "cancelled\n", or "error\n" and the error's message.
std::vector<std::uint8_t> selectionAnswer(Selectors& selectors, int mode);
// The answer of a selection that could not run: "error\n" and the message.
std::vector<std::uint8_t> selectionFailed(const std::string& message);

// The selector of a command-line capture, run by the tray program: freezes the screen, shows
// the selector of `mode` and writes what came of it to standard output for the pelko command:
// "picture\n" and the picture as a Windows bitmap file, "cancelled\n", or "error\n" and the
// error's message. Returns the exit status (0 picture, 2 cancelled, 1 error). windows is
// nullptr on desktops that do not tell where their windows are (no object selector there).
// settings are those of the command's run, its options applied; abilities say what the
// display lets the overlay do.
int runSelectProgram(int& argc, char** argv, Screen& screen, WindowLocator* windows,
                     const MainSettings& settings, OverlayAbilities abilities, int mode);

// The fixed-area picker for `pelko --pick-region`: writes "region\n" and the rectangle as
// WxH+X+Y (normalised, at least 1x1), or "cancelled\n", also for a selection without area.
// Returns the exit status (0 region, 2 cancelled, 1 error).
int runPickRegionProgram(int& argc, char** argv, Screen& screen, const MainSettings& settings,
                         OverlayAbilities abilities);

}  // namespace pelko
