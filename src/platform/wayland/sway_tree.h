#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/capture/screen.h"
#include "platform/wayland/compositor_windows.h"
#include "platform/wayland/json_value.h"

namespace pelko::wayland {

// The outer rectangle (borders and title bar included), in the compositor's layout
// coordinates, of the focused window in sway's window tree (the answer to GET_TREE); none when
// the focus is on no window (an empty workspace).
std::optional<Rect> focusedWindowRect(const JsonValue& tree);

// The outer rectangles (title bar included), in layout coordinates, of the windows on show in
// sway's window tree, the topmost first: full-screen windows, then floating ones (the last
// raised first), then tiled ones. Windows of the process skipPid are left out.
std::vector<Rect> visibleWindowRects(const JsonValue& tree, long long skipPid);

// Asks sway's IPC socket for its window tree. Throws pelko::Error when sway does not answer
// within timeoutMs or answers with something else.
JsonValue swayWindowTree(const std::string& socketPath, int timeoutMs);

// The scale of the active output whose top-left corner lies at (x, y) in the layout, from
// sway's answer to GET_OUTPUTS; none when no output lies there. This is the real scale, which
// may be fractional (1.5), where wl_output tells a whole number (2). Throws pelko::Error when
// the answer is no list.
std::optional<double> swayOutputScale(const JsonValue& outputs, int x, int y);

// Asks sway's IPC socket for its outputs (GET_OUTPUTS). Throws pelko::Error as swayWindowTree.
JsonValue swayOutputs(const std::string& socketPath, int timeoutMs);

// The windows of a sway session, from its window tree, and its outputs' scales as its IPC
// tells them.
class SwayWindows final : public CompositorWindows {
  public:
    SwayWindows(std::string socketPath, int timeoutMs)
        : m_socketPath(std::move(socketPath)), m_timeoutMs(timeoutMs) {}

    std::optional<Rect> focusedWindow() override {
        return focusedWindowRect(swayWindowTree(m_socketPath, m_timeoutMs));
    }
    std::vector<Rect> windowsOnShow(long long skipPid) override {
        return visibleWindowRects(swayWindowTree(m_socketPath, m_timeoutMs), skipPid);
    }
    double outputScale(int x, int y, int wlScale) override;

  private:
    std::string m_socketPath;
    int m_timeoutMs;
};

}  // namespace pelko::wayland
