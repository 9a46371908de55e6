/*
 * Turns TrayMessage values into single text lines and back, and cuts a connection's bytes into
 * such lines. encodeTrayMessage writes a keyword, then numbers or percent-escaped words, each
 * after a single space, and ends with a newline. decodeTrayMessage splits at spaces, matches the
 * first word and checks the rest, refusing any line it cannot take whole. TrayLineReader buffers
 * fed bytes and hands out complete lines through next(). Once any line exceeds kMaxTrayLine, it
 * stays in the overflowed state for good.
 */
#include "platform/desktop/tray_message.h"

#include "core/percent_coding.h"

namespace pelko {

namespace {

constexpr std::string_view kEdit = "edit";
constexpr std::string_view kCountdown = "countdown";
constexpr std::string_view kShow = "show";
constexpr std::string_view kSelect = "select";
constexpr int kMaxMode = 99;
constexpr int kMaxCountdown = 3600;

// Only 0x21 to 0x7e other than '%' pass unescaped. The space must be escaped because it separates
// words, and '%' because it starts an escape. Control bytes are escaped too, so a newline in a
// path can never end the line early.
bool keptAsIs(unsigned char byte) {
    return byte > 0x20 && byte < 0x7f && byte != '%';
}

// The path of an escaped word; none for a bad escape or a NUL byte, which no path holds.
std::optional<std::string> unescaped(std::string_view word) {
    // The NUL test looks at the word as it arrived, before percentDecoded sees it.
    if (word.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    return percentDecoded(word);
}

// The words of a line, split at single spaces (an empty word between two spaces is kept).
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    // There is always at least one word, so parts[0] exists even for an empty line. For example,
    // "edit " gives "edit" and "".
    for (std::size_t start = 0;;) {
        const std::size_t end = line.find(' ', start);
        // When no space remains, npos as the length takes the rest of the line.
        out.push_back(line.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            return out;
        }
        start = end + 1;
    }
}

// Appends the words, escaped, each after a space.
void appendWords(std::string& line, const std::vector<std::string>& items) {
    for (const std::string& item : items) {
        line += ' ';
        appendPercentEncoded(line, item, keptAsIs);
    }
}

// The unescaped words from index `first` on, leaving out empty ones; none for a bad one.
std::optional<std::vector<std::string>> unescapedWords(const std::vector<std::string_view>& parts,
                                                       std::size_t first) {
    std::vector<std::string> out;
    for (std::size_t i = first; i < parts.size(); ++i) {
        std::optional<std::string> word = unescaped(parts[i]);
        if (!word) {
            return std::nullopt;
        }
        // Empty words are left out after decoding, so a trailing space or two spaces in a row add
        // no empty path or option.
        if (!word->empty()) {
            out.push_back(std::move(*word));
        }
    }
    return out;
}

std::optional<int> count(std::string_view word) {
    // At most nine digits keeps the value below 10^9, so the int cannot overflow before the cap.
    // "4000" gives 3600; "-1", "+5", "1e3" and the empty word are refused.
    if (word.empty() || word.size() > 9) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : word) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value > kMaxCountdown ? kMaxCountdown : value;
}

}  // namespace

TrayMessage TrayMessage::edit(std::vector<std::string> files) {
    TrayMessage message;
    message.files = std::move(files);
    return message;
}

TrayMessage TrayMessage::countdown(int secondsLeft) {
    TrayMessage message;
    message.kind = Kind::Countdown;
    message.secondsLeft = secondsLeft;
    return message;
}

TrayMessage TrayMessage::show() {
    TrayMessage message;
    message.kind = Kind::Show;
    return message;
}

TrayMessage TrayMessage::select(int mode, std::string display, std::vector<std::string> options) {
    TrayMessage message;
    message.kind = Kind::Select;
    message.mode = mode;
    message.display = std::move(display);
    message.options = std::move(options);
    return message;
}

