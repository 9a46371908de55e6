/*
 * Implements MainView with Qt widgets and forwards user input to a MainController it owns.
 * Buttons, menu actions and tray items call controller methods, and the controller calls back here
 * to update checks, captions, the tray icon and messages. The settings dialogs, the About box, the
 * selectors' overlay window and the countdown timer are made on first use. A visible dialog or
 * About box is brought forward instead of making another. Closing the window runs the controller's
 * close sequence, and minimising while a tray icon shows hides the window.
 */
#include "ui/shell/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

#include "core/capture/capture_mode.h"
#include "core/error.h"
#include "core/settings/hotkey_value.h"
#include "core/settings/keys.h"
#include "ui/dialogs/publish_window.h"
#include "ui/selectors/overlay_window.h"
#include "ui/selectors/select_program.h"
#include "ui/selectors/selectors.h"
#include "ui/settings/general_settings.h"
#include "ui/settings/input_settings.h"
#include "ui/settings/output_settings.h"
#include "ui/shell/about_box.h"
#include "ui/toolkit/app_icon.h"
#include "ui/toolkit/eliding_button.h"
#include "ui/toolkit/error_box.h"

namespace pelko {

MainWindow::MainWindow(ShellServices services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint) {
    // An outputs service is built only when none was given. Its quality lambda reads m_controller
    // only when called, so it can be made before the controller exists.
    if (!services.outputs && services.makeOutputs) {
        m_ownOutputs =
            services.makeOutputs(this, [this] { return m_controller->settings().jpegQuality; });
        // services gets the raw pointer, and m_ownOutputs keeps ownership for the window's
        // lifetime.
        services.outputs = m_ownOutputs.get();
    }
    // The controller takes this window as its view, so its callbacks land in the methods below.
    m_controller = std::make_unique<MainController>(std::move(services), *this);
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Pelko"));
    setWindowIcon(pelkoIcon());
    setFixedSize(241, 329);
    createControls();
    fitTexts();
    createMenus();
    createTrayIcon();
    // Centred after setFixedSize, so rect() already has the final size.
    centerOnScreen();
}

MainWindow::~MainWindow() {
    delete m_aboutBox;
    delete m_outputSettings;
    delete m_inputSettings;
    delete m_generalSettings;
}

void MainWindow::centerOnScreen() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}

bool MainWindow::runAction(const std::function<void()>& action) {
    // Errors thrown by the action are shown in a box over this window, and the result tells
    // whether one occurred.
    return pelko::runAction(this, action);
}

// --- Settings -----------------------------------------------------------------------------

void MainWindow::setSkinFolder(const std::string& folder) {
    m_skins.setSkinFolder(QString::fromStdString(folder));
}

void MainWindow::setSkinsEnabled(bool on) {
    m_skins.setEnabled(on);
}

void MainWindow::setSkinName(const std::string& name) {
    m_skins.setSkinName(QString::fromStdString(name));
}

void MainWindow::refreshControls(const MainSettings& s) {
    capturePointerCheckBox->setChecked(s.drawPointer);
    watermarkCheckBox->setChecked(s.watermarkEnabled);
    saveToFileAction->setChecked(s.outputs.save);
    copyToClipboardAction->setChecked(s.outputs.clipboard);
    externalEditorAction->setChecked(s.outputs.paint);
    publishWebAction->setChecked(s.outputs.ftp);
    sendEmailAction->setChecked(s.outputs.email);
    openInEditorCheckBox->setChecked(s.openInEditor);
    scalingCheckBox->setChecked(s.scalingEnabled);
    updateOutputButton();
    // Only slot 0, the hotkey for capturing with the user's settings, is shown beside the capture
    // button.
    hotkeyShortcutLabel->setText(QString::fromStdString(shortcutText(s.hotkeys[0])));
    // A mode outside the keys' range leaves the previous check alone. Otherwise every action whose
    // data equals the mode is checked, and the input button takes its text.
    if (keys::wct.range.contains(s.currentMode)) {
        for (QAction* item : inputKindGroup->actions()) {
            if (item->data().toInt() == s.currentMode) {
                checkInputItem(item);
            }
        }
    }
}

