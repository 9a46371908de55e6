// The main window's behaviour through a recording view: no display, no widgets.
#include "ui/shell/main_controller.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/capture/fake_screen.h"
#include "core/error.h"
#include "core/settings/ini_file.h"
#include "support/temp_dir.h"

namespace pelko::test {
namespace {

// A view that records what the controller asks of it, in order.
class RecordingView : public MainView {
  public:
    // Runs the action and turns any std::exception into an entry in errors and a false result, so
    // a test can show that nothing threw by finding errors empty; an exception not derived from
    // std::exception is not caught here.
    bool runAction(const std::function<void()>& action) override {
        try {
            action();
            return true;
        } catch (const std::exception& e) {
            errors.push_back(e.what());
            return false;
        }
    }
    bool windowShown() const override { return shown; }
    // The hide and restore calls log events in the same list as flush, release and close, so a
    // test can check their exact order, such as "hide", "flush", "restore" around one capture.
    void hideWindow() override {
        shown = false;
        events.push_back("hide");
    }
    void restoreWindow() override {
        shown = true;
        events.push_back("restore");
    }
    bool trayAvailable() const override { return tray; }
    void refreshControls(const MainSettings& s) override { refreshed.push_back(s); }
    void setSkinFolder(const std::string& folder) override { skinFolder = folder; }
    void setSkinsEnabled(bool) override {}
    void setSkinName(const std::string& name) override { skinName = name; }
    // Logs each question and answers with resetAnswer, so the reset test can first decline and
    // then accept, and can count both questions.
    bool confirmResetToDefaults() override {
        events.push_back("confirm");
        return resetAnswer;
    }
    void showRefusedHotkeys(const std::string& text) override {
        refusedText = text;
        events.push_back("refused");
    }
    void showBindingAdvice(const std::string& text) override {
        adviceText = text;
        events.push_back("advice");
    }
    // Keeps only the latest array the controller sends; the refused-hotkeys test reads slots 0, 1
    // and 8 of it after start.
    void showBoundHotkeys(const std::array<std::uint32_t, 9>& bound) override {
        boundHotkeys = bound;
    }
    // Stands in for every selector: it logs the mode it was asked for, never cancels and returns a
    // 5 x 4 picture, which is the size the hotkey table expects for each selector kind.
    std::optional<Bitmap> select(int mode, bool& cancelled) override {
        selected.push_back(mode);
        cancelled = false;
        Bitmap b;
        b.reset(5, 4, 24);
        return b;
    }
    // Each countdown call logs one event, so the countdown test can compare the whole sequence of
    // shows, timer starts and stops.
    void showTrayCountdown(int secondsLeft) override {
        events.push_back("countdown " + std::to_string(secondsLeft));
    }
    void startCountdownExpiry(int milliseconds) override {
        events.push_back("expiry " + std::to_string(milliseconds));
    }
    void stopCountdownExpiry() override { events.push_back("expiry stop"); }
    void closeUploadWindows() override { events.push_back("upload windows closed"); }
    void programClosed() override { events.push_back("closed"); }

    // The window starts hidden and a tray is present, which matches the first start-up case; a
    // test sets shown to true to make a capture hide the window.
    bool shown = false;
    bool tray = true;
    bool resetAnswer = false;
    std::vector<std::string> errors;
    std::vector<std::string> events;
    std::vector<MainSettings> refreshed;
    std::vector<int> selected;
    std::string skinFolder, skinName;
    std::string refusedText, adviceText;
    std::array<std::uint32_t, 9> boundHotkeys{};
};

// Outputs that record the size of each picture they receive.
struct SizeOutputs : CaptureOutputs {
    // Every output goes through record, so sizes gets one (width, height) entry per output call;
    // with only the clipboard output enabled, that is one entry per capture.
    std::vector<std::pair<int, int>> sizes;
    std::vector<std::string> record(const Bitmap& b) {
        sizes.emplace_back(b.width(), b.height());
        return {};
    }
    std::vector<std::string> copyToClipboard(const Bitmap& b) override { return record(b); }
    std::vector<std::string> openInPaint(const Bitmap& b) override { return record(b); }
    std::vector<std::string> publishWeb(const Bitmap& b) override { return record(b); }
    std::vector<std::string> sendEmail(const Bitmap& b) override { return record(b); }
    std::vector<std::string> openInEditor(const Bitmap& b) override { return record(b); }
};

// Only the clipboard output runs, and the window is not hidden for a capture. It ends inside
// [settings], so that more of that section can follow.
constexpr const char* kClipboardOnly =
    "[general]\nminimizewc=0\n[settings]\nsaveac=0\nclipboardac=1\n";

// Gives each test a temporary program folder, a fake screen, recording outputs and a recording
// view, and builds the controller only when start is called.
class MainControllerTest : public ::testing::Test {
  protected:
    // The screens folder and scratch folder must exist before a capture or a close purges them;
    // the active window rectangle {10, 10, 30, 20} gives the 20 x 10 size the tables expect (30 -
    // 10 by 20 - 10).
    MainControllerTest() {
        paths.programDir = dir.path();
        std::filesystem::create_directories(paths.screensDir());
        scratchDir = dir.path() + "/scratch/";
        ::mkdir(scratchDir.c_str(), 0700);
        screen.active = Rect{10, 10, 30, 20};
    }

