/*
 * Carries tray messages over a Unix domain stream socket between a command and the tray program of
 * its program folder, at a path made from a per-user folder and a hash of that program folder.
 * TrayConnection is the command's blocking side: it connects, sends one line, reads the short
 * first answer, then reads the rest until the tray program closes. TraySocketServer is the tray
 * program's non-blocking side: an flock on a lock file decides which process owns the name, and
 * one epoll set holds the listener and up to kMaxPeers peers. dispatch() accepts, reads, decodes
 * and sends queued answers; answer() queues bytes for a peer named by its id.
 */
#include "platform/desktop/tray_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/error.h"
#include "core/output/scratch_folder.h"

namespace pelko {

namespace {

// Peers connected at once; a further one pushes out the one connected longest ago.
constexpr std::size_t kMaxPeers = 16;
// Bytes read from one peer in one dispatch: a peer that never stops sending leaves time for
// the others and the user interface.
constexpr std::size_t kReadChunk = 64 * 1024;
// With 64 KiB chunks, one peer gets at most 16 x 64 KiB = 1 MiB read per dispatch. The rest stays
// readable, and epoll reports it again on the next call.
constexpr int kChunksPerDispatch = 16;
// How long the command waits for a tray program that takes no more bytes.
constexpr int kSendTimeoutSeconds = 5;

std::string folderOf(const std::string& path) {
    return std::filesystem::path(path).parent_path().string();
}

std::optional<sockaddr_un> socketAddress(const std::string& path) {
    sockaddr_un address{};
    // The path and its terminating NUL must both fit in sun_path, which is why the memcpy copies
    // size + 1 bytes.
    if (path.size() >= sizeof address.sun_path) {
        return std::nullopt;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// A hash of the program folder's path (FNV-1a): short enough for a socket's name.
std::string folderKey(const std::string& programDir) {
    std::error_code error;
    // Both calls take an error_code, so a missing folder throws nothing. weakly_canonical resolves
    // the part that exists and keeps the rest as written.
    std::filesystem::path folder = std::filesystem::absolute(programDir, error);
    std::string name = std::filesystem::weakly_canonical(folder, error).string();
    // Trailing slashes are removed so "/opt/app/" and "/opt/app" hash alike; the size test keeps
    // the root "/".
    while (name.size() > 1 && name.back() == '/') {
        name.pop_back();
    }
    // These are the FNV-1a 64-bit offset basis and prime. Each byte is XORed in and then
    // multiplied, wrapping modulo 2^64.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : name) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    // Sixteen hex digits plus the NUL that snprintf writes.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

Error systemError(const std::string& what, int error) {
    return Error(what + ": " + std::strerror(error));
}

}  // namespace

std::string traySocketFolder() {
    // Only an absolute value is used; an empty or relative XDG_RUNTIME_DIR or TMPDIR falls back to
    // the next choice.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        return std::string(runtime) + "/pelko-tray";
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = tmp && *tmp == '/' ? tmp : "/tmp";
    // The user id in the name keeps users apart when they share /tmp.
    return base + "/pelko-tray-" + std::to_string(::getuid());
}

std::string traySocketPath(const std::string& socketFolder, const std::string& programDir) {
    const std::string path = socketFolder + "/tray-" + folderKey(programDir) + ".sock";
    // Checking the length here raises an Error at once, rather than leaving a later open() that
    // can only return none.
    if (!socketAddress(path)) {
        throw Error("The tray program's socket path is too long: " + path);
    }
    return path;
}

// --- The command's side ----------------------------------------------------------------------

std::optional<TrayConnection> TrayConnection::open(const std::string& path) {
    const std::optional<sockaddr_un> address = socketAddress(path);
    int error = 0;
    // The socket folder goes through openScratchFolder before connecting. Its error code is not
    // used here; any failure means no connection.
    if (!address || !openScratchFolder(folderOf(path), error)) {
        return std::nullopt;
    }
    FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket) {
        return std::nullopt;
    }
    // A blocking connect. It fails, giving none, when nothing listens, which includes a socket
    // file left by an ended tray program.
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) !=
        0) {
        return std::nullopt;
    }
    // Only sending gets a timeout: a send blocked for 5 seconds fails, and send() then returns
    // false.
    const timeval timeout{kSendTimeoutSeconds, 0};
    ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    return TrayConnection(std::move(socket));
}

bool TrayConnection::send(const TrayMessage& message) {
    const std::string line = encodeTrayMessage(message);
    // Loops over partial sends. MSG_NOSIGNAL makes a closed peer an EPIPE error instead of a
    // SIGPIPE, which surfaces as the false result.
    for (std::size_t sent = 0; sent < line.size();) {
        const ssize_t n =
            ::send(m_socket.get(), line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        sent += std::size_t(n);
    }
    return true;
}

std::optional<std::string> TrayConnection::receiveLine(int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole line: each poll waits only for what is left. Once the deadline
    // has passed, poll gets 0 and returns at once.
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string line;
    // Sixty-four bytes without a newline end the loop with none.
    while (line.size() < 64) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        pollfd p{m_socket.get(), POLLIN, 0};
        const int ready = ::poll(&p, 1, int(std::max<long long>(left.count(), 0)));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return std::nullopt;
        }
        // One byte at a time: the rest of the answer stays for receiveAnswer().
        char byte = 0;
        const ssize_t n = ::recv(m_socket.get(), &byte, 1, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return std::nullopt;
        }
        line += byte;
        if (byte == '\n') {
            return line;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> TrayConnection::receiveAnswer(std::size_t limit) {
    std::vector<std::uint8_t> answer;
    std::uint8_t buffer[65536];
    for (;;) {
        // recv blocks without a timeout; only the close, a failure or the limit ends the wait.
        const ssize_t n = ::recv(m_socket.get(), buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return std::nullopt;
        }
        // End of stream is the normal end of an answer, because the tray program closes after its
        // last byte.
        if (n == 0) {
            return answer;
        }
        // Checked before copying: with limit 100 and 90 bytes held, a read of 20 refuses the whole
        // answer.
        if (answer.size() + std::size_t(n) > limit) {
            return std::nullopt;
        }
        answer.insert(answer.end(), buffer, buffer + n);
    }
}

// --- The tray program's side -----------------------------------------------------------------

struct TraySocketServer::Peer {
    FileDescriptor socket;
    TrayLineReader reader;
    // Ids start at 1 and are never reused within this server, unlike file descriptors, which the
    // system may hand out again after a close.
    std::uint64_t id = 0;
    bool answered = false;             // its last answer was given
    std::vector<std::uint8_t> answer;  // what is left to send
    // Bytes of answer already sent; answer and sent are reset together once a non-last answer has
    // gone out entirely.
    std::size_t sent = 0;
};

TraySocketServer::TraySocketServer(std::string path) : m_path(std::move(path)) {
    const std::optional<sockaddr_un> address = socketAddress(m_path);
    if (!address) {
        throw Error("The tray program's socket path is too long: " + m_path);
    }
    const std::string folder = folderOf(m_path);
    ::mkdir(folder.c_str(), 0700);  // mkdir never follows a link at its path
    int error = 0;
    // The folder must pass openScratchFolder before the lock file is made in it.
    if (!openScratchFolder(folder, error, true)) {
        throw systemError("Cannot use the folder " + folder, error);
    }
    // The lock says which tray program owns the socket's name: it ends with the process, so a
    // socket file without it is stale and may go.
    const std::string lockPath = m_path + ".lock";
    // With O_NOFOLLOW, a symbolic link at the lock's path makes the open fail.
    m_lock.reset(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!m_lock) {
        throw systemError("Cannot open " + lockPath, errno);
    }
    // Non-blocking, so a second tray program of the same folder gets EWOULDBLOCK at once instead
    // of waiting for the first to end.
    if (::flock(m_lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            m_lock.reset();  // another tray program of this program folder listens
            return;
        }
        throw systemError("Cannot lock " + lockPath, errno);
    }
    ::unlink(m_path.c_str());
    // The stale socket file is unlinked only once the lock is held, since bind fails on an
    // existing path. The listener is non-blocking, so accept() can loop until nothing waits.
    FileDescriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!listener ||
        ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) !=
            0 ||
        ::listen(listener.get(), int(kMaxPeers)) != 0) {
        throw systemError("Cannot listen at " + m_path, errno);
    }
    // The set starts with the listener alone, and accept() adds peers. No EPOLLET is set, so
    // readiness that dispatch() leaves unhandled is reported again.
    m_poll.reset(::epoll_create1(EPOLL_CLOEXEC));
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = listener.get();
    if (!m_poll || ::epoll_ctl(m_poll.get(), EPOLL_CTL_ADD, listener.get(), &event) != 0) {
        // errno is saved before unlink can change it.
        const int failure = errno;
        ::unlink(m_path.c_str());
        throw systemError("Cannot listen at " + m_path, failure);
    }
    // Set last, so listening() turns true only once the socket is bound and watched.
    m_listener = std::move(listener);
}

TraySocketServer::~TraySocketServer() {
    if (m_listener) {
        ::unlink(m_path.c_str());  // still ours: the lock is held until the end of this scope
    }
}

void TraySocketServer::dispatch(const std::function<void(const TrayMessage&)>& handler) {
    // Adapts a handler that ignores the sender to the two-argument form.
    dispatch([&handler](const TrayMessage& message, std::uint64_t) { handler(message); });
}

void TraySocketServer::dispatch(
    const std::function<void(const TrayMessage&, std::uint64_t peer)>& handler) {
    // A server that found another tray program holding the lock has no listener and does nothing.
    if (!m_listener) {
        return;
    }
    epoll_event events[kMaxPeers + 1];
    // A zero timeout means this never waits. At most kMaxPeers + 1 events are taken per call, and
    // the others stay for the next one.
    const int ready = ::epoll_wait(m_poll.get(), events, int(kMaxPeers + 1), 0);
    std::vector<std::pair<TrayMessage, std::uint64_t>> messages;
    for (int i = 0; i < ready; ++i) {
        const int fd = events[i].data.fd;
        if (fd == m_listener.get()) {
            accept();
            continue;
        }
        // Peers are looked up by descriptor on each event, because accept() or write() earlier in
        // this round may have dropped one. An event of a dropped peer finds nothing and is
        // skipped.
        auto peer = std::find_if(m_peers.begin(), m_peers.end(),
                                 [fd](const auto& p) { return p->socket.get() == fd; });
        if (peer != m_peers.end() && (events[i].events & EPOLLOUT)) {
            write(**peer);  // may close it
            // Looked up again because write() may have dropped the peer, and erasing invalidates
            // the old iterator.
            peer = std::find_if(m_peers.begin(), m_peers.end(),
                                [fd](const auto& p) { return p->socket.get() == fd; });
        }
        // Hang-ups and errors go to read() too; there, recv reports the end or failure and the
        // peer is dropped.
        if (peer != m_peers.end() && (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR))) {
            read(**peer, messages);
        }
    }
    // Handled once no peer is in use: a handler may run an event loop that calls this again.
    for (const auto& [message, peer] : messages) {
        handler(message, peer);
    }
}

