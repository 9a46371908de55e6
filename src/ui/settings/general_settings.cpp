/*
 * Builds the "General Settings" dialog with a General tab (start-up, minimizing, skins) and a
 * Hotkeys tab of nine hotkey boxes. It reads these from the settings file in loadSettings and
 * writes them back in storeSettings, reading and writing the hotkeys in a fixed key order. Every
 * widget starts at its key's default, and each read falls back to the widget's current state, so
 * keys missing from the file keep the program's defaults. Any edit to a hotkey box re-checks all
 * nine boxes for conflicts. While a hotkey box has focus, the caller's callback sets the global
 * hotkeys aside; leaving the boxes or closing the dialog binds them again.
 */
#include "ui/settings/general_settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "core/settings/key_access.h"
#include "ui/toolkit/hotkey_box.h"
#include "ui/toolkit/named.h"

namespace pelko {

namespace {

// The boxes in the order the page shows them, with the keys they edit.
// A box starts with the value the main window binds when its key is missing, so that "Ok" on
// a settings file without hotkeys stores the hotkeys in effect, not one key for all nine.
struct HotkeyRow {
    // Object name given to the row's box.
    const char* name;
    const keys::IntKey& key;
};
// Row index matches hotkeyBoxes and kSlotCaptions; the slots do not follow rows in order, since
// freehand (row 6) uses slot 7, while object and fixed (rows 7 and 8) use slots 5 and 6.
const std::array<HotkeyRow, 9> kRows{{
    {"hkdefault", keys::sshk},
    {"hkfullscreen", keys::hotkeySlots[0]},
    {"hkactivewindow", keys::hotkeySlots[1]},
    {"hkrect", keys::hotkeySlots[2]},
    {"hkellipse", keys::hotkeySlots[3]},
    {"hkrounded", keys::hotkeySlots[4]},
    {"hkfreehand", keys::hotkeySlots[7]},
    {"hkobject", keys::hotkeySlots[5]},
    {"hkfixed", keys::hotkeySlots[6]},
}};

// Rows in the order they are read and written: the default slot, then [hotkeys] with the
// freehand region last.
constexpr std::array<std::size_t, 9> kStoreOrder{0, 1, 2, 3, 4, 5, 7, 8, 6};

}  // namespace

// Indexed by row; used for the grid labels and to name the other slot in a conflict message.
const std::array<const char*, 9> GeneralSettingsDialog::kSlotCaptions{
    "Capture with your settings", "Capture whole screen",  "Capture active window",
    "Capture rectangular area",   "Capture elliptic area", "Capture rounded rect",
    "Capture freehand region",    "Capture object",        "Capture fixed region",
};

GeneralSettingsDialog::GeneralSettingsDialog(std::string settingsFile, std::function<void()> reread,
                                             QStringList skinNames, HeldElsewhere heldElsewhere,
                                             HoldHotkeys holdHotkeys, QWidget* parent)
    : SettingsDialog(std::move(settingsFile), std::move(reread), parent),
      m_heldElsewhere(std::move(heldElsewhere)),
      m_holdHotkeys(std::move(holdHotkeys)) {
    setObjectName(QStringLiteral("Tfrmgeneralsettings"));
    setWindowTitle(QStringLiteral("General Settings"));

    auto* generalPage = named(new QWidget, "ts1");
    startMinimizedCheck =
        named(new QCheckBox(QStringLiteral("Start Pelko Minimized")), "cbstartminimized");
    autostartCheck = named(new QCheckBox(QStringLiteral("Add Pelko to Startup")), "cbrunww");
    hideWhileCapturingCheck =
        named(new QCheckBox(QStringLiteral("Minimize Pelko when capture")), "cbminimize");
    useSkinsCheck = named(new QCheckBox(QStringLiteral("Use Skins")), "cbuseskins");
    skinList = named(new QComboBox, "cbskin");
    // The user may type a skin that is not in the list; NoInsert keeps typed text out of the list,
    // and currentText() is what gets stored.
    skinList->setEditable(true);
    skinList->setInsertPolicy(QComboBox::NoInsert);
    skinList->addItems(skinNames);
    // The states the program uses while a key is missing, so that "Ok" keeps them.
    startMinimizedCheck->setChecked(keys::runmm.def);
    autostartCheck->setChecked(keys::runww.def);
    hideWhileCapturingCheck->setChecked(keys::minimizewc.def);
    skinList->setEditText(
        QString::fromUtf8(keys::skin.def.data(), qsizetype(keys::skin.def.size())));
    auto* general = new QVBoxLayout(generalPage);
    for (QWidget* w :
         {static_cast<QWidget*>(startMinimizedCheck), static_cast<QWidget*>(autostartCheck),
          static_cast<QWidget*>(hideWhileCapturingCheck), static_cast<QWidget*>(useSkinsCheck)}) {
        general->addWidget(w);
    }
    general->addWidget(new QLabel(QStringLiteral("Interface Skin")));
    general->addWidget(skinList);
    general->addStretch();

    auto* hotkeyPage = named(new QWidget, "ts2");
    auto* grid = new QGridLayout(hotkeyPage);
    for (std::size_t row = 0; row < kRows.size(); ++row) {
        auto* box = named(new HotkeyBox, kRows[row].name);
        // Starts at the key's default so that loadSettings has it as the fallback.
        box->setValue(std::uint32_t(kRows[row].key.def));
        hotkeyBoxes[row] = box;
        grid->addWidget(new QLabel(QString::fromLatin1(kSlotCaptions[row])), int(row), 0);
        grid->addWidget(box, int(row), 1);
        // Any change to a box re-checks all nine boxes, because one edit can create or clear a
        // clash in another row.
        connect(box, &HotkeyBox::valueChanged, this, &GeneralSettingsDialog::markConflicts);
        // Routes this box's focus events to eventFilter, which sets the global hotkeys aside.
        box->installEventFilter(this);
    }
    hotkeyHintLabel = named(new QLabel, "lbhotkeyhint");
    hotkeyHintLabel->setWordWrap(true);
    hotkeyHintLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    hotkeyHintLabel->hide();
    // The hint spans both columns below the nine rows; the stretch row after it keeps the rows
    // packed at the top.
    grid->addWidget(hotkeyHintLabel, int(kRows.size()), 0, 1, 2);
    grid->setRowStretch(int(kRows.size()) + 1, 1);

    pages()->addTab(generalPage, QStringLiteral("General"));
    pages()->addTab(hotkeyPage, QStringLiteral("Hotkeys"));
    setMinimumSize(329, 337);
    // Called last, once every widget it fills exists.
    loadSettings();
}

void GeneralSettingsDialog::setHotkeyHint(const QString& text) {
    hotkeyHintLabel->setText(text);
    hotkeyHintLabel->setVisible(!text.isEmpty());
}

void GeneralSettingsDialog::setKeySymbols(const HotkeyBox::KeySymbols& keySymbols) {
    for (HotkeyBox* box : hotkeyBoxes) {
        box->setKeySymbols(keySymbols);
    }
}

void GeneralSettingsDialog::loadSettings() {
    const IniFile f(settingsFile());
    // The fallback is the box's current state (its default from the constructor), so a missing key
    // keeps that state.
    startMinimizedCheck->setChecked(read(f, keys::runmm, startMinimizedCheck->isChecked()));
    autostartCheck->setChecked(read(f, keys::runww, autostartCheck->isChecked()));
    hideWhileCapturingCheck->setChecked(
        read(f, keys::minimizewc, hideWhileCapturingCheck->isChecked()));
    // Unlike the other reads, this one passes no fallback, so the box's earlier state plays no
    // part.
    useSkinsCheck->setChecked(read(f, keys::useskins));
    skinList->setEditText(
        QString::fromStdString(read(f, keys::skin, skinList->currentText().toStdString())));
    for (std::size_t row : kStoreOrder) {
        HotkeyBox* box = hotkeyBoxes[row];
        // The unsigned box value passes through the key's signed type on the way in and on the way
        // out.
        box->setValue(std::uint32_t(read(f, kRows[row].key, std::int32_t(box->value()))));
    }
    // Loaded values may clash with each other, so the marks are refreshed.
    markConflicts();
}

void GeneralSettingsDialog::storeSettings(IniFile& f) {
    write(f, keys::runmm, startMinimizedCheck->isChecked());
    write(f, keys::runww, autostartCheck->isChecked());
    write(f, keys::minimizewc, hideWhileCapturingCheck->isChecked());
    write(f, keys::skin, skinList->currentText().toStdString());
    write(f, keys::useskins, useSkinsCheck->isChecked());
    // Same row order as loadSettings, so the hotkeys go to the file in slot order.
    for (std::size_t row : kStoreOrder) {
        write(f, kRows[row].key, std::int32_t(hotkeyBoxes[row]->value()));
    }
}

bool GeneralSettingsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // Repeated FocusIn events cost nothing, because hold() acts only on a change.
        hold(true);
    } else if (event->type() == QEvent::FocusOut) {
        // Focus moving from one hotkey box to the next keeps the hotkeys aside.
        QTimer::singleShot(0, this, [this] {
            QWidget* focus = QApplication::focusWidget();
            // Released when focus leaves the dialog or lands on any widget that is not a hotkey
            // box.
            hold(focus && qobject_cast<HotkeyBox*>(focus) && focus->window() == this);
        });
    }
    // The event is never consumed here; it always goes on to the base class.
    return SettingsDialog::eventFilter(watched, event);
}

