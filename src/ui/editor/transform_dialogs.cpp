/*
 * Builds the editor's three non-modal transform dialogs on one base class. Each subclass
 * constructor creates its controls, adds them to the base's vertical layout, calls finishLayout
 * for the Ok/Cancel row, and only then fills the controls from the program's settings file.
 * Controls are read under keys:: from that settings file but written under editorkeys:: into
 * editor.ini. "Ok" runs storeAndTransform, which commits every value to editor.ini before calling
 * the editor's transform, so the transform reads the values just chosen.
 */
#include "ui/editor/transform_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "core/settings/editor_keys.h"
#include "core/settings/key_access.h"
#include "ui/toolkit/clamping_spin_box.h"
#include "ui/toolkit/error_box.h"

namespace pelko {

namespace {

// A box for a key of editor.ini, within the key's range. Typed numbers above the range are held
// at its maximum, never cut digit by digit.
QSpinBox* numberBox(const char* name, const keys::IntKey& key, int value, QWidget* parent) {
    // The range is set before the value because a QSpinBox starts with the range 0 to 99, and a
    // value set earlier would be clamped to that range instead of the key's.
    auto* box = new ClampingSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(key.range.min, key.range.max);
    box->setValue(value);
    return box;
}

QComboBox* listBox(const char* name, const QStringList& items, int index, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    box->setCurrentIndex(index);
    return box;
}

// A stored index that names no item leaves the list as it was.
void selectIndex(QComboBox* box, int index) {
    // For example, a stored corner index of 7 against four corners keeps the constructor's default
    // of 1.
    if (index >= 0 && index < box->count()) {
        box->setCurrentIndex(index);
    }
}

}  // namespace

TransformDialog::TransformDialog(const QString& caption, TransformDialogFiles files,
                                 std::function<void()> transform, QWidget* parent)
    : QDialog(parent), m_files(std::move(files)), m_transform(std::move(transform)) {
    setWindowTitle(caption);
    // The flag list gives a title bar, system menu and close box, but no minimize or maximize
    // buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Every close, whether from "Ok", "Cancel" or the close box, destroys the dialog; the editor's
    // QPointer marks then become null.
    setAttribute(Qt::WA_DeleteOnClose);
    // Non-modal, so the editor stays usable while the dialog is open.
    setModal(false);
    // Created in the base constructor, so it exists before the subclass constructors add their
    // controls to it.
    m_body = new QVBoxLayout(this);
}

void TransformDialog::finishLayout() {
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    auto* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("Button1"));
    cancel->setObjectName(QStringLiteral("Button2"));
    // Enter in any control presses "Ok".
    ok->setDefault(true);
    // "Ok" is connected to storeAndTransform rather than to accept(), so a failed store or
    // transform can keep the dialog open.
    connect(ok, &QPushButton::clicked, this, [this] { storeAndTransform(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    m_body->addWidget(buttons);
    // The dialog takes the layout's size hint and cannot be resized.
    m_body->setSizeConstraint(QLayout::SetFixedSize);
}

void TransformDialog::storeAndTransform() {
    // done is false when the action failed; the dialog then stays open and keeps the user's
    // values.
    const bool done = runAction(this, [this] {
        // A fresh program folder has no lib folder yet; if it cannot be made, the write below
        // reports the file.
        std::error_code ignored;
        // The error_code overload reports a failure instead of throwing, so a folder that cannot
        // be made does not stop the write.
        std::filesystem::create_directories(std::filesystem::path(m_files.editorIni).parent_path(),
                                            ignored);
        IniFile ini(m_files.editorIni);
        // The writes gather in the batch and reach the file only at commit, so the file gets one
        // complete update.
        IniFile::Batch batch(ini);
        storeControls(ini);
        batch.commit();
        // The transform runs only after the commit, because it reads its values back from
        // editor.ini. With no transform, "Ok" just stores the values.
        if (m_transform) {
            m_transform();
        }
    });
    if (done) {
        // This deletes the dialog, so nothing after this call may touch its members.
        close();
    }
}

// The defaults are 90 for both width and height, measured in percent, until the settings file says
// otherwise.
EditorScaleDialog::EditorScaleDialog(TransformDialogFiles files, std::function<void()> transform,
                                     QWidget* parent)
    : TransformDialog(QStringLiteral("Scale Image"), std::move(files), std::move(transform),
                      parent),
      m_widthBox(numberBox("sesclwidth", editorkeys::scalingWidth, 90, this)),
      m_heightBox(numberBox("sesclheight", editorkeys::scalingHeight, 90, this)),
      m_percentButton(new QRadioButton(QStringLiteral("Percent of original image"), this)),
      m_pixelsButton(new QRadioButton(QStringLiteral("Pixels"), this)) {
    setObjectName(QStringLiteral("TfrmEditorScale"));
    m_percentButton->setObjectName(QStringLiteral("cbpercent"));
    m_pixelsButton->setObjectName(QStringLiteral("cbpixels"));
    m_percentButton->setChecked(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Width"), m_widthBox);
    form->addRow(QStringLiteral("Height"), m_heightBox);
    m_body->addLayout(form);
    m_body->addWidget(m_percentButton);
    m_body->addWidget(m_pixelsButton);
    finishLayout();
    // Loading comes after the controls exist and are laid out; settingsFile is read here, while
    // editorIni is written only on "Ok".
    loadControls(IniFile(m_files.settingsFile));
}

void EditorScaleDialog::loadControls(const IniFile& settings) {
    m_widthBox->setValue(read(settings, keys::scalingWidth, m_widthBox->value()));
    m_heightBox->setValue(read(settings, keys::scalingHeight, m_heightBox->value()));
    // The stored type maps 1 to percent and 2 to pixels; any other value leaves percent checked.
    const int kind = read(settings, keys::scalingStype);
    if (kind == 1) {
        m_percentButton->setChecked(true);
    } else if (kind == 2) {
        m_pixelsButton->setChecked(true);
    }
}

void EditorScaleDialog::storeControls(IniFile& ini) {
    write(ini, editorkeys::scalingWidth, m_widthBox->value());
    write(ini, editorkeys::scalingHeight, m_heightBox->value());
    // Pixels are stored as 2 and anything else as 1, matching the mapping in loadControls.
    write(ini, editorkeys::scalingStype, m_pixelsButton->isChecked() ? 2 : 1);
}

// The defaults are the "Bottom-Right" corner (index 1) and offsets of 10 pixels.
EditorWatermarkDialog::EditorWatermarkDialog(TransformDialogFiles files,
                                             std::function<void()> transform, QWidget* parent)
    : TransformDialog(QStringLiteral("Add Watermark to Image"), std::move(files),
                      std::move(transform), parent),
      m_imageFileEdit(new QLineEdit(this)),
      m_transparentBox(new QCheckBox(QStringLiteral("Transparent"), this)),
      m_cornerBox(listBox("cmbdirection",
                          {QStringLiteral("Bottom-Left"), QStringLiteral("Bottom-Right"),
                           QStringLiteral("Top-Left"), QStringLiteral("Top-Right")},
                          1, this)),
      m_topOffsetBox(numberBox("setop", editorkeys::watermarkTop, 10, this)),
      m_horizontalUnitBox(
          listBox("cbhtype", {QStringLiteral("pixels"), QStringLiteral("percents")}, 0, this)),
      m_leftOffsetBox(numberBox("seleft", editorkeys::watermarkLeft, 10, this)),
      m_verticalUnitBox(
          listBox("cbvtype", {QStringLiteral("pixels"), QStringLiteral("percents")}, 0, this)) {
    setObjectName(QStringLiteral("Tfrmeditorwatermark"));
    m_imageFileEdit->setObjectName(QStringLiteral("tximagefile"));
    m_imageFileEdit->setMinimumWidth(280);
    m_transparentBox->setObjectName(QStringLiteral("cbtransparent"));
    auto* browseButton = new QToolButton(this);
    browseButton->setObjectName(QStringLiteral("btnopen"));
    browseButton->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    browseButton->setToolTip(QStringLiteral("Open"));
    // The browse button only fills the text field; nothing is stored until "Ok".
    connect(browseButton, &QToolButton::clicked, this, [this] { browseForImageFile(); });

    m_body->addWidget(new QLabel(QStringLiteral("Watermark Image File"), this));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_imageFileEdit, 1);
    fileRow->addWidget(browseButton);
    m_body->addLayout(fileRow);
    m_body->addWidget(m_transparentBox);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Position:"), m_cornerBox);
    auto* xRow = new QHBoxLayout;
    xRow->addWidget(m_topOffsetBox, 1);
    xRow->addWidget(m_horizontalUnitBox);
    form->addRow(QStringLiteral("X="), xRow);
    auto* yRow = new QHBoxLayout;
    yRow->addWidget(m_leftOffsetBox, 1);
    yRow->addWidget(m_verticalUnitBox);
    form->addRow(QStringLiteral("Y="), yRow);
    m_body->addLayout(form);
    finishLayout();
    loadControls(IniFile(m_files.settingsFile));
}

void EditorWatermarkDialog::loadControls(const IniFile& settings) {
    m_imageFileEdit->setText(
        QString::fromStdString(read(settings, keys::watermarkImagefile, m_files.defaultWatermark)));
    m_transparentBox->setChecked(
        read(settings, keys::watermarkTransparent, m_transparentBox->isChecked()));
    // The stored direction is an index into the corner list in the order Bottom-Left,
    // Bottom-Right, Top-Left, Top-Right.
    selectIndex(m_cornerBox, read(settings, keys::watermarkDirection, m_cornerBox->currentIndex()));
    m_topOffsetBox->setValue(read(settings, keys::watermarkTop, m_topOffsetBox->value()));
    selectIndex(m_horizontalUnitBox,
                read(settings, keys::watermarkHtype, m_horizontalUnitBox->currentIndex()));
    m_leftOffsetBox->setValue(read(settings, keys::watermarkLeft, m_leftOffsetBox->value()));
    selectIndex(m_verticalUnitBox,
                read(settings, keys::watermarkVtype, m_verticalUnitBox->currentIndex()));
}

void EditorWatermarkDialog::storeControls(IniFile& ini) {
    write(ini, editorkeys::watermarkImagefile, m_imageFileEdit->text().toStdString());
    write(ini, editorkeys::watermarkTop, m_topOffsetBox->value());
    write(ini, editorkeys::watermarkLeft, m_leftOffsetBox->value());
    write(ini, editorkeys::watermarkTransparent, m_transparentBox->isChecked());
    // Indices are stored as they are, so reordering the corner or unit lists would change what
    // stored values mean.
    write(ini, editorkeys::watermarkDirection, m_cornerBox->currentIndex());
    write(ini, editorkeys::watermarkHtype, m_horizontalUnitBox->currentIndex());
    write(ini, editorkeys::watermarkVtype, m_verticalUnitBox->currentIndex());
}

void EditorWatermarkDialog::browseForImageFile() {
    const QString file = QFileDialog::getOpenFileName(
        this, QString(), m_imageFileEdit->text(),
        QStringLiteral("Images (*.bmp *.jpg *.jpeg *.png *.gif);;Windows Bitmap (*.bmp);;"
                       "JPEG Image (*.jpg *.jpeg);;CompuServe GIF (*.gif);;"
                       "Portable Network Graphics (*.png);;All Files (*)"));
    // A cancelled file dialog returns an empty name, which leaves the current file in place.
    if (!file.isEmpty()) {
        m_imageFileEdit->setText(file);
    }
}

// The defaults are a left-to-right mirror with an angle of 0.
EditorRotateDialog::EditorRotateDialog(TransformDialogFiles files, std::function<void()> transform,
                                       QWidget* parent)
    : TransformDialog(QStringLiteral("Rotate Image"), std::move(files), std::move(transform),
                      parent),
      m_flipHorizontalButton(new QRadioButton(QStringLiteral("Turn from left to right"), this)),
      m_flipVerticalButton(new QRadioButton(QStringLiteral("Turn from top to down"), this)),
      m_angleButton(new QRadioButton(QStringLiteral("Rotate to angle"), this)),
      m_angleBox(numberBox("seangle", editorkeys::rotateAngle, 0, this)) {
    setObjectName(QStringLiteral("Tfrmeditorrotate"));
    m_flipHorizontalButton->setObjectName(QStringLiteral("cbturn1"));
    m_flipVerticalButton->setObjectName(QStringLiteral("cbturn2"));
    m_angleButton->setObjectName(QStringLiteral("cbangle"));
    m_flipHorizontalButton->setChecked(true);
    m_body->addWidget(m_flipHorizontalButton);
    m_body->addWidget(m_flipVerticalButton);
    auto* angleRow = new QHBoxLayout;
    angleRow->addWidget(m_angleButton);
    angleRow->addWidget(m_angleBox);
    m_body->addLayout(angleRow);
    finishLayout();
    loadControls(IniFile(m_files.settingsFile));
}

void EditorRotateDialog::loadControls(const IniFile& settings) {
    // Type 1 means the left-to-right mirror, 2 the top-to-bottom mirror, and 3 a turn by an angle;
    // any other value leaves the mirror checked.
    const int kind = read(settings, keys::rotateRtype);
    if (kind == 1) {
        m_flipHorizontalButton->setChecked(true);
    } else if (kind == 2) {
        m_flipVerticalButton->setChecked(true);
    } else if (kind == 3) {
        m_angleButton->setChecked(true);
    }
    m_angleBox->setValue(read(settings, keys::rotateAngle, m_angleBox->value()));
}

void EditorRotateDialog::storeControls(IniFile& ini) {
    // The angle is stored even when a mirror is chosen, so it comes back the next time the dialog
    // opens.
    write(ini, editorkeys::rotateAngle, m_angleBox->value());
    // Only one of the three radio buttons can be checked because they share a parent. The angle
    // button is tested first, and 1 is the fallback.
    write(ini, editorkeys::rotateRtype,
          m_angleButton->isChecked() ? 3 : (m_flipVerticalButton->isChecked() ? 2 : 1));
}

}  // namespace pelko
