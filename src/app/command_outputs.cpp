/*
 * Carries out the outputs of a command-line capture, each by writing the picture to a scratch file
 * and handing it to another program: the clipboard server, the paint program, an upload window of
 * the tray program, the mailer or the tray editor. Files handed to the server and to upload
 * windows are recorded in m_uses. The output pipes of upload windows are collected, so
 * waitForWindows, called after the outputs, blocks until each window's program has ended.
 */
#include "app/command_outputs.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/tray_program.h"
#include "core/error.h"
#include "core/output/clipboard_content.h"
#include "core/output/paint_output.h"
#include "platform/desktop/detached_process.h"

namespace pelko {

namespace {

constexpr int kReadyTimeoutMs = 10000;

// The first line the clipboard server writes, "" when it ends or stays silent without one.
std::string firstLine(int fd) {
    // It reads one byte at a time so that nothing past the newline is taken. Each byte waits up to
    // 10 seconds, and a line that reaches 1024 bytes is returned as it stands.
    std::string line;
    char c = 0;
    while (line.size() < 1024) {
        pollfd p{fd, POLLIN, 0};
        // A timeout, a poll error, end of output or a failed read all give "", which the caller
        // treats as a server that ended without taking the clipboard.
        if (::poll(&p, 1, kReadyTimeoutMs) <= 0 || ::read(fd, &c, 1) != 1) {
            return {};
        }
        if (c == '\n') {
            return line;
        }
        line += c;
    }
    return line;
}

}  // namespace

CommandOutputs::CommandOutputs(const ProgramPaths& paths, std::string scratchDir,
                               std::int32_t jpegQuality, std::string trayProgram,
                               ClipboardHolder clipboardServer, OpenInTrayEditor openInTrayEditor)
    : m_paths(paths),
      m_scratchDir(std::move(scratchDir)),
      m_jpegQuality(jpegQuality),
      m_tray(std::move(trayProgram)),
      m_clipboardServer(std::move(clipboardServer)),
      m_openInTrayEditor(std::move(openInTrayEditor)) {}

std::vector<std::string> CommandOutputs::copyToClipboard(const Bitmap& bitmap) {
    const auto files = writeClipboardFiles(bitmap, 0, scratchContext());
    if (!files) {
        return {};
    }
    m_uses.emplace_back(files->image);
    std::vector<std::string> args{"--serve-clipboard", files->image};
    if (!files->gif.empty()) {
        args.push_back(files->gif);
    }
    args.insert(args.end(), m_clipboardServer.arguments.begin(), m_clipboardServer.arguments.end());
    const DetachedStart server = startDetached({m_clipboardServer.program, args, {}, true, {}});
    if (server.error != 0) {
        throw cannotStartTray(m_clipboardServer.program, server.error);
    }
    // "ready [how]" once the server holds the clipboard, "error REASON" when it could not.
    const std::string line = firstLine(server.output.get());
    // For "ready HOW", the debug note prints the text after "ready ", from index 6. A bare
    // "ready", or "ready " with nothing after it, prints "its server" instead.
    if (line == "ready" || line.starts_with("ready ")) {
        if (const char* debug = std::getenv("PELKO_DEBUG"); debug && std::string(debug) == "1") {
            std::cerr << "pelko: the clipboard is held through "
                      << (line.size() > 6 ? line.substr(6) : std::string("its server")) << "\n";
        }
        return {};
    }
    // The reason is the text after "error ". Any other line, including "", falls through to the
    // generic error below.
    if (line.starts_with("error ")) {
        throw Error("Cannot open clipboard: " + line.substr(6));
    }
    throw Error("Cannot open clipboard: its server ended without taking it");
}

std::vector<std::string> CommandOutputs::openInPaint(const Bitmap& bitmap) {
    std::string path = OpenCaptureInPaint(bitmap, 0, scratchContext(), launchProgram);
    return path.empty() ? std::vector<std::string>{} : std::vector<std::string>{path};
}

std::vector<std::string> CommandOutputs::publishWeb(const Bitmap& bitmap) {
    const std::string path = SaveCaptureToScratch(bitmap, 0, scratchContext());
    if (path.empty()) {
        return {};
    }
    m_uses.emplace_back(path);
    // The upload window runs in the tray program; the command waits for it at its end (its
    // output pipe closes when the window's program ends).
    std::vector<std::string> args{"--publish", path};
    const std::vector<std::string> home = homeArguments(m_paths);
    args.insert(args.end(), home.begin(), home.end());
    DetachedStart window = startDetached({m_tray, args, {}, true, {}});
    if (window.error != 0) {
        throw cannotStartTray(m_tray, window.error);
    }
    m_windows.push_back(std::move(window.output));
    return {path};
}

void CommandOutputs::waitForWindows() {
    for (FileDescriptor& fd : m_windows) {
        char buffer[256];
        for (;;) {
            const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
            // The data read is discarded: reads go on through interrupted calls until end of
            // output or another error, which ends the wait on this window before the next window's
            // pipe is read.
            if (n > 0 || (n < 0 && errno == EINTR)) {
                continue;
            }
            break;  // end of output: the window's program has ended
        }
    }
    m_windows.clear();
}

std::vector<std::string> CommandOutputs::sendEmail(const Bitmap& bitmap) {
    std::string path = SaveCaptureToScratch(bitmap, 0, scratchContext());
    if (!m_mailer.SendMailWithAttachment(path)) {
        throw Error("Error while trying to send email");
    }
    return {path};
}

std::vector<std::string> CommandOutputs::openInEditor(const Bitmap& bitmap) {
    // A Windows bitmap file: what the editor's tabs hold, read back without loss.
    const std::string path = SaveCaptureToScratch(bitmap, int(ImageFormat::Bmp), scratchContext());
    m_openInTrayEditor(path);
    return {path};
}

}  // namespace pelko
