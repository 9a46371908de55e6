/*
 * Runs the selectors of the capture kinds picked on the screen, and the fixed-area picker, over a
 * frozen copy of the screen. Each path first builds a Frozen, which takes the host window's kept
 * buffer, captures the whole screen into it and hands it back when the scope ends. It then opens a
 * selector overlay on that picture at the primary display's device position, waits in exec() and
 * copies Cancelled out. An Ok outcome becomes a picture, which is the cut shape, a copy of the
 * dragged rectangle or the window under the pointer; any other outcome gives none. A mode without
 * a selector here, or Object without a window locator, raises the not-available error.
 */
#include "ui/selectors/selectors.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <chrono>
#include <thread>

#include "core/capture/capture_mode.h"
#include "core/capture/selection.h"
#include "core/capture/sources.h"
#include "core/error.h"
#include "ui/selectors/freehand_selector.h"
#include "ui/selectors/frozen_image.h"
#include "ui/selectors/object_selector.h"
#include "ui/selectors/overlay_window.h"
#include "ui/selectors/rectangle_selector.h"
#include "ui/selectors/region_picker.h"
#include "ui/selectors/shape_selector.h"

namespace pelko {

namespace {

// Runs a shape selector: its cut picture on Ok (empty for a drag without area), else none.
template <class Form>
std::optional<Bitmap> shapeResult(Form& form, bool& cancelled) {
    // exec() blocks in the overlay's local event loop until the selector finishes.
    const SelectorOverlay::Outcome outcome = form.exec();
    // Copied whatever the outcome, so a Cancel reports true together with an empty optional, and a
    // closed overlay reports false.
    cancelled = form.Cancelled;
    if (outcome != SelectorOverlay::Outcome::Ok) {
        return std::nullopt;
    }
    // result() is a const reference to the form's member, so the optional is built as a copy of it
    // before the form goes out of scope.
    return form.result();
}

}  // namespace

// The caller's window is used and m_ownHost stays empty, so the caller must keep host alive as
// long as this object.
Selectors::Selectors(Screen& screen, WindowLocator* windows, const MainSettings& settings,
                     OverlayWindow& host)
    : m_screen(screen), m_windows(windows), m_settings(settings), m_host(&host) {}

// m_ownHost is declared before m_host, so it is already made when m_host takes its address.
Selectors::Selectors(Screen& screen, WindowLocator* windows, const MainSettings& settings,
                     OverlayAbilities abilities)
    : m_screen(screen),
      m_windows(windows),
      m_settings(settings),
      m_ownHost(std::make_unique<OverlayWindow>(abilities)),
      m_host(m_ownHost.get()) {}

Selectors::~Selectors() = default;

// The frozen screen of one selection, copied into the host window's kept buffer, and handed
// back to it at the end.
class Selectors::Frozen {
  public:
    // The buffer is taken first, then the palette is set, and only then is the screen captured
    // into it.
    Frozen(Selectors& selectors) : m_host(selectors.m_host) {
        m_bitmap = m_host->takeBuffer();
        CaptureSources sources(selectors.m_screen);
        sources.ApplySystemPalette(m_bitmap);
        sources.CaptureWholeScreen(m_bitmap, selectors.m_settings.drawPointer);
    }
    // Also runs when the selector throws, so the host always gets its buffer back for the next
    // selection.
    ~Frozen() { m_host->keepBuffer(std::move(m_bitmap)); }
    Frozen(const Frozen&) = delete;
    Frozen& operator=(const Frozen&) = delete;

    const Bitmap& bitmap() const { return m_bitmap; }

