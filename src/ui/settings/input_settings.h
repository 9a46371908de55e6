#pragma once

#include <optional>

#include "core/capture/screen.h"
#include "ui/settings/settings_dialog.h"

class QCheckBox;
class QLineEdit;

namespace pelko {

class ColorBox;
class LinkButton;

// "Input Settings": the hint while selecting, the colour outside non-rectangular captures, and
// the fixed region, typed or picked on the screen.
class FixedRegionSettingsDialog : public SettingsDialog {
    Q_OBJECT

  public:
    enum Page { GeneralOptions = 0, FixedRegionOptions = 1 };
    // Runs the fixed-area picker: the dragged rectangle, none when it was cancelled.
    using PickRegion = std::function<std::optional<Rect>()>;

    FixedRegionSettingsDialog(std::string settingsFile, std::function<void()> reread,
                              PickRegion pickRegion, QWidget* parent = nullptr);

    void loadSettings();
    // "(Select area)": fills the four fixed-region boxes from the picker.
    void selectAreaOnScreen();

    QCheckBox* showHintCheck = nullptr;
    ColorBox* backgroundColorBox = nullptr;
    QLineEdit* startXEdit = nullptr;
    QLineEdit* startYEdit = nullptr;
    QLineEdit* widthEdit = nullptr;
    QLineEdit* heightEdit = nullptr;
    LinkButton* selectAreaLink = nullptr;

  protected:
    void storeSettings(IniFile& f) override;

  private:
    PickRegion m_pickRegion;
};

}  // namespace pelko