void MainWindow::showBoundHotkeys(const std::array<std::uint32_t, 9>& bound) {
    for (std::size_t slot = 0; slot < trayCaptureActions.size(); ++slot) {
        QAction* item = trayCaptureActions[slot];
        // The caption is the text before the first tab, so an old shortcut is replaced rather than
        // appended. An empty shortcut text leaves the caption alone.
        const QString caption = item->text().section(QLatin1Char('\t'), 0, 0);
        const QString shortcut = QString::fromStdString(shortcutText(bound[slot]));
        item->setText(shortcut.isEmpty() ? caption : caption + QLatin1Char('\t') + shortcut);
    }
}

void MainWindow::checkInputItem(QAction* item) {
    item->setChecked(true);
    inputButton->setText(item->text());
}

void MainWindow::onInputKindChosen(QAction* item) {
    // The choice shows at once, and then the controller stores and saves the mode.
    checkInputItem(item);
    m_controller->setCurrentMode(item->data().toInt());
}

void MainWindow::updateOutputButton() {
    const std::pair<QAction*, const char*> parts[] = {
        {saveToFileAction, "File"},       {copyToClipboardAction, "Clipboard"},
        {externalEditorAction, "Editor"}, {publishWebAction, "Web"},
        {sendEmailAction, "Email"},
    };
    QString caption;
    for (const auto& [item, text] : parts) {
        if (item->isChecked()) {
            // For example, File and Email checked give "File, Email", and nothing checked gives
            // "Nothing".
            caption += caption.isEmpty() ? QString::fromLatin1(text)
                                         : QStringLiteral(", ") + QString::fromLatin1(text);
        }
    }
    outputButton->setText(caption.isEmpty() ? QStringLiteral("Nothing") : caption);
    showOutputFolder();
}

void MainWindow::showOutputFolder() {
    QString tip;
    if (saveToFileAction->isChecked()) {
        // The folder comes from the controller, which reads the settings file each time.
        tip = QStringLiteral("Screenshots are saved in %1")
                  .arg(QString::fromStdString(m_controller->outputFolder()));
    }
    outputButton->setToolTip(tip);
}

