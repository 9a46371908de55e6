/*
 * Connects to the compositor, binds the globals the registry announces, tracks each output's
 * geometry, and offers bounded event dispatch. The constructor adds the registry listener and
 * makes two round trips. The first gets the globals announced and bound. The second gets the first
 * events of the objects just bound: output mode, scale and position, seat capabilities and
 * xdg-output placement. Each Output lives behind a unique_ptr, so the address given to its
 * listeners as user data stays valid as m_outputs grows. dispatchFor carries the timed
 * prepare-read, poll and read cycle; dispatchUntil and roundtrip build on it.
 */
#include "platform/wayland/display.h"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "core/error.h"
#include "platform/wayland/ext-data-control-v1-client.h"
#include "platform/wayland/wlr-data-control-unstable-v1-client.h"
#include "platform/wayland/wlr-screencopy-unstable-v1-client.h"
#include "platform/wayland/xdg-output-unstable-v1-client.h"
#include "platform/wayland/xdg-shell-client.h"

namespace pelko::wayland {

namespace {

void outputGeometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t,
                    std::int32_t, std::int32_t, const char*, const char*, std::int32_t) {
    auto* o = static_cast<Output*>(data);
    o->x = x;
    o->y = y;
}

// An output may list several modes, and only the one flagged current sets the size.
void outputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width,
                std::int32_t height, std::int32_t) {
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        auto* o = static_cast<Output*>(data);
        o->width = width;
        o->height = height;
    }
}

// Sent at version 2 after a batch of properties. A version-1 output never sets this.
void outputDone(void* data, wl_output*) {
    static_cast<Output*>(data)->done = true;
}

void outputScale(void* data, wl_output*, std::int32_t factor) {
    static_cast<Output*>(data)->scale = factor;
}

// The name and description events arrive only from version 4, and outputs are bound at version 2
// or less.
const wl_output_listener kOutputListener{outputGeometry, outputMode, outputDone,
                                         outputScale,    nullptr,    nullptr};

// data points straight at m_seatCapabilities. Each event overwrites it, so a keyboard that goes
// away clears its bit.
void seatCapabilities(void* data, wl_seat*, std::uint32_t capabilities) {
    *static_cast<std::uint32_t*>(data) = capabilities;
}

void seatName(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeatListener{seatCapabilities, seatName};

// The logical position in the layout. When present, layoutCorner prefers it over wl_output's x and
// y.
void xdgOutputPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
    auto* o = static_cast<Output*>(data);
    o->layoutPosition = {x, y};
}

void xdgOutputSize(void*, zxdg_output_v1*, std::int32_t, std::int32_t) {}

void xdgOutputDone(void*, zxdg_output_v1*) {}

// The null entries are version-2 events that are never sent, because the manager is bound at
// version 1.
const zxdg_output_v1_listener kXdgOutputListener{xdgOutputPosition, xdgOutputSize, xdgOutputDone,
                                                 nullptr, nullptr};

const wl_registry_listener kRegistryListener{&Display::global, &Display::globalRemove};

}  // namespace

Display::Display(const char* name) : m_display(wl_display_connect(name)) {
    if (!m_display) {
        // A null name makes libwayland use $WAYLAND_DISPLAY, which the message then names.
        throw Error(std::string("Cannot connect to the Wayland compositor (") +
                    (name ? name : "WAYLAND_DISPLAY") + ")");
    }
    m_registry.reset(wl_display_get_registry(m_display.get()));
    wl_registry_add_listener(m_registry.get(), &kRegistryListener, this);
    roundtrip(kAnswerTimeoutMs);
    // The outputs describe themselves after being bound.
    roundtrip(kAnswerTimeoutMs);
}

// These proxies are destroyed in the body, before the members' unique_ptrs destroy the registry
// and then disconnect.
Display::~Display() {
    if (m_dataControl) {
        zwlr_data_control_manager_v1_destroy(m_dataControl);
    }
    if (m_extDataControl) {
        ext_data_control_manager_v1_destroy(m_extDataControl);
    }
    if (m_shell) {
        xdg_wm_base_destroy(m_shell);
    }
    if (m_dataDeviceManager) {
        wl_data_device_manager_destroy(m_dataDeviceManager);
    }
    if (m_compositor) {
        wl_compositor_destroy(m_compositor);
    }
    if (m_seat) {
        wl_seat_destroy(m_seat);
    }
    if (m_screencopy) {
        zwlr_screencopy_manager_v1_destroy(m_screencopy);
    }
    for (auto& o : m_outputs) {
        // Each xdg_output is destroyed before the wl_output it describes.
        if (o->xdgOutput) {
            zxdg_output_v1_destroy(o->xdgOutput);
        }
        wl_output_destroy(o->proxy);
    }
    if (m_xdgOutputs) {
        zxdg_output_manager_v1_destroy(m_xdgOutputs);
    }
    if (m_shm) {
        wl_shm_destroy(m_shm);
    }
}

