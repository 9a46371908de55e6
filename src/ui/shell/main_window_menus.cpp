// The input and output menus, the tray icon and its menu.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QSystemTrayIcon>
#include <algorithm>
#include <string>
#include <vector>

#include "core/capture/capture_mode.h"
#include "ui/shell/main_window.h"
#include "ui/toolkit/app_icon.h"

namespace pelko {

namespace {

// The parent owns the action. The object name is taken as Latin-1.
QAction* newAction(QObject* parent, const char* name, const QString& text) {
    auto* a = new QAction(text, parent);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// An unnamed separator action with its own object name.
QAction* newSeparator(QObject* parent, const char* name) {
    QAction* a = newAction(parent, name, QString());
    a->setSeparator(true);
    return a;
}

}  // namespace

// The Tag of an item (its CaptureMode) is kept as the action's data.
void MainWindow::createMenus() {
    // The input menu's items, in menu order, from the one table of capture kinds.
    std::vector<const CaptureModeInfo*> inputItems;
    // Kinds with a negative menuPosition have no item in the input menu.
    for (const CaptureModeInfo& info : kCaptureModes) {
        if (info.menuPosition >= 0) {
            inputItems.push_back(&info);
        }
    }
    // std::sort is not stable, so kinds sharing a menuPosition come out in no fixed order.
    std::sort(inputItems.begin(), inputItems.end(),
              [](const auto* a, const auto* b) { return a->menuPosition < b->menuPosition; });
    inputMenu = new QMenu(this);
    inputMenu->setObjectName(QStringLiteral("menuinput"));
    inputMenu->setToolTipsVisible(true);
    inputKindGroup = new QActionGroup(this);
    // Exactly one kind stays checked: checking an item unchecks the one before it.
    inputKindGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (const CaptureModeInfo* item : inputItems) {
        const auto latin1 = [](std::string_view text) {
            // The size is passed explicitly because a string_view need not end in a null.
            return QString::fromLatin1(text.data(), qsizetype(text.size()));
        };
        QAction* a =
            newAction(this, std::string(item->menuName).c_str(), latin1(item->menuCaption));
        a->setCheckable(true);
        // The data is the capture mode as an int, read back from the action by onInputKindChosen.
        a->setData(int(item->mode));
        a->setToolTip(latin1(item->menuHint));
        a->setStatusTip(latin1(item->menuHint));
        inputKindGroup->addAction(a);
        inputMenu->addAction(a);
        // The lambda passes the action itself, so one slot serves every item.
        connect(a, &QAction::triggered, this, [this, a] { onInputKindChosen(a); });
    }

    struct OutputItem {
        QAction* MainWindow::*member;
        const char* name;
        const char* caption;
        bool OutputTargets::*target;
    };
    // Each row ties a member of this window to its action's name and caption, and to the
    // OutputTargets flag that the item switches.
    static constexpr OutputItem outputItems[] = {
        {&MainWindow::saveToFileAction, "mnsave", "Save to a file", &OutputTargets::save},
        {&MainWindow::copyToClipboardAction, "mnclipboard", "Copy to clipboard",
         &OutputTargets::clipboard},
        {&MainWindow::externalEditorAction, "mnpaint", "Open in ext. editor",
         &OutputTargets::paint},
        {&MainWindow::publishWebAction, "mnftp", "Publish Web", &OutputTargets::ftp},
        {&MainWindow::sendEmailAction, "mnemail", "Send E-mail", &OutputTargets::email},
    };
    outputMenu = new QMenu(this);
    outputMenu->setObjectName(QStringLiteral("menuafter"));
    // These items are checkable but in no group, so any number of outputs can be checked at once.
    for (const OutputItem& item : outputItems) {
        QAction* a = newAction(this, item.name, QString::fromLatin1(item.caption));
        a->setCheckable(true);
        outputMenu->addAction(a);
        const auto target = item.target;
        // By the time triggered fires, Qt has already flipped the check state, so
        // updateOutputButton sees the new state before the controller is told.
        connect(a, &QAction::triggered, this, [this, target](bool on) {
            updateOutputButton();
            m_controller->setOutput(target, on);
        });
        // Stores the action into the window field that the row names.
        this->*item.member = a;
    }
}

void MainWindow::createTrayIcon() {
    trayMenu = new QMenu(this);
    trayMenu->setObjectName(QStringLiteral("trpopupmenu"));

    showAction = newAction(this, "Show1", QStringLiteral("Show"));
    connect(showAction, &QAction::triggered, this, &MainWindow::onShowTriggered);
    trayMenu->addAction(showAction);
    // The default action is what a double click on the tray icon triggers below.
    trayMenu->setDefaultAction(showAction);
    trayMenu->addAction(newSeparator(this, "N5"));

    // In menu order; the Tag is the capture kind.
    struct CaptureItem {
        std::size_t hotkeySlot;
        const char* name;
        const char* caption;
        int tag;
    };
    // Menu order, hotkey slot and tag are three separate orders. Freehand region is listed before
    // Object but has slot 8, and Ellipse has slot 4 but tag 5.
    static constexpr CaptureItem captureItems[] = {
        {0, "pmc1", "Capture with your settings", 0},
        {1, "pmc2", "Whole screen", 1},
        {2, "pmc3", "Active window", 2},
        {3, "pmc4", "Rectangle", 3},
        {4, "pmc5", "Ellipse", 5},
        {5, "pmc6", "Rounded rectangle", 7},
        {8, "pmc9", "Freehand region", 8},
        {6, "pmc7", "Object", 6},
        {7, "pmc8", "Fixed region", 4},
    };
    for (const CaptureItem& item : captureItems) {
        QAction* a = newAction(this, item.name, QString::fromLatin1(item.caption));
        a->setData(item.tag);
        trayMenu->addAction(a);
        connect(a, &QAction::triggered, this, [this, a] { onTrayCaptureTriggered(a); });
        // The array is indexed by hotkey slot, not menu position. Slots 0 to 8 each appear once,
        // so all nine entries are filled.
        trayCaptureActions[item.hotkeySlot] = a;
    }

    resetSettingsAction =
        newAction(this, "SetSettingsToDefault1", QStringLiteral("Set Settings To Default"));
    connect(resetSettingsAction, &QAction::triggered, this, &MainWindow::onResetSettingsTriggered);
    aboutAction = newAction(this, "About1", QStringLiteral("About Pelko"));
    connect(aboutAction, &QAction::triggered, this, &MainWindow::onAboutTriggered);
    helpAction = newAction(this, "Help1", QStringLiteral("Help"));
    connect(helpAction, &QAction::triggered, this, &MainWindow::onHelpTriggered);
    exitAction = newAction(this, "Exit1", QStringLiteral("Exit"));
    connect(exitAction, &QAction::triggered, this, &MainWindow::onExitTriggered);
    trayMenu->addActions({newSeparator(this, "N1"), resetSettingsAction, aboutAction, helpAction,
                          newSeparator(this, "N4"), exitAction});

    trayIcon = new QSystemTrayIcon(pelkoIcon(), this);
    trayIcon->setObjectName(QStringLiteral("trayicon"));
    trayIcon->setToolTip(QStringLiteral("Pelko"));
    trayIcon->setContextMenu(trayMenu);
    connect(trayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // A single click goes to onTrayIconClicked. A double click runs the menu's default
                // action, Show.
                if (reason == QSystemTrayIcon::Trigger) {
                    onTrayIconClicked();
                } else if (reason == QSystemTrayIcon::DoubleClick) {
                    trayMenu->defaultAction()->trigger();
                }
            });
    trayIcon->show();
}

}  // namespace pelko
