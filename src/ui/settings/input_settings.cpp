#include "ui/settings/input_settings.h"

#include <array>

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "core/error.h"
#include "core/settings/key_access.h"
#include "core/settings/picture_size_checks.h"
#include "ui/toolkit/color_box.h"
#include "ui/toolkit/error_box.h"
#include "ui/toolkit/link_button.h"
#include "ui/toolkit/named.h"

namespace pelko {

namespace {

// A box starts with the value the program uses while the key is missing.
QLineEdit* numberBox(const char* name, std::int32_t value, QObject* owner) {
    auto* box = named(new QLineEdit(QString::number(value)), name);
    // Whole numbers only (a picked rectangle dragged to the left or up has a negative size).
    box->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,9}")), owner));
    return box;
}

// The fixed region's boxes with their keys, in the order they are read and written.
struct RegionBox {
    QLineEdit* box;
    const keys::IntKey& key;
};
std::array<RegionBox, 4> regionBoxes(const FixedRegionSettingsDialog& dialog) {
    return {{{dialog.startXEdit, keys::startx},
             {dialog.startYEdit, keys::starty},
             {dialog.widthEdit, keys::rwidth},
             {dialog.heightEdit, keys::rheight}}};
}

}  // namespace

FixedRegionSettingsDialog::FixedRegionSettingsDialog(std::string settingsFile,
                                                     std::function<void()> reread,
                                                     PickRegion pickRegion, QWidget* parent)
    : SettingsDialog(std::move(settingsFile), std::move(reread), parent),
      m_pickRegion(std::move(pickRegion)) {
    setObjectName(QStringLiteral("Tfrminputsettings"));
    setWindowTitle(QStringLiteral("Input Settings"));

    auto* generalPage = named(new QWidget, "ts1");
    showHintCheck =
        named(new QCheckBox(QStringLiteral("Show hint while selecting area")), "cbshowhint");
    showHintCheck->setChecked(keys::showhint.def);
    backgroundColorBox = named(new ColorBox, "bgcolor");
    // The colour captures fill with while the key is missing, so that "Ok" keeps it.
    backgroundColorBox->setColorValue(keys::screenbgcolor.def);
    auto* general = new QVBoxLayout(generalPage);
    general->addWidget(showHintCheck);
    general->addWidget(new QLabel(QStringLiteral("Non-rectangular areas background color")));
    general->addWidget(backgroundColorBox);
    general->addStretch();

    auto* fixedRegionPage = named(new QWidget, "ts2");
    startXEdit = numberBox("txstartx", keys::startx.def, this);
    startYEdit = numberBox("txstarty", keys::starty.def, this);
    widthEdit = numberBox("txwidth", keys::rwidth.def, this);
    heightEdit = numberBox("txheight", keys::rheight.def, this);
    selectAreaLink = named(new LinkButton(QStringLiteral("(Select area)")), "lblselectarea");
    auto* fixed = new QGridLayout(fixedRegionPage);
    fixed->addWidget(new QLabel(QStringLiteral("Start X:")), 0, 0);
    fixed->addWidget(startXEdit, 0, 1);
    fixed->addWidget(new QLabel(QStringLiteral("Start Y:")), 0, 2);
    fixed->addWidget(startYEdit, 0, 3);
    fixed->addWidget(new QLabel(QStringLiteral("Width:")), 1, 0);
    fixed->addWidget(widthEdit, 1, 1);
    fixed->addWidget(new QLabel(QStringLiteral("Height:")), 1, 2);
    fixed->addWidget(heightEdit, 1, 3);
    fixed->addWidget(selectAreaLink, 2, 0, 1, 4, Qt::AlignLeft);
    fixed->setRowStretch(3, 1);
    connect(selectAreaLink, &LinkButton::clicked, this,
            &FixedRegionSettingsDialog::selectAreaOnScreen);

    pages()->addTab(generalPage, QStringLiteral("General Options"));
    pages()->addTab(fixedRegionPage, QStringLiteral("Fixed Region Options"));
    setMinimumSize(271, 215);
    loadSettings();
}

void FixedRegionSettingsDialog::loadSettings() {
    const IniFile f(settingsFile());
    showHintCheck->setChecked(read(f, keys::showhint, showHintCheck->isChecked()));
    for (const auto& [box, key] : regionBoxes(*this)) {
        const std::string stored = readAsText(f, key, box->text().toStdString());
        // A hand-edited value that is not a whole number keeps the box's own value.
        if (parseProfileInteger(stored)) {
            box->setText(QString::number(*parseProfileInteger(stored)));
        }
    }
    backgroundColorBox->setColorValue(
        read(f, keys::screenbgcolor, backgroundColorBox->colorValue()));
}

void FixedRegionSettingsDialog::storeSettings(IniFile& f) {
    const std::pair<QLineEdit*, const char*> boxes[] = {{startXEdit, "Start X"},
                                                        {startYEdit, "Start Y"},
                                                        {widthEdit, "Width"},
                                                        {heightEdit, "Height"}};
    for (const auto& [box, label] : boxes) {
        if (!parseProfileInteger(box->text().toStdString())) {
            pages()->setCurrentIndex(FixedRegionOptions);
            box->setFocus();
            throw Error(std::string(label) + " must be a whole number");
        }
    }
    // A region no capture can take: without area, or larger than a picture can be.
    if (const auto problem =
            checkFixedRegionSize(*parseProfileInteger(widthEdit->text().toStdString()),
                                 *parseProfileInteger(heightEdit->text().toStdString()))) {
        pages()->setCurrentIndex(FixedRegionOptions);
        (problem->field == SizeField::Width ? widthEdit : heightEdit)->setFocus();
        throw Error(problem->message);
    }
    write(f, keys::showhint, showHintCheck->isChecked());
    // The boxes' text as typed (it is a whole number, checked above).
    for (const auto& [box, key] : regionBoxes(*this)) {
        writeAsText(f, key, box->text().toStdString());
    }
    write(f, keys::screenbgcolor, backgroundColorBox->colorValue());
}

void FixedRegionSettingsDialog::selectAreaOnScreen() {
    if (!m_pickRegion) {
        return;
    }
    std::optional<Rect> picked;
    // The dialog stays out of the picture while the screen is frozen.
    hide();
    runAction(this, [&] { picked = m_pickRegion(); });
    show();
    raise();
    activateWindow();
    if (picked) {
        startXEdit->setText(QString::number(picked->left));
        startYEdit->setText(QString::number(picked->top));
        widthEdit->setText(QString::number(picked->width()));
        heightEdit->setText(QString::number(picked->height()));
    }
}

}  // namespace pelko
