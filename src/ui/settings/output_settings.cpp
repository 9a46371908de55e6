/*
 * Builds the five-tab Output Settings dialog and moves its values between the controls and the
 * settings file. The constructor builds each page, wires its buttons and enable rules, then calls
 * loadSettings, which fills the controls from the file; most keys fall back to the control's own
 * starting value when missing. storeSettings first runs checkScaling, which may throw before
 * anything is written, then writes the controls, putting the JPEG quality and GIF method into two
 * keys each. afterSave warns about an empty, missing or unwritable folder. updateWatermarkControls
 * and updateScalingControls enable a page's controls only while that page's checkbox is on.
 */
#include "ui/settings/output_settings.h"

#include <unistd.h>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "core/error.h"
#include "core/image/scale.h"
#include "core/output/file_name_template.h"
#include "core/settings/key_access.h"
#include "core/settings/picture_size_checks.h"
#include "ui/toolkit/clamping_spin_box.h"
#include "ui/toolkit/named.h"

namespace pelko {

namespace {

// A box for a number key, within the key's range; a typed number past the range becomes the
// range's end.
QSpinBox* spin(const char* name, const keys::IntKey& key, int value) {
    // The range is set before the value: QSpinBox starts with the range 0..99, so setting 150
    // first would hold it at 99.
    auto* box = named(new ClampingSpinBox, name);
    box->setRange(key.range.min, key.range.max);
    box->setValue(value);
    return box;
}

QComboBox* list(const char* name, const QStringList& items) {
    auto* box = named(new QComboBox, name);
    box->addItems(items);
    return box;
}

QString str(const std::string& s) {
    return QString::fromStdString(s);
}

// toStdString gives UTF-8 and str reads UTF-8 back, so paths with non-ASCII characters keep their
// characters through the settings file.
std::string std8(const QString& s) {
    return s.toStdString();
}

// Sets a drop-down list's item from a stored index; an index outside the list keeps the item.
void setIndex(QComboBox* box, std::int32_t index) {
    // A stored -1, or 7 for a four-item list, is ignored, so a hand-edited file cannot leave the
    // list without a valid item.
    if (index >= 0 && index < box->count()) {
        box->setCurrentIndex(index);
    }
}

// Sets a spin edit from a stored value, held within its range.
void setClamped(QSpinBox* box, std::int32_t value) {
    // Unlike setIndex, an out-of-range value is not ignored but moved to the nearest end: 150 in a
    // 0..100 box becomes 100.
    box->setValue(std::clamp(value, box->minimum(), box->maximum()));
}

// Qt filter syntax: groups separated by ";;", each a title with its patterns in parentheses; the
// file dialog starts on the first group.
constexpr char kImageFilter[] =
    "Images (*.bmp *.jpg *.jpeg *.png *.gif);;Windows Bitmap (*.bmp);;JPEG Image (*.jpg *.jpeg);;"
    "CompuServe GIF (*.gif);;Portable Network Graphics (*.png);;All Files (*)";

}  // namespace

OutputSettingsDialog::OutputSettingsDialog(const ProgramPaths& paths, std::function<void()> reread,
                                           QWidget* parent)
    : SettingsDialog(paths.settingsFile(), std::move(reread), parent), m_paths(paths) {
    setObjectName(QStringLiteral("Tfrmoutputsettings"));
    setWindowTitle(QStringLiteral("Output Settings"));
    pages()->addTab(named(createFilePage(), "TabSheet1"), QStringLiteral("File"));
    pages()->addTab(named(createFormatPage(), "TabSheet5"), QStringLiteral("File Format"));
    pages()->addTab(named(createEditorPage(), "TabSheet4"), QStringLiteral("Graphic Editor"));
    pages()->addTab(named(createWatermarkPage(), "TabSheet2"), QStringLiteral("Watermark"));
    pages()->addTab(named(createScalingPage(), "TabSheet3"), QStringLiteral("Scaling"));
    // The Page values are used as tab indices, so they must stay in the order the tabs are added
    // above.
    pages()->setCurrentIndex(Watermark);
    setMinimumWidth(420);
    // Enable states are set before loading so every page starts consistent; the checkboxes'
    // toggled signals keep them current afterwards.
    updateWatermarkControls();
    updateScalingControls();
    // Comes last because it reads the controls' starting values as defaults for missing keys, so
    // every control must exist first.
    loadSettings();
}

QWidget* OutputSettingsDialog::createFilePage() {
    auto* page = new QWidget;
    folderEdit = named(new QLineEdit, "txfolder");
    auto* change = named(new QPushButton(QStringLiteral("Change")), "SpeedButton4");
    auto* view = named(new QPushButton(QStringLiteral("View")), "SpeedButton5");
    // This starting template is also the value kept when the file has no template key.
    fileNameTemplateEdit =
        named(new QLineEdit(QStringLiteral("<%DATE> at <%TIME>")), "txautofilename");
    auto* time = named(new QPushButton(QStringLiteral("Current Time")), "SpeedButton1");
    auto* date = named(new QPushButton(QStringLiteral("Current Date")), "SpeedButton2");
    auto* number = named(new QPushButton(QStringLiteral("Screenshot Number")), "SpeedButton3");
    sampleLabel = named(new QLabel, "lblsample");
    // Plain text, so angle brackets left in the expanded name are not taken as rich-text markup.
    sampleLabel->setTextFormat(Qt::PlainText);

    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("Directory to save screenshots in")), 0, 0, 1, 3);
    grid->addWidget(folderEdit, 1, 0, 1, 3);
    auto* folderButtons = new QHBoxLayout;
    folderButtons->addStretch();
    folderButtons->addWidget(change);
    folderButtons->addWidget(view);
    grid->addLayout(folderButtons, 2, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("File name")), 3, 0, 1, 3);
    grid->addWidget(fileNameTemplateEdit, 4, 0, 1, 3);
    grid->addWidget(time, 5, 0);
    grid->addWidget(date, 5, 1);
    grid->addWidget(number, 5, 2);
    auto* sample = new QHBoxLayout;
    sample->addWidget(new QLabel(QStringLiteral("Sample:")));
    sample->addWidget(sampleLabel, 1);
    grid->addLayout(sample, 6, 0, 1, 3);
    grid->setRowStretch(7, 1);

    connect(change, &QPushButton::clicked, this, &OutputSettingsDialog::chooseFolder);
    connect(view, &QPushButton::clicked, this, &OutputSettingsDialog::viewFolder);
    connect(time, &QPushButton::clicked, this, &OutputSettingsDialog::appendTimeToken);
    connect(date, &QPushButton::clicked, this, &OutputSettingsDialog::appendDateToken);
    connect(number, &QPushButton::clicked, this, &OutputSettingsDialog::appendNumberToken);
    // Every edit, including those made by the token buttons, refreshes the sample.
    connect(fileNameTemplateEdit, &QLineEdit::textChanged, this,
            &OutputSettingsDialog::refreshSample);
    return page;
}

