/*
 * Builds the shared frame of a settings window, a tab control above a right-aligned Ok/Cancel row,
 * and runs the Ok path. On Ok the subclass's storeSettings writes into one IniFile batch inside
 * runAction. Only when that succeeds do afterSave, then the re-read callback, then close run.
 * Return, Enter and Escape without modifiers map onto the two buttons, and the window deletes
 * itself on every close.
 */
#include "ui/settings/settings_dialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "core/settings/ini_file.h"
#include "ui/toolkit/app_icon.h"
#include "ui/toolkit/error_box.h"

namespace pelko {

SettingsDialog::SettingsDialog(std::string settingsFile, std::function<void()> reread,
                               QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_settingsFile(std::move(settingsFile)),
      m_reread(std::move(reread)) {
    // Ok, Cancel and the title bar all end in close(), so every path deletes the object, and a
    // pointer kept to it cannot be used after the dialog closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(pelkoIcon());
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    okButton = new QPushButton(QStringLiteral("Ok"), this);
    okButton->setObjectName(QStringLiteral("Button1"));
    okButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("Button2"));
    connect(okButton, &QPushButton::clicked, this, &SettingsDialog::storeAndClose);
    connect(cancelButton, &QPushButton::clicked, this, &SettingsDialog::closeWithoutStoring);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::showPage(int index) {
    // An index outside the pages leaves the current page as it is, but the dialog is still shown
    // and brought forward.
    if (index >= 0 && index < m_pages->count()) {
        m_pages->setCurrentIndex(index);
    }
    // Sizing and centring happen only on the first show, so a dialog that is already open stays
    // where the user moved it.
    if (!isVisible()) {
        adjustSize();
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            move(screen->availableGeometry().center() - rect().center());
        }
    }
    // Only the minimised bit is cleared, so a maximised state survives.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    // The page's first control takes the keys.
    for (QWidget* w : m_pages->currentWidget()->findChildren<QWidget*>()) {
        // findChildren searches all descendants, and the first enabled one that takes Tab focus
        // gets it. With none, focus stays where activateWindow put it.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled()) {
            w->setFocus();
            break;
        }
    }
}

void SettingsDialog::keyPressEvent(QKeyEvent* event) {
    // KeypadModifier counts as no modifier so that the keypad Enter key works. Shift+Return and
    // other combinations go to the base class.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            storeAndClose();
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            closeWithoutStoring();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void SettingsDialog::storeAndClose() {
    // runAction shows any thrown error and returns false. commit is reached only when
    // storeSettings did not throw.
    const bool saved = runAction(this, [this] {
        IniFile f(m_settingsFile);
        IniFile::Batch batch(f);
        storeSettings(f);
        batch.commit();
    });
    if (!saved) {
        return;
    }
    // Reached only after a successful write.
    afterSave();
    if (m_reread) {
        // A failing re-read shows its error, and the dialog still closes.
        runAction(this, m_reread);
    }
    close();
}

void SettingsDialog::closeWithoutStoring() {
    close();
}

}  // namespace pelko
