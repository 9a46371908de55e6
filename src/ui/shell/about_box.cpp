/*
 * Builds a fixed-size About window that deletes itself on close, laid out by absolute pixel
 * positions. It has a banner across the top, a wrapped description, a version line, and two rows
 * that each pair a caption with a LinkButton. One link opens the web page and the other a mail
 * draft, both through QDesktopServices, and a Close button ends it. The window is centred on the
 * primary screen's work area when constructed.
 */
#include "ui/shell/about_box.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <algorithm>

#include "ui/toolkit/app_icon.h"
#include "ui/toolkit/link_button.h"

#ifndef PELKO_VERSION
// The build can define the version and build date, and without those defines the line reads
// "unknown".
#define PELKO_VERSION "unknown"
#endif
#ifndef PELKO_BUILD_DATE
#define PELKO_BUILD_DATE "unknown"
#endif

namespace pelko {

// Both links are kept as Latin-1 char strings and converted with fromLatin1 where used.
const char* const AboutBox::kWebSite = "https://pelko.example.org/";
const char* const AboutBox::kEmail = "support@pelko.example.org";

AboutBox::AboutBox(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Tfrmabout"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About Pelko"));
    setWindowIcon(pelkoIcon());
    // The size is fixed so that every hard-coded geometry below stays inside it, and the banner's
    // 305-pixel width spans the window.
    setFixedSize(305, 318);

    auto* banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("imgbanner"));
    banner->setGeometry(0, 0, 305, 65);
    banner->setPixmap(aboutBanner(305, 65));

    auto* description = new QLabel(
        QStringLiteral("Pelko captures the whole screen, the active window, a fixed region or "
                       "an area you select, and saves, copies, mails or publishes the picture "
                       "the moment it is taken."),
        this);
    description->setObjectName(QStringLiteral("lbldescription"));
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The geometry is fixed, so wrapped text longer than this box is cut off rather than growing
    // the label or the window.
    description->setGeometry(8, 72, 289, 57);

    auto* build =
        new QLabel(QStringLiteral("Version %1, built on %2")
                       .arg(QStringLiteral(PELKO_VERSION), QStringLiteral(PELKO_BUILD_DATE)),
                   this);
    build->setObjectName(QStringLiteral("lblbuild"));
    build->move(8, 144);
    // The width is the window's 305 less 8 pixels on each side, and the height follows the font.
    build->resize(289, build->sizeHint().height());

    auto* webLabel = new QLabel(QStringLiteral("Web-site:"), this);
    webLabel->move(8, 168);
    webLabel->resize(webLabel->sizeHint());
    auto* mailLabel = new QLabel(QStringLiteral("E-mail:"), this);
    mailLabel->move(8, 184);
    mailLabel->resize(mailLabel->sizeHint());
    // Links start 6 pixels right of the wider caption, so both links line up whatever the font.
    // For example, captions 52 and 44 pixels wide give 8 + 52 + 6 = 66.
    const int linkLeft = 8 + std::max(webLabel->width(), mailLabel->width()) + 6;

    auto* lbl1 = new LinkButton(QString::fromLatin1(kWebSite), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->move(linkLeft, 168);
    // The height matches the caption so that link and caption fill the same row.
    lbl1->resize(lbl1->sizeHint().width(), webLabel->height());
    connect(lbl1, &LinkButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(kWebSite))); });

    auto* lbl2 = new LinkButton(QString::fromLatin1(kEmail), this);
    lbl2->setObjectName(QStringLiteral("lbl2"));
    lbl2->move(linkLeft, 184);
    lbl2->resize(lbl2->sizeHint().width(), mailLabel->height());
    connect(lbl2, &LinkButton::clicked, this, [] {
        // The mailto: prefix makes the desktop open a new message instead of a web page.
        QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + QString::fromLatin1(kEmail)));
    });

    auto* closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setObjectName(QStringLiteral("btnclose"));
    closeButton->setGeometry(224, 288, 75, 25);
    closeButton->setDefault(true);
    // close() deletes the window through WA_DeleteOnClose.
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);

    // rect() already has the fixed size here, so the centring is exact. With no primary screen,
    // the window keeps its default position.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

}  // namespace pelko