QWidget* OutputSettingsDialog::createFormatPage() {
    auto* page = new QWidget;
    auto* formats = new QGroupBox(QStringLiteral("Output File Format"));
    bmpButton = named(new QRadioButton(QStringLiteral("BMP - Windows Bitmap")), "cbbmp");
    jpgButton = named(new QRadioButton(QStringLiteral("JPG - JPEG Image")), "cbjpg");
    pngButton = named(new QRadioButton(QStringLiteral("PNG - Portable Network Graphics")), "cbpng");
    gifButton = named(new QRadioButton(QStringLiteral("GIF - CompuServe GIF")), "cbgif");
    // Parented to the page, the group makes the four buttons mutually exclusive; loadSettings
    // lifts the exclusivity briefly so it can clear all four.
    auto* formatGroup = new QButtonGroup(page);
    auto* formatLayout = new QVBoxLayout(formats);
    for (QRadioButton* b : {bmpButton, jpgButton, pngButton, gifButton}) {
        formatGroup->addButton(b);
        formatLayout->addWidget(b);
    }

    auto* quality = new QGroupBox(QStringLiteral("JPEG Quality"));
    jpegQualitySlider = named(new QSlider(Qt::Horizontal), "tbjpegq");
    jpegQualitySlider->setRange(keys::jpegquality.range.min, keys::jpegquality.range.max);
    jpegQualitySlider->setTickInterval(10);
    jpegQualitySlider->setTickPosition(QSlider::TicksBelow);
    // Set before the two controls are connected, so this starting value goes through no signal;
    // loadSettings replaces it.
    jpegQualitySlider->setValue(75);
    jpegQualityBox = spin("sejpegq", keys::jpegquality, 75);
    auto* qualityLayout = new QHBoxLayout(quality);
    qualityLayout->addWidget(jpegQualitySlider, 1);
    qualityLayout->addWidget(jpegQualityBox);
    // The pair stays in step without looping, because setValue with an unchanged value emits no
    // valueChanged.
    connect(jpegQualitySlider, &QSlider::valueChanged, jpegQualityBox, &QSpinBox::setValue);
    connect(jpegQualityBox, &QSpinBox::valueChanged, jpegQualitySlider, &QSlider::setValue);

    auto* gif = new QGroupBox(QStringLiteral("GIF Compression Method"));
    lzwButton = named(new QRadioButton(QStringLiteral("LZW")), "cblzw");
    rleButton = named(new QRadioButton(QStringLiteral("RLE")), "cbrle");
    auto* gifGroup = new QButtonGroup(page);
    gifGroup->addButton(lzwButton);
    gifGroup->addButton(rleButton);
    auto* gifLayout = new QHBoxLayout(gif);
    gifLayout->addWidget(lzwButton);
    gifLayout->addWidget(rleButton);
    gifLayout->addStretch();

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(formats);
    layout->addWidget(quality);
    layout->addWidget(gif);
    layout->addStretch();
    return page;
}

