/*
 * Tests the one-line text form of tray messages and the reader that cuts a byte stream into lines.
 * Encoding yields one line ending in a line break, with spaces and percent signs escaped as %20
 * and %25, so file names survive whatever their bytes. Decoding takes the line without its break
 * and refuses any line it cannot read completely. TrayLineReader buffers the pieces it is fed and
 * hands out complete lines; once a line passes kMaxTrayLine it hands out nothing more.
 */
#include "platform/desktop/tray_message.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pelko {
namespace {

using Files = std::vector<std::string>;

// Names as file systems allow them arrive byte for byte, on one line of their own.
TEST(TrayMessage, EditPathsSurviveTheLineWhateverTheirBytes) {
    const std::string latin1 = "/tmp/caf\xe9.png";  // no UTF-8
    // The names include a line break, a tab and a carriage return, text that looks already
    // escaped, names that read like commands, and 3000 spaces, which must not be taken as
    // separators.
    for (const Files& files :
         {Files{"/tmp/A.png"}, Files{"/tmp/B c.png", "/tmp/A.png"}, Files{"/tmp/line\nbreak.png"},
          Files{latin1}, Files{"/tmp/100%.png", "/tmp/%41.png"}, Files{"/tmp/tab\there\r.png"},
          Files{"/tmp/\xc3\xa9t\xc3\xa9 \xe2\x98\x83.png"}, Files{"edit", "countdown 3"},
          Files{std::string(3000, ' ')}}) {
        const std::string line = encodeTrayMessage(TrayMessage::edit(files));
        // The only break is the last byte, so any break inside a name was escaped.
        ASSERT_EQ(line.find('\n'), line.size() - 1) << line;
        const std::optional<TrayMessage> decoded =
            decodeTrayMessage(std::string_view(line).substr(0, line.size() - 1));
        ASSERT_TRUE(decoded) << line;
        EXPECT_EQ(decoded->kind, TrayMessage::Kind::Edit);
        EXPECT_EQ(decoded->files, files) << line;
    }
}

TEST(TrayMessage, CountdownsRoundTripAndNegativesAreTheEnd) {
    // A negative countdown is sent as 0, whereas a negative number arriving on a line is refused.
    for (const auto& [sent, read] : {std::pair{3, 3}, {1, 1}, {0, 0}, {-5, 0}, {3600, 3600}}) {
        const std::string line = encodeTrayMessage(TrayMessage::countdown(sent));
        const auto decoded = decodeTrayMessage(std::string_view(line).substr(0, line.size() - 1));
        ASSERT_TRUE(decoded) << line;
        EXPECT_EQ(decoded->kind, TrayMessage::Kind::Countdown);
        EXPECT_EQ(decoded->secondsLeft, read) << line;
    }
}

TEST(TrayMessage, ShowIsOneWord) {
    EXPECT_EQ(encodeTrayMessage(TrayMessage::show()), "show\n");
    const auto decoded = decodeTrayMessage("show");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->kind, TrayMessage::Kind::Show);
}

TEST(TrayMessage, SelectionsCarryModeDisplayAndOptions) {
    const TrayMessage sent =
        TrayMessage::select(3, "x11 :1", {"--no-pointer", "--home", "/a b/%c"});
    const std::string line = encodeTrayMessage(sent);
    // The display's space becomes %20 and the option's percent sign becomes %25; single spaces
    // separate the words.
    EXPECT_EQ(line, "select 3 x11%20:1 --no-pointer --home /a%20b/%25c\n");
    const auto decoded = decodeTrayMessage(line.substr(0, line.size() - 1));
    ASSERT_TRUE(decoded && decoded->kind == TrayMessage::Kind::Select);
    EXPECT_EQ(decoded->mode, 3);
    EXPECT_EQ(decoded->display, "x11 :1");
    EXPECT_EQ(decoded->options, sent.options);

    struct Case {
        std::string line;
        bool valid;
    };
    // The mode must be a number from 0 to 99 and a display must follow it. A trailing space after
    // the last option is allowed, but a bad escape, an escaped NUL or an upper-case keyword
    // refuses the whole line.
    const std::vector<Case> cases{
        {"select 8 wayland%20wayland-1", true},
        {"select 0 x11%20:0 --pointer ", true},
        {"select", false},
        {"select 3", false},
        {"select 3 ", false},  // no display
        {"select x x11", false},
        {"select -3 x11", false},
        {"select 100 x11", false},
        {"select 3 x11%zz", false},
        {"select 3 x11 --pointer%00", false},
        {"SELECT 3 x11", false},
    };
    for (const Case& c : cases) {
        const std::optional<TrayMessage> got = decodeTrayMessage(c.line);
        EXPECT_EQ(got && got->kind == TrayMessage::Kind::Select, c.valid) << c.line;
    }
}

