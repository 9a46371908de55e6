// The interface toolkit: skins, link buttons, eliding buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStyle>

#include "support/temp_dir.h"
#include "ui/toolkit/builtin_skins.h"
#include "ui/toolkit/eliding_button.h"
#include "ui/toolkit/link_button.h"
#include "ui/toolkit/skins.h"

namespace pelko {
namespace {

using test::TempDir;
using test::writeText;

// One row of the table: the state set on a fresh Skins object and what the application must show
// afterwards.
struct SkinCase {
    bool enabled;
    const char* name;
    const char* style;  // the application's style without a sheet; "": the default
    const char* sheet;  // "builtin:NAME", "file", or "" for none
    // The expected appliedSkin(), kept as the name was typed; "" when no skin takes effect.
    const char* applied;
};

TEST(Skins, NameAndSwitchChooseTheLook) {
    TempDir dir;
    writeText(dir.file("Sunset.qss"), "QPushButton { color: #c04000; }");
    writeText(dir.file("notes.txt"), "not a skin");
    // Read before any case, so each case can check that disabling returns to this style.
    const QString defaultStyle = QApplication::style()->name();
    // Built-in and folder names match regardless of case. "windows" is a style with no sheet,
    // while unknown names, a non-.qss file, a relative path out of the folder and the empty name
    // apply nothing.
    const SkinCase cases[] = {
        {false, "macos", "", "", ""},
        {true, "macos", "fusion", "builtin:macos", "macos"},
        {true, "OFFICE2003", "fusion", "builtin:office2003", "OFFICE2003"},
        {true, "sunset", "fusion", "file", "sunset"},
        {true, "windows", "windows", "", "windows"},
        {true, "no such skin", "", "", ""},
        {true, "notes", "", "", ""},
        {true, "../Sunset", "", "", ""},
        {true, "", "", "", ""},
    };
    for (const SkinCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Skins for each case; state carries over only through qApp, which the end of the
        // loop resets.
        Skins skins;
        skins.setSkinFolder(QString::fromStdString(dir.path()));
        skins.setEnabled(c.enabled);
        skins.setSkinName(QString::fromLatin1(c.name));
        EXPECT_EQ(skins.appliedSkin(), QString::fromLatin1(c.applied));
        const std::string sheet = c.sheet;
        if (sheet.empty()) {
            // An empty style field means the default style recorded above.
            const QString style = *c.style ? QString::fromLatin1(c.style) : defaultStyle;
            EXPECT_EQ(QApplication::style()->name().toLower(), style.toLower());
            EXPECT_TRUE(qApp->styleSheet().isEmpty());
        } else if (sheet == "file") {
            EXPECT_EQ(qApp->styleSheet(), "QPushButton { color: #c04000; }");
        } else {
            // substr(8) drops the 8-character "builtin:" prefix, e.g. "builtin:macos" gives
            // "macos".
            EXPECT_EQ(qApp->styleSheet(), builtInSkin(QString::fromStdString(sheet.substr(8))));
        }
        // Disabling must clear the sheet and restore the style; otherwise the next case would
        // start from this case's look.
        skins.setEnabled(false);
        EXPECT_TRUE(qApp->styleSheet().isEmpty());
        EXPECT_EQ(QApplication::style()->name().toLower(), defaultStyle.toLower());
    }
}

TEST(Skins, ListsBuiltInStylesAndFolderSkins) {
    TempDir dir;
    // An empty file is still listed, because skins are found by file name, not by content.
    writeText(dir.file("Sunset.qss"), "");
    Skins skins;
    skins.setSkinFolder(QString::fromStdString(dir.path()));
    const QStringList names = skins.availableSkins();
    EXPECT_TRUE(names.contains("macos"));
    EXPECT_TRUE(names.contains("office2003"));
    // Styles are listed under their style keys, capitalised, next to the lowercase built-in names.
    EXPECT_TRUE(names.contains("Fusion"));
    EXPECT_TRUE(names.contains("Sunset"));
}

TEST(LinkButton, LooksLikeALinkAndClicks) {
    LinkButton link(QStringLiteral("Options"));
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(link.palette().color(QPalette::Link), QColor(Qt::blue));
    int clicks = 0;
    QObject::connect(&link, &LinkButton::clicked, [&] { ++clicks; });
    link.click();
    EXPECT_EQ(clicks, 1);
    // The size hint must at least fit the caption's advance width in the button's own font.
    EXPECT_GE(link.sizeHint().width(), link.fontMetrics().horizontalAdvance("Options"));
}

TEST(ElidingButton, ShortensOnlyACaptionThatDoesNotFit) {
    ElidingButton button(QStringLiteral("File"));
    // At 137 pixels wide, "File" fits but the five-word caption does not.
    button.resize(137, 22);
    EXPECT_EQ(button.shownText(), "File");
    button.setText(QStringLiteral("File, Clipboard, Editor, Web, Email"));
    const QString shown = button.shownText();
    // U+2026 is the horizontal ellipsis, which marks a shortened caption.
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // chopped(1) removes the ellipsis; the remainder must be a prefix, so shortening only cuts at
    // the end.
    EXPECT_TRUE(QStringLiteral("File, Clipboard, Editor, Web, Email").startsWith(shown.chopped(1)));
    // Only the shown text is shortened; text() keeps the full caption.
    EXPECT_EQ(button.text(), "File, Clipboard, Editor, Web, Email");
}

}  // namespace
}  // namespace pelko