QWidget* OutputSettingsDialog::createEditorPage() {
    auto* page = new QWidget;
    paintProgramEdit = named(new QLineEdit, "exteditor");
    auto* browse = named(new QToolButton, "SpeedButton6");
    browse->setText(QStringLiteral("..."));
    browse->setToolTip(QStringLiteral("Choose the program"));
    connect(browse, &QToolButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, QStringLiteral("External Graphic Editor"), paintProgramEdit->text(),
            QStringLiteral("Application (*)"));
        // An empty result means the picker was cancelled; the box keeps its text.
        if (!file.isEmpty()) {
            paintProgramEdit->setText(file);
        }
    });
    auto* layout = new QGridLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("External Graphic Editor")), 0, 0, 1, 2);
    layout->addWidget(paintProgramEdit, 1, 0);
    layout->addWidget(browse, 1, 1);
    layout->setRowStretch(2, 1);
    return page;
}

QWidget* OutputSettingsDialog::createWatermarkPage() {
    auto* page = new QWidget;
    watermarkCheck = named(new QCheckBox(QStringLiteral("Enable Watermark")), "cbenable");
    m_watermarkFileLabel = new QLabel(QStringLiteral("Watermark Image File"));
    watermarkFileEdit = named(new QLineEdit, "tximagefile");
    watermarkFileButton = named(new QToolButton, "btnopen");
    watermarkFileButton->setText(QStringLiteral("..."));
    watermarkFileButton->setToolTip(QStringLiteral("Choose the image"));
    transparentCheck = named(new QCheckBox(QStringLiteral("Transparent")), "cbtransparent");
    m_cornerLabel = new QLabel(QStringLiteral("Position:"));
    watermarkCornerList =
        list("cmbdirection", {QStringLiteral("Bottom-Left"), QStringLiteral("Bottom-Right"),
                              QStringLiteral("Top-Left"), QStringLiteral("Top-Right")});
    // Both unit lists share these items and are stored by index: 0 for pixels, 1 for percents.
    const QStringList units{QStringLiteral("pixels"), QStringLiteral("percents")};
    m_xLabel = new QLabel(QStringLiteral("X="));
    // 10 is the starting offset and stays when the file has no value for the key.
    watermarkXBox = spin("setop", keys::watermarkTop, 10);
    watermarkXUnitList = list("cbhtype", units);
    m_yLabel = new QLabel(QStringLiteral("Y="));
    watermarkYBox = spin("seleft", keys::watermarkLeft, 10);
    watermarkYUnitList = list("cbvtype", units);

    auto* grid = new QGridLayout(page);
    grid->addWidget(watermarkCheck, 0, 0, 1, 4);
    grid->addWidget(m_watermarkFileLabel, 1, 0, 1, 4);
    grid->addWidget(watermarkFileEdit, 2, 0, 1, 3);
    grid->addWidget(watermarkFileButton, 2, 3);
    grid->addWidget(transparentCheck, 3, 0, 1, 4);
    grid->addWidget(m_cornerLabel, 4, 0);
    grid->addWidget(watermarkCornerList, 4, 1, 1, 2);
    grid->addWidget(m_xLabel, 5, 0);
    grid->addWidget(watermarkXBox, 5, 1);
    grid->addWidget(watermarkXUnitList, 5, 2);
    grid->addWidget(m_yLabel, 6, 0);
    grid->addWidget(watermarkYBox, 6, 1);
    grid->addWidget(watermarkYUnitList, 6, 2);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(7, 1);

    connect(watermarkFileButton, &QToolButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, QStringLiteral("Watermark Image File"), watermarkFileEdit->text(),
            QString::fromLatin1(kImageFilter));
        // An empty result means the picker was cancelled; the box keeps its text.
        if (!file.isEmpty()) {
            watermarkFileEdit->setText(file);
        }
    });
    connect(watermarkCheck, &QCheckBox::toggled, this,
            &OutputSettingsDialog::updateWatermarkControls);
    connect(transparentCheck, &QCheckBox::toggled, this,
            &OutputSettingsDialog::updateWatermarkControls);
    connect(watermarkFileEdit, &QLineEdit::textChanged, this,
            &OutputSettingsDialog::updateWatermarkControls);
    connect(watermarkCornerList, &QComboBox::currentIndexChanged, this,
            &OutputSettingsDialog::updateWatermarkControls);
    return page;
}

