#pragma once

#include "app/session_platform.h"

namespace pelko {

// An X11 session: the screen through the X server (shared memory where it can), windows by
// their ids, hotkeys as key grabs, the pointer and keyboard grabbed by the overlays.
class X11Session final : public SessionPlatform {
  public:
    explicit X11Session(CommandLine cl) : SessionPlatform(std::move(cl)) {}

    const char* toolkitPlugin() const override { return "xcb"; }
    void checkDisplay() const override;
    CaptureSource openCapture(bool drawPointer, bool withWindows,
                              std::optional<std::uint32_t> windowId) const override;
    ClipboardHolder clipboardHolder() const override;
    OverlayAbilities overlayAbilities() const override;
    std::string displayIdentity() const override;
    std::unique_ptr<ShellPlatform> makeShell(ShellPlatformMaker& maker) const override {
        return maker.make(*this);
    }
};

}  // namespace pelko