// These lines are written by hand rather than by encodeTrayMessage. Hex escapes in either case and
// doubled spaces are accepted, and a countdown beyond an hour reads as 3600. A ten-digit countdown
// is refused outright.
TEST(TrayMessage, LinesFromOtherPeersDecodeAsWritten) {
    struct Case {
        std::string line;
        std::optional<Files> files;      // an edit
        std::optional<int> secondsLeft;  // a countdown
    };
    const std::vector<Case> cases{
        {"edit /a /b%20c", Files{"/a", "/b c"}, {}},
        {"edit /%c3%A9", Files{"/\xc3\xa9"}, {}},
        {"edit  /a ", Files{"/a"}, {}},  // empty names are left out
        {"countdown 7", {}, 7},
        {"countdown 99999", {}, 3600},
        {"countdown 000000002", {}, 2},
        // Garbage: none.
        {"", {}, {}},
        {"edit", {}, {}},
        {"edit ", {}, {}},
        {"EDIT /a", {}, {}},
        {"open /a", {}, {}},
        {"edit /a%", {}, {}},
        {"edit /a%4", {}, {}},
        {"edit /a%zz", {}, {}},
        {"edit /a%00b", {}, {}},
        {"countdown", {}, {}},
        {"countdown ", {}, {}},
        {"countdown -1", {}, {}},
        {"countdown 3 4", {}, {}},
        {"countdown 3x", {}, {}},
        {"countdown 9999999999", {}, {}},
        {std::string("edit /a\0b", 9), {}, {}},
        {"show x", {}, {}},
        {"show ", {}, {}},
    };
    for (const Case& c : cases) {
        const std::optional<TrayMessage> decoded = decodeTrayMessage(c.line);
        if (c.files) {
            ASSERT_TRUE(decoded && decoded->kind == TrayMessage::Kind::Edit) << c.line;
            EXPECT_EQ(decoded->files, *c.files) << c.line;
        } else if (c.secondsLeft) {
            ASSERT_TRUE(decoded && decoded->kind == TrayMessage::Kind::Countdown) << c.line;
            EXPECT_EQ(decoded->secondsLeft, *c.secondsLeft) << c.line;
        } else {
            EXPECT_FALSE(decoded) << c.line;
        }
    }
}

// Bytes after the last break wait in the reader until their break arrives, and an empty line comes
// out as an empty string, not as the end.
TEST(TrayLineReader, CutsLinesAcrossReadsAndStopsAtTheLimit) {
    TrayLineReader reader;
    reader.feed("countdown 3\nedit /a");
    EXPECT_EQ(reader.next(), "countdown 3");
    EXPECT_EQ(reader.next(), std::nullopt);  // the second line is not complete yet
    reader.feed("%20b\n\n");
    EXPECT_EQ(reader.next(), "edit /a%20b");
    EXPECT_EQ(reader.next(), "");
    EXPECT_FALSE(reader.overflowed());

    // A line of exactly the limit is read; one byte more ends the connection's use, whether it
    // comes in one piece or in many.
    reader.feed(std::string(kMaxTrayLine, 'x') + "\n");
    EXPECT_EQ(reader.next()->size(), kMaxTrayLine);
    EXPECT_FALSE(reader.overflowed());
    // A piece of kMaxTrayLine + 1 bytes passes the limit in the first feed, while 4096-byte pieces
    // take several feeds. Either way, lines fed after the overflow are never returned, even
    // complete and valid ones.
    for (const std::size_t piece : {kMaxTrayLine + 1, std::size_t(4096)}) {
        TrayLineReader flooded;
        // Feeding stops once more than kMaxTrayLine bytes have gone in, or as soon as the reader
        // reports overflow.
        for (std::size_t fed = 0; fed <= kMaxTrayLine && !flooded.overflowed(); fed += piece) {
            flooded.feed(std::string(piece, 'x'));
        }
        EXPECT_TRUE(flooded.overflowed()) << piece;
        flooded.feed("\ncountdown 1\n");
        EXPECT_EQ(flooded.next(), std::nullopt) << piece;
    }
    // A long line that arrives with its end at once is measured too.
    TrayLineReader whole;
    whole.feed(std::string(kMaxTrayLine + 1, 'x') + "\ncountdown 1\n");
    EXPECT_EQ(whole.next(), std::nullopt);
    EXPECT_TRUE(whole.overflowed());
}

}  // namespace
}  // namespace pelko