std::string encodeTrayMessage(const TrayMessage& message) {
    std::string line;
    if (message.kind == TrayMessage::Kind::Show) {
        line = kShow;
    } else if (message.kind == TrayMessage::Kind::Countdown) {
        // A negative count goes out as 0, because count() takes no sign and would refuse it.
        line = std::string(kCountdown) + ' ' +
               std::to_string(message.secondsLeft < 0 ? 0 : message.secondsLeft);
    } else if (message.kind == TrayMessage::Kind::Select) {
        // The display follows the mode directly, and each option follows after its own space: mode
        // 2, display "DP-1" and option "x" give "select 2 DP-1 x".
        line = std::string(kSelect) + ' ' + std::to_string(message.mode) + ' ';
        appendPercentEncoded(line, message.display, keptAsIs);
        appendWords(line, message.options);
    } else {
        // The default kind falls through to here, so a message built without setting its kind
        // encodes as edit.
        line = kEdit;
        appendWords(line, message.files);
    }
    line += '\n';
    return line;
}

std::optional<TrayMessage> decodeTrayMessage(std::string_view line) {
    const std::vector<std::string_view> parts = words(line);
    TrayMessage message;
    if (parts[0] == kShow) {
        // Show takes no arguments: "show " splits into "show" and an empty word and is refused.
        if (parts.size() != 1) {
            return std::nullopt;
        }
        message.kind = TrayMessage::Kind::Show;
        return message;
    }
    if (parts[0] == kCountdown) {
        // There must be exactly one argument; "countdown" alone or "countdown 5 6" yields no
        // count.
        const std::optional<int> seconds = parts.size() == 2 ? count(parts[1]) : std::nullopt;
        if (!seconds) {
            return std::nullopt;
        }
        message.kind = TrayMessage::Kind::Countdown;
        message.secondsLeft = *seconds;
        return message;
    }
    if (parts[0] == kSelect) {
        // A mode and a display are required, and options may be absent: "select 3 DP-1" has three
        // parts and no options. count() caps at 3600, so kMaxMode is checked separately below.
        const std::optional<int> mode = parts.size() >= 3 ? count(parts[1]) : std::nullopt;
        std::optional<std::string> display = mode ? unescaped(parts[2]) : std::nullopt;
        // Options are decoded even when the mode or display failed; a failure in any one of them
        // refuses the whole line.
        std::optional<std::vector<std::string>> options = unescapedWords(parts, 3);
        if (!mode || *mode > kMaxMode || !display || display->empty() || !options) {
            return std::nullopt;
        }
        message.kind = TrayMessage::Kind::Select;
        message.mode = *mode;
        message.display = std::move(*display);
        message.options = std::move(*options);
        return message;
    }
    if (parts[0] != kEdit) {
        return std::nullopt;
    }
    // Paths start after the keyword. "edit" alone, or a line whose paths all decode empty, is
    // refused by the emptiness test.
    std::optional<std::vector<std::string>> files = unescapedWords(parts, 1);
    if (!files || files->empty()) {
        return std::nullopt;
    }
    message.files = std::move(*files);
    return message;
}

void TrayLineReader::feed(std::string_view bytes) {
    // After an overflow every byte is ignored and the buffer stays empty, so next() returns
    // nothing from then on.
    if (m_overflowed) {
        return;
    }
    m_buffer.append(bytes);
    // Complete lines wait for next(); only the unfinished last one is measured.
    const std::size_t lastBreak = m_buffer.rfind('\n');
    // Only the bytes after the last newline count: a buffer holding "show\nabc" gives open = 3. A
    // long line whose newline came in the same feed is not measured here; next() checks that one.
    const std::size_t open =
        lastBreak == std::string::npos ? m_buffer.size() : m_buffer.size() - lastBreak - 1;
    if (open > kMaxTrayLine) {
        m_overflowed = true;
        m_buffer.clear();
    }
}

std::optional<std::string> TrayLineReader::next() {
    const std::size_t end = m_buffer.find('\n');
    if (end == std::string::npos) {
        return std::nullopt;
    }
    std::string line = m_buffer.substr(0, end);
    m_buffer.erase(0, end + 1);
    // A complete line longer than the limit reaches this point when its newline arrived in the
    // same feed as the rest of it, so the open part measured in feed() was short.
    if (line.size() > kMaxTrayLine) {
        m_overflowed = true;
        m_buffer.clear();
        return std::nullopt;
    }
    return line;
}

}  // namespace pelko
