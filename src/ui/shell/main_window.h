#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

#include "ui/shell/main_controller.h"
#include "ui/shell/shell_services.h"
#include "ui/toolkit/skins.h"

class QAction;
class QActionGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QSystemTrayIcon;
class QTimer;

namespace pelko {

class ElidingButton;
class OverlayWindow;
class LinkButton;
class AboutBox;
class GeneralSettingsDialog;
class FixedRegionSettingsDialog;
class OutputSettingsDialog;

// The main window: the capture button, the capture settings, the tray icon with its menu, and
// the settings dialogs and About box it opens. It builds the widgets and connects them to its
// controller, which holds the settings and runs the captures.
class MainWindow : public QWidget, public MainView {
    Q_OBJECT

  public:
    explicit MainWindow(ShellServices services, QWidget* parent = nullptr);
    ~MainWindow() override;

    MainController& controller() { return *m_controller; }
    const MainController& controller() const { return *m_controller; }
    Skins& skins() { return m_skins; }

    // The settings dialogs, each open at most once: an open one comes to the front on the page
    // asked for, otherwise a new one loads settings.ini and opens on that page. Pages of the
    // output settings: 0 "File", 1 "File Format", 2 "Graphic Editor", 3 "Watermark",
    // 4 "Scaling"; of the general settings: 0 "General", 1 "Hotkeys".
    OutputSettingsDialog* openOutputSettings(int page);
    GeneralSettingsDialog* openGeneralSettings(int page);
    // On "Fixed Region Options" when the default capture kind is the fixed region.
    FixedRegionSettingsDialog* openInputSettings();
    // Which of the windows it opens are open now (shown and not yet closed).
    bool outputSettingsOpen() const;
    bool generalSettingsOpen() const;
    bool inputSettingsOpen() const;
    bool aboutBoxOpen() const;

    // The selector of a command-line capture in this program's overlay, with the settings of
    // the command's run: what the selector program would write for it (see selectionAnswer).
    std::vector<std::uint8_t> selectForCommand(int mode, const MainSettings& settings);

    // MainView
    bool runAction(const std::function<void()>& action) override;
    bool windowShown() const override;
    void hideWindow() override;
    void restoreWindow() override;
    bool trayAvailable() const override;
    void refreshControls(const MainSettings& settings) override;
    void setSkinFolder(const std::string& folder) override;
    void setSkinsEnabled(bool on) override;
    void setSkinName(const std::string& name) override;
    bool confirmResetToDefaults() override;
    void showRefusedHotkeys(const std::string& text) override;
    void showBindingAdvice(const std::string& text) override;
    void showBoundHotkeys(const std::array<std::uint32_t, 9>& bound) override;
    std::optional<Bitmap> select(int mode, bool& cancelled) override;
    void showTrayCountdown(int secondsLeft) override;
    void startCountdownExpiry(int milliseconds) override;
    void stopCountdownExpiry() override;
    void closeUploadWindows() override;
    void programClosed() override;

  signals:
    // The window was closed and the controller has closed the program: the program ends.
    void closed();

  public slots:
    void onCaptureButtonClicked();
    void onTrayCaptureTriggered(QAction* item);
    void onInputKindChosen(QAction* item);
    void onInputButtonClicked();
    void onOutputButtonClicked();
    void onInputSettingsButtonClicked();
    void onOutputSettingsButtonClicked();
    void onWatermarkOptionsClicked();
    void onScalingOptionsClicked();
    void onAdvancedSettingsClicked();
    void onEditHotkeysClicked();
    void onAboutTriggered();
    void onHelpTriggered();
    void onResetSettingsTriggered();
    void onShowTriggered();
    void onTrayIconClicked();
    void onExitTriggered();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // Opens a message box of ours over the window, named for skins and tests; it deletes
    // itself when closed.
    void openMessage(QMessageBox::Icon icon, const char* name, const std::string& text);
    void createControls();
    void fitTexts();
    void createMenus();
    void createTrayIcon();
    void centerOnScreen();
    // Checks an input-menu item and shows its caption on the input button.
    void checkInputItem(QAction* item);
    // The caption of the output button from the checked output items.
    void updateOutputButton();
    // The output button's tip names the folder captures go to now.
    void showOutputFolder();
    // The slot shortcuts beside the tray's capture items and on the hotkey label.
    void popupUnder(QMenu* menu, QPushButton* button);

    // The outputs the window makes when the services bring none; they live as long as it.
    std::unique_ptr<CaptureOutputs> m_ownOutputs;
    std::unique_ptr<MainController> m_controller;
    // The selectors' window, kept between selections so that the next one opens fast.
    std::unique_ptr<OverlayWindow> m_overlayWindow;
    Skins m_skins;
    QPointer<AboutBox> m_aboutBox;
    QTimer* m_countdownExpiry = nullptr;
    QPointer<OutputSettingsDialog> m_outputSettings;
    QPointer<FixedRegionSettingsDialog> m_inputSettings;
    QPointer<GeneralSettingsDialog> m_generalSettings;

    // The client area.
    QPushButton* captureButton = nullptr;
    QGroupBox* captureSettingsBox = nullptr;
    QLabel* hotkeyLabel = nullptr;
    QLabel* hotkeyShortcutLabel = nullptr;
    LinkButton* editHotkeysLink = nullptr;
    QLabel* inputLabel = nullptr;
    QPushButton* inputButton = nullptr;
    QPushButton* inputSettingsButton = nullptr;
    QLabel* outputLabel = nullptr;
    ElidingButton* outputButton = nullptr;
    QPushButton* outputSettingsButton = nullptr;
    QCheckBox* openInEditorCheckBox = nullptr;
    QGroupBox* automaticallyBox = nullptr;
    QCheckBox* capturePointerCheckBox = nullptr;
    QCheckBox* watermarkCheckBox = nullptr;
    LinkButton* watermarkOptionsLink = nullptr;
    QCheckBox* scalingCheckBox = nullptr;
    LinkButton* scalingOptionsLink = nullptr;
    LinkButton* advancedSettingsLink = nullptr;

    // The input menu: one radio item per capture kind.
    QMenu* inputMenu = nullptr;
    QActionGroup* inputKindGroup = nullptr;

    // The output menu.
    QMenu* outputMenu = nullptr;
    QAction* saveToFileAction = nullptr;
    QAction* copyToClipboardAction = nullptr;
    QAction* externalEditorAction = nullptr;
    QAction* publishWebAction = nullptr;
    QAction* sendEmailAction = nullptr;

    // The tray icon and its menu.
    QSystemTrayIcon* trayIcon = nullptr;
    QMenu* trayMenu = nullptr;
    QAction* showAction = nullptr;
    // The capture items, by hotkey slot (0: the default kind).
    std::array<QAction*, 9> trayCaptureActions{};
    QAction* resetSettingsAction = nullptr;
    QAction* aboutAction = nullptr;
    QAction* helpAction = nullptr;
    QAction* exitAction = nullptr;
};

}  // namespace pelko
