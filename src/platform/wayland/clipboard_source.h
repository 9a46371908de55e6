#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/wayland/display.h"

namespace pelko::wayland {

// One form of the clipboard's content: its MIME type and its bytes.
struct ClipboardForm {
    std::string mimeType;
    std::vector<std::uint8_t> bytes;
};

// The clipboard of a Wayland session, held by this program once it has taken it.
class ClipboardSource {
  public:
    virtual ~ClipboardSource() = default;
    ClipboardSource(const ClipboardSource&) = delete;
    ClipboardSource& operator=(const ClipboardSource&) = delete;

    // How the clipboard was taken, in a few words ("ext data-control", ...).
    virtual const char* way() const = 0;
    // Hands the content to every program that pastes it, until another program takes the
    // clipboard. Throws pelko::Error when the compositor goes away.
    void serve();

    // Called by the listeners.
    void send(const char* mimeType, int fd);
    void cancel() { m_cancelled = true; }

  protected:
    ClipboardSource(Display& display, std::vector<ClipboardForm> forms)
        : m_display(display), m_forms(std::move(forms)) {}
    // After the request that takes the clipboard: throws pelko::Error when the compositor
    // took it away again at once.
    void confirmTaken();

    Display& m_display;
    std::vector<ClipboardForm> m_forms;
    bool m_cancelled = false;
};

// Takes the clipboard through a data-control protocol, which needs no window and no keyboard
// focus: the standard ext_data_control_manager_v1, else wlroots' zwlr_data_control_manager_v1.
// Returns nullptr, with the forms left as they are, when the compositor offers neither (or no
// seat); else the forms are moved into the source. Throws pelko::Error when it offers one but
// does not let the clipboard be taken.
std::unique_ptr<ClipboardSource> takeClipboardByDataControl(Display& display,
                                                            std::vector<ClipboardForm>& forms);

// Takes the clipboard as a focused window does, for compositors without data-control: a
// transparent 1x1 window (xdg_toplevel) waits for the keyboard focus, sets the selection with
// the serial of that focus and goes away; the selection stays served. Throws pelko::Error
// with the reason when the compositor has no such window or seat, or gives no keyboard focus
// within focusTimeoutMs.
std::unique_ptr<ClipboardSource> takeClipboardWithWindow(Display& display,
                                                         std::vector<ClipboardForm> forms,
                                                         int focusTimeoutMs);

}  // namespace pelko::wayland
