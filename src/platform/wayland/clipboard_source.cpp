/*
 * Takes the Wayland clipboard and serves its content until another client takes it. There are two
 * ways to take it. DataControlSource is a template over a traits struct (ExtDataControl or
 * WlrDataControl) that maps the same requests onto either data-control protocol. WindowSource
 * shows a 1x1 window, waits for keyboard focus, sets the selection with that focus serial and then
 * destroys the window. Each constructor offers every form's MIME type, sets the selection and
 * calls confirmTaken. After that, serve dispatches events: each send event writes the matching
 * form's bytes, and the cancelled or finished event sets the shared m_cancelled flag that ends the
 * loop.
 */
#include "platform/wayland/clipboard_source.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/error.h"
#include "platform/wayland/ext-data-control-v1-client.h"
#include "platform/wayland/shm_buffer.h"
#include "platform/wayland/wlr-data-control-unstable-v1-client.h"
#include "platform/wayland/xdg-shell-client.h"

namespace pelko::wayland {

namespace {

// How long a paste may make no progress before the holder gives it up.
constexpr int kStalledPasteMs = 5000;

}  // namespace

// Only the first form whose MIME type equals the asked one is written. If no form matches, nothing
// is written and the reader gets an empty paste. The fd is owned here and closed on every path. No
// other event is handled while this writes.
void ClipboardSource::send(const char* mimeType, int fd) {
    for (const ClipboardForm& form : m_forms) {
        if (form.mimeType != mimeType) {
            continue;
        }
        // A reader that goes away early, or stops reading, only ends its own paste. Some
        // compositors hand over a non-blocking pipe: a full pipe is waited for, not taken as
        // the reader's end.
        std::size_t done = 0;
        // Partial writes advance done until every byte is out. For example, with 10000 bytes and a
        // pipe that takes 4096, done goes 4096, then EAGAIN and a wait, then 8192, then 10000.
        while (done < form.bytes.size()) {
            const ssize_t n = ::write(fd, form.bytes.data() + done, form.bytes.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd writable{fd, POLLOUT, 0};
                // Each stall gets its own wait of up to kStalledPasteMs, so a reader that keeps
                // reading slowly can hold the loop longer than that in total.
                const int ready = ::poll(&writable, 1, kStalledPasteMs);
                if (ready > 0 && (writable.revents & POLLOUT)) {
                    continue;
                }
                // A wait cut short by a signal retries the write, which either succeeds or waits
                // afresh.
                if (ready < 0 && errno == EINTR) {
                    continue;
                }
                // A timeout or a poll error ends this paste. Bytes already written stay with the
                // reader.
                break;
            }
            // A zero-byte write or any other write error ends the paste the same way.
            if (n <= 0) {
                break;
            }
            done += std::size_t(n);
        }
        break;
    }
    ::close(fd);
}

// This runs with no time limit. It returns only once sourceCancelled or deviceFinished has set
// m_cancelled. Pastes are handled inside the dispatch through sourceSend.
void ClipboardSource::serve() {
    m_display.dispatchUntil([this] { return m_cancelled; });
}

void ClipboardSource::confirmTaken() {
    // The round trip makes the compositor handle set_selection and deliver any cancelled event
    // before this returns. A source replaced at once therefore shows up here as m_cancelled. No
    // answer within kAnswerTimeoutMs throws from roundtrip.
    m_display.roundtrip(kAnswerTimeoutMs);
    if (m_cancelled) {
        throw Error("the compositor took the clipboard away at once");
    }
}

namespace {

// The two data-control protocols have the same requests and events under different names.
struct ExtDataControl {
    using Manager = ext_data_control_manager_v1;
    using Device = ext_data_control_device_v1;
    using Source = ext_data_control_source_v1;
    using Offer = ext_data_control_offer_v1;
    // Returned by way() to tell how the clipboard was taken.
    static constexpr const char* kWay = "ext data-control (ext_data_control_manager_v1)";

