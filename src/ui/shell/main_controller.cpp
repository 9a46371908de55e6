/*
 * Implements the main window's behaviour against the abstract MainView, so it runs without
 * widgets. It holds the MainSettings, loads and saves them through the settings file, turns
 * button, menu and hotkey triggers into CapturePipeline runs, drives the delayed-capture
 * countdown, composes the refused-hotkey messages and orders the shutdown. As SettingsHost it
 * receives the load's callbacks and passes them to the view or to ShellServices functions, and
 * every optional service it calls is checked for being set first. As CaptureHost it serves the
 * pipeline's window, pause and selection requests. The settingsLoading flag keeps saves from
 * running while a load pushes values into the controls.
 */
#include "ui/shell/main_controller.h"

#include <chrono>
#include <cstdio>
#include <iterator>
#include <thread>

#include "core/capture/capture_mode.h"
#include "core/capture/capture_notice.h"
#include "core/capture/sources.h"
#include "core/error.h"
#include "core/output/purge_folder.h"
#include "core/output/save_capture.h"
#include "core/settings/hotkey_value.h"
#include "core/settings/key_access.h"

namespace pelko {

namespace {

// A delayed capture announces its seconds every second; this long without news ends the
// countdown (the command was killed).
constexpr int kCountdownExpiryMs = 2500;

// The separator goes only between parts, and an empty list gives empty text. The test is on
// text.empty(), so after an empty first part the next part gets no separator: {"", "b"} gives "b".
std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string text;
    for (const std::string& part : parts) {
        text += text.empty() ? part : separator + part;
    }
    return text;
}

}  // namespace

MainController::MainController(ShellServices services, MainView& view)
    : m_services(std::move(services)), m_view(view) {}

bool MainController::showWindowAtStart() const {
    // Without a tray to hold the icon, a hidden window could never be brought back.
    return !read(IniFile(m_services.paths.settingsFile()), keys::runmm) || !m_view.trayAvailable();
}

void MainController::start() {
    // Cleared before the load so the flag starts from a known value, since saveUnlessLoading tests
    // it.
    m_settings.settingsLoading = false;
    // The skin folder is set before the load, whose setSkinName calls then go to the view.
    m_view.setSkinFolder(m_services.paths.skinsDir());
    loadSettingsFile(m_settings, m_services.paths, *this);
}

// --- Settings -----------------------------------------------------------------------------

void MainController::setSkinsEnabled(bool on) {
    m_view.setSkinsEnabled(on);
}

void MainController::setSkinName(const std::string& name) {
    m_view.setSkinName(name);
}

void MainController::refreshControls(const MainSettings& s) {
    m_view.refreshControls(s);
}

void MainController::setAutostart(bool on) {
    if (m_services.setAutostart) {
        m_services.setAutostart(on);
    }
}

void MainController::bindHotkeys(const std::array<std::uint32_t, 9>& values) {
    if (m_services.bindHotkeys) {
        m_services.bindHotkeys(values);
    }
    // A menu shows a hotkey only where pressing it captures.
    std::array<std::uint32_t, 9> bound = values;
    // Refused slots are zeroed only in the copy, so m_settings.hotkeys keeps the chosen values and
    // a later holdHotkeys(false) tries them again. The refusals are asked for after the bind call,
    // and slot numbers outside the nine are ignored.
    if (m_services.refusedHotkeySlots) {
        for (std::size_t slot : m_services.refusedHotkeySlots()) {
            if (slot < bound.size()) {
                bound[slot] = 0;
            }
        }
    }
    m_view.showBoundHotkeys(bound);
}

void MainController::saveUnlessLoading() {
    // The flag is tested inside the action, and a failing save is shown rather than reaching the
    // caller.
    m_view.runAction([this] {
        if (!m_settings.settingsLoading) {
            saveSettingsFile(m_settings, m_services.paths);
        }
    });
}

// The member pointer picks which bool changes, as in setOption(&MainSettings::drawPointer, true).
void MainController::setOption(bool MainSettings::*option, bool on) {
    m_settings.*option = on;
    saveUnlessLoading();
}

void MainController::setOutput(bool OutputTargets::*output, bool on) {
    m_settings.outputs.*output = on;
    saveUnlessLoading();
}

void MainController::setCurrentMode(int mode) {
    m_settings.currentMode = mode;
    saveUnlessLoading();
}

void MainController::resetToDefaults() {
    // Declining the question changes nothing, and errors from the restore are shown.
    if (m_view.confirmResetToDefaults()) {
        m_view.runAction([this] { restoreFactorySettings(m_settings, m_services.paths, *this); });
    }
}

void MainController::rereadSettings() {
    loadSettingsFile(m_settings, m_services.paths, *this);
}

void MainController::rereadHotkeys() {
    // The order matters: the re-read binds the hotkeys, so the refused list read next belongs to
    // the new values.
    rereadSettings();
    reportRefusedHotkeys();
}

void MainController::holdHotkeys(bool hold) {
    // Holding with no release service does nothing. Letting go rebinds from m_settings, which also
    // refreshes the shortcuts the menus show.
    if (hold && m_services.releaseHotkeys) {
        m_services.releaseHotkeys();
    } else if (!hold) {
        bindHotkeys(m_settings.hotkeys);
    }
}

std::string MainController::outputFolder() const {
    // Read from the file, not from m_settings, so a value changed by a dialog shows before any
    // re-read.
    return outputFolderInUse(IniFile(m_services.paths.settingsFile()), m_services.paths);
}

// --- Hotkey messages ----------------------------------------------------------------------

std::string MainController::hotkeyHint() const {
    return m_services.hotkeyHint ? m_services.hotkeyHint() : std::string();
}

