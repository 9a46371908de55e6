#include "app/wayland_clipboard_server.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <vector>

#include "app/x11_session.h"
#include "core/codec/decode.h"
#include "core/codec/encode.h"
#include "core/codec/sink.h"
#include "core/error.h"
#include "platform/wayland/clipboard_source.h"
#include "platform/x11/connection.h"

namespace pelko {

namespace {

// How long a window of our own waits for the keyboard focus before the holder gives up.
constexpr int kFocusTimeoutMs = 2000;

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw Error("Cannot read \"" + path + "\"");
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<wayland::ClipboardForm> readForms(const std::string& image, const std::string& gif) {
    std::vector<wayland::ClipboardForm> forms;
    if (gif.empty()) {
        forms.push_back({"image/png", readFile(image)});
    } else {
        // Programs that paste only PNG get the colour-reduced picture the GIF file holds.
        std::vector<std::uint8_t> gifBytes = readFile(gif);
        VectorSink png;
        encodePng(png, decodeGif(gifBytes), EncodeOptions{});
        forms.push_back({"image/png", std::move(png.bytes)});
        forms.push_back({"image/gif", std::move(gifBytes)});
    }
    return forms;
}

// The first line the command waits for.
void answer(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// Whether an X display (Xwayland on GNOME and KDE) takes connections.
bool xDisplayReachable() {
    try {
        const x11::Connection display(nullptr);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Hands the clipboard to the X11 holder, which answers the command in this process's place.
// Returns only when it cannot be started.
void becomeX11Holder(const std::string& image, const std::string& gif) {
    const ClipboardHolder holder = X11Session(CommandLine{}).clipboardHolder();
    std::vector<std::string> args{holder.program, "--serve-clipboard", image};
    if (!gif.empty()) {
        args.push_back(gif);
    }
    args.insert(args.end(), holder.arguments.begin(), holder.arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    ::execv(holder.program.c_str(), argv.data());
}

}  // namespace

int serveWaylandClipboard(const std::string& image, const std::string& gif) {
    std::unique_ptr<wayland::Display> display;
    std::unique_ptr<wayland::ClipboardSource> clipboard;
    try {
        std::vector<wayland::ClipboardForm> forms = readForms(image, gif);
        display = std::make_unique<wayland::Display>();
        // A test hook: PELKO_CLIPBOARD_NO_DATA_CONTROL=1 passes over the data-control protocols,
        // so that the other ways are tried on a compositor that has them.
        const char* noDataControl = std::getenv("PELKO_CLIPBOARD_NO_DATA_CONTROL");
        if (!noDataControl || std::string(noDataControl) != "1") {
            clipboard = wayland::takeClipboardByDataControl(*display, forms);
        }
        if (!clipboard && xDisplayReachable()) {
            display.reset();
            becomeX11Holder(image, gif);
            throw Error(
                "the compositor offers no data-control protocol and the X11 clipboard "
                "holder cannot be started");
        }
        if (!clipboard) {
            try {
                clipboard =
                    wayland::takeClipboardWithWindow(*display, std::move(forms), kFocusTimeoutMs);
            } catch (const std::exception& e) {
                throw Error(std::string("the compositor offers no data-control protocol and no X "
                                        "display; ") +
                            e.what());
            }
        }
    } catch (const std::exception& e) {
        answer(std::string("error ") + e.what());
        return 1;
    }
    answer(std::string("ready ") + clipboard->way());
    std::fclose(stdout);
    try {
        clipboard->serve();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}

}  // namespace pelko