    static Device* getDevice(Manager* m, wl_seat* s) {
        return ext_data_control_manager_v1_get_data_device(m, s);
    }
    static Source* createSource(Manager* m) {
        return ext_data_control_manager_v1_create_data_source(m);
    }
    static void offer(Source* s, const char* type) { ext_data_control_source_v1_offer(s, type); }
    static void setSelection(Device* d, Source* s) {
        ext_data_control_device_v1_set_selection(d, s);
    }
    static void destroy(Source* s) { ext_data_control_source_v1_destroy(s); }
    static void destroy(Device* d) { ext_data_control_device_v1_destroy(d); }
    static void destroy(Offer* o) { ext_data_control_offer_v1_destroy(o); }
};

struct WlrDataControl {
    using Manager = zwlr_data_control_manager_v1;
    using Device = zwlr_data_control_device_v1;
    using Source = zwlr_data_control_source_v1;
    using Offer = zwlr_data_control_offer_v1;
    static constexpr const char* kWay = "wlroots data-control (zwlr_data_control_manager_v1)";

    static Device* getDevice(Manager* m, wl_seat* s) {
        return zwlr_data_control_manager_v1_get_data_device(m, s);
    }
    static Source* createSource(Manager* m) {
        return zwlr_data_control_manager_v1_create_data_source(m);
    }
    static void offer(Source* s, const char* type) { zwlr_data_control_source_v1_offer(s, type); }
    static void setSelection(Device* d, Source* s) {
        zwlr_data_control_device_v1_set_selection(d, s);
    }
    static void destroy(Source* s) { zwlr_data_control_source_v1_destroy(s); }
    static void destroy(Device* d) { zwlr_data_control_device_v1_destroy(d); }
    static void destroy(Offer* o) { zwlr_data_control_offer_v1_destroy(o); }
};

// P supplies the protocol's types and request wrappers. The listener tables differ per protocol,
// so addSourceListener and addDeviceListener are specialized for each traits struct.
template <class P>
class DataControlSource final : public ClipboardSource {
  public:
    DataControlSource(Display& display, typename P::Manager* manager,
                      std::vector<ClipboardForm> forms)
        : ClipboardSource(display, std::move(forms)) {
        // The device is needed for set_selection. Each listener is added right after its object is
        // created, before any dispatch, so none of its events arrive unhandled.
        m_device = P::getDevice(manager, display.seat());
        addDeviceListener();
        m_source = P::createSource(manager);
        addSourceListener();
        // Every form is offered before the selection is set, because a source's offers cannot
        // change once it is the selection.
        for (const ClipboardForm& form : m_forms) {
            P::offer(m_source, form.mimeType.c_str());
        }
        P::setSelection(m_device, m_source);
        confirmTaken();
    }
    // The source is destroyed before the device, and the flush makes the compositor learn of both
    // at once, even though no further dispatch follows.
    ~DataControlSource() override {
        P::destroy(m_source);
        P::destroy(m_device);
        wl_display_flush(m_display.get());
    }
    const char* way() const override { return P::kWay; }

  private:
    // data is the this pointer registered in addSourceListener. The fd passes to send, which
    // closes it.
    static void sourceSend(void* data, typename P::Source*, const char* mimeType, std::int32_t fd) {
        static_cast<ClipboardSource*>(data)->send(mimeType, fd);
    }
    // Another client took the clipboard, so serve returns.
    static void sourceCancelled(void* data, typename P::Source*) {
        static_cast<ClipboardSource*>(data)->cancel();
    }
    // Offers made to us when the clipboard changes: not read, only let go.
    static void deviceDataOffer(void*, typename P::Device*, typename P::Offer*) {}
    // Called on each selection change, including the one to this program's own source. The offer
    // is null when the selection is cleared.
    static void deviceSelection(void*, typename P::Device*, typename P::Offer* offer) {
        if (offer) {
            P::destroy(offer);
        }
    }
    // The device is no longer usable, so this is treated like losing the clipboard.
    static void deviceFinished(void* data, typename P::Device*) {
        static_cast<ClipboardSource*>(data)->cancel();
    }

    void addSourceListener();
    void addDeviceListener();

