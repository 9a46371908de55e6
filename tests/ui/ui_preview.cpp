// Shows Pelko's main window on the current display with a fake capture back end, to look at
// it: pelko-ui-preview [--home DIR] [--skin NAME] [--about] [--menu input|output|tray]
// Prints "ready" once the window is on the screen.
// pelko-ui-preview --shell [--home DIR] runs the whole shell (tray icon included) instead.
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/capture/fake_screen.h"
#include "ui/shell/main_window.h"
#include "ui/shell/shell.h"

namespace {

// Every output accepts the capture and reports no files, so the preview sends nothing anywhere.
struct NoOutputs : pelko::CaptureOutputs {
    std::vector<std::string> copyToClipboard(const pelko::Bitmap&) override { return {}; }
    std::vector<std::string> openInPaint(const pelko::Bitmap&) override { return {}; }
    std::vector<std::string> publishWeb(const pelko::Bitmap&) override { return {}; }
    std::vector<std::string> sendEmail(const pelko::Bitmap&) override { return {}; }
    std::vector<std::string> openInEditor(const pelko::Bitmap&) override { return {}; }
};

// The platform of the whole shell, with the fake screen and no hotkeys.
struct PreviewPlatform : pelko::ShellPlatform {
    // The platform owns the screen and outputs, so their addresses in the returned services stay
    // valid for runShell's whole run.
    pelko::test::FakeScreen screen;
    NoOutputs outputs;
    std::string home;
    pelko::ShellServices connect() override {
        pelko::ShellServices s;
        s.paths.programDir = home;
        s.scratchDir = home + "/scratch/";
        s.screen = &screen;
        s.outputs = &outputs;
        // Stands in for hotkey binding: when the shell asks to bind hotkeys, "ready" is printed
        // and no keys are registered.
        s.bindHotkeys = [](const std::array<std::uint32_t, 9>&) {
            std::printf("ready\n");
            std::fflush(stdout);
        };
        return s;
    }
};

}  // namespace

int main(int argc, char** argv) {
    // --shell is recognised only as the first argument, and --home after it only as the second and
    // third.
    if (argc >= 2 && std::string(argv[1]) == "--shell") {
        PreviewPlatform platform;
        platform.home =
            argc >= 4 && std::string(argv[2]) == "--home"
                ? argv[3]
                : (std::filesystem::temp_directory_path() / "pelko-ui-preview").string();
        // The screens folder is made before runShell; argv is passed on unchanged, --shell
        // included.
        std::filesystem::create_directories(platform.home + "/screens");
        return pelko::runShell(argc, argv, platform);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelko"));
    // Closing the last window does not end the event loop; the closed signal connected below does.
    QApplication::setQuitOnLastWindowClosed(false);

    std::string home = (std::filesystem::temp_directory_path() / "pelko-ui-preview").string();
    QString skin, menu;
    bool about = false;
    const QStringList args = QApplication::arguments();
    // Starts at 1 to skip the program name; an option missing its value, or an unknown argument,
    // is ignored.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--home" && i + 1 < args.size()) {
            home = args[++i].toStdString();
        } else if (args[i] == "--skin" && i + 1 < args.size()) {
            skin = args[++i];
        } else if (args[i] == "--menu" && i + 1 < args.size()) {
            menu = args[++i];
        } else if (args[i] == "--about") {
            about = true;
        }
    }
    // Created before the window is constructed on this folder.
    std::filesystem::create_directories(home + "/screens");

    pelko::test::FakeScreen screen;
    NoOutputs outputs;
    // Only paths, scratch folder, screen and outputs are set; the other hooks keep their defaults.
    pelko::ShellServices services;
    services.paths.programDir = home;
    services.scratchDir = home + "/scratch/";
    services.screen = &screen;
    services.outputs = &outputs;
    pelko::MainWindow form(services);
    QObject::connect(&form, &pelko::MainWindow::closed, &app, &QCoreApplication::quit);
    form.controller().start();
    // Set after the controller's start-up, so this skin is the last one applied.
    if (!skin.isEmpty()) {
        form.skins().setEnabled(true);
        form.skins().setSkinName(skin);
    }
    form.show();

    // Waits 300 ms after the event loop starts, so the window is on the screen before the menu or
    // dialog is opened.
    QTimer::singleShot(300, &form, [&] {
        if (about) {
            form.findChild<QAction*>("About1")->trigger();
        }
        if (menu == "input") {
            form.findChild<QPushButton*>("btninput")->click();
        } else if (menu == "output") {
            form.findChild<QPushButton*>("btnafter")->click();
        } else if (menu == "tray") {
            form.findChild<QMenu*>("trpopupmenu")
                ->popup(form.geometry().topRight() + QPoint(40, 0));
        }
        // A further 300 ms lets the opened menu or dialog appear before "ready", so a watcher can
        // capture the screen then.
        QTimer::singleShot(300, [] {
            std::printf("ready\n");
            std::fflush(stdout);
        });
    });
    return QApplication::exec();
}
