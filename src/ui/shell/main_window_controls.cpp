// The controls of the main window's client area, each at its place and size.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "ui/shell/main_window.h"
#include "ui/toolkit/app_icon.h"
#include "ui/toolkit/eliding_button.h"
#include "ui/toolkit/link_button.h"
#include "ui/toolkit/named.h"
#include "ui/toolkit/text_fit.h"

namespace pelko {

namespace {

// A control with the size given.
template <typename W>
W* place(W* widget, int x, int y, int w, int h) {
    // Sets position and size in one call, relative to the parent widget. There is no layout
    // manager, so every control keeps the pixel rectangle it is given here.
    widget->setGeometry(x, y, w, h);
    return widget;
}

// A control that takes the size its text needs (labels and check boxes).
template <typename W>
W* placeAuto(W* widget, int x, int y) {
    // The size comes from sizeHint under the font in effect now. fitTexts changes the font later
    // and then resizes these controls again.
    widget->move(x, y);
    widget->resize(widget->sizeHint());
    return widget;
}

}  // namespace

// Must run before fitTexts, which reads the positions and widths set here. Coordinates are
// relative to each control's parent, so a control in captureSettingsBox at y 36 sits at 40 + 36 =
// 76 in the window.
void MainWindow::createControls() {
    captureButton =
        named(new QPushButton(QStringLiteral("Capture screenshot"), this), "lbltakescreenshot");
    // Same x and width as the two group boxes below, so the three line up in one 225-pixel column.
    place(captureButton, 8, 8, 225, 25);
    captureButton->setIcon(pelkoIcon());
    connect(captureButton, &QPushButton::clicked, this, &MainWindow::onCaptureButtonClicked);

    captureSettingsBox = named(new QGroupBox(QStringLiteral("Capture settings"), this), "gb1");
    place(captureSettingsBox, 8, 40, 225, 153);

    hotkeyLabel = placeAuto(
        named(new QLabel(QStringLiteral("Hotkey:"), captureSettingsBox), "sLabel4"), 8, 36);
    hotkeyShortcutLabel =
        placeAuto(named(new QLabel(QStringLiteral("F9"), captureSettingsBox), "sLabel1"), 56, 36);
    editHotkeysLink =
        named(new LinkButton(QStringLiteral("Edit"), captureSettingsBox), "lbledithk");
    // The link spans x 184 to 209 inside the box. fitTexts widens hotkeyShortcutLabel to end
    // exactly at 184.
    place(editHotkeysLink, 184, 34, 25, 17);
    editHotkeysLink->setToolTip(QStringLiteral("Configure hotkeys"));
    connect(editHotkeysLink, &LinkButton::clicked, this, &MainWindow::onEditHotkeysClicked);

    inputLabel = placeAuto(
        named(new QLabel(QStringLiteral("Input:"), captureSettingsBox), "sLabel2"), 8, 70);
    // The button spans 48 to 185, and the "..." button beside it starts at 187, leaving a 2-pixel
    // gap. The same holds for the output row.
    inputButton =
        place(named(new QPushButton(QStringLiteral("Input"), captureSettingsBox), "btninput"), 48,
              64, 137, 22);
    connect(inputButton, &QPushButton::clicked, this, &MainWindow::onInputButtonClicked);
    inputSettingsButton =
        place(named(new QPushButton(QStringLiteral("..."), captureSettingsBox), "sSpeedButton9"),
              187, 64, 25, 22);
    inputSettingsButton->setToolTip(QStringLiteral("Configure Pelko"));
    connect(inputSettingsButton, &QPushButton::clicked, this,
            &MainWindow::onInputSettingsButtonClicked);

    outputLabel = placeAuto(
        named(new QLabel(QStringLiteral("Output:"), captureSettingsBox), "sLabel3"), 8, 95);
    // Its caption is set from the checked output items by updateOutputButton, not kept as
    // "Output".
    outputButton =
        place(named(new ElidingButton(QStringLiteral("Output"), captureSettingsBox), "btnafter"),
              48, 91, 137, 22);
    connect(outputButton, &QPushButton::clicked, this, &MainWindow::onOutputButtonClicked);
    outputSettingsButton =
        place(named(new QPushButton(QStringLiteral("..."), captureSettingsBox), "sSpeedButton10"),
              187, 91, 25, 22);
    outputSettingsButton->setToolTip(QStringLiteral("Configure Pelko"));
    connect(outputSettingsButton, &QPushButton::clicked, this,
            &MainWindow::onOutputSettingsButtonClicked);

    openInEditorCheckBox =
        placeAuto(named(new QCheckBox(QStringLiteral("Open screenshot in Editor after capture"),
                                      captureSettingsBox),
                        "cbopenineditor"),
                  12, 126);

    // The "Automatically" box frames the controls below it; they keep their places in the
    // client area.
    automaticallyBox = named(new QGroupBox(QStringLiteral("Automatically"), this), "sGroupBox2");
    place(automaticallyBox, 8, 200, 225, 105);
    // The check boxes below are given window coordinates and converted to box coordinates here.
    // With the box at (8, 200), the pointer box goes to 20 - 8 = 12 and 230 - 200 = 30 inside it.
    const QPoint box = automaticallyBox->pos();
    capturePointerCheckBox =
        placeAuto(named(new QCheckBox(QStringLiteral("Capture mouse pointer"), automaticallyBox),
                        "ssreccursor"),
                  20 - box.x(), 230 - box.y());
    watermarkCheckBox = placeAuto(
        named(new QCheckBox(QStringLiteral("Add watermark to screenshot"), automaticallyBox),
              "cbenablewatermark"),
        20 - box.x(), 250 - box.y());
    watermarkOptionsLink =
        named(new LinkButton(QStringLiteral("Options"), automaticallyBox), "label1");
    // Unlike the check boxes, the links are given box coordinates directly. (180, 50) in the box
    // is (188, 250) in the window, level with the watermark check box.
    place(watermarkOptionsLink, 180, 50, 43, 17);
    watermarkOptionsLink->setToolTip(QStringLiteral("Watermark options"));
    connect(watermarkOptionsLink, &LinkButton::clicked, this,
            &MainWindow::onWatermarkOptionsClicked);
    scalingCheckBox =
        placeAuto(named(new QCheckBox(QStringLiteral("Scale screenshot"), automaticallyBox),
                        "cbenablescaling"),
                  20 - box.x(), 270 - box.y());
    scalingOptionsLink =
        named(new LinkButton(QStringLiteral("Options"), automaticallyBox), "label2");
    // (180, 69) in the box is y 269 in the window, beside the scaling check box at 270.
    place(scalingOptionsLink, 180, 69, 43, 17);
    scalingOptionsLink->setToolTip(QStringLiteral("Scaling options"));
    connect(scalingOptionsLink, &LinkButton::clicked, this, &MainWindow::onScalingOptionsClicked);

    advancedSettingsLink =
        named(new LinkButton(QStringLiteral("Advanced Settings"), this), "lblscreensadv");
    // Parented to the window itself and placed just under the "Automatically" box, which ends at y
    // 305.
    place(advancedSettingsLink, 4, 310, 117, 17);
    advancedSettingsLink->setToolTip(QStringLiteral("Configure Pelko"));
    connect(advancedSettingsLink, &LinkButton::clicked, this,
            &MainWindow::onAdvancedSettingsClicked);

    // Each box keeps its own value in the settings, which are saved at once.
    const std::pair<QCheckBox*, bool MainSettings::*> boxes[] = {
        {openInEditorCheckBox, &MainSettings::openInEditor},
        {capturePointerCheckBox, &MainSettings::drawPointer},
        {watermarkCheckBox, &MainSettings::watermarkEnabled},
        {scalingCheckBox, &MainSettings::scalingEnabled},
    };
    // The lambda copies the pointer-to-member, so each box writes only its own field. toggled also
    // fires when the state is changed from code, not only by a click.
    for (const auto& [checkBox, field] : boxes) {
        connect(checkBox, &QCheckBox::toggled, this,
                [this, field](bool on) { m_controller->setOption(field, on); });
    }

    // The controls that act like links show the hand pointer.
    for (QWidget* w :
         std::initializer_list<QWidget*>{captureButton, editHotkeysLink, watermarkOptionsLink,
                                         scalingOptionsLink, advancedSettingsLink}) {
        w->setCursor(Qt::PointingHandCursor);
    }
}

}  // namespace pelko