void MainController::reportRefusedHotkeys() {
    if (!m_services.refusedHotkeySlots) {
        return;
    }
    // The captions of the slots, in slot order.
    static const char* const kCaptions[] = {
        "Capture with your settings",
        "Capture whole screen",
        "Capture active window",
        "Capture rectangular area",
        "Capture elliptic area",
        "Capture rounded rect",
        "Capture object",
        "Capture fixed region",
        "Capture freehand region",
    };
    std::vector<std::string> lines;
    for (std::size_t slot : m_services.refusedHotkeySlots()) {
        // kCaptions is indexed like the hotkey slots, and a slot beyond it is left out of every
        // message.
        if (slot < std::size(kCaptions)) {
            lines.push_back(std::string(kCaptions[slot]) + " (" +
                            hotkeyText(m_settings.hotkeys[slot]) + ")");
        }
    }
    if (lines.empty()) {
        return;
    }
    const std::string hint = hotkeyHint();
    // A non-empty hint means the desktop binds keys itself, so the refusal is expected and only
    // logged.
    if (!hint.empty()) {
        // Not a conflict: this desktop binds keys itself. The advice is given once.
        std::fprintf(stderr, "pelko: hotkeys left to the desktop: %s\n",
                     joined(lines, ", ").c_str());
        IniFile settings(m_services.paths.settingsFile());
        // bindinghint is a one-shot flag and is cleared before the advice shows. If that write
        // fails, its error is shown and the advice still appears.
        if (read(settings, keys::bindinghint)) {
            m_view.runAction([&settings] { write(settings, keys::bindinghint, false); });
            m_view.showBindingAdvice(hint);
        }
        return;
    }
    // Also in the log of a session whose tray program starts unseen.
    std::fprintf(stderr, "pelko: hotkeys not set up: %s\n", joined(lines, ", ").c_str());
    // Every refused slot goes into one message, one per line, each with its caption and key.
    m_view.showRefusedHotkeys(
        "These hotkeys could not be set up, because another program holds them or another "
        "capture has the same hotkey:\n\n" +
        joined(lines, "\n") +
        "\n\nChoose other hotkeys under \"Advanced Settings\", page \"Hotkeys\".");
}

// --- Captures -----------------------------------------------------------------------------

void MainController::takeScreen(unsigned mode) {
    // The check comes before anything is built. The error reaches takeScreen's caller directly, or
    // is shown when it comes through capture().
    if (!m_services.screen || !m_services.outputs) {
        throw Error("There is no display to capture from");
    }
    CaptureSources sources(*m_services.screen);
    CapturePipeline pipeline(m_settings, m_services.paths, sources, *this, *m_services.outputs);
    // An announcement needs both a notifier service and notifications enabled in the file, and
    // otherwise the pipeline gets null.
    Notifier* notifier =
        m_services.notifier && notificationsEnabled(IniFile(m_services.paths.settingsFile()))
            ? m_services.notifier
            : nullptr;
    captureAnnounced(pipeline, mode, notifier, m_settings.outputs);
}

void MainController::capture(unsigned mode) {
    m_view.runAction([this, mode] { takeScreen(mode); });
}

void MainController::onHotkeyPressed(std::uint32_t value) {
    // A value held by no slot does nothing.
    if (const auto slot = slotForHotkey(m_settings.hotkeys, value)) {
        capture(unsigned(captureModeOfHotkeySlot(*slot)));
    }
}

bool MainController::mainWindowVisible() {
    return m_view.windowShown();
}

void MainController::hideMainWindow() {
    m_view.hideWindow();
}

void MainController::restoreMainWindow() {
    m_view.restoreWindow();
}

void MainController::pause(int milliseconds) {
    // The display is flushed first, and then the thread blocks for the whole pause.
    if (m_services.flushDisplay) {
        m_services.flushDisplay();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::optional<Bitmap> MainController::select(int mode, bool& cancelled) {
    return m_view.select(mode, cancelled);
}

void MainController::showDelayCountdown(int secondsLeft) {
    // Each positive count restarts the 2500 ms expiry, so with news every second it never fires.
    // Zero or less stops the timer and puts back the usual icon.
    if (secondsLeft > 0) {
        m_view.showTrayCountdown(secondsLeft);
        m_view.startCountdownExpiry(kCountdownExpiryMs);
    } else {
        m_view.stopCountdownExpiry();
        m_view.showTrayCountdown(0);
    }
}

void MainController::countdownExpired() {
    // Expiry ends the countdown exactly as a zero announcement would.
    showDelayCountdown(0);
}

void MainController::openFilesInEditor(const std::vector<std::string>& paths) {
    m_view.runAction([this, &paths] {
        // A missing outputs service raises the not-available error inside the action, so it is
        // shown to the user.
        if (m_services.outputs == nullptr) {
            throw notAvailable("Editor");
        }
        m_services.outputs->openFilesInEditor(paths);
    });
}

// --- Closing ------------------------------------------------------------------------------

bool MainController::closeProgram() {
    // Only the first call does the work, and a repeated close event returns false.
    if (m_closed) {
        return false;
    }
    m_closed = true;
    // Each step runs as its own action, so a failing step is shown and the later steps still run.
    // Upload windows end before the purge because their files are in use until then.
    m_view.runAction([this] { saveSettingsFile(m_settings, m_services.paths); });
    m_view.closeUploadWindows();
    m_view.runAction([this] { PurgeScratchFolder(m_services.scratchDir, {std::nullopt, true}); });
    if (m_services.releaseHotkeys) {
        m_view.runAction(m_services.releaseHotkeys);
    }
    // Last, because the view ends the program here.
    m_view.programClosed();
    return true;
}

}  // namespace pelko
