#include "ui/selectors/object_selector.h"

#include <QMouseEvent>

#include "ui/selectors/pointer_shapes.h"

namespace pelko {

ObjectSelector::ObjectSelector(QImage frozen, QRect area, OverlayWindow* host)
    : SelectorOverlay(std::move(frozen), area, host) {
    setObjectName(QStringLiteral("TCaptureObjectForm"));
    setCursor(handPointer());
}

void ObjectSelector::mouseReleaseEvent(QMouseEvent* event) {
    m_release = devicePoint(event->position());
    finish(Outcome::Ok);  // any button picks the window under the pointer
}

}  // namespace pelko
