#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/capture/pipeline.h"
#include "core/settings/main_settings.h"
#include "ui/shell/shell_services.h"

namespace pelko {

// What the controller asks of the main window. The window implements it with widgets; a test
// implements it with recorders.
class MainView {
  public:
    virtual ~MainView() = default;

    // Runs one user action; an error it raises is shown to the user. Returns whether the action
    // ended without an error.
    virtual bool runAction(const std::function<void()>& action) = 0;

    // The window on the screen: shown and not minimised; hide; restore, show and bring forward.
    virtual bool windowShown() const = 0;
    virtual void hideWindow() = 0;
    virtual void restoreWindow() = 0;
    // Whether a system tray shows the icon (a hidden window can come back from it).
    virtual bool trayAvailable() const = 0;

    // The controls, menus and shortcuts show the settings.
    virtual void refreshControls(const MainSettings& settings) = 0;
    virtual void setSkinFolder(const std::string& folder) = 0;
    virtual void setSkinsEnabled(bool on) = 0;
    virtual void setSkinName(const std::string& name) = 0;

    // Asks whether every setting should go back to its factory value.
    virtual bool confirmResetToDefaults() = 0;
    // Tells which hotkeys could not be set up (another program holds them).
    virtual void showRefusedHotkeys(const std::string& text) = 0;
    // Tells how to bind the captures in the desktop, which lets no program set hotkeys.
    virtual void showBindingAdvice(const std::string& text) = 0;
    // The shortcuts the menus show: the hotkeys that are bound now (0: none for that slot).
    virtual void showBoundHotkeys(const std::array<std::uint32_t, 9>& bound) = 0;

    // Runs the selector of an interactive capture kind (see CaptureHost::select).
    virtual std::optional<Bitmap> select(int mode, bool& cancelled) = 0;

    // The tray icon counts down the seconds a delayed capture has left; 0 shows the usual icon.
    virtual void showTrayCountdown(int secondsLeft) = 0;
    // After this many milliseconds without news, countdownExpired() is called; stop cancels.
    virtual void startCountdownExpiry(int milliseconds) = 0;
    virtual void stopCountdownExpiry() = 0;

    // Closing: the upload windows end (their files are then no longer in use); at the very end
    // the tray icon and the About box go and the program ends.
    virtual void closeUploadWindows() = 0;
    virtual void programClosed() = 0;
};

// The main window's behaviour without its widgets: the settings it holds and their load, save
// and reset; the captures of the capture button, the tray menu and the hotkeys; the delayed
// capture countdown; the hotkey messages; and the order of things when the program closes.
class MainController : public SettingsHost, public CaptureHost {
  public:
    // The services' outputs must be set (or left null where captures have none).
    MainController(ShellServices services, MainView& view);

    const MainSettings& settings() const { return m_settings; }
    const ShellServices& services() const { return m_services; }

    // Whether the window shows at start: not when main/runmm is set and a tray holds the icon.
    bool showWindowAtStart() const;
    // The start-up: the skin folder, then loadSettingsFile (which binds the hotkeys and writes or
    // removes the autostart entry). Errors propagate.
    void start();

    // One capture of a mode (0: the current default kind). Errors propagate.
    void takeScreen(unsigned mode);
    // The same as one user action: errors are shown.
    void capture(unsigned mode);
    // A global hotkey was pressed: the first slot holding the value starts its capture.
    void onHotkeyPressed(std::uint32_t value);

    // The user changed a setting the window shows: it is kept and saved at once (not while the
    // settings are being loaded, which changes the controls too).
    void setOption(bool MainSettings::*option, bool on);
    void setOutput(bool OutputTargets::*output, bool on);
    void setCurrentMode(int mode);
    // After a confirmation, the factory values are written and loaded.
    void resetToDefaults();
    // Re-reads settings.ini after a settings dialog stored its values.
    void rereadSettings();
    // The same after the hotkeys changed: the ones that could not be bound are named at once.
    void rereadHotkeys();
    // While a hotkey box records a key, the program's own hotkeys are released.
    void holdHotkeys(bool hold);
    // The folder captures are saved in now.
    std::string outputFolder() const;

    // Tells the user, in one message, which hotkey slots could not be bound because another
    // program holds them; where the desktop lets no program set hotkeys, gives its advice on
    // binding the captures there instead, once (the hotkey settings page keeps showing it).
    void reportRefusedHotkeys();
    // The desktop's hint on binding captures; empty where the hotkeys can be bound.
    std::string hotkeyHint() const;

    // A delayed command-line capture has this many seconds left; 0 (or no news for a while, as
    // when that command was killed) ends the countdown.
    void showDelayCountdown(int secondsLeft);
    void countdownExpired();

    // Opens picture files in the editor ("pelko --edit"); errors are shown.
    void openFilesInEditor(const std::vector<std::string>& paths);

    // Closing, once: the settings are saved, the upload windows end, the scratch folder is
    // purged and the hotkeys released. Returns false when the program had already closed.
    bool closeProgram();

    // SettingsHost
    void setSkinsEnabled(bool on) override;
    void setSkinName(const std::string& name) override;
    void refreshControls(const MainSettings& s) override;
    void setAutostart(bool on) override;
    void bindHotkeys(const std::array<std::uint32_t, 9>& values) override;

    // CaptureHost
    bool mainWindowVisible() override;
    void hideMainWindow() override;
    void restoreMainWindow() override;
    void pause(int milliseconds) override;
    std::optional<Bitmap> select(int mode, bool& cancelled) override;

  private:
    void saveUnlessLoading();

    ShellServices m_services;
    MainView& m_view;
    MainSettings m_settings;
    bool m_closed = false;
};

}  // namespace pelko