bool MainWindow::confirmResetToDefaults() {
    const auto answer = QMessageBox::question(
        this, QStringLiteral("Pelko"),
        QStringLiteral("Do you really want to set all the program settings to default?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

void MainWindow::onResetSettingsTriggered() {
    m_controller->resetToDefaults();
}

// --- Captures -----------------------------------------------------------------------------

void MainWindow::onCaptureButtonClicked() {
    // Mode 0 captures the current default kind.
    m_controller->capture(0);
}

void MainWindow::onTrayCaptureTriggered(QAction* item) {
    // Each tray action carries its capture mode in data().
    m_controller->capture(item->data().toUInt());
}

bool MainWindow::windowShown() const {
    // A visible but minimised window counts as not shown.
    return isVisible() && !isMinimized();
}

void MainWindow::hideWindow() {
    hide();
}

void MainWindow::restoreWindow() {
    showOutputFolder();  // the folder may have come back (or gone) since
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

bool MainWindow::trayAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void MainWindow::showTrayCountdown(int secondsLeft) {
    if (secondsLeft > 0) {
        trayIcon->setIcon(countdownIcon(secondsLeft));
        trayIcon->setToolTip(QStringLiteral("Pelko: capture in %1 s").arg(secondsLeft));
    } else {
        trayIcon->setIcon(pelkoIcon());
        trayIcon->setToolTip(QStringLiteral("Pelko"));
    }
}

void MainWindow::startCountdownExpiry(int milliseconds) {
    // The timer is made on first use and reused. start() restarts a running single shot, so each
    // call pushes the expiry back.
    if (!m_countdownExpiry) {
        m_countdownExpiry = new QTimer(this);
        m_countdownExpiry->setSingleShot(true);
        connect(m_countdownExpiry, &QTimer::timeout, this,
                [this] { m_controller->countdownExpired(); });
    }
    m_countdownExpiry->start(milliseconds);
}

void MainWindow::stopCountdownExpiry() {
    if (m_countdownExpiry) {
        m_countdownExpiry->stop();
    }
}

std::optional<Bitmap> MainWindow::select(int mode, bool& cancelled) {
    const ShellServices& services = m_controller->services();
    if (!services.screen) {
        throw Error("There is no display to capture from");
    }
    // One overlay window is made on the first selection and kept for later ones, shared with
    // selectForCommand.
    if (!m_overlayWindow) {
        m_overlayWindow = std::make_unique<OverlayWindow>(services.overlayAbilities);
    }
    return Selectors(*services.screen, services.windows, m_controller->settings(), *m_overlayWindow)
        .select(mode, cancelled);
}

// Unlike select, a missing display gives a failure answer instead of throwing, and the passed
// settings are used rather than the controller's.
std::vector<std::uint8_t> MainWindow::selectForCommand(int mode, const MainSettings& settings) {
    const ShellServices& services = m_controller->services();
    if (!services.screen) {
        return selectionFailed("There is no display to capture from");
    }
    if (!m_overlayWindow) {
        m_overlayWindow = std::make_unique<OverlayWindow>(services.overlayAbilities);
    }
    Selectors selectors(*services.screen, services.windows, settings, *m_overlayWindow);
    return selectionAnswer(selectors, mode);
}

// --- Menus and windows --------------------------------------------------------------------

void MainWindow::popupUnder(QMenu* menu, QPushButton* button) {
    // The menu pops up at the button's bottom-left corner, mapped to global coordinates.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void MainWindow::onInputButtonClicked() {
    popupUnder(inputMenu, inputButton);
}

void MainWindow::onOutputButtonClicked() {
    popupUnder(outputMenu, outputButton);
}

void MainWindow::onInputSettingsButtonClicked() {
    openInputSettings();
}

void MainWindow::onOutputSettingsButtonClicked() {
    // An open dialog comes forward on "File"; a new one opens there only while captures are
    // saved to files, and otherwise on the page it opens with, "Watermark".
    openOutputSettings(outputSettingsOpen() || saveToFileAction->isChecked()
                           ? OutputSettingsDialog::File
                           : OutputSettingsDialog::Watermark);
}

void MainWindow::onWatermarkOptionsClicked() {
    openOutputSettings(OutputSettingsDialog::Watermark);
}

void MainWindow::onScalingOptionsClicked() {
    openOutputSettings(OutputSettingsDialog::Scaling);
}

void MainWindow::onAdvancedSettingsClicked() {
    openGeneralSettings(GeneralSettingsDialog::General);
}

void MainWindow::onEditHotkeysClicked() {
    openGeneralSettings(GeneralSettingsDialog::Hotkeys);
}

namespace {

// A window that was opened and not closed since (a closed one is hidden until it is deleted).
bool isOpen(const QWidget* window) {
    return window != nullptr && window->isVisible();
}

}  // namespace

bool MainWindow::outputSettingsOpen() const {
    return isOpen(m_outputSettings);
}

bool MainWindow::generalSettingsOpen() const {
    return isOpen(m_generalSettings);
}

bool MainWindow::inputSettingsOpen() const {
    return isOpen(m_inputSettings);
}

bool MainWindow::aboutBoxOpen() const {
    return isOpen(m_aboutBox);
}

OutputSettingsDialog* MainWindow::openOutputSettings(int page) {
    // A new dialog is made only when none is visible, and after Ok its callback re-reads the
    // settings.
    if (!outputSettingsOpen()) {
        m_outputSettings = new OutputSettingsDialog(
            m_controller->services().paths, [this] { m_controller->rereadSettings(); }, this);
    }
    // showPage also brings an already open dialog forward and focuses it.
    m_outputSettings->showPage(page);
    return m_outputSettings;
}

FixedRegionSettingsDialog* MainWindow::openInputSettings() {
    if (!inputSettingsOpen()) {
        auto pick = [this]() -> std::optional<Rect> {
            const ShellServices& services = m_controller->services();
            if (!services.screen) {
                throw Error("There is no display to capture from");
            }
            return Selectors(*services.screen, services.windows, m_controller->settings(),
                             services.overlayAbilities)
                .pickRegion();
        };
        m_inputSettings = new FixedRegionSettingsDialog(
            m_controller->services().paths.settingsFile(),
            [this] { m_controller->rereadSettings(); }, pick, this);
    }
    // The page is chosen from the current mode on every call, also for a dialog already open.
    m_inputSettings->showPage(m_controller->settings().currentMode == int(CaptureMode::FixedRegion)
                                  ? FixedRegionSettingsDialog::FixedRegionOptions
                                  : FixedRegionSettingsDialog::GeneralOptions);
    return m_inputSettings;
}

GeneralSettingsDialog* MainWindow::openGeneralSettings(int page) {
    if (!generalSettingsOpen()) {
        const ShellServices& services = m_controller->services();
        // Hotkeys the new values could not bind are named at once, as at start.
        m_generalSettings = new GeneralSettingsDialog(
            services.paths.settingsFile(), [this] { m_controller->rereadHotkeys(); },
            m_skins.sortedSkinNames(), services.hotkeyHeldElsewhere,
            [this](bool hold) { m_controller->holdHotkeys(hold); }, this);
        // The hint and key symbols are set once, at creation, and an open dialog keeps the ones it
        // got.
        m_generalSettings->setHotkeyHint(QString::fromStdString(m_controller->hotkeyHint()));
        m_generalSettings->setKeySymbols(services.keySymbols);
    }
    m_generalSettings->showPage(page);
    return m_generalSettings;
}

void MainWindow::openMessage(QMessageBox::Icon icon, const char* name, const std::string& text) {
    auto* box = new QMessageBox(icon, QStringLiteral("Pelko"), QString::fromStdString(text),
                                QMessageBox::Ok, this);
    box->setObjectName(QLatin1String(name));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() shows the box window-modal without waiting, and the object names tell the two
    // messages apart.
    box->open();
}

void MainWindow::showRefusedHotkeys(const std::string& text) {
    openMessage(QMessageBox::Warning, "refusedHotkeys", text);
}

void MainWindow::showBindingAdvice(const std::string& text) {
    openMessage(QMessageBox::Information, "bindingAdvice", text);
}

void MainWindow::onAboutTriggered() {
    if (aboutBoxOpen()) {
        m_aboutBox->show();
        m_aboutBox->raise();
        m_aboutBox->activateWindow();
        return;
    }
    // Made without a parent, so it is a top-level window of its own that deletes itself on close.
    // programClosed closes it.
    m_aboutBox = new AboutBox;
    m_aboutBox->show();
}

void MainWindow::onHelpTriggered() {
    const QString help = QString::fromStdString(m_controller->services().paths.helpFile());
    // The help file opens in the desktop's viewer for its type.
    QDesktopServices::openUrl(QUrl::fromLocalFile(help));
}

void MainWindow::onShowTriggered() {
    restoreWindow();
}

void MainWindow::onTrayIconClicked() {
    restoreWindow();
}

void MainWindow::onExitTriggered() {
    close();
}

// --- Closing and the tray -----------------------------------------------------------------

void MainWindow::closeUploadWindows() {
    // Deletes every UploadWindow descendant at once.
    qDeleteAll(findChildren<UploadWindow*>());
}

void MainWindow::programClosed() {
    trayIcon->hide();
    if (m_aboutBox) {
        m_aboutBox->close();
    }
    // Emitted last, after the tray icon and the About box are gone.
    emit closed();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The event is always accepted, and on a second close closeProgram does nothing.
    event->accept();
    m_controller->closeProgram();
}

void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Minimising hides the window; the tray icon brings it back.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && trayIcon->isVisible() &&
        QSystemTrayIcon::isSystemTrayAvailable()) {
        // Deferred by a zero timer so that the minimise finishes first. The re-check skips the
        // hide when the window was restored in between.
        QTimer::singleShot(0, this, [this] {
            if (isMinimized()) {
                hide();
            }
        });
    }
}

}  // namespace pelko