QWidget* OutputSettingsDialog::createScalingPage() {
    auto* page = new QWidget;
    scalingCheck = named(new QCheckBox(QStringLiteral("Enable Scaling")), "cbenablescaling");
    m_widthLabel = new QLabel(QStringLiteral("Width"));
    scaledWidthBox = spin("sesclwidth", keys::scalingWidth, 90);
    m_heightLabel = new QLabel(QStringLiteral("Height"));
    scaledHeightBox = spin("sesclheight", keys::scalingHeight, 90);
    percentButton =
        named(new QRadioButton(QStringLiteral("Percent of original image")), "cbpercent");
    pixelsButton = named(new QRadioButton(QStringLiteral("Pixels")), "cbpixels");
    // Percent is the starting choice; loadSettings keeps it when the stored type is neither known
    // code.
    percentButton->setChecked(true);
    auto* group = new QButtonGroup(page);
    group->addButton(percentButton);
    group->addButton(pixelsButton);

    auto* grid = new QGridLayout(page);
    grid->addWidget(scalingCheck, 0, 0, 1, 2);
    grid->addWidget(m_widthLabel, 1, 0);
    grid->addWidget(scaledWidthBox, 1, 1);
    grid->addWidget(m_heightLabel, 2, 0);
    grid->addWidget(scaledHeightBox, 2, 1);
    grid->addWidget(percentButton, 3, 0, 1, 2);
    grid->addWidget(pixelsButton, 4, 0, 1, 2);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(5, 1);
    connect(scalingCheck, &QCheckBox::toggled, this, &OutputSettingsDialog::updateScalingControls);
    return page;
}

