#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/clipboard_holder.h"
#include "app/command_line.h"
#include "core/capture/screen.h"
#include "core/capture/window_locator.h"
#include "ui/selectors/overlay_abilities.h"
#include "ui/shell/shell.h"

namespace pelko {

class X11Session;
class WaylandSession;

// What a run opens to capture: the screen and, where asked for, the windows on it.
struct CaptureSource {
    std::unique_ptr<Screen> screen;
    // Where the object selector finds the window under the pointer; none where the desktop
    // does not tell where its windows lie, or where it was not asked for.
    std::unique_ptr<WindowLocator> windows;
    // The rectangle of the window the run names by its id (--window).
    std::optional<Rect> window;
    bool knowsWindows = true;  // whether the desktop tells which window lies where
};

// Makes the tray program's services for a session of either kind. The session hands itself to
// the method of its kind, so the command, which never makes them, does not carry their code.
class ShellPlatformMaker {
  public:
    virtual ~ShellPlatformMaker() = default;
    virtual std::unique_ptr<ShellPlatform> make(const X11Session& session) = 0;
    virtual std::unique_ptr<ShellPlatform> make(const WaylandSession& session) = 0;
};

// The display system this run talks to (X11 or Wayland), chosen once from the command line's
// --platform and the session's variables. Everything that differs between the two is asked of
// it: the toolkit's plugin, the screen copy, the windows, the clipboard holder and what the
// selectors' overlays may do.
class SessionPlatform {
  public:
    virtual ~SessionPlatform() = default;

    // The name of Qt's platform plugin for this display system ("xcb", "wayland").
    virtual const char* toolkitPlugin() const = 0;
    // Throws the user's message when the display cannot be reached (Qt's plugin would abort).
    virtual void checkDisplay() const = 0;
    // Opens the screen (the pointer drawn in when asked), the window locator when
    // `withWindows`, and the rectangle of the window `windowId` when one is named.
    virtual CaptureSource openCapture(bool drawPointer, bool withWindows,
                                      std::optional<std::uint32_t> windowId) const = 0;
    // The program that keeps a command's picture on the clipboard after the command ends.
    virtual ClipboardHolder clipboardHolder() const = 0;
    // What the selectors' overlays may do on this display.
    virtual OverlayAbilities overlayAbilities() const = 0;
    // Which display this run shows on, as one line of text: the same for two runs of one
    // session, so that the command hands a selection only to a tray program on its display.
    virtual std::string displayIdentity() const = 0;

    // The tray program's services on this display system (hotkeys, tray messages).
    virtual std::unique_ptr<ShellPlatform> makeShell(ShellPlatformMaker& maker) const = 0;

    const CommandLine& commandLine() const { return m_cl; }

  protected:
    explicit SessionPlatform(CommandLine cl) : m_cl(std::move(cl)) {}

  private:
    CommandLine m_cl;
};

// The session of this run: X11 or Wayland as --platform asks, else as the session's
// variables say (see choosePlatform).
std::unique_ptr<SessionPlatform> openSessionPlatform(const CommandLine& cl);

// The arguments that hand this run's platform on to a program it starts ("--platform NAME"),
// none when the session chose it.
std::vector<std::string> platformArguments(const CommandLine& cl);

}  // namespace pelko