    typename P::Device* m_device = nullptr;
    typename P::Source* m_source = nullptr;
};

template <>
void DataControlSource<ExtDataControl>::addSourceListener() {
    // The table is static because libwayland keeps a pointer to it for the proxy's whole life. The
    // members are positional: send, then cancelled.
    static const ext_data_control_source_v1_listener listener{sourceSend, sourceCancelled};
    ext_data_control_source_v1_add_listener(m_source, &listener, this);
}

template <>
void DataControlSource<ExtDataControl>::addDeviceListener() {
    // The primary selection is announced like the clipboard's and let go the same way.
    static const ext_data_control_device_v1_listener listener{deviceDataOffer, deviceSelection,
                                                              deviceFinished, deviceSelection};
    ext_data_control_device_v1_add_listener(m_device, &listener, this);
}

template <>
void DataControlSource<WlrDataControl>::addSourceListener() {
    static const zwlr_data_control_source_v1_listener listener{sourceSend, sourceCancelled};
    zwlr_data_control_source_v1_add_listener(m_source, &listener, this);
}

template <>
void DataControlSource<WlrDataControl>::addDeviceListener() {
    // Three members suffice: the manager is bound at version 1, whose device sends no
    // primary-selection event.
    static const zwlr_data_control_device_v1_listener listener{deviceDataOffer, deviceSelection,
                                                               deviceFinished};
    zwlr_data_control_device_v1_add_listener(m_device, &listener, this);
}

// The clipboard taken as a focused window takes it (wl_data_device), by a window that exists
// only until the selection is set.
class WindowSource final : public ClipboardSource {
  public:
    WindowSource(Display& display, std::vector<ClipboardForm> forms, int focusTimeoutMs);
    ~WindowSource() override;
    const char* way() const override { return "a window of its own (wl_data_device)"; }

  private:
    void destroyWindow();

    // The shell pings its clients, and the pong shows the compositor this one still answers.
    static void ping(void*, xdg_wm_base* shell, std::uint32_t serial) {
        xdg_wm_base_pong(shell, serial);
    }
    static void surfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial);
    static void toplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
    static void toplevelClose(void*, xdg_toplevel*) {}
    // The keymap is not used, but its fd is ours and must be closed or it stays open.
    static void keymap(void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) {
        ::close(fd);
    }
    static void enter(void* data, wl_keyboard*, std::uint32_t serial, wl_surface* surface,
                      wl_array*);
    static void leave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
    static void key(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t,
                    std::uint32_t) {}
    static void modifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t,
                          std::uint32_t, std::uint32_t) {}
    // Events this class ignores still need a function in the listener table, since libwayland
    // calls whatever entry the table holds.
    static void sourceTarget(void*, wl_data_source*, const char*) {}
    static void sourceSend(void* data, wl_data_source*, const char* mimeType, std::int32_t fd) {
        static_cast<ClipboardSource*>(data)->send(mimeType, fd);
    }
    static void sourceCancelled(void* data, wl_data_source*) {
        static_cast<ClipboardSource*>(data)->cancel();
    }
    static void deviceDataOffer(void*, wl_data_device*, wl_data_offer*) {}
    static void deviceEnter(void*, wl_data_device*, std::uint32_t, wl_surface*, wl_fixed_t,
                            wl_fixed_t, wl_data_offer*) {}
    static void deviceLeave(void*, wl_data_device*) {}
    static void deviceMotion(void*, wl_data_device*, std::uint32_t, wl_fixed_t, wl_fixed_t) {}
    static void deviceDrop(void*, wl_data_device*) {}
    static void deviceSelection(void*, wl_data_device*, wl_data_offer* offer) {
        if (offer) {
            wl_data_offer_destroy(offer);
        }
    }