void OutputSettingsDialog::loadSettings() {
    const IniFile f(settingsFile());
    // The stored folder is passed through m_paths.resolvedFolder, and storeSettings writes it back
    // through storedFolder, so the file and the box may hold different forms of the same folder.
    folderEdit->setText(
        str(m_paths.resolvedFolder(read(f, keys::saveto, std8(folderEdit->text())))));
    fileNameTemplateEdit->setText(
        str(read(f, keys::screensfilename, std8(fileNameTemplateEdit->text()))));
    // setText above refreshes the sample only when the text changes; this call covers an unchanged
    // template.
    refreshSample();
    // Without a key, the paint program and watermark image take paths from m_paths rather than the
    // boxes' empty text.
    paintProgramEdit->setText(str(read(f, keys::exteditor, m_paths.paintProgram)));
    watermarkFileEdit->setText(str(read(f, keys::watermarkImagefile, m_paths.defaultWatermark())));
    setClamped(watermarkXBox, read(f, keys::watermarkTop, watermarkXBox->value()));
    setClamped(watermarkYBox, read(f, keys::watermarkLeft, watermarkYBox->value()));
    // setChecked emits toggled only on a change, which then reruns updateWatermarkControls.
    watermarkCheck->setChecked(read(f, keys::watermarkEnable, watermarkCheck->isChecked()));
    transparentCheck->setChecked(
        read(f, keys::watermarkTransparent, transparentCheck->isChecked()));
    setIndex(watermarkCornerList,
             read(f, keys::watermarkDirection, watermarkCornerList->currentIndex()));
    setIndex(watermarkXUnitList, read(f, keys::watermarkHtype, watermarkXUnitList->currentIndex()));
    setIndex(watermarkYUnitList, read(f, keys::watermarkVtype, watermarkYUnitList->currentIndex()));
    scalingCheck->setChecked(read(f, keys::scalingEnable, scalingCheck->isChecked()));
    setClamped(scaledWidthBox, read(f, keys::scalingWidth, scaledWidthBox->value()));
    setClamped(scaledHeightBox, read(f, keys::scalingHeight, scaledHeightBox->value()));
    // Only the two known codes change the buttons; any other value keeps the current choice.
    switch (read(f, keys::scalingStype)) {
        case kScalePercent:
            percentButton->setChecked(true);
            break;
        case kScalePixels:
            pixelsButton->setChecked(true);
            break;
        default:
            break;
    }
    // Called directly because setChecked on scalingCheck emits toggled only when its state
    // changes.
    updateScalingControls();

    // Format codes are 1-based, as storeSettings writes them: 1 BMP, 2 JPG, 3 PNG, 4 GIF.
    // Exclusivity is lifted around each setChecked, since an exclusive group will not uncheck its
    // checked button; a code outside 1..4 therefore leaves all four unchecked.
    QRadioButton* const formats[] = {bmpButton, jpgButton, pngButton, gifButton};
    const std::int32_t format = read(f, keys::formatFr);
    for (std::size_t i = 0; i < std::size(formats); ++i) {
        formats[i]->group()->setExclusive(false);
        formats[i]->setChecked(std::int32_t(i) + 1 == format);
        formats[i]->group()->setExclusive(true);
    }
    // The encoders take the GIF method from settings/gifcomp and the JPEG quality from
    // settings/jcq: those values are the ones in effect, so they are the ones shown.
    std::int32_t gifMethod = read(f, keys::gifmethod);
    if (exists(f, keys::gifcomp)) {
        // gifcomp, when present, overrides gifmethod, and any value but 2 counts as LZW: 0 or 3
        // both give 1.
        gifMethod = read(f, keys::gifcomp, 1) == 2 ? 2 : 1;
    }
    // With exclusivity lifted, a gifMethod that is neither 1 nor 2 leaves both buttons unchecked.
    lzwButton->group()->setExclusive(false);
    lzwButton->setChecked(gifMethod == 1);
    rleButton->setChecked(gifMethod == 2);
    lzwButton->group()->setExclusive(true);
    // The quality the encoders use: settings/jcq, the factory quality when it is missing or 0.
    std::int32_t quality = read(f, keys::jcq);
    // For example a jcq of 0 is below the minimum and becomes the factory value, while 150 is then
    // clamped to the jpegquality range.
    if (quality < keys::jcq.range.min) {
        quality = keys::jcq.factory;
    }
    jpegQualitySlider->setValue(keys::jpegquality.range.clamp(quality));
    // Set directly as well, since the slider emits nothing when its value does not change.
    jpegQualityBox->setValue(jpegQualitySlider->value());
}

