#pragma once

#include <memory>

#include "app/session_platform.h"

namespace pelko {

class WaylandScreen;

// A Wayland session: the screen through the compositor's screen copy (or the desktop portal,
// with --platform wayland-portal), the windows as the compositor's IPC tells them (sway's
// $SWAYSOCK, else Hyprland's $HYPRLAND_INSTANCE_SIGNATURE), no window ids, no pointer moves,
// grabs or window placement for clients.
class WaylandSession final : public SessionPlatform {
  public:
    explicit WaylandSession(CommandLine cl) : SessionPlatform(std::move(cl)) {}

    const char* toolkitPlugin() const override { return "wayland"; }
    void checkDisplay() const override;
    CaptureSource openCapture(bool drawPointer, bool withWindows,
                              std::optional<std::uint32_t> windowId) const override;
    ClipboardHolder clipboardHolder() const override;
    OverlayAbilities overlayAbilities() const override;
    std::string displayIdentity() const override;
    std::unique_ptr<ShellPlatform> makeShell(ShellPlatformMaker& maker) const override {
        return maker.make(*this);
    }

    // The session's screen, with the pointer drawn in by the compositor when asked; the
    // windows of the session for the object selector come from it (see windowsOn).
    std::unique_ptr<WaylandScreen> openScreen(bool drawPointer) const;
    // The windows the screen's compositor tells of; none where it does not tell them. The
    // screen outlives the locator.
    static std::unique_ptr<WindowLocator> windowsOn(WaylandScreen& screen);
};

}  // namespace pelko
