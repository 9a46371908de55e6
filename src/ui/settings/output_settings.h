#pragma once

#include "core/settings/program_paths.h"
#include "ui/settings/settings_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QSpinBox;
class QToolButton;

namespace pelko {

// "Output Settings": the output folder and file-name template, the file format with its JPEG
// quality and GIF method, the external paint program, the watermark and the scaling. Loads
// settings.ini when created; "Ok" stores every control (the JPEG quality and GIF method also
// into the keys the encoders read).
class OutputSettingsDialog : public SettingsDialog {
    Q_OBJECT

  public:
    enum Page { File = 0, FileFormat = 1, GraphicEditor = 2, Watermark = 3, Scaling = 4 };

    OutputSettingsDialog(const ProgramPaths& paths, std::function<void()> reread,
                         QWidget* parent = nullptr);

    // Shows settings.ini in the controls.
    void loadSettings();

    // The template buttons: append their token to the file-name template.
    void appendTimeToken();
    void appendDateToken();
    void appendNumberToken();
    // The folder picker; the chosen folder gets a trailing "/".
    void chooseFolder();
    // Opens the folder in the desktop's file manager.
    void viewFolder();
    // Puts a chosen folder into the folder box, with a trailing "/".
    void setChosenFolder(const QString& folder);
    // The watermark and scaling enable rules.
    void updateWatermarkControls();
    void updateScalingControls();

    QLineEdit* folderEdit = nullptr;
    QLineEdit* fileNameTemplateEdit = nullptr;
    QLabel* sampleLabel = nullptr;
    QRadioButton* bmpButton = nullptr;
    QRadioButton* jpgButton = nullptr;
    QRadioButton* pngButton = nullptr;
    QRadioButton* gifButton = nullptr;
    QSlider* jpegQualitySlider = nullptr;
    QSpinBox* jpegQualityBox = nullptr;
    QRadioButton* lzwButton = nullptr;
    QRadioButton* rleButton = nullptr;
    QLineEdit* paintProgramEdit = nullptr;
    QCheckBox* watermarkCheck = nullptr;
    QLineEdit* watermarkFileEdit = nullptr;
    QToolButton* watermarkFileButton = nullptr;
    QCheckBox* transparentCheck = nullptr;
    QComboBox* watermarkCornerList = nullptr;
    // "X=" and "Y=", stored as watermark/top and watermark/left.
    QSpinBox* watermarkXBox = nullptr;
    QComboBox* watermarkXUnitList = nullptr;
    QSpinBox* watermarkYBox = nullptr;
    QComboBox* watermarkYUnitList = nullptr;
    QCheckBox* scalingCheck = nullptr;
    QSpinBox* scaledWidthBox = nullptr;
    QSpinBox* scaledHeightBox = nullptr;
    QRadioButton* percentButton = nullptr;
    QRadioButton* pixelsButton = nullptr;

  protected:
    void storeSettings(IniFile& f) override;
    void afterSave() override;

  private:
    QWidget* createFilePage();
    QWidget* createFormatPage();
    QWidget* createEditorPage();
    QWidget* createWatermarkPage();
    QWidget* createScalingPage();
    void refreshSample();
    // Refuses a scaling no capture can be scaled to (throws with the field and its range).
    void checkScaling();

    ProgramPaths m_paths;
    QLabel* m_watermarkFileLabel = nullptr;
    QLabel* m_cornerLabel = nullptr;
    QLabel* m_xLabel = nullptr;
    QLabel* m_yLabel = nullptr;
    QLabel* m_widthLabel = nullptr;
    QLabel* m_heightLabel = nullptr;
};

}  // namespace pelko
