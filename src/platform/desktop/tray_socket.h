#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/file_descriptor.h"
#include "platform/desktop/tray_message.h"

namespace pelko {

// The folder of the tray programs' sockets, private to the user: $XDG_RUNTIME_DIR/pelko-tray
// when that variable is set, else $TMPDIR (or /tmp) + "/pelko-tray-" + user id.
std::string traySocketFolder();

// The socket of the tray program of a program folder, in the given socket folder: one name per
// program folder (a hash of its absolute path), so that the tray programs of two program
// folders never take each other's messages. Throws pelko::Error when the path is too long for a
// socket.
std::string traySocketPath(const std::string& socketFolder, const std::string& programDir);

// The command's connection to a running tray program.
class TrayConnection {
  public:
    // Connects to the tray program listening at path. None when none listens: no socket file,
    // one that a tray program left when it ended, or a socket folder that is not the user's
    // own and private.
    static std::optional<TrayConnection> open(const std::string& path);

    // Sends one message; false when the tray program no longer takes it (it ended).
    bool send(const TrayMessage& message);

    // The first line of the tray program's answer (with its "\n"), waiting at most timeoutMs
    // for it. None when it does not come in time, is longer than 64 bytes or the connection
    // ends before it.
    std::optional<std::string> receiveLine(int timeoutMs);

    // Waits for the rest of the tray program's answer and returns it: every byte until the
    // tray program closes the connection. None when the answer grows past `limit` bytes or
    // the connection fails; what arrived before an early close is returned as it is.
    std::optional<std::vector<std::uint8_t>> receiveAnswer(std::size_t limit);

  private:
    explicit TrayConnection(FileDescriptor socket) : m_socket(std::move(socket)) {}
    FileDescriptor m_socket;
};

// The tray program's side: listens at its socket and reads the messages of every peer that
// connects, without ever waiting for one. Lines that are no message are passed over; a peer
// whose line grows past kMaxTrayLine, or that is not this user, is disconnected. A peer may be
// answered once (see answer()); the answer goes out as the peer takes it, never waiting either.
class TraySocketServer {
  public:
    // Listens at path, creating its folder (0700) when missing. A socket file left by a tray
    // program that ended is replaced; while another tray program of the same program folder
    // runs, this one leaves its socket alone and does not listen. Throws pelko::Error with the
    // system's message when the folder is not the user's own and private or the socket cannot
    // be made.
    explicit TraySocketServer(std::string path);
    // Removes the socket file of a listening server.
    ~TraySocketServer();
    TraySocketServer(const TraySocketServer&) = delete;
    TraySocketServer& operator=(const TraySocketServer&) = delete;

    bool listening() const { return bool(m_listener); }
    // Readable whenever dispatch() has something to do: a peer connecting, sending or leaving.
    int fileDescriptor() const { return m_poll.get(); }
    // Accepts peers and reads what they sent, handing each message to the handler, and sends
    // on the answers that peers are taking. The handler's second argument names the peer that
    // sent the message, for answer(): a number never given to another peer of this server.
    void dispatch(const std::function<void(const TrayMessage&, std::uint64_t peer)>& handler);
    void dispatch(const std::function<void(const TrayMessage&)>& handler);

    // Sends the bytes to the peer as far as it takes them now, the rest whenever it is ready
    // for more (in dispatch()); then closes its connection when `last`. Nothing happens when
    // the peer is gone or its last answer was given already.
    void answer(std::uint64_t peer, std::vector<std::uint8_t> bytes, bool last = true);
    // Whether the peer is still connected (it may have left since its message was read).
    bool connected(std::uint64_t peer) const;

  private:
    struct Peer;
    void accept();
    // Reads what the peer sent, adding its messages; drops a peer that is done or overflowed.
    void read(Peer& peer, std::vector<std::pair<TrayMessage, std::uint64_t>>& messages);
    // Sends what the peer takes of its answer; closes its connection once all is sent.
    void write(Peer& peer);
    void drop(int socket);

    std::string m_path;
    FileDescriptor m_lock;  // held while this tray program owns the socket's name
    FileDescriptor m_listener;
    FileDescriptor m_poll;  // an epoll set of the listener and the peers
    std::vector<std::unique_ptr<Peer>> m_peers;
    std::uint64_t m_lastPeer = 0;
};

}  // namespace pelko
