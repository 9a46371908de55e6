#include "app/running_tray.h"

#include <optional>

#include "core/error.h"
#include "platform/desktop/tray_socket.h"

namespace pelko {

namespace {

// The largest answer read: a bitmap of a screen of 16384 x 16384 pixels, with room to spare.
constexpr std::size_t kMaxSelectionAnswer = std::size_t(1) << 30;
// How long the command waits for the tray program to take a selection on. A tray program of an
// older version never answers; one busy with a capture of its own answers within this.
constexpr int kAcceptWaitMs = 1000;

class SocketDelayAnnouncer final : public DelayAnnouncer {
  public:
    explicit SocketDelayAnnouncer(TrayConnection connection)
        : m_connection(std::move(connection)) {}
    ~SocketDelayAnnouncer() override { announce(0); }

    // A tray program that ended meanwhile misses the rest: the capture goes on.
    void announce(int secondsLeft) override {
        m_connection.send(TrayMessage::countdown(secondsLeft));
    }

  private:
    TrayConnection m_connection;
};

// None when no tray program of the folder listens, also when the folder's path is too long for
// a socket name: such a tray program cannot listen either (it says so as it starts).
std::optional<TrayConnection> connectToTray(const ProgramPaths& paths) {
    std::string path;
    try {
        path = traySocketPath(traySocketFolder(), paths.programDir);
    } catch (const Error&) {
        return std::nullopt;
    }
    return TrayConnection::open(path);
}

}  // namespace

bool sendToTrayEditor(const ProgramPaths& paths, const std::vector<std::string>& files) {
    std::optional<TrayConnection> tray = connectToTray(paths);
    return tray && tray->send(TrayMessage::edit(files));
}

bool showRunningTray(const ProgramPaths& paths) {
    std::optional<TrayConnection> tray = connectToTray(paths);
    return tray && tray->send(TrayMessage::show());
}

std::optional<std::vector<std::uint8_t>> selectInRunningTray(
    const ProgramPaths& paths, const std::string& display, int mode,
    const std::vector<std::string>& options) {
    std::optional<TrayConnection> tray = connectToTray(paths);
    if (!tray || !tray->send(TrayMessage::select(mode, display, options))) {
        return std::nullopt;
    }
    if (tray->receiveLine(kAcceptWaitMs) != kSelectionAccepted) {
        return std::nullopt;  // declined, or no answer: closing the connection tells it
    }
    // A connection that fails, or an answer past the limit, is no answer.
    return tray->receiveAnswer(kMaxSelectionAnswer).value_or(std::vector<std::uint8_t>{});
}

std::unique_ptr<DelayAnnouncer> trayDelayAnnouncer(const ProgramPaths& paths) {
    if (std::optional<TrayConnection> tray = connectToTray(paths)) {
        return std::make_unique<SocketDelayAnnouncer>(std::move(*tray));
    }
    return nullptr;
}

}  // namespace pelko
