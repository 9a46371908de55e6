#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;

namespace pelko {

class IniFile;

// What a transform dialog needs: where it loads its controls from, where it stores them, and
// the editor's transform that reads them back.
struct TransformDialogFiles {
    std::string settingsFile;  // the controls are loaded from here
    std::string editorIni;     // "Ok" stores them here, in one write
    std::string defaultWatermark;
};

// A small non-modal dialog with "Ok" and "Cancel". "Ok" stores the controls (one atomic write
// of the file) and then runs the transform; an error on the way is shown and leaves the dialog
// open. "Cancel" and the close box write nothing. The dialog deletes itself when closed.
class TransformDialog : public QDialog {
    Q_OBJECT

  public:
    TransformDialog(const QString& caption, TransformDialogFiles files,
                    std::function<void()> transform, QWidget* parent);

  protected:
    // Adds the Ok/Cancel row under the controls and fixes the size.
    void finishLayout();
    // Writes every control's value, in the file's key order, inside one batch.
    virtual void storeControls(IniFile& ini) = 0;

    QVBoxLayout* m_body = nullptr;
    TransformDialogFiles m_files;

  private:
    // "Ok": stores the controls, runs the transform and closes; an error keeps the dialog open.
    void storeAndTransform();

    std::function<void()> m_transform;
};

// "Scale Image": the new width and height, in percent of the picture or in pixels.
class EditorScaleDialog final : public TransformDialog {
    Q_OBJECT

  public:
    EditorScaleDialog(TransformDialogFiles files, std::function<void()> transform, QWidget* parent);

  private:
    // Sets the controls from the program's settings file; missing keys keep their defaults.
    void loadControls(const IniFile& settings);
    void storeControls(IniFile& ini) override;

    QSpinBox* m_widthBox;
    QSpinBox* m_heightBox;
    QRadioButton* m_percentButton;
    QRadioButton* m_pixelsButton;
};

// "Add Watermark to Image": the stamp's picture file, its transparency, the corner it is
// placed from and its distances from that corner.
class EditorWatermarkDialog final : public TransformDialog {
    Q_OBJECT

  public:
    EditorWatermarkDialog(TransformDialogFiles files, std::function<void()> transform,
                          QWidget* parent);

  private:
    // Sets the controls from the program's settings file; missing keys keep their defaults.
    void loadControls(const IniFile& settings);
    void storeControls(IniFile& ini) override;
    void browseForImageFile();

    QLineEdit* m_imageFileEdit;
    QCheckBox* m_transparentBox;
    QComboBox* m_cornerBox;
    // The distances from the corner, stored as "top" and "left": the "X=" row holds the top
    // distance with the horizontal unit, the "Y=" row the left distance with the vertical unit.
    QSpinBox* m_topOffsetBox;
    QComboBox* m_horizontalUnitBox;
    QSpinBox* m_leftOffsetBox;
    QComboBox* m_verticalUnitBox;
};

// "Rotate Image": a mirror left to right, a mirror top to bottom, or a turn by an angle.
class EditorRotateDialog final : public TransformDialog {
    Q_OBJECT

  public:
    EditorRotateDialog(TransformDialogFiles files, std::function<void()> transform,
                       QWidget* parent);

  private:
    // Sets the controls from the program's settings file; missing keys keep their defaults.
    void loadControls(const IniFile& settings);
    void storeControls(IniFile& ini) override;

    QRadioButton* m_flipHorizontalButton;
    QRadioButton* m_flipVerticalButton;
    QRadioButton* m_angleButton;
    QSpinBox* m_angleBox;
};

}  // namespace pelko