    // The transparent 1x1 buffer that is attached at the first configure so the window can be
    // shown.
    std::unique_ptr<ShmBuffer> m_pixel;
    wl_surface* m_surface = nullptr;
    xdg_surface* m_xdgSurface = nullptr;
    xdg_toplevel* m_toplevel = nullptr;
    wl_keyboard* m_keyboard = nullptr;
    wl_data_device* m_device = nullptr;
    wl_data_source* m_source = nullptr;
    // Makes sure the buffer is attached only once, on the first configure.
    bool m_configured = false;
    bool m_focused = false;
    // The serial of the keyboard enter on our surface. wl_data_device.set_selection needs the
    // serial of an input event this client received.
    std::uint32_t m_focusSerial = 0;
};

// Every configure is acked, and the commit after it applies the ack. xdg-shell forbids attaching a
// buffer before the first configure, which is why the attach happens here and not in the
// constructor.
void WindowSource::surfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
    auto* self = static_cast<WindowSource*>(data);
    xdg_surface_ack_configure(surface, serial);
    if (!self->m_configured) {
        // The window is shown (and may get the focus) once it has content.
        wl_surface_attach(self->m_surface, self->m_pixel->buffer(), 0, 0);
        wl_surface_damage(self->m_surface, 0, 0, 1, 1);
        self->m_configured = true;
    }
    wl_surface_commit(self->m_surface);
}

void WindowSource::enter(void* data, wl_keyboard*, std::uint32_t serial, wl_surface* surface,
                         wl_array*) {
    auto* self = static_cast<WindowSource*>(data);
    // Only the first enter on our own surface counts. Later enters keep the first serial, and
    // enters on other surfaces are ignored.
    if (surface == self->m_surface && !self->m_focused) {
        self->m_focused = true;
        self->m_focusSerial = serial;
    }
}

WindowSource::WindowSource(Display& display, std::vector<ClipboardForm> forms, int focusTimeoutMs)
    : ClipboardSource(display, std::move(forms)) {
    if (!display.compositor() || !display.shell() || !display.dataDeviceManager() ||
        !display.shm()) {
        throw Error(
            "the compositor offers no data-control protocol and no window to take the clipboard "
            "with");
    }
    static const xdg_wm_base_listener shellListener{ping};
    static const xdg_surface_listener surfaceListener{surfaceConfigure};
    // The null entries are for events of later protocol versions. The shell, seat, data device
    // manager and their objects are bound at version 1, so those events are never sent.
    static const xdg_toplevel_listener toplevelListener{toplevelConfigure, toplevelClose, nullptr,
                                                        nullptr};
    static const wl_keyboard_listener keyboardListener{keymap, enter,     leave,
                                                       key,    modifiers, nullptr};
    static const wl_data_source_listener sourceListener{sourceTarget, sourceSend, sourceCancelled,
                                                        nullptr,      nullptr,    nullptr};
    static const wl_data_device_listener deviceListener{
        deviceDataOffer, deviceEnter, deviceLeave, deviceMotion, deviceDrop, deviceSelection};

    // A transparent pixel: ARGB with every byte 0.
    m_pixel = std::make_unique<ShmBuffer>(display.shm(), 1, 1, 4, WL_SHM_FORMAT_ARGB8888);
    // A proxy takes only one listener, and the shell belongs to Display, which may already carry
    // one from an earlier window. The ping handler needs no state, so data is null.
    if (wl_proxy_get_listener(reinterpret_cast<wl_proxy*>(display.shell())) == nullptr) {
        xdg_wm_base_add_listener(display.shell(), &shellListener, nullptr);
    }
    m_surface = wl_compositor_create_surface(display.compositor());
    m_xdgSurface = xdg_wm_base_get_xdg_surface(display.shell(), m_surface);
    xdg_surface_add_listener(m_xdgSurface, &surfaceListener, this);
    m_toplevel = xdg_surface_get_toplevel(m_xdgSurface);
    xdg_toplevel_add_listener(m_toplevel, &toplevelListener, this);
    xdg_toplevel_set_title(m_toplevel, "Pelko clipboard");
    xdg_toplevel_set_app_id(m_toplevel, "pelko-clipboard");
    // This first commit without a buffer asks the compositor for the first configure.
    wl_surface_commit(m_surface);

    // The seat may get its keyboard later than the window is shown; the keyboard reports the
    // focus on its creation when the window already has it.
    const bool focused = display.dispatchFor(
        [&] {
            // The predicate runs on every pass of the dispatch. It creates the keyboard once the
            // seat reports the keyboard capability, which may come after the window is shown.
            if (!m_keyboard && (display.seatCapabilities() & WL_SEAT_CAPABILITY_KEYBOARD) &&
                display.seat()) {
                m_keyboard = wl_seat_get_keyboard(display.seat());
                wl_keyboard_add_listener(m_keyboard, &keyboardListener, this);
            }
            return m_focused;
        },
        focusTimeoutMs);
    if (!focused) {
        // A throwing constructor runs no destructor, so the window is torn down here by hand.
        destroyWindow();
        const std::string within =
            " within " + std::to_string((focusTimeoutMs + 500) / 1000) + " s";
        throw Error((display.seatCapabilities() & WL_SEAT_CAPABILITY_KEYBOARD
                         ? "the compositor gave the clipboard's window no keyboard focus"
                         : "the compositor's seat had no keyboard for the clipboard's window") +
                    within);
    }
    m_device = wl_data_device_manager_get_data_device(display.dataDeviceManager(), display.seat());
    wl_data_device_add_listener(m_device, &deviceListener, this);
    m_source = wl_data_device_manager_create_data_source(display.dataDeviceManager());
    wl_data_source_add_listener(m_source, &sourceListener, this);
    for (const ClipboardForm& form : m_forms) {
        wl_data_source_offer(m_source, form.mimeType.c_str());
    }
    // set_selection is queued before the window's destruction, so the compositor handles it while
    // the focus serial is still fresh.
    wl_data_device_set_selection(m_device, m_source, m_focusSerial);
    // The selection outlives the window; nothing of it stays on the screen.
    destroyWindow();
    confirmTaken();
}