void OutputSettingsDialog::checkScaling() {
    if (!scalingCheck->isChecked()) {
        return;
    }
    // A percentage is checked against a capture of the whole screen, in device pixels.
    QSize screen;
    // Without a primary screen the size stays 0x0 and is passed on as such; a 1920x1080 screen at
    // ratio 2 gives 3840x2160.
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        screen = primary->geometry().size() * primary->devicePixelRatio();
    }
    // The kind follows the radio buttons; with neither checked it counts as percent.
    const int kind = pixelsButton->isChecked() ? kScalePixels : kScalePercent;
    if (const auto problem =
            checkScalingSize(kind, scaledWidthBox->value(), scaledHeightBox->value(),
                             screen.width(), screen.height())) {
        // The tab and the field at fault get focus before the throw, so the dialog opens on what
        // must change.
        pages()->setCurrentIndex(Scaling);
        (problem->field == SizeField::Width ? scaledWidthBox : scaledHeightBox)->setFocus();
        throw Error(problem->message);
    }
}

void OutputSettingsDialog::storeSettings(IniFile& f) {
    // Checked first, so a refused scaling throws before anything is written to f.
    checkScaling();
    // A folder typed without the closing "/" is stored with it, as the folder picker gives it:
    // file names are the folder followed by the name template.
    if (const QString folder = folderEdit->text();
        !folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && QFileInfo(folder).isDir()) {
        // Only an existing directory gets the "/": "/home/u/shots" becomes "/home/u/shots/" in the
        // box and the file, while a missing folder is stored as typed.
        folderEdit->setText(folder + QLatin1Char('/'));
    }
    write(f, keys::saveto, m_paths.storedFolder(std8(folderEdit->text())));
    write(f, keys::screensfilename, std8(fileNameTemplateEdit->text()));
    write(f, keys::exteditor, std8(paintProgramEdit->text()));
    write(f, keys::watermarkImagefile, std8(watermarkFileEdit->text()));
    write(f, keys::watermarkTop, watermarkXBox->value());
    write(f, keys::watermarkLeft, watermarkYBox->value());
    write(f, keys::watermarkEnable, watermarkCheck->isChecked());
    write(f, keys::watermarkTransparent, transparentCheck->isChecked());
    write(f, keys::watermarkDirection, watermarkCornerList->currentIndex());
    write(f, keys::watermarkHtype, watermarkXUnitList->currentIndex());
    write(f, keys::watermarkVtype, watermarkYUnitList->currentIndex());
    write(f, keys::scalingEnable, scalingCheck->isChecked());
    write(f, keys::scalingWidth, scaledWidthBox->value());
    write(f, keys::scalingHeight, scaledHeightBox->value());
    // With neither button checked the stored type keeps its previous value.
    if (percentButton->isChecked()) {
        write(f, keys::scalingStype, kScalePercent);
    } else if (pixelsButton->isChecked()) {
        write(f, keys::scalingStype, kScalePixels);
    }
    // In the order of the format codes, which is that of the names main/saveas takes.
    const std::pair<QRadioButton*, std::string_view> formats[] = {
        {bmpButton, keys::kImageFormatNames[0]},
        {jpgButton, keys::kImageFormatNames[1]},
        {pngButton, keys::kImageFormatNames[2]},
        {gifButton, keys::kImageFormatNames[3]}};
    // Code i+1 and name kImageFormatNames[i] belong to the same button; with no format checked
    // neither key is written.
    for (std::size_t i = 0; i < std::size(formats); ++i) {
        if (formats[i].first->isChecked()) {
            write(f, keys::formatFr, std::int32_t(i) + 1);
        }
    }
    for (const auto& [button, extension] : formats) {
        if (button->isChecked()) {
            write(f, keys::saveas, extension);
        }
    }
    // Both keys get the same method, 1 for LZW and 2 for RLE, so loadSettings shows it whichever
    // key it takes; with neither checked both keys stay as they were.
    if (lzwButton->isChecked() || rleButton->isChecked()) {
        const std::int32_t method = lzwButton->isChecked() ? 1 : 2;
        write(f, keys::gifmethod, method);
        write(f, keys::gifcomp, method);
    }
    // For example a slider at 0 stores jpegquality 0 but jcq as the lowest value of jcq's range.
    write(f, keys::jpegquality, jpegQualitySlider->value());
    // Quality 0 means "not set" to the encoders' reader, which then takes its factory value;
    // the box's 0 is stored as the lowest quality they can be given.
    write(f, keys::jcq, std::max(jpegQualitySlider->value(), keys::jcq.range.min));
}