  private:
    OverlayWindow* m_host;
    Bitmap m_bitmap;
};

std::optional<Bitmap> Selectors::select(int mode, bool& cancelled) {
    // Reset first, so the error path and any path that never reaches exec() report false.
    cancelled = false;
    switch (CaptureMode(mode)) {
        case CaptureMode::Rectangle:
            return selectRectangle(cancelled);
        case CaptureMode::Ellipse: {
            // Declared before the form, so it is destroyed after it; ShapeSelector keeps a
            // reference to this bitmap for cutting.
            const Frozen screen(*this);
            const Bitmap& frozen = screen.bitmap();
            EllipseSelector form(frozen, primaryArea(frozen), m_settings.showHint,
                                 m_settings.backgroundColor, m_host);
            return shapeResult(form, cancelled);
        }
        case CaptureMode::RoundedRectangle: {
            const Frozen screen(*this);
            const Bitmap& frozen = screen.bitmap();
            RoundedRectangleSelector form(frozen, primaryArea(frozen), m_settings.showHint,
                                          m_settings.backgroundColor, m_host);
            return shapeResult(form, cancelled);
        }
        // Without a window locator this falls through to the not-available error.
        case CaptureMode::Object:
            if (m_windows) {
                return selectObject(cancelled);
            }
            break;
        case CaptureMode::Freehand: {
            const Frozen screen(*this);
            const Bitmap& frozen = screen.bitmap();
            FreehandSelector form(frozen, primaryArea(frozen), m_settings.showHint, m_host);
            return shapeResult(form, cancelled);
        }
        default:
            break;
    }
    // An unknown mode number may have no info; the message then reads "Selection capture".
    const CaptureModeInfo* info = captureModeInfo(mode);
    throw notAvailable(std::string(info ? info->kindName : "Selection") + " capture");
}

QRect Selectors::primaryArea(const Bitmap& frozen) const {
    // With no primary screen the origin stays at (0, 0).
    QPoint origin;
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        // Logical geometry times the ratio gives device pixels; a primary display at (1280, 0)
        // with ratio 2 starts at (2560, 0).
        origin = primary->geometry().topLeft() * primary->devicePixelRatio();
    }
    return QRect(origin, QSize(frozen.width(), frozen.height()));
}

std::optional<Bitmap> Selectors::selectRectangle(bool& cancelled) {
    const Frozen screen(*this);
    const Bitmap& frozen = screen.bitmap();
    RectangleSelector form(frozenImage(frozen), primaryArea(frozen), m_settings.showHint, m_host);
    const SelectorOverlay::Outcome outcome = form.exec();
    cancelled = form.Cancelled;
    if (outcome != SelectorOverlay::Outcome::Ok) {
        return std::nullopt;
    }
    // The overlay showed the frozen picture 1:1, so its pixels are the frozen ones.
    if (!form.selection()) {
        return Bitmap();
    }
    return copyArea(frozen, *form.selection());
}

}  // namespace pelko

namespace pelko {

std::optional<Bitmap> Selectors::selectObject(bool& cancelled) {
    const Frozen screen(*this);
    const Bitmap& frozen = screen.bitmap();
    ObjectSelector form(frozenImage(frozen), primaryArea(frozen), m_host);
    const SelectorOverlay::Outcome outcome = form.exec();
    cancelled = form.Cancelled;
    if (outcome != SelectorOverlay::Outcome::Ok) {
        return std::nullopt;
    }
    // Here the window rectangle at the release point is cut straight from the frozen picture, and
    // no window id is passed.
    if (m_windows->pointerFromFrozenPicture()) {
        return copyArea(frozen, m_windows->windowRectAt(form.releasePoint(), {}));
    }
    // Otherwise the live screen is used, and the overlay's own native window id is passed so that
    // the lookup goes past it.
    const std::uint32_t overlay = std::uint32_t(form.window()->winId());
    QCoreApplication::processEvents();  // sends the overlay's unmapping on its way
    // A round trip sends the overlay's unmapping to the server; then the windows under it
    // have a moment to repaint before the copy.
    m_windows->pointerPosition();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Only this second reading, taken after the pause, gives the position used.
    const Point p = m_windows->pointerPosition();
    const Rect r = m_windows->windowRectAt(p, std::span<const std::uint32_t>(&overlay, 1));
    CaptureSources sources(m_screen);
    Bitmap work;
    sources.ApplySystemPalette(work);
    // Copied from the live screen rather than the frozen picture, so it shows the window as it is
    // once the overlay has gone.
    m_screen.copyRect(work, r);
    if (m_settings.drawPointer) {
        sources.DrawPointer(work, r);
    }
    return work;
}

}  // namespace pelko

namespace pelko {

// Takes no cancelled flag: Cancel and Close alike give none.
std::optional<Rect> Selectors::pickRegion() {
    const Frozen screen(*this);
    const Bitmap& frozen = screen.bitmap();
    RegionPicker form(frozenImage(frozen), primaryArea(frozen), m_host);
    if (form.exec() != SelectorOverlay::Outcome::Ok) {
        return std::nullopt;
    }
    return form.info();
}

}  // namespace pelko
