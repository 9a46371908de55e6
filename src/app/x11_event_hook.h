#pragma once

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <functional>

namespace pelko {

// Hands every event of the application's X11 connection to a function; the event is consumed
// when the function returns true. Installed on the application for its lifetime.
class X11EventHook : public QAbstractNativeEventFilter {
  public:
    using Handler = std::function<bool(const xcb_generic_event_t* event)>;

    explicit X11EventHook(Handler handler);
    ~X11EventHook() override;
    X11EventHook(const X11EventHook&) = delete;
    X11EventHook& operator=(const X11EventHook&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    Handler m_handler;
};

}  // namespace pelko