void OutputSettingsDialog::afterSave() {
    const QString folder = folderEdit->text();
    const QFileInfo info(folder);
    QString problem;
    // The checks run from empty, to missing, to unwritable, and only the first that applies is
    // reported; this method only warns and changes nothing.
    if (folder.isEmpty()) {
        // The next re-read stores the screens folder in its place.
        problem = QStringLiteral(
            "The folder name is empty. Captures are saved in the screens "
            "folder.");
    } else if (!info.isDir()) {
        problem = QStringLiteral(
                      "The folder %1 does not exist. Captures are saved in the "
                      "screens folder until it can be used.")
                      .arg(folder);
    } else if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0) {
        problem = QStringLiteral(
                      "The folder %1 cannot be written to. Captures are saved in the "
                      "screens folder until it can be used.")
                      .arg(folder);
    }
    if (!problem.isEmpty()) {
        // The warning is parented to the dialog's parent when there is one, otherwise to the
        // dialog itself.
        QMessageBox::warning(parentWidget() ? parentWidget() : this, QStringLiteral("Pelko"),
                             problem);
    }
}

void OutputSettingsDialog::refreshSample() {
    // The screenshot number shown is random in 0..19, so each refresh may show a different one;
    // localNow supplies the date and time.
    const auto number = std::int32_t(QRandomGenerator::global()->bounded(20));
    sampleLabel->setText(
        str(ExpandFileNameTemplate(std8(fileNameTemplateEdit->text()), number, localNow)));
}

void OutputSettingsDialog::appendTimeToken() {
    // The token goes at the end of the text, not at the cursor; the textChanged that follows
    // refreshes the sample.
    fileNameTemplateEdit->setText(fileNameTemplateEdit->text() + QStringLiteral("<%TIME>"));
}

void OutputSettingsDialog::appendDateToken() {
    fileNameTemplateEdit->setText(fileNameTemplateEdit->text() + QStringLiteral("<%DATE>"));
}

void OutputSettingsDialog::appendNumberToken() {
    fileNameTemplateEdit->setText(fileNameTemplateEdit->text() + QStringLiteral("<%SSNUM>"));
}

void OutputSettingsDialog::chooseFolder() {
    // The picker starts at the folder box's path; cancelling returns an empty string and leaves
    // the box as it was.
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Please Select Folder"),
                                          folderEdit->text(), QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty()) {
        setChosenFolder(folder);
    }
}

void OutputSettingsDialog::setChosenFolder(const QString& folder) {
    // "/tmp/a" becomes "/tmp/a/" and "/tmp/a/" stays as it is; storeSettings adds the same slash
    // to a typed folder that exists.
    folderEdit->setText(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

void OutputSettingsDialog::viewFolder() {
    // fromLocalFile builds a file URL, so spaces and other special characters in the path are
    // escaped.
    QDesktopServices::openUrl(QUrl::fromLocalFile(folderEdit->text()));
}

void OutputSettingsDialog::updateWatermarkControls() {
    const bool on = watermarkCheck->isChecked();
    // watermarkCheck is left out of the list, otherwise unchecking it would disable it and it
    // could not be turned back on.
    for (QWidget* w : std::initializer_list<QWidget*>{
             watermarkFileEdit, watermarkFileButton, watermarkXUnitList, watermarkYUnitList,
             watermarkXBox, watermarkYBox, transparentCheck, watermarkCornerList,
             m_watermarkFileLabel, m_cornerLabel, m_xLabel, m_yLabel}) {
        w->setEnabled(on);
    }
}

void OutputSettingsDialog::updateScalingControls() {
    const bool on = scalingCheck->isChecked();
    // scalingCheck is left out for the same reason: it must stay usable to turn scaling back on.
    for (QWidget* w :
         std::initializer_list<QWidget*>{scaledWidthBox, scaledHeightBox, percentButton,
                                         pixelsButton, m_widthLabel, m_heightLabel}) {
        w->setEnabled(on);
    }
}

}  // namespace pelko