void TraySocketServer::answer(std::uint64_t id, std::vector<std::uint8_t> bytes, bool last) {
    const auto peer =
        std::find_if(m_peers.begin(), m_peers.end(), [id](const auto& p) { return p->id == id; });
    // An unknown id, such as a peer that left or was pushed out, is ignored, and so is anything
    // after a last answer.
    if (peer == m_peers.end() || (*peer)->answered) {
        return;
    }
    (*peer)->answered = last;
    (*peer)->answer.insert((*peer)->answer.end(), bytes.begin(), bytes.end());
    // Sends what it can at once; a last answer that goes out entirely drops the peer right here.
    write(**peer);
}

bool TraySocketServer::connected(std::uint64_t id) const {
    return std::any_of(m_peers.begin(), m_peers.end(), [id](const auto& p) { return p->id == id; });
}

void TraySocketServer::write(Peer& peer) {
    while (peer.sent < peer.answer.size()) {
        const ssize_t n = ::send(peer.socket.get(), peer.answer.data() + peer.sent,
                                 peer.answer.size() - peer.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // The peer's buffer is full. Watching EPOLLOUT as well makes dispatch() call write() again
        // once the peer can take more.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The rest when the peer has taken some: dispatch() is called then.
            epoll_event event{};
            event.events = EPOLLIN | EPOLLOUT;
            event.data.fd = peer.socket.get();
            // If the watch cannot be changed, the rest could never be sent, so the peer is
            // dropped.
            if (::epoll_ctl(m_poll.get(), EPOLL_CTL_MOD, peer.socket.get(), &event) != 0) {
                drop(peer.socket.get());
            }
            return;
        }
        if (n <= 0) {
            drop(peer.socket.get());  // the peer has gone
            return;
        }
        peer.sent += std::size_t(n);
    }
    if (peer.answered) {
        drop(peer.socket.get());  // all sent: closing the connection ends the answer
        return;
    }
    // A non-last answer is done: the buffer is reset and EPOLLOUT is unwatched, because a writable
    // socket would otherwise be reported on every dispatch.
    peer.answer.clear();
    peer.sent = 0;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = peer.socket.get();
    if (::epoll_ctl(m_poll.get(), EPOLL_CTL_MOD, peer.socket.get(), &event) != 0) {
        drop(peer.socket.get());
    }
}

