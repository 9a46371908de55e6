#include "ui/selectors/shape_selector.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "ui/selectors/frozen_image.h"

namespace pelko {

ShapeSelector::ShapeSelector(CutShape shape, const Bitmap& frozen, QRect area, bool showHint,
                             ColorRef background, OverlayWindow* host)
    : SelectorOverlay(frozenImage(frozen), area, host),
      m_shape(shape),
      m_source(frozen),
      m_showHint(showHint),
      m_background(background) {
    setCursor(Qt::CrossCursor);
}

QRect ShapeSelector::rubberBox() const {
    if (m_anchor.x == m_corner.x || m_anchor.y == m_corner.y) {
        return {};
    }
    // One pixel further left and up than the dragged box, whichever way the drag goes.
    const Rect r = normalizeRect(m_anchor, m_corner);
    return QRect(r.left - 1, r.top - 1, r.width() + 1, r.height() + 1);
}

void ShapeSelector::repaintRubber() {
    const QRect box = rubberBox();
    if (!box.isEmpty()) {
        repaint(logicalRect(box.adjusted(-1, -1, 1, 1)));
    }
}

void ShapeSelector::mousePressEvent(QMouseEvent* event) {
    repaintRubber();
    m_anchor = m_corner = devicePoint(event->position());
    m_info = {m_anchor.x, m_anchor.y, m_anchor.x, m_anchor.y};
    repaintRubber();
}

void ShapeSelector::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const QRect before = rubberBox();
    m_corner = devicePoint(event->position());
    // One repaint of both boxes: the old shape is gone and the new one drawn in the same frame.
    QRegion dirty(logicalRect(before.adjusted(-1, -1, 1, 1)));
    const QRect after = rubberBox();
    if (!after.isEmpty()) {
        dirty += logicalRect(after.adjusted(-1, -1, 1, 1));
    }
    repaint(dirty);
    m_info.right = m_corner.x;
    m_info.bottom = m_corner.y;
    if (m_showHint) {
        showInfo(selectionInfoText(m_info),
                 selectionInfoAnchor(m_info, pointerPoint(), infoLineHeight()));
    }
}

void ShapeSelector::mouseReleaseEvent(QMouseEvent* event) {
    QToolTip::hideText();
    if (event->button() != Qt::LeftButton) {
        if (event->button() == Qt::RightButton) {
            openCancelMenu(event->globalPosition().toPoint());
        }
        return;
    }
    if (const auto box = dragSelection(m_anchor, devicePoint(event->position()))) {
        m_result = cutShape(m_source, *box, m_shape, m_background);
    }
    finish(Outcome::Ok);
}

void ShapeSelector::paintShapes(QPainter& painter, const QRect& dirty) {
    const QRect box = rubberBox();
    if (box.isEmpty() || !box.adjusted(-1, -1, 1, 1).intersects(dirty)) {
        return;
    }
    // The outline as the platform draws a shape in a box: within its columns and rows, the
    // right and bottom ones excluded.
    QPainterPath outline = shapePath(m_shape, box.width() - 1, box.height() - 1);
    outline.translate(box.left(), box.top());
    painter.save();
    painter.setClipRect(dirty);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(Qt::white, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    painter.restore();
}

}  // namespace pelko
