/*
 * Takes pictures from the screen source for each capture kind: the whole screen, the active
 * window, a fixed region stored in the settings, or a given area. Each rectangle is checked for
 * area before it is copied, and the pointer is drawn into the copy when asked. A fresh bitmap is
 * given the screen's palette when the screen reports a non-empty one. Pointer drawing turns the
 * pointer's screen position into coordinates inside the copied rectangle, then blends its
 * premultiplied ARGB pixels over the bitmap, clipped at the bitmap's edges.
 */
#include "core/capture/sources.h"

#include <algorithm>
#include <string>

#include "core/error.h"
#include "core/settings/key_access.h"

namespace pelko {

namespace {

std::uint8_t nearestIndex(const std::vector<Rgb>& palette, int r, int g, int b) {
    // Returns the entry with the smallest squared RGB distance. Ties keep the earlier index, and
    // an empty palette gives 0.
    int best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        long dr = palette[i].r - r, dg = palette[i].g - g, db = palette[i].b - b;
        long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return std::uint8_t(best);
}

// Premultiplied "over": the pointer's colour plus what shows through it.
int over(int source, int alpha, int dest) {
    // A white pointer pixel stored premultiplied as 128 with alpha 128, over 200, gives 128 +
    // (200*127 + 127)/255 = 128 + 100 = 228. Adding 127 rounds to the nearest value instead of
    // down.
    return source + (dest * (255 - alpha) + 127) / 255;
}

}  // namespace

void compositePointer(Bitmap& bitmap, const PointerImage& pointer, std::int64_t x, std::int64_t y) {
    // 64-bit arithmetic: a region near the ends of the coordinate range puts the pointer
    // billions of pixels away, which must clip, not overflow.
    const std::int64_t left = x - pointer.xhot, top = y - pointer.yhot;
    // x0..x1 and y0..y1 cover the pointer pixels that fall inside the bitmap. With the hotspot at
    // (2,2), a 16-wide pointer and x = 0, left is -2, x0 is 2, and on a 100-wide bitmap x1 =
    // min(16, 102) = 16. An empty range draws nothing.
    const std::int64_t x0 = std::max<std::int64_t>(0, -left);
    const std::int64_t y0 = std::max<std::int64_t>(0, -top);
    const std::int64_t x1 = std::min<std::int64_t>(pointer.width, bitmap.width() - left);
    const std::int64_t y1 = std::min<std::int64_t>(pointer.height, bitmap.height() - top);
    for (std::int64_t py = y0; py < y1; ++py) {
        for (std::int64_t px = x0; px < x1; ++px) {
            const std::uint32_t argb = pointer.argb[std::size_t(py * pointer.width + px)];
            int a = int(argb >> 24);
            // Only fully transparent black is skipped. A pixel with alpha 0 but some colour still
            // adds that colour, as the premultiplied formula gives.
            if (a == 0 && (argb & 0xFFFFFF) == 0) {
                continue;
            }
            const int bx = int(left + px), by = int(top + py);
            Rgb d = bitmap.colorAt(bx, by);
            // over() can exceed 255 when a colour value is larger than its alpha, so the result is
            // clamped.
            int r = std::min(255, over(int((argb >> 16) & 0xFF), a, d.r));
            int g = std::min(255, over(int((argb >> 8) & 0xFF), a, d.g));
            int b = std::min(255, over(int(argb & 0xFF), a, d.b));
            // An indexed bitmap takes the palette entry nearest the blended colour. Other bitmaps
            // keep their top byte and take the new RGB.
            if (bitmap.indexed()) {
                bitmap.row(by)[bx] = nearestIndex(bitmap.palette(), r, g, b);
            } else {
                std::uint32_t keep = bitmap.pixel32(bx, by) & 0xFF000000u;
                bitmap.setPixel32(bx, by, keep | std::uint32_t(r << 16 | g << 8 | b));
            }
        }
    }
}

void CaptureSources::ApplySystemPalette(Bitmap& bitmap) {
    // When the screen reports no palette, or an empty one, the bitmap's own palette is left
    // unchanged.
    if (auto palette = m_screen.systemPalette(); palette && !palette->empty()) {
        bitmap.setPalette(std::move(*palette));
    }
}

void CaptureSources::CaptureWholeScreen(Bitmap& bitmap, bool drawPointer) {
    Rect screen = m_screen.screenRect();
    m_screen.copyRect(bitmap, screen);
    if (drawPointer) {
        DrawPointer(bitmap, screen);
    }
}

std::optional<Rect> CaptureSources::FindActiveWindow() {
    return m_screen.activeWindowRect();
}

void CaptureSources::CaptureActiveWindow(Bitmap& bitmap, const Rect& window, bool drawPointer) {
    // A window with no area is reported as an error, not returned as an empty picture.
    if (window.width() <= 0 || window.height() <= 0) {
        throw Error("The active window has no area to capture");
    }
    m_screen.copyRect(bitmap, window);
    if (drawPointer) {
        DrawPointer(bitmap, window);
    }
}

Bitmap CaptureSources::CaptureRegion(const IniFile& settings, bool drawPointer) {
    const int x = read(settings, keys::startx), y = read(settings, keys::starty);
    const int w = read(settings, keys::rwidth), h = read(settings, keys::rheight);
    // Width and height are checked against their keys' ranges, and the message quotes all four
    // stored values.
    if (!keys::rwidth.range.contains(w) || !keys::rheight.range.contains(h)) {
        throw Error("The fixed capture region (" + std::to_string(x) + ", " + std::to_string(y) +
                    ", " + std::to_string(w) + " x " + std::to_string(h) +
                    ") has no area: its width and height must be at least 1");
    }
    Bitmap bitmap;
    ApplySystemPalette(bitmap);
    // Coordinates past the 32-bit range cannot name screen pixels; they would only overflow.
    Rect region{x, y, int(std::min<long long>(2147483647LL, (long long)x + w)),
                int(std::min<long long>(2147483647LL, (long long)y + h))};
    // The right and bottom edges are clamped at the int maximum, so a region reaching past it
    // comes out narrower and is refused here. For example, x = 2147483000 with w = 1000 gives
    // width 647, not 1000.
    if (region.width() != w || region.height() != h) {
        throw Error("The fixed capture region (" + std::to_string(x) + ", " + std::to_string(y) +
                    ", " + std::to_string(w) + " x " + std::to_string(h) +
                    ") lies outside the coordinate range");
    }
    m_screen.copyRect(bitmap, region);
    if (drawPointer) {
        DrawPointer(bitmap, region);
    }
    return bitmap;
}

Bitmap CaptureSources::CaptureScreenArea(const Rect& r, bool drawPointer) {
    const Rect screen = m_screen.screenRect();
    // The area must have size and overlap the screen by at least one pixel; an area only partly on
    // the screen passes this check.
    if (r.width() <= 0 || r.height() <= 0 || r.right <= screen.left || r.left >= screen.right ||
        r.bottom <= screen.top || r.top >= screen.bottom) {
        // The area is written as WxH+X+Y, e.g. 800x600+10+20. A negative offset carries its own
        // sign from to_string, as in 800x600-5+20.
        throw Error("The area " + std::to_string(r.width()) + "x" + std::to_string(r.height()) +
                    (r.left < 0 ? "" : "+") + std::to_string(r.left) + (r.top < 0 ? "" : "+") +
                    std::to_string(r.top) + " lies outside the screen (" +
                    std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + ")");
    }
    Bitmap bitmap;
    ApplySystemPalette(bitmap);
    m_screen.copyRect(bitmap, r);
    if (drawPointer) {
        DrawPointer(bitmap, r);
    }
    return bitmap;
}

void CaptureSources::DrawPointer(Bitmap& bitmap, const Rect& shown) {
    if (auto pointer = m_screen.pointer()) {
        // The pointer's screen position becomes a position inside the copied rectangle. A pointer
        // at (500,300) over a rectangle with left 400 and top 200 lands at (100,100), and
        // compositePointer then subtracts the hotspot. The subtraction is done in 64 bits so it
        // cannot overflow.
        compositePointer(bitmap, *pointer, std::int64_t(pointer->x) - shown.left,
                         std::int64_t(pointer->y) - shown.top);
    }
}

}  // namespace pelko
