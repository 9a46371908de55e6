/*
 * Traces a freehand path over the frozen screen and cuts the polygon it encloses out of the source
 * bitmap. Each move after a press appends one device point, grows the bounding box and repaints
 * only the new segment's box, where paintShapes redraws in XOR every segment crossing it. A left
 * release cuts the polygon and ends with Ok. Pointer-move compression is off for the selector's
 * lifetime.
 */
#include "ui/selectors/freehand_selector.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QToolTip>
#include <algorithm>

#include "ui/selectors/frozen_image.h"
#include "ui/selectors/pointer_shapes.h"
#include "ui/selectors/shape_cut.h"

namespace pelko {

// The base overlay draws a QImage made from the bitmap, while m_source keeps a reference to that
// same bitmap for the cut, so the caller's bitmap must outlive this selector.
FreehandSelector::FreehandSelector(const Bitmap& frozen, QRect area, bool showHint,
                                   OverlayWindow* host)
    : SelectorOverlay(frozenImage(frozen), area, host),
      m_source(frozen),
      m_showHint(showHint),
      m_compressed(QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents)) {
    setObjectName(QStringLiteral("TCaptureFreehandForm"));
    setCursor(arrowPointer());
    // Every pointer move is a point of the path: none may be merged into the next one.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
}

FreehandSelector::~FreehandSelector() {
    // Restores the compression setting that the constructor read before it turned compression off.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, m_compressed);
}

void FreehandSelector::mousePressEvent(QMouseEvent* event) {
    const Point p = devicePoint(event->position());
    m_drawing = true;
    m_info = {p.x, p.y, p.x, p.y};
    // The press position, shown whatever the hint setting says; it is no point of the path.
    showInfo(std::to_string(p.x) + " x " + std::to_string(p.y) + " pixels",
             selectionInfoAnchor({0, 0, 1, 1}, pointerPoint(), infoLineHeight()));
}

void FreehandSelector::mouseMoveEvent(QMouseEvent* event) {
    if (!m_drawing) {
        return;
    }
    const Point p = devicePoint(event->position());
    // The first point has no predecessor, so its segment is the single pixel at p.
    const Point from = m_points.empty() ? p : m_points.back();
    m_points.push_back(p);
    m_bounds = {std::min(m_bounds.left, p.x), std::min(m_bounds.top, p.y),
                std::max(m_bounds.right, p.x), std::max(m_bounds.bottom, p.y)};
    // Only the new segment's box is repainted; the segments crossing it are drawn again there.
    const Rect seg = normalizeRect(from, p);
    repaint(logicalRect(QRect(seg.left - 1, seg.top - 1, seg.width() + 3, seg.height() + 3)));
    if (m_showHint) {
        // Width first, then height, as the other selectors give the size.
        Rect size{m_info.left, m_info.top, m_info.left + (m_bounds.right - m_bounds.left),
                  m_info.top + (m_bounds.bottom - m_bounds.top)};
        // The size is the bounding box's extent placed at the press point: a press at (10, 20)
        // with points reaching x 10..40 and y 20..25 gives (10, 20) to (40, 25).
        showInfo(selectionInfoText(size),
                 selectionInfoAnchor({0, 0, 1, 1}, pointerPoint(), infoLineHeight()));
    }
    m_info.right = p.x;
    m_info.bottom = p.y;
}

void FreehandSelector::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        if (event->button() == Qt::RightButton) {
            openCancelMenu(event->globalPosition().toPoint());
        }
        return;
    }
    m_drawing = false;
    // A release with no move leaves m_result empty, yet the outcome is still Ok.
    if (!m_points.empty()) {
        m_result = cutPolygon(m_source, m_points);
    }
    finish(Outcome::Ok);
}

void FreehandSelector::paintShapes(QPainter& painter, const QRect& dirty) {
    if (m_points.empty()) {
        return;
    }
    painter.save();
    painter.setClipRect(dirty);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(Qt::white, 0));
    for (std::size_t i = 1; i < m_points.size(); ++i) {
        const Point a = m_points[i - 1];
        const Point b = m_points[i];
        const QRect box = QRect(QPoint(std::min(a.x, b.x), std::min(a.y, b.y)),
                                QPoint(std::max(a.x, b.x), std::max(a.y, b.y)));
        // The white XOR pen inverts the pixels under each line. Only segments whose box meets the
        // dirty rectangle are drawn, and the clip keeps them inside it.
        if (box.intersects(dirty)) {
            painter.drawLine(a.x, a.y, b.x, b.y);
        }
    }
    painter.restore();
}

}  // namespace pelko
