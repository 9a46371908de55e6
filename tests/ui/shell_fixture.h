/*
 * Gives UI tests a main window on a temporary program folder, with every platform hook replaced by
 * a recorder. The ShellTest constructor prepares the folder, a private scratch folder and the fake
 * screen's active area. services() packs these into ShellServices, together with lambdas that
 * append to startup, bound and log. start() builds the MainWindow from those services, points
 * RecordingOutputs at it and runs the controller's start-up. RecordingOutputs notes each output it
 * reaches with the bitmap size and whether the window was showing.
 */
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/capture/fake_screen.h"
#include "core/error.h"
#include "core/settings/ini_file.h"
#include "message_boxes.h"
#include "support/temp_dir.h"
#include "ui/shell/main_window.h"

namespace pelko::test {

// Outputs that record what reached them, and whether the main window was visible then.
struct RecordingOutputs : CaptureOutputs {
    // One entry per output reached; windowVisible is taken at the moment of the call, so tests can
    // tell whether the window was hidden while the capture was delivered.
    struct Call {
        std::string output;
        int width, height;
        bool windowVisible;
    };
    std::vector<Call> calls;
    // Null until start() sets it; while it is null, every Call records windowVisible as false.
    const QWidget* window = nullptr;
    // When true, copyToClipboard throws before recording, so calls gets no "clipboard" entry.
    bool failClipboard = false;

    // Returns an empty list, so no output reports any written file.
    std::vector<std::string> record(const char* output, const Bitmap& b) {
        calls.push_back({output, b.width(), b.height(), window && window->isVisible()});
        return {};
    }
    std::vector<std::string> copyToClipboard(const Bitmap& b) override {
        if (failClipboard) {
            throw Error("The clipboard is in use by another program");
        }
        return record("clipboard", b);
    }
    std::vector<std::string> openInPaint(const Bitmap& b) override { return record("paint", b); }
    // publishWeb is recorded under the name "ftp".
    std::vector<std::string> publishWeb(const Bitmap& b) override { return record("ftp", b); }
    std::vector<std::string> sendEmail(const Bitmap& b) override { return record("email", b); }
    std::vector<std::string> openInEditor(const Bitmap& b) override { return record("editor", b); }
};

// A main window on a program folder of its own, with the platform replaced by recorders.
class ShellTest : public ::testing::Test {
  protected:
    // Runs before each test body, so both folders exist before services() or start() is used.
    ShellTest() {
        paths.programDir = dir.path();
        paths.paintProgram = "/usr/bin/paint";
        std::filesystem::create_directories(paths.screensDir());
        scratchDir = dir.path() + "/scratch/";
        ::mkdir(scratchDir.c_str(), 0700);  // private, as the program makes it
        screen.active = Rect{10, 10, 30, 20};
    }

    // Builds a fresh ShellServices on each call; the lambdas capture this, so the fixture has to
    // outlive the window that holds them.
    ShellServices services() {
        ShellServices s;
        s.paths = paths;
        s.scratchDir = scratchDir;
        s.executablePath = dir.path() + "/pelko";
        // The hooks append each request in order, so tests can assert both values and sequence,
        // e.g. log {"release", "flush"}.
        s.setAutostart = [this](bool on) { startup.push_back(on); };
        s.bindHotkeys = [this](const std::array<std::uint32_t, 9>& v) { bound.push_back(v); };
        s.releaseHotkeys = [this] { log.push_back("release"); };
        s.flushDisplay = [this] { log.push_back("flush"); };
        s.screen = &screen;
        s.outputs = &outputs;
        return s;
    }

    // The window after its start-up, from the settings file as the test left it.
    MainWindow& start() {
        // A second start() builds the new window before the assignment destroys the previous one.
        mainWindow = std::make_unique<MainWindow>(services());
        // Set before start-up runs, so outputs reached during start-up already see the window.
        outputs.window = mainWindow.get();
        mainWindow->controller().start();
        return *mainWindow;
    }

    void writeSettings(const std::string& text) { writeText(paths.settingsFile(), text); }
    std::string settingsText() const { return readText(paths.settingsFile()); }
    IniFile ini() const { return IniFile(paths.settingsFile()); }

    template <typename T>
    T* control(const char* name) {
        // findChild searches all descendants by objectName; start() must have run, because
        // mainWindow is dereferenced.
        T* w = mainWindow->findChild<T*>(QString::fromLatin1(name));
        // A missing control fails the test but still returns null to the caller.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QAction* action(const char* name) { return control<QAction>(name); }

    TempDir dir;
    ProgramPaths paths;
    std::string scratchDir;
    FakeScreen screen;
    RecordingOutputs outputs;
    std::vector<bool> startup;
    std::vector<std::array<std::uint32_t, 9>> bound;
    std::vector<std::string> log;
    MessageBoxes boxes;
    // Declared last, so it is destroyed first, while the recorders its services point to still
    // exist.
    std::unique_ptr<MainWindow> mainWindow;
};

}  // namespace pelko::test
