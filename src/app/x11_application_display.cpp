/*
 * Finds the X display the application was started on, the screen number in that display's name,
 * and, when Qt runs on its xcb platform, the xcb connection Qt already opened, so platform code
 * can share that connection instead of opening another.
 */
#include "app/x11_application_display.h"

#include <QGuiApplication>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace pelko {

X11Display applicationX11Display(std::string_view displayName) {
    X11Display d;
    d.screenNumber = screenNumberOf(displayName);
    if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
        d.connection = x11->connection();
    }
    return d;
}

std::string displayNameOf(int argc, char** argv) {
    // The bound i + 1 < argc leaves room for a value, so a trailing "-display" with nothing after
    // it is ignored and $DISPLAY is used; the first -display found wins.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-display") == 0) {
            return argv[i + 1];
        }
    }
    const char* env = std::getenv("DISPLAY");
    return env ? env : "";
}

int screenNumberOf(std::string_view displayName) {
    // For ":0.1" the rest is "0.1" and the screen is 1; ":0" has no dot and gives 0.
    const std::size_t colon = displayName.rfind(':');
    if (colon == std::string_view::npos) {
        return 0;
    }
    const std::string_view rest = displayName.substr(colon + 1);
    const std::size_t dot = rest.find('.');
    if (dot == std::string_view::npos) {
        return 0;
    }
    const std::string_view digits = rest.substr(dot + 1);
    int screen = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), screen);
    // Trailing characters or a negative number ("0.1x", "0.-1") give 0 rather than a partial
    // value, as does a number beyond int's range.
    if (ec != std::errc() || end != digits.data() + digits.size() || screen < 0) {
        return 0;
    }
    return screen;
}

}  // namespace pelko
