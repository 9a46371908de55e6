#pragma once

#include <string>

namespace pelko {

// `pelko --serve-clipboard IMAGE [GIF]` in a Wayland session: puts the picture of the file
// IMAGE (a PNG or GIF file) on the clipboard as image/png, and the GIF file's bytes as
// image/gif as well when GIF is given, and serves it until another program takes it over.
// It tries, in this order: the compositor's data-control protocol (needs no window); the X11
// clipboard holder on the X display, when there is one (Xwayland), which then answers in this
// process's place; a window of its own that sets the selection once it has the keyboard focus
// and goes away. Prints "ready" and how it holds the clipboard once it does, else "error " and
// the reason. Returns the exit status.
int serveWaylandClipboard(const std::string& image, const std::string& gif);

}  // namespace pelko