    // Builds a fresh set of services on each call, so a test can change one field, such as a null
    // screen or a hotkey hint, without touching the fixture. Binding appends to bound, and release
    // and flush log into view.events so their order against the view's own events shows.
    ShellServices services() {
        ShellServices s;
        s.paths = paths;
        s.scratchDir = scratchDir;
        s.bindHotkeys = [this](const std::array<std::uint32_t, 9>& v) { bound.push_back(v); };
        s.releaseHotkeys = [this] { view.events.push_back("release"); };
        s.flushDisplay = [this] { view.events.push_back("flush"); };
        s.screen = &screen;
        s.outputs = &outputs;
        return s;
    }

    // Writes the settings before the controller is built, so start reads them; a new call replaces
    // the previous controller, which lets a table loop start fresh for each row.
    MainController& start(const std::string& settings) {
        writeText(paths.settingsFile(), settings);
        controller = std::make_unique<MainController>(services(), view);
        controller->start();
        return *controller;
    }

    TempDir dir;
    ProgramPaths paths;
    std::string scratchDir;
    FakeScreen screen;
    SizeOutputs outputs;
    RecordingView view;
    std::vector<std::array<std::uint32_t, 9>> bound;
    // Declared last, so it is destroyed before the screen, outputs and view whose pointers and
    // references it holds.
    std::unique_ptr<MainController> controller;
};

// One row of the routing table: settings to add, the value pressed, and what the selector and
// outputs should then see.
struct HotkeyCase {
    const char* settings;  // added to kClipboardOnly
    std::uint32_t pressed;
    int selector;       // the selector's mode, 0: none ran
    int width, height;  // of the picture the outputs received, 0: none
};

TEST_F(MainControllerTest, HotkeyValueRoutesToTheCaptureKindOfItsSlot) {
    // The screen is 64 x 48, the active window 20 x 10; a selector returns 5 x 4.
    const HotkeyCase cases[] = {
        {"", 120, 0, 64, 48},                                 // F9, slot 0: the default kind
        {"wct=2\n", 120, 0, 20, 10},                          // the default kind: active window
        {"wct=7\n", 120, 7, 5, 4},                            // ... rounded rectangle
        {"", 24646, 0, 64, 48},                               // Ctrl+Shift+F, slot 1: whole screen
        {"", 24641, 0, 20, 10},                               // Ctrl+Shift+A, slot 2: active window
        {"", 24658, 3, 5, 4},                                 // Ctrl+Shift+R, slot 3: rectangle
        {"", 24645, 5, 5, 4},                                 // Ctrl+Shift+E, slot 4: ellipse
        {"", 24660, 7, 5, 4},                                 // Ctrl+Shift+T, slot 5: rounded rect
        {"", 24655, 6, 5, 4},                                 // Ctrl+Shift+O, slot 6: object
        {"", 24648, 8, 5, 4},                                 // Ctrl+Shift+H, slot 8: freehand
        {"[hotkeys]\nfullscreen=24641\n", 24641, 0, 64, 48},  // two slots alike: the first
        {"", 0x6041 | 0x100000, 0, 0, 0},                     // no slot holds it
        {"[main]\nsshk=0\n", 0, 0, 0, 0},                     // an empty slot matches nothing
    };
    // Each row restarts the controller from its own settings; the recorders are cleared after
    // start so that only the press itself is measured.
    for (const HotkeyCase& c : cases) {
        SCOPED_TRACE(std::string(c.settings) + " pressed " + std::to_string(c.pressed));
        start(std::string(kClipboardOnly) + c.settings);
        // A press routed to a fixed slot must leave the default kind unchanged, which the check at
        // the end of the loop compares against this value.
        const int modeBefore = controller->settings().currentMode;
        outputs.sizes.clear();
        view.selected.clear();
        controller->onHotkeyPressed(c.pressed);
        // A selector should run only when the row names a mode, and then exactly once with that
        // mode.
        EXPECT_EQ(view.selected, c.selector ? std::vector<int>{c.selector} : std::vector<int>{});
        if (c.width == 0) {
            EXPECT_TRUE(outputs.sizes.empty());
        } else {
            EXPECT_EQ(outputs.sizes, (std::vector<std::pair<int, int>>{{c.width, c.height}}));
        }
        EXPECT_EQ(controller->settings().currentMode, modeBefore) << "the default kind stays";
        EXPECT_TRUE(view.errors.empty());
    }
}

// Without minimizewc the shown window is hidden during the capture, and the flush falls between
// hide and restore, while the window is away.
TEST_F(MainControllerTest, ACaptureHidesTheShownWindowForItsRunAndAnErrorReachesTheView) {
    start("[settings]\nsaveac=0\nclipboardac=1\n");  // minimizewc absent: hide
    view.shown = true;
    controller->capture(1);
    EXPECT_EQ(view.events, (std::vector<std::string>{"hide", "flush", "restore"}));
    EXPECT_EQ(outputs.sizes.size(), 1u);

    // A controller with no screen is not started; its capture still goes through the view's
    // runAction, so the failure arrives as a recorded error text and not as a thrown exception.
    ShellServices noScreen = services();
    noScreen.screen = nullptr;
    MainController headless(noScreen, view);
    headless.capture(0);
    EXPECT_EQ(view.errors, std::vector<std::string>{"There is no display to capture from"});
}

// setCurrentMode writes wct to the file at once, so a reread gets 5 back instead of resetting it,
// and the view is refreshed with the kept value.
TEST_F(MainControllerTest, DefaultKindIsSavedAndKeptByTheNextRead) {
    start(kClipboardOnly);
    controller->setCurrentMode(5);
    EXPECT_EQ(IniFile(paths.settingsFile()).readString("settings", "wct", ""), "5");
    controller->rereadSettings();
    EXPECT_EQ(controller->settings().currentMode, 5);
    EXPECT_EQ(view.refreshed.back().currentMode, 5);
}

// The file is rewritten behind the controller, as a settings dialog would do; rereading must bind
// the hotkeys a second time (slot 0 now 121) and pass drawPointer and scalingEnabled on to the
// view.
TEST_F(MainControllerTest, RereadingTakesUpWhatADialogStoredAndBindsAgain) {
    start(kClipboardOnly);
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_EQ(view.skinFolder, paths.skinsDir());
    writeText(paths.settingsFile(), std::string(kClipboardOnly) +
                                        "[main]\nsshk=121\nssreccursor=1\n[scaling]\nenable=1\n");
    controller->rereadSettings();
    ASSERT_EQ(bound.size(), 2u);
    EXPECT_EQ(bound[1][0], 121u);
    EXPECT_TRUE(controller->settings().drawPointer);
    ASSERT_FALSE(view.refreshed.empty());
    EXPECT_TRUE(view.refreshed.back().drawPointer);
    EXPECT_TRUE(view.refreshed.back().scalingEnabled);
}

// Both setters take a member pointer and write the matching key to the file right away, with no
// close or explicit save in between.
TEST_F(MainControllerTest, AChangedOptionOrOutputIsSavedAtOnce) {
    start(kClipboardOnly);
    controller->setOption(&MainSettings::watermarkEnabled, true);
    EXPECT_EQ(IniFile(paths.settingsFile()).readString("watermark", "enable", ""), "1");
    controller->setOutput(&OutputTargets::email, true);
    EXPECT_EQ(IniFile(paths.settingsFile()).readString("rightaftercapture", "email", ""), "1");
    EXPECT_TRUE(controller->settings().outputs.email);
}

// A declined reset keeps hotkey 117 and does not bind again; an accepted one restores slot 0 to
// 121 and the default kind to 1, and binds once more.
TEST_F(MainControllerTest, ResetWritesTheFactoryValuesOnlyWhenConfirmed) {
    start("[main]\nsshk=117\n[settings]\nwct=3\n");
    view.resetAnswer = false;
    controller->resetToDefaults();
    EXPECT_EQ(controller->settings().hotkeys[0], 117u);
    EXPECT_EQ(bound.size(), 1u);
    view.resetAnswer = true;
    controller->resetToDefaults();
    EXPECT_EQ(std::count(view.events.begin(), view.events.end(), "confirm"), 2);
    EXPECT_EQ(controller->settings().hotkeys[0], 121u);
    EXPECT_EQ(controller->settings().currentMode, 1);
    ASSERT_EQ(bound.size(), 2u);
    EXPECT_EQ(bound[1][0], 121u);
}

TEST_F(MainControllerTest, WindowShowsAtStartUnlessHiddenAndATrayHoldsTheIcon) {
    const struct {
        const char* settings;
        bool tray, shown;
    } cases[] = {
        {"", true, true},
        {"[main]\nrunmm=1\n", true, false},
        {"[main]\nrunmm=1\n", false, true},
        {"[main]\nrunmm=0\n", true, true},
    };
    // Each row builds a temporary controller that is never started, so only the start-up rule is
    // tested: runmm=1 hides the window only when a tray is available.
    for (const auto& c : cases) {
        writeText(paths.settingsFile(), c.settings);
        view.tray = c.tray;
        EXPECT_EQ(MainController(services(), view).showWindowAtStart(), c.shown)
            << c.settings << " tray " << c.tray;
    }
}

// In the expected trace each positive count shows its seconds and arms a 2500 ms expiry, while an
// expiry or a zero count stops the timer and shows 0.
TEST_F(MainControllerTest, CountdownShowsTheSecondsUntilItEndsOrExpires) {
    start(kClipboardOnly);
    controller->showDelayCountdown(3);
    controller->showDelayCountdown(2);
    controller->countdownExpired();
    controller->showDelayCountdown(1);
    controller->showDelayCountdown(0);
    EXPECT_EQ(view.events,
              (std::vector<std::string>{"countdown 3", "expiry 2500", "countdown 2", "expiry 2500",
                                        "expiry stop", "countdown 0", "countdown 1", "expiry 2500",
                                        "expiry stop", "countdown 0"}));
}

// Hotkeys another program holds are named at every start and leave the menus; where the
// desktop lets no program set hotkeys, its advice comes once instead of a failure report.
TEST_F(MainControllerTest, RefusedHotkeysLeaveTheMenusAndTheDesktopsAdviceComesOnce) {
    // Slots 1 and 8 get the Ctrl+Shift+F and Ctrl+Shift+H values that the refused text is expected
    // to name.
    writeText(paths.settingsFile(), "[hotkeys]\nfullscreen=24646\nfreehand=24648\n");
    for (const std::string& hint : {std::string(), std::string("bind them in the desktop")}) {
        SCOPED_TRACE(hint);
        ShellServices s = services();
        // Slots 1 and 8 are refused on every call; the loop runs once with no desktop hint and
        // once with a hint.
        s.refusedHotkeySlots = [] { return std::vector<std::size_t>{1, 8}; };
        s.hotkeyHint = [hint] { return hint; };
        MainController c(s, view);
        c.start();
        EXPECT_EQ(view.boundHotkeys[0], c.settings().hotkeys[0]);
        EXPECT_NE(view.boundHotkeys[0], 0u);
        EXPECT_EQ(view.boundHotkeys[1], 0u) << "refused: no shortcut in the menu";
        EXPECT_EQ(view.boundHotkeys[8], 0u);
        // Reporting twice stands for two starts: the refused list is shown each time, but the
        // desktop's advice is shown only on the first report.
        for (int start = 0; start < 2; ++start) {
            view.refusedText.clear();
            view.adviceText.clear();
            c.reportRefusedHotkeys();
            if (hint.empty()) {
                EXPECT_NE(view.refusedText.find("Capture whole screen (Ctrl+Shift+F)\n"
                                                "Capture freehand region (Ctrl+Shift+H)"),
                          std::string::npos)
                    << view.refusedText;
            } else {
                EXPECT_EQ(view.refusedText, "");
                EXPECT_EQ(view.adviceText, start == 0 ? hint : "") << start;
            }
        }
    }
}

// Closing must save the settings (sshk appears although the written file lacked it), delete the
// scratch folder with its file, and close upload windows before the hotkeys are released.
TEST_F(MainControllerTest, CloseSavesEndsTheUploadsPurgesAndReleasesOnce) {
    start(kClipboardOnly);
    writeText(scratchDir + "capture.png", "x");
    view.events.clear();
    ASSERT_TRUE(controller->closeProgram());
    EXPECT_TRUE(IniFile(paths.settingsFile()).valueExists("main", "sshk")) << "saved";
    EXPECT_FALSE(std::filesystem::exists(scratchDir)) << "purged";
    EXPECT_EQ(view.events,
              (std::vector<std::string>{"upload windows closed", "release", "closed"}));
    // A second close returns false and adds no events, so closing work runs only once.
    EXPECT_FALSE(controller->closeProgram());
    EXPECT_EQ(view.events.size(), 3u) << "a second close does nothing";
    EXPECT_TRUE(view.errors.empty());
}

}  // namespace
}  // namespace pelko::test