namespace pelko {

// The controls have fixed places, so the window's font is the application's font made small
// enough (12 pixels at most) for every fixed text to fit its place.
void MainWindow::fitTexts() {
    std::vector<TextPlace> places;
    const QFontMetrics current(font());
    auto checkBox = [&](QCheckBox* box, int right) {
        // The width the check box adds besides its text, measured under the current font before
        // any change. For example, a size hint of 150 with text advancing 130 gives 20.
        const int indicator = box->sizeHint().width() - current.horizontalAdvance(box->text());
        places.push_back({box->text(), right - box->x(), indicator});
    };
    constexpr int kGap = 4;
    // The room for the text runs from the box's x to its parent's right edge minus the 4-pixel
    // gap.
    checkBox(openInEditorCheckBox, captureSettingsBox->width() - kGap);
    checkBox(capturePointerCheckBox, automaticallyBox->width() - kGap);
    // The text must end 4 pixels before the Options link. With the link at 180 and the box at 12,
    // that gives 180 - 4 - 12 = 164.
    checkBox(watermarkCheckBox, watermarkOptionsLink->x() - kGap);
    checkBox(scalingCheckBox, scalingOptionsLink->x() - kGap);
    // Labels have no indicator, so the extra width is 0. "Hotkey:" gets 56 - 8 - 4 = 44 pixels.
    places.push_back({hotkeyLabel->text(), hotkeyShortcutLabel->x() - hotkeyLabel->x() - kGap, 0});
    places.push_back({inputLabel->text(), inputButton->x() - inputLabel->x() - kGap, 0});
    places.push_back({outputLabel->text(), outputButton->x() - outputLabel->x() - kGap, 0});
    for (LinkButton* link :
         {editHotkeysLink, watermarkOptionsLink, scalingOptionsLink, advancedSettingsLink}) {
        // Links must fit their whole fixed width, with 2 pixels added besides the text.
        places.push_back({link->text(), link->width(), 2});
    }
    // The longest caption the input button shows.
    constexpr int kButtonPadding = 12;
    places.push_back(
        {QStringLiteral("Rounded corners area"), inputButton->width(), kButtonPadding});
    // Besides the padding, the capture button's text shares its width with the icon and 4 pixels
    // of spacing.
    places.push_back({captureButton->text(), captureButton->width(),
                      kButtonPadding + captureButton->iconSize().width() + 4});

    // Style sheets stop fonts from passing from a widget to its children, so each control
    // gets the font itself.
    const QFont fitted = fitFont(QApplication::font(this), places, 12, 9);
    setFont(fitted);
    // findChildren searches all descendants. Top-level children such as the dialogs and boxes this
    // window opens are skipped, so they keep their own fonts.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (!w->isWindow()) {
            w->setFont(fitted);
        }
    }
    // These were sized by placeAuto under the old font and now take the size the fitted font
    // needs.
    for (QWidget* w : std::initializer_list<QWidget*>{hotkeyLabel, inputLabel, outputLabel,
                                                      openInEditorCheckBox, capturePointerCheckBox,
                                                      watermarkCheckBox, scalingCheckBox}) {
        w->resize(w->sizeHint());
    }
    // Stretched up to the Edit link, giving 184 - 56 = 128 pixels, so a longer shortcut text still
    // shows.
    hotkeyShortcutLabel->resize(editHotkeysLink->x() - hotkeyShortcutLabel->x(),
                                hotkeyShortcutLabel->sizeHint().height());
}

}  // namespace pelko
