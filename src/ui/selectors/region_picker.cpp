/*
 * Gives the fixed-area picker its own tooltip rule and release. The tooltip hides when the drag
 * corner nears the right or bottom edge, and a left release stores the drag in m_info.
 */
#include "ui/selectors/region_picker.h"

#include <QFontMetrics>
#include <QToolTip>
#include <cstdlib>

namespace pelko {

bool pickerInfoFits(Point pointer, int textWidth, int lineHeight, int width, int height) {
    // For a 1920x1080 picture, 100-wide text and 16-high lines, the tooltip fits for x up to 1812
    // and y up to 1048.
    return std::abs(pointer.x) <= width - textWidth - 8 &&
           std::abs(pointer.y) <= height - 2 * lineHeight;
}

RegionPicker::RegionPicker(QImage frozen, QRect area, OverlayWindow* host)
    : RectangleSelector(std::move(frozen), area, true, host) {
    setObjectName(QStringLiteral("TSelectRectForm"));
}

void RegionPicker::showDragInfo() {
    const std::string text = selectionInfoText(m_info);
    // Measured as one line, as the hide rule asks.
    QString oneLine = QString::fromStdString(text);
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QFontMetrics metrics(font());
    const qreal ratio = pictureRatio();
    // Font sizes are logical, so they are scaled to device pixels to match m_corner and the frozen
    // picture's size.
    const int textWidth = int(metrics.horizontalAdvance(oneLine) * ratio);
    const int lineHeight = int(metrics.height() * ratio);
    if (!pickerInfoFits(m_corner, textWidth, lineHeight, frozen().width(), frozen().height())) {
        showInfo({}, {});
        return;
    }
    showInfo(text, selectionInfoAnchor(m_info, pointerPoint(), lineHeight));
}

void RegionPicker::leftReleased(Point release) {
    m_corner = release;
    if (const auto selection = dragSelection(m_anchor, m_corner)) {
        m_info = *selection;
    }
    finish(Outcome::Ok);
}

}  // namespace pelko
