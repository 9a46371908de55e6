/*
 * Installs itself as the application's native event filter for its whole lifetime and passes only
 * xcb events to the handler, whose true result consumes them.
 */
#include "app/x11_event_hook.h"

#include <QCoreApplication>

namespace pelko {

X11EventHook::X11EventHook(Handler handler) : m_handler(std::move(handler)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11EventHook::~X11EventHook() {
    // When no application remains at destruction, there is no filter list to remove from.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeNativeEventFilter(this);
    }
}

bool X11EventHook::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!m_handler || eventType != "xcb_generic_event_t") {
        return false;
    }
    return m_handler(static_cast<const xcb_generic_event_t*>(message));
}

}  // namespace pelko
