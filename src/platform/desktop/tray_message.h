#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelko {

// What the command line tells a running tray program of its program folder through its socket:
// one message a line.
//   "edit PATH..."   opens the files in the editor; each path percent-escaped (every byte
//                    that is not printable ASCII, the space and "%" become %XX), so names with
//                    spaces, line breaks or bytes that are no UTF-8 arrive as they were
//   "countdown N"    the seconds left of a delayed capture, 0 when the wait is over
//   "show"           brings the main window forward (Pelko started again from a launcher)
//   "select MODE DISPLAY OPTION..."
//                    runs the selector of capture mode MODE (a number) for the command, in the
//                    tray program's own overlay, on the display DISPLAY (the session's name of
//                    it, see SessionPlatform::displayIdentity), with the command's selector
//                    options; the display and options escaped as paths are. The tray program
//                    answers on the same connection at once: "accepted\n", then, once the
//                    selection is over, what the selector program writes ("picture\n" and a
//                    Windows bitmap file, "cancelled\n", "error\n" and a message) and closes
//                    it; or "declined\n" alone when it cannot run that selection (another
//                    display, another pointer choice). A command without either (a tray program
//                    of an older version, or one that is stuck) runs the selector program of
//                    its own, as after "declined".
struct TrayMessage {
    enum class Kind { Edit, Countdown, Show, Select };
    Kind kind = Kind::Edit;
    std::vector<std::string> files;    // Edit
    int secondsLeft = 0;               // Countdown
    int mode = 0;                      // Select
    std::string display;               // Select
    std::vector<std::string> options;  // Select

    static TrayMessage edit(std::vector<std::string> files);
    static TrayMessage countdown(int secondsLeft);
    static TrayMessage show();
    static TrayMessage select(int mode, std::string display, std::vector<std::string> options);
};

// The tray program's first answer to a selection: it runs it, or it does not.
inline constexpr std::string_view kSelectionAccepted = "accepted\n";
inline constexpr std::string_view kSelectionDeclined = "declined\n";

// The longest line a tray program reads: far more paths than a command line holds. The
// connection of a peer that sends a longer one is dropped.
inline constexpr std::size_t kMaxTrayLine = 1 << 20;

// The line of a message, ended by "\n".
std::string encodeTrayMessage(const TrayMessage& message);

// The message of a line (without its "\n"); none for anything else: an unknown word, a bad
// escape, a path holding a NUL byte, an edit without paths, a count that is no number, a
// selection without a display or with a mode above 99. Empty paths and options are left out;
// counts above an hour are read as an hour.
std::optional<TrayMessage> decodeTrayMessage(std::string_view line);

// Cuts the bytes of one connection into lines, no longer than kMaxTrayLine.
class TrayLineReader {
  public:
    // Adds bytes as read from the connection.
    void feed(std::string_view bytes);
    // The next complete line (without its "\n"), if one is there.
    std::optional<std::string> next();
    // Whether a line grew past the limit: the connection is no use any more.
    bool overflowed() const { return m_overflowed; }

  private:
    std::string m_buffer;
    bool m_overflowed = false;
};

}  // namespace pelko