void TraySocketServer::accept() {
    for (;;) {
        // Takes every waiting connection; the non-blocking listener makes accept4 fail once none
        // is left.
        FileDescriptor socket(
            ::accept4(m_listener.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!socket) {
            return;  // none waiting (or one that gave up meanwhile)
        }
        ucred peer{};
        socklen_t size = sizeof peer;
        // SO_PEERCRED gives the connecting process's credentials. A peer of another user, or one
        // whose credentials cannot be read, is not kept.
        if (::getsockopt(socket.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
            peer.uid != ::geteuid()) {
            continue;
        }
        // m_peers keeps the order of connecting, so front() is the peer connected longest ago.
        if (m_peers.size() >= kMaxPeers) {
            drop(m_peers.front()->socket.get());
        }
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = socket.get();
        if (::epoll_ctl(m_poll.get(), EPOLL_CTL_ADD, socket.get(), &event) != 0) {
            continue;
        }
        auto added = std::make_unique<Peer>();
        added->socket = std::move(socket);
        // The first id given is 1.
        added->id = ++m_lastPeer;
        m_peers.push_back(std::move(added));
    }
}

void TraySocketServer::read(Peer& peer,
                            std::vector<std::pair<TrayMessage, std::uint64_t>>& messages) {
    // One buffer is reused for every round of this call.
    std::string chunk(kReadChunk, '\0');
    for (int round = 0; round < kChunksPerDispatch; ++round) {
        const ssize_t n = ::recv(peer.socket.get(), chunk.data(), chunk.size(), 0);
        // An interrupted recv still uses up one of the rounds.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;  // all read for now
        }
        // n == 0 means the peer closed its side. Messages already collected keep its id, and a
        // later answer() to it finds nothing.
        if (n <= 0) {
            drop(peer.socket.get());  // the peer is done, or its connection failed
            return;
        }
        peer.reader.feed(std::string_view(chunk.data(), std::size_t(n)));
        // All complete lines are taken after each chunk. A line that decodes to no message is
        // passed over without dropping the peer.
        while (const std::optional<std::string> line = peer.reader.next()) {
            if (std::optional<TrayMessage> message = decodeTrayMessage(*line)) {
                messages.emplace_back(std::move(*message), peer.id);
            }
        }
        // Checked after the lines before the long one were decoded, so their messages are still
        // handled.
        if (peer.reader.overflowed()) {
            drop(peer.socket.get());
            return;
        }
    }
}

// Erasing the unique_ptr destroys the Peer and its FileDescriptor, so a Peer reference the caller
// holds must not be used after this.
void TraySocketServer::drop(int socket) {
    // Closing the socket takes it out of the epoll set.
    m_peers.erase(std::remove_if(m_peers.begin(), m_peers.end(),
                                 [socket](const auto& p) { return p->socket.get() == socket; }),
                  m_peers.end());
}

}  // namespace pelko
