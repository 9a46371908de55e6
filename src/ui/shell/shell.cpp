#include "ui/shell/shell.h"

#include <QApplication>
#include <QMetaObject>
#include <string>

#include "ui/shell/main_window.h"
#include "ui/toolkit/error_box.h"
#include "ui/toolkit/quit_signals.h"

namespace pelko {

int runShell(int& argc, char** argv, ShellPlatform& platform) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelko"));
    // The program lives in the tray: it ends when the main window is closed, not when its
    // last window is hidden.
    QApplication::setQuitOnLastWindowClosed(false);

    MainWindow form(platform.connect());

    // A hotkey press arrives inside the native event stream; its capture runs from the event
    // loop, like every other user action.
    platform.onHotKeyPressed = [&form](std::uint32_t hotKey, std::uint16_t) {
        QMetaObject::invokeMethod(
            &form,
            [&form, hotKey] {
                // A hotkey pressed in an open menu of ours: the menu goes, it is no part of
                // the capture.
                for (int open = 0; open < 8 && QApplication::activePopupWidget(); ++open) {
                    QApplication::activePopupWidget()->close();
                }
                form.controller().onHotkeyPressed(hotKey);
            },
            Qt::QueuedConnection);
    };
    platform.onDelayCountdown = [&form](int secondsLeft) {
        QMetaObject::invokeMethod(
            &form, [&form, secondsLeft] { form.controller().showDelayCountdown(secondsLeft); },
            Qt::QueuedConnection);
    };
    platform.onEditFiles = [&form](std::vector<std::string> files) {
        QMetaObject::invokeMethod(
            &form, [&form, files] { form.controller().openFilesInEditor(files); },
            Qt::QueuedConnection);
    };
    platform.onShowMainWindow = [&form] {
        QMetaObject::invokeMethod(
            &form, [&form] { form.restoreWindow(); }, Qt::QueuedConnection);
    };
    platform.onCommandSelection = [&form](int mode, MainSettings settings,
                                          std::function<void(std::vector<std::uint8_t>)> answer) {
        QMetaObject::invokeMethod(
            &form,
            [&form, mode, settings = std::move(settings), answer = std::move(answer)] {
                // As for a hotkey: an open menu of ours is no part of the capture.
                for (int open = 0; open < 8 && QApplication::activePopupWidget(); ++open) {
                    QApplication::activePopupWidget()->close();
                }
                answer(form.selectForCommand(mode, settings));
            },
            Qt::QueuedConnection);
    };
    platform.onError = [&form](const std::string& what) {
        const QString message = QString::fromStdString(what);
        QMetaObject::invokeMethod(
            &form, [&form, message] { showErrorBox(&form, message); }, Qt::QueuedConnection);
    };

    QObject::connect(&form, &MainWindow::closed, &app, &QCoreApplication::quit);
    // Ended by a signal (the session ends, a terminal closes): whatever box, menu or selector
    // is open goes, and the program ends below as "Exit" does, reporting errors on stderr.
    bool endedBySignal = false;
    const QuitSignals quitSignals([&endedBySignal] {
        endedBySignal = true;
        leaveEveryEventLoop();
    });

    int status = 0;
    const bool showMainWindow = form.controller().showWindowAtStart();
    runAction(&form, [&form] { form.controller().start(); });
    // A signal may come while a box of the start is open: the program then never shows.
    if (!endedBySignal) {
        if (showMainWindow) {
            form.show();
        }
        form.controller().reportRefusedHotkeys();
        if (!platform.startupEditFiles.empty()) {
            form.controller().openFilesInEditor(platform.startupEditFiles);
        }
        status = QApplication::exec();
    }
    // However the event loop ended (the window closed, a signal, the session), the program
    // saves, releases and purges as "Exit" does; after "Exit" this does nothing more.
    form.close();
    platform.onHotKeyPressed = nullptr;
    platform.onDelayCountdown = nullptr;
    platform.onEditFiles = nullptr;
    platform.onShowMainWindow = nullptr;
    platform.onCommandSelection = nullptr;
    platform.onError = nullptr;
    return status;
}

}  // namespace pelko