void GeneralSettingsDialog::closeEvent(QCloseEvent* event) {
    // Released before closing, so the hotkeys are bound again even while a box still has focus.
    hold(false);
    SettingsDialog::closeEvent(event);
}

void GeneralSettingsDialog::hold(bool on) {
    // Calls the callback only on a change; with no callback, m_holding never changes and nothing
    // is called.
    if (on != m_holding && m_holdHotkeys) {
        m_holding = on;
        m_holdHotkeys(on);
    }
}

// Compares each box with every other; a value of 0 means no hotkey and is never marked.
void GeneralSettingsDialog::markConflicts() {
    for (std::size_t row = 0; row < hotkeyBoxes.size(); ++row) {
        const std::uint32_t value = hotkeyBoxes[row]->value();
        QString why;
        if (value != 0) {
            for (std::size_t other = 0; other < hotkeyBoxes.size(); ++other) {
                // The first other row with the same value is named, so if rows 2 and 5 share a
                // value, each names the other's caption.
                if (other != row && hotkeyBoxes[other]->value() == value) {
                    why = QStringLiteral("This hotkey is also set for \"%1\"")
                              .arg(QString::fromLatin1(kSlotCaptions[other]));
                    break;
                }
            }
            // Asks about other programs only when no slot here shares the value.
            if (why.isEmpty() && m_heldElsewhere && m_heldElsewhere(value)) {
                why = QStringLiteral("Another program holds this hotkey");
            }
        }
        // An empty reason clears the box's mark.
        hotkeyBoxes[row]->setConflict(why);
    }
}

}  // namespace pelko
