/*
 * Captures the primary Wayland output and locates windows on it. The constructor picks the capture
 * path once: the wlroots screen-copy protocol with shared memory when the display offers both and
 * portalOnly is off, otherwise the desktop screenshot portal, recorded in m_throughPortal for
 * copyRect. Window queries go to an optional CompositorWindows whose answers are in layout
 * coordinates; placement() supplies the output's layout corner, scale and size so that onOutput
 * and windowAtPixel can turn them into the output's pixels.
 */
#include "platform/wayland/wayland_screen.h"

#include <cstdint>

#include "core/error.h"
#include "platform/wayland/display.h"
#include "platform/wayland/portal_screenshot.h"
#include "platform/wayland/screencopy.h"

namespace pelko {

const char* const kNoActiveWindowMessage =
    "This desktop does not tell which window is active: capture the whole screen or a region "
    "instead";

namespace {

// How long the portal may take: a desktop may ask the user first.
constexpr int kPortalTimeoutMs = 60000;

// Copies the part r of picture (whose top-left corner is the screen's (originX, originY))
// into target (r's size, depth 24); the rest of target stays as it is.
void copyPicturePart(const Bitmap& picture, int originX, int originY, const Rect& r,
                     Bitmap& target) {
    // Rows and columns outside the picture are skipped, leaving those target pixels as reset left
    // them. Example: r.left 10 with originX 1920 reads picture column 1930 into target column 0.
    for (int y = r.top; y < r.bottom; ++y) {
        const int py = y + originY;
        if (py < 0 || py >= picture.height()) {
            continue;
        }
        for (int x = r.left; x < r.right; ++x) {
            const int px = x + originX;
            if (px >= 0 && px < picture.width()) {
                const Rgb c = picture.colorAt(px, py);
                // Packs the colour as 0x00RRGGBB for the 24-bit target.
                target.setPixel32(x - r.left, y - r.top,
                                  std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b);
            }
        }
    }
}

}  // namespace

WaylandScreen::WaylandScreen(bool drawPointer, bool portalOnly,
                             std::unique_ptr<wayland::CompositorWindows> windows,
                             const char* displayName)
    : m_display(std::make_unique<wayland::Display>(displayName)),
      m_drawPointer(drawPointer),
      m_windows(std::move(windows)) {
    m_display->primaryOutput();
    const bool screencopy = m_display->screencopy() && m_display->shm() && !portalOnly;
    if (!screencopy) {
        // An empty reason means the portal can take screenshots; any other text is put into the
        // error.
        if (const std::string why = wayland::PortalScreenshot::unavailableReason(); !why.empty()) {
            throw Error(
                "This Wayland desktop offers no way to copy the screen: the compositor has no "
                "wlroots screen-copy protocol (zwlr_screencopy_manager_v1) and no desktop "
                "portal offers screenshots (org.freedesktop.portal.Screenshot: " +
                why + ")");
        }
        m_throughPortal = true;
    }
}

WaylandScreen::~WaylandScreen() = default;

Rect WaylandScreen::screenRect() {
    const wayland::Output& o = m_display->primaryOutput();
    return {0, 0, o.width, o.height};
}

wayland::OutputPlacement WaylandScreen::placement() {
    const wayland::Output& o = m_display->primaryOutput();
    const auto [x, y] = o.layoutCorner();
    return {x, y, m_windows->outputScale(x, y, o.scale), o.width, o.height};
}

void WaylandScreen::copyRect(Bitmap& target, const Rect& r) {
    // Computed in long long so that right minus left cannot overflow int before the range check.
    const long long width = (long long)r.right - r.left, height = (long long)r.bottom - r.top;
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) {
        throw Error("Invalid image size");
    }
    // The target is sized to r before the off-screen test, so a rectangle wholly outside the
    // output still yields a bitmap of r's size.
    target.reset(int(width), int(height), 24);
    target.setDeviceDependent(true);
    // The screen rectangle is in the output's own pixels, starting at (0, 0).
    const Rect screen = screenRect();
    if (r.right <= screen.left || r.left >= screen.right || r.bottom <= screen.top ||
        r.top >= screen.bottom) {
        return;
    }
    const wayland::Output& output = m_display->primaryOutput();
    if (m_throughPortal) {
        // The portal picture is offset by the output's position; the portal may take up to a
        // minute while the desktop asks the user.
        copyPicturePart(wayland::PortalScreenshot::take(kPortalTimeoutMs), output.x, output.y, r,
                        target);
        return;
    }
    wayland::copyOutput(*m_display, output, m_drawPointer, r, target);
}

std::optional<Rect> WaylandScreen::activeWindowRect() {
    if (!m_windows) {
        throw Error(kNoActiveWindowMessage);
    }
    // No focus (for example an empty workspace) gives no rectangle rather than an error.
    const auto window = m_windows->focusedWindow();
    if (!window) {
        return std::nullopt;
    }
    const auto onScreen = wayland::onOutput(*window, placement());
    // A focused window on another output, or sized to nothing after rounding, is an error rather
    // than an empty answer.
    if (!onScreen) {
        throw Error("The active window is not on the screen that Pelko captures");
    }
    return onScreen;
}

std::optional<Rect> WaylandScreen::windowRectAt(Point p, long long skipPid) {
    if (!m_windows) {
        throw Error(kNoActiveWindowMessage);
    }
    // Windows come topmost first, so windowAtPixel returns the first one covering p, which is in
    // the output's pixels.
    const auto windows = m_windows->windowsOnShow(skipPid);
    return wayland::windowAtPixel(windows, p, placement());
}

}  // namespace pelko