// Each pointer is reset after it is destroyed, so a second call does nothing. Role objects go
// first: toplevel, then xdg_surface, then wl_surface, as xdg-shell requires.
void WindowSource::destroyWindow() {
    if (m_keyboard) {
        wl_keyboard_destroy(m_keyboard);
        m_keyboard = nullptr;
    }
    if (m_toplevel) {
        xdg_toplevel_destroy(m_toplevel);
        m_toplevel = nullptr;
    }
    if (m_xdgSurface) {
        xdg_surface_destroy(m_xdgSurface);
        m_xdgSurface = nullptr;
    }
    if (m_surface) {
        wl_surface_destroy(m_surface);
        m_surface = nullptr;
    }
    wl_display_flush(m_display.get());
}

// destroyWindow is a no-op here if the constructor already ran it.
WindowSource::~WindowSource() {
    destroyWindow();
    if (m_source) {
        wl_data_source_destroy(m_source);
    }
    if (m_device) {
        wl_data_device_destroy(m_device);
    }
    wl_display_flush(m_display.get());
}

}  // namespace

// The ext protocol is preferred when both are offered. The forms are taken by reference so that,
// when nullptr is returned, the caller still holds them for takeClipboardWithWindow.
std::unique_ptr<ClipboardSource> takeClipboardByDataControl(Display& display,
                                                            std::vector<ClipboardForm>& forms) {
    if (!display.seat()) {
        return nullptr;
    }
    if (display.extDataControl()) {
        return std::make_unique<DataControlSource<ExtDataControl>>(
            display, display.extDataControl(), std::move(forms));
    }
    if (display.dataControl()) {
        return std::make_unique<DataControlSource<WlrDataControl>>(display, display.dataControl(),
                                                                   std::move(forms));
    }
    return nullptr;
}

std::unique_ptr<ClipboardSource> takeClipboardWithWindow(Display& display,
                                                         std::vector<ClipboardForm> forms,
                                                         int focusTimeoutMs) {
    // Unlike the data-control path, this throws on a missing seat instead of returning nullptr.
    if (!display.seat()) {
        throw Error("the compositor has no seat to hold a clipboard");
    }
    return std::make_unique<WindowSource>(display, std::move(forms), focusTimeoutMs);
}

}  // namespace pelko::wayland