void Display::global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version) {
    auto* self = static_cast<Display*>(data);
    // Only the first global of each kind is bound, except outputs, where each one gets its own
    // Output.
    if (std::strcmp(interface, wl_shm_interface.name) == 0 && !self->m_shm) {
        self->m_shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        auto output = std::make_unique<Output>();
        output->name = name;
        // Version 2 brings the scale and the done event.
        output->proxy = static_cast<wl_output*>(
            wl_registry_bind(registry, name, &wl_output_interface, version < 2 ? version : 2));
        wl_output_add_listener(output->proxy, &kOutputListener, output.get());
        // Outputs announced after the xdg-output manager get their placement here. The loop below
        // handles outputs announced before it, so the order of announcements does not matter.
        self->askPlacement(*output);
        self->m_outputs.push_back(std::move(output));
    } else if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0 &&
               !self->m_screencopy) {
        self->m_screencopy = static_cast<zwlr_screencopy_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_screencopy_manager_v1_interface, 1));
    } else if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0 &&
               !self->m_dataControl) {
        self->m_dataControl = static_cast<zwlr_data_control_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
    } else if (std::strcmp(interface, ext_data_control_manager_v1_interface.name) == 0 &&
               !self->m_extDataControl) {
        self->m_extDataControl = static_cast<ext_data_control_manager_v1*>(
            wl_registry_bind(registry, name, &ext_data_control_manager_v1_interface, 1));
    } else if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !self->m_compositor) {
        self->m_compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0 && !self->m_shell) {
        self->m_shell =
            static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    } else if (std::strcmp(interface, wl_data_device_manager_interface.name) == 0 &&
               !self->m_dataDeviceManager) {
        self->m_dataDeviceManager = static_cast<wl_data_device_manager*>(
            wl_registry_bind(registry, name, &wl_data_device_manager_interface, 1));
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 &&
               !self->m_xdgOutputs) {
        self->m_xdgOutputs = static_cast<zxdg_output_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, 1));
        for (auto& o : self->m_outputs) {
            self->askPlacement(*o);
        }
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->m_seat) {
        self->m_seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        // Capabilities are sent right after binding, which the second round trip in the
        // constructor waits for.
        wl_seat_add_listener(self->m_seat, &kSeatListener, &self->m_seatCapabilities);
    }
}

void Display::askPlacement(Output& output) {
    // The check on output.xdgOutput keeps askPlacement, which is called from both the output and
    // the manager announcements, from asking twice.
    if (m_xdgOutputs && !output.xdgOutput) {
        output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(m_xdgOutputs, output.proxy);
        zxdg_output_v1_add_listener(output.xdgOutput, &kXdgOutputListener, &output);
    }
}

void Display::globalRemove(void*, wl_registry*, std::uint32_t) {
    // An output unplugged during a capture makes its frame fail; nothing to do here.
}

const Output& Display::primaryOutput() const {
    const Output* first = nullptr;
    for (const auto& o : m_outputs) {
        // Outputs with no current mode yet are skipped. Among the rest, the first at 0,0 by
        // wl_output's position wins. Where every output reports 0,0, that is simply the first
        // sized one.
        if (o->width <= 0 || o->height <= 0) {
            continue;
        }
        if (o->x == 0 && o->y == 0) {
            return *o;
        }
        if (!first) {
            first = o.get();
        }
    }
    if (!first) {
        throw Error("The Wayland compositor shows no output to capture");
    }
    return *first;
}

void Display::connectionLost() {
    // wl_display_get_error gives an errno value, and when it gives none, EPIPE stands in for the
    // message.
    const int code = wl_display_get_error(m_display.get());
    throw Error(std::string("The connection to the Wayland compositor was lost (") +
                std::strerror(code ? code : EPIPE) + ")");
}

void Display::dispatchUntil(const std::function<bool()>& done, int timeoutMs) {
    if (!dispatchFor(done, timeoutMs)) {
        throw Error("The Wayland compositor did not answer in time");
    }
}

// Time left is recomputed on each pass, so the whole wait stays within timeoutMs however many
// events come. For example, with 5000 ms and an event after 1200 ms, the next poll gets about 3800
// ms. Every path after a successful prepare_read either reads the events or cancels the read, as
// libwayland requires.
bool Display::dispatchFor(const std::function<bool()>& done, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    wl_display* d = m_display.get();
    while (!done()) {
        // prepare_read fails while events are already queued, so those are dispatched first and
        // done is checked between them.
        while (wl_display_prepare_read(d) != 0) {
            if (wl_display_dispatch_pending(d) < 0) {
                connectionLost();
            }
            if (done()) {
                return true;
            }
        }
        // EAGAIN means the socket is full. The rest of the requests go on a later flush, and the
        // wait goes on.
        if (wl_display_flush(d) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(d);
            connectionLost();
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) {
            wl_display_cancel_read(d);
            return false;
        }
        pollfd p{wl_display_get_fd(d), POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left));
        // A timeout loops back, and the next pass finds no time left and returns false.
        if (ready <= 0) {
            wl_display_cancel_read(d);
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready < 0) {
                connectionLost();
            }
            continue;
        }
        if (wl_display_read_events(d) < 0 || wl_display_dispatch_pending(d) < 0) {
            connectionLost();
        }
    }
    return true;
}

// wl_display_dispatch flushes and then blocks until events arrive, so this can wait forever on a
// silent compositor.
void Display::dispatchUntil(const std::function<bool()>& done) {
    while (!done()) {
        if (wl_display_dispatch(m_display.get()) < 0) {
            connectionLost();
        }
    }
}

void Display::roundtrip(int timeoutMs) {
    bool done = false;
    wl_callback* callback = wl_display_sync(m_display.get());
    static const wl_callback_listener listener{
        [](void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }};
    // The done event fires once the compositor has handled every earlier request. Its data is the
    // local done, so the callback is destroyed on both paths before this returns. A later event
    // would otherwise write into a dead stack frame.
    wl_callback_add_listener(callback, &listener, &done);
    try {
        dispatchUntil([&] { return done; }, timeoutMs);
    } catch (...) {
        wl_callback_destroy(callback);
        throw;
    }
    wl_callback_destroy(callback);
}

}  // namespace pelko::wayland
