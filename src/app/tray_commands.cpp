/*
 * Listens on the tray socket of the program folder and hands each command's message to the shell
 * platform's handlers. The constructor opens the server and, only when it is the listener, watches
 * its descriptor with a QSocketNotifier, so deliver runs from the Qt event loop. A selection
 * request is checked against this program's display and fixed pointer choice. It is declined at
 * once, or accepted and answered later through a callback the shell calls.
 */
#include "app/tray_commands.h"

#include <QSocketNotifier>
#include <cstdio>
#include <vector>

#include "app/capture_overrides.h"
#include "app/command_line.h"
#include "core/error.h"
#include "platform/desktop/tray_socket.h"
#include "ui/shell/shell.h"

namespace pelko {

namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The settings of a command's run: settings.ini as the command read it, with the run's
// options applied, as the selector program of the command would have them.
MainSettings runSettings(const ProgramPaths& paths, const CommandLine& cl) {
    // The host overrides nothing, so loading runs with the base class's default reactions.
    class QuietSettingsHost final : public SettingsHost {};
    MainSettings settings;
    QuietSettingsHost host;
    loadSettingsFile(settings, paths, host);
    applyOverrides(cl.overrides, settings);
    return settings;
}

}  // namespace

TrayCommands::TrayCommands(ProgramPaths paths, ShellPlatform& platform, std::string display,
                           std::optional<bool> fixedPointer)
    : m_paths(std::move(paths)),
      m_platform(platform),
      m_display(std::move(display)),
      m_fixedPointer(fixedPointer) {
    // A failing server is reported on stderr and leaves m_server and m_watch null, so no message
    // is ever read.
    try {
        m_server = std::make_unique<TraySocketServer>(
            traySocketPath(traySocketFolder(), m_paths.programDir));
    } catch (const Error& e) {
        std::fprintf(stderr, "pelko: %s\n", e.what());
        return;
    }
    if (!m_server->listening()) {
        return;  // another tray program of this program folder takes the commands
    }
    m_watch = std::make_unique<QSocketNotifier>(m_server->fileDescriptor(), QSocketNotifier::Read);
    // The lambda captures this; m_watch dies with the object, which ends the connection with it.
    QObject::connect(m_watch.get(), &QSocketNotifier::activated, [this] { deliver(); });
}

TrayCommands::~TrayCommands() = default;

void TrayCommands::deliver() {
    m_server->dispatch([this](const TrayMessage& message, std::uint64_t peer) {
        switch (message.kind) {
            case TrayMessage::Kind::Countdown:
                // Each handler is optional; a message whose handler the shell did not set is
                // dropped.
                if (m_platform.onDelayCountdown) {
                    m_platform.onDelayCountdown(message.secondsLeft);
                }
                break;
            case TrayMessage::Kind::Edit:
                if (m_platform.onEditFiles) {
                    m_platform.onEditFiles(message.files);
                }
                break;
            case TrayMessage::Kind::Show:
                if (m_platform.onShowMainWindow) {
                    m_platform.onShowMainWindow();
                }
                break;
            case TrayMessage::Kind::Select:
                select(message, peer);
                break;
        }
    });
}

void TrayCommands::select(const TrayMessage& message, std::uint64_t peer) {
    // The request is rebuilt as a command line of this program: mode 2 followed by the command's
    // options gives {"--capture", "2", options...}.
    std::vector<std::string> args{"--capture", std::to_string(message.mode)};
    args.insert(args.end(), message.options.begin(), message.options.end());
    std::optional<MainSettings> settings;
    // Settings are read only for a request from this display when the shell takes selections;
    // otherwise settings stays empty and the request is declined below.
    if (message.display == m_display && m_platform.onCommandSelection) {
        try {
            settings = runSettings(m_paths, parseCommandLine(args));
        } catch (const std::exception&) {
            // Options this program does not know (another version's command): the command's
            // own selector program reads them.
        }
    }
    if (!m_server->connected(peer)) {
        return;  // the command gave up waiting and shows its own selector
    }
    // Declined without settings, or when this program's screen fixes the pointer one way and the
    // request wants the other: for example, fixedPointer true and drawPointer false.
    if (!settings || (m_fixedPointer && *m_fixedPointer != settings->drawPointer)) {
        m_server->answer(peer, bytesOf(kSelectionDeclined));
        return;
    }
    // The accept passes false as the third argument, unlike the decline. The selection's own
    // answer goes to the same peer later, through the callback.
    m_server->answer(peer, bytesOf(kSelectionAccepted), false);
    m_platform.onCommandSelection(int(message.mode), std::move(*settings),
                                  [this, peer](std::vector<std::uint8_t> answer) {
                                      m_server->answer(peer, std::move(answer));
                                  });
}

}  // namespace pelko
