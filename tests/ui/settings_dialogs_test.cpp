// The settings dialogs: what they load and store, their enable rules, the openers' pages, and
// the colour and hotkey boxes.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <map>

#include "core/settings/keys.h"
#include "shell_fixture.h"
#include "ui/settings/general_settings.h"
#include "ui/settings/input_settings.h"
#include "ui/settings/output_settings.h"
#include "ui/toolkit/color_box.h"
#include "ui/toolkit/hotkey_box.h"
#include "ui/toolkit/link_button.h"

namespace pelko::test {
namespace {

class SettingsDialogsTest : public ShellTest {
  protected:
    // Counts the visible top-level widgets with the given object name. Hidden or closed windows
    // are not counted, so a result of 1 after two clicks shows that the second click raised the
    // first dialog instead of opening another.
    static int openCount(const char* name) {
        int count = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            count += w->objectName() == QLatin1String(name) && w->isVisible() ? 1 : 0;
        }
        return count;
    }
    // Starts a main window whose hotkeys of the given slots were refused, on a desktop with
    // that advice for binding keys (none: an ordinary desktop); the start-up message, if any.
    // The message of a start at which the hotkeys in `refused` could not be bound: the
    // report of a conflict, or the desktop's advice where it gives a hint.
    QMessageBox* startRefused(std::vector<std::size_t> refused, const std::string& hint = "") {
        // Two service hooks are replaced before the main window is built, so its start sees this
        // hint and this list of refused slots. Assigning a new window destroys any window an
        // earlier call made, which lets one test start several times in a row.
        auto s = services();
        s.hotkeyHint = [hint] { return hint; };
        s.refusedHotkeySlots = [refused] { return refused; };
        mainWindow = std::make_unique<MainWindow>(s);
        // The refused hotkeys are reported only after the start, and the report creates the
        // message that is looked up below.
        mainWindow->controller().start();
        mainWindow->controller().reportRefusedHotkeys();
        // The message is found by its object name. A refusal with no hint gives "refusedHotkeys"
        // and one with a hint gives "bindingAdvice". If no message was made, findChild returns
        // null, and callers check for that to prove that nothing was said.
        return mainWindow->findChild<QMessageBox*>(hint.empty() ? "refusedHotkeys"
                                                                : "bindingAdvice");
    }
};

TEST_F(SettingsDialogsTest, OpenersShowOneDialogOnTheirPage) {
    // Each case pairs the object name of an opener on the main window with the object name of the
    // dialog it opens and the tab index the dialog must show.
    struct Case {
        const char* opener;
        const char* dialog;
        int page;
    };
    const Case cases[] = {
        {"sSpeedButton10", "Tfrmoutputsettings", 0}, {"label1", "Tfrmoutputsettings", 3},
        {"label2", "Tfrmoutputsettings", 4},         {"lblscreensadv", "Tfrmgeneralsettings", 0},
        {"lbledithk", "Tfrmgeneralsettings", 1},     {"sSpeedButton9", "Tfrminputsettings", 0},
    };
    start();
    for (const Case& c : cases) {
        // Each opener is clicked twice. The second click must bring the open dialog forward rather
        // than build a second one, which openCount checks.
        control<QAbstractButton>(c.opener)->click();
        control<QAbstractButton>(c.opener)->click();
        EXPECT_EQ(openCount(c.dialog), 1) << c.opener;
        auto* dialog = mainWindow->findChild<QWidget*>(QString::fromLatin1(c.dialog));
        ASSERT_NE(dialog, nullptr) << c.opener;
        // The page is read after the second click, so an opener that raises a dialog already open
        // still moves it to its own page.
        EXPECT_EQ(dialog->findChild<QTabWidget*>("pages")->currentIndex(), c.page) << c.opener;
    }
    // The output, input and general dialogs are separate windows and all three stay open together
    // after the loop.
    EXPECT_TRUE(mainWindow->outputSettingsOpen() && mainWindow->inputSettingsOpen() &&
                mainWindow->generalSettingsOpen());
    // Opening the dialogs raises no message box.
    EXPECT_TRUE(boxes.seen.empty());
    // The entry point the editor's "Format properties" uses brings the same dialog forward.
    QWidget* output = mainWindow->findChild<QWidget*>("Tfrmoutputsettings");
    // Asking for the file-format page returns the same output dialog that is already open and
    // switches it to page 1.
    EXPECT_EQ(mainWindow->openOutputSettings(OutputSettingsDialog::FileFormat), output);
    EXPECT_EQ(output->findChild<QTabWidget*>("pages")->currentIndex(), 1);
    // Closed, the dialog is gone; the next opening loads a new one.
    output->close();
    // Posted deletions are run so that the closed dialog is actually destroyed before the checks
    // below look for it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(mainWindow->outputSettingsOpen());
    EXPECT_EQ(mainWindow->findChild<QWidget*>("Tfrmoutputsettings"), nullptr);
}

// "..." beside the output opens a new dialog on "File" while captures are saved to files and on
// "Watermark" otherwise; an open dialog comes forward on "File" either way.
TEST_F(SettingsDialogsTest, OutputButtonOpensOnFileOnlyWhileSavingToFiles) {
    // Each pair gives a saveac value and the page a fresh output dialog must open on: 1 opens page
    // 0 ("File"), 0 opens page 3 ("Watermark").
    for (const auto& [saveac, page] : {std::pair{"1", 0}, std::pair{"0", 3}}) {
        SCOPED_TRACE(saveac);
        writeSettings(std::string("[settings]\nsaveac=") + saveac + "\n");
        start();
        control<QAbstractButton>("sSpeedButton10")->click();
        auto* pages =
            mainWindow->findChild<QWidget*>("Tfrmoutputsettings")->findChild<QTabWidget*>();
        EXPECT_EQ(pages->currentIndex(), page);
        // The dialog is moved away to page 4, so the next click must switch it back to page 0
        // rather than leave it where it is.
        pages->setCurrentIndex(4);
        control<QAbstractButton>("sSpeedButton10")->click();
        EXPECT_EQ(pages->currentIndex(), 0);
        // Destroying the main window takes its dialogs with it, so the next pass reads the new
        // settings into a new dialog.
        mainWindow.reset();
    }
}

TEST_F(SettingsDialogsTest, InputSettingsOpenOnTheFixedRegionForThatDefaultKind) {
    // The opening page follows the stored wct value: 4 opens page 1 and 3 opens page 0.
    for (const auto& [wct, page] : {std::pair{"4", 1}, std::pair{"3", 0}}) {
        writeSettings(std::string("[settings]\nwct=") + wct + "\n");
        start();
        FixedRegionSettingsDialog* dialog = mainWindow->openInputSettings();
        EXPECT_EQ(dialog->pages()->currentIndex(), page) << wct;
        mainWindow.reset();
    }
}

TEST_F(SettingsDialogsTest, OutputSettingsLoadTheFile) {
    // Each case is the text of settings.ini and a check run on an output dialog built straight
    // from that file, with no main window and no parent.
    struct Case {
        const char* file;
        std::function<void(OutputSettingsDialog&)> check;
    };
    const Case cases[] = {
        // Factory state: the picture format BMP whatever main/saveas says, LZW, and the quality
        // the encoders use.
        {"[main]\nsaveas=png\n",
         [](OutputSettingsDialog& d) {
             EXPECT_TRUE(d.bmpButton->isChecked());
             EXPECT_TRUE(d.lzwButton->isChecked());
             EXPECT_EQ(d.jpegQualitySlider->value(), 90);
             EXPECT_EQ(d.fileNameTemplateEdit->text(), "<%DATE> at <%TIME>");
             EXPECT_TRUE(d.percentButton->isChecked());
             EXPECT_FALSE(d.watermarkCheck->isChecked());
         }},
        {"[format]\nfr=7\n[compression]\ngifmethod=9\n",
         [](OutputSettingsDialog& d) {
             // fr=7 and gifmethod=9 match no button, so none of the six format and compression
             // buttons may be checked. This is the state that storing leaves untouched, as a later
             // test shows.
             for (QRadioButton* b :
                  {d.bmpButton, d.jpgButton, d.pngButton, d.gifButton, d.lzwButton, d.rleButton}) {
                 EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
             }
         }},
        {"[format]\nfr=3\n[compression]\njpegquality=40\ngifmethod=2\n[scaling]\nstype=2\n"
         "width=640\nheight=480\nenable=1\n[watermark]\ndirection=2\nhtype=1\nvtype=1\ntop=5\n"
         "left=6\nenable=1\ntransparent=1\nimagefile=/w.png\n[main]\nsaveto=/shots/\n"
         "[settings]\nscreensfilename=shot\njcq=40\n[general]\nexteditor=/usr/bin/gimp\n",
         [](OutputSettingsDialog& d) {
             // fr=3 selects PNG, gifmethod=2 selects RLE and stype=2 selects pixels. The
             // watermark's X box takes watermark/top and its Y box takes watermark/left, the same
             // pairing the next test uses for their limits.
             EXPECT_TRUE(d.pngButton->isChecked());
             EXPECT_TRUE(d.rleButton->isChecked());
             EXPECT_EQ(d.jpegQualitySlider->value(), 40);
             EXPECT_EQ(d.jpegQualityBox->value(), 40);
             EXPECT_TRUE(d.pixelsButton->isChecked());
             EXPECT_EQ(d.scaledWidthBox->value(), 640);
             EXPECT_EQ(d.scaledHeightBox->value(), 480);
             EXPECT_EQ(d.watermarkCornerList->currentIndex(), 2);
             EXPECT_EQ(d.watermarkXUnitList->currentIndex(), 1);
             EXPECT_EQ(d.watermarkYUnitList->currentIndex(), 1);
             EXPECT_EQ(d.watermarkXBox->value(), 5);
             EXPECT_EQ(d.watermarkYBox->value(), 6);
             EXPECT_TRUE(d.watermarkCheck->isChecked() && d.transparentCheck->isChecked());
             EXPECT_EQ(d.watermarkFileEdit->text(), "/w.png");
             EXPECT_EQ(d.folderEdit->text(), "/shots/");
             EXPECT_EQ(d.sampleLabel->text(), "shot");
             EXPECT_EQ(d.paintProgramEdit->text(), "/usr/bin/gimp");
         }},
        // The values the encoders use are the ones shown.
        {"[compression]\njpegquality=40\ngifmethod=1\n[settings]\njcq=85\ngifcomp=2\n",
         [](OutputSettingsDialog& d) {
             // Both sections are set, and the values in [settings] win: jcq=85 over
             // jpegquality=40, and gifcomp=2 (RLE) over gifmethod=1.
             EXPECT_EQ(d.jpegQualitySlider->value(), 85);
             EXPECT_TRUE(d.rleButton->isChecked());
         }},
        // Hand-edited values out of range are held within the controls' ranges.
        {"[settings]\njcq=250\n[watermark]\ntop=-5\nleft=100000\ndirection=9\n"
         "htype=-1\n[scaling]\nwidth=99999\nstype=5\n",
         [](OutputSettingsDialog& d) {
             // Numbers are clamped to their box: jcq 250 → 100, top -5 → 0, left 100000 → 100,
             // width 99999 → 9999. The lists are not clamped to their last entry: direction 9 and
             // htype -1 both fall back to index 0. An unknown stype=5 falls back to percent.
             EXPECT_EQ(d.jpegQualitySlider->value(), 100);
             EXPECT_EQ(d.watermarkXBox->value(), 0);
             EXPECT_EQ(d.watermarkYBox->value(), 100);
             EXPECT_EQ(d.watermarkCornerList->currentIndex(), 0);
             EXPECT_EQ(d.watermarkXUnitList->currentIndex(), 0);
             EXPECT_EQ(d.scaledWidthBox->value(), 9999);
             EXPECT_TRUE(d.percentButton->isChecked());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        writeSettings(c.file);
        // The dialog is rebuilt for every case, so it reads only the file that case just wrote.
        OutputSettingsDialog dialog(paths, nullptr);
        c.check(dialog);
    }
}

// The boxes' limits and lists are those the keys declare.
TEST_F(SettingsDialogsTest, OutputSettingsBoxesTakeTheirKeysLimits) {
    OutputSettingsDialog d(paths, nullptr);
    // Each box is paired with the key that gives its limits. The spin boxes' minimum and maximum
    // must equal the key's range, and the slider must share the quality key's maximum.
    const std::pair<QSpinBox*, const keys::IntKey*> spinBoxes[] = {
        {d.jpegQualityBox, &keys::jpegquality},
        {d.watermarkXBox, &keys::watermarkTop},
        {d.watermarkYBox, &keys::watermarkLeft},
        {d.scaledWidthBox, &keys::scalingWidth},
        {d.scaledHeightBox, &keys::scalingHeight}};
    for (const auto& [box, key] : spinBoxes) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_EQ(box->minimum(), key->range.min);
        EXPECT_EQ(box->maximum(), key->range.max);
    }
    EXPECT_EQ(d.jpegQualitySlider->maximum(), keys::jpegquality.range.max);
    const std::pair<QComboBox*, const keys::IntKey*> lists[] = {
        {d.watermarkCornerList, &keys::watermarkDirection},
        {d.watermarkXUnitList, &keys::watermarkHtype},
        {d.watermarkYUnitList, &keys::watermarkVtype}};
    for (const auto& [list, key] : lists) {
        // A list needs one entry for every value from the key's minimum to its maximum. For
        // example, a range of 0 to 2 needs three entries.
        EXPECT_EQ(list->count(), key->range.max - key->range.min + 1) << key->name;
    }
}

TEST_F(SettingsDialogsTest, OutputSettingsStoreInOrderInOneWriteAndTheMainWindowRereads) {
    // Each section header is written first. The order checks below begin their search at a header,
    // so every header must exist.
    writeSettings("[watermark]\n[scaling]\n[format]\n[compression]\n");
    start();
    OutputSettingsDialog* d = mainWindow->openOutputSettings(OutputSettingsDialog::File);
    d->jpgButton->setChecked(true);
    d->jpegQualityBox->setValue(150);  // held at 100
    d->watermarkCheck->setChecked(true);
    d->scalingCheck->setChecked(true);
    d->rleButton->setChecked(true);
    d->appendNumberToken();
    d->storeAndClose();
    const IniFile f = ini();
    // JPEG is stored as fr=2 with saveas=jpg. Quality 100 and GIF method 2 (RLE) are each written
    // to both their [compression] key and their [settings] key. stype=1 is the percent choice left
    // from the defaults.
    EXPECT_EQ(f.readInteger("format", "fr", 0), 2);
    EXPECT_EQ(f.readString("main", "saveas", ""), "jpg");
    EXPECT_EQ(f.readInteger("compression", "jpegquality", 0), 100);
    EXPECT_EQ(f.readInteger("settings", "jcq", 0), 100);
    EXPECT_EQ(f.readInteger("compression", "gifmethod", 0), 2);
    EXPECT_EQ(f.readInteger("settings", "gifcomp", 0), 2);
    EXPECT_EQ(f.readInteger("scaling", "stype", 0), 1);
    EXPECT_NE(f.readString("settings", "screensfilename", "").find("<%SSNUM>"), std::string::npos);
    // The main window took up the new values.
    EXPECT_TRUE(control<QCheckBox>("cbenablewatermark")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("cbenablescaling")->isChecked());
    // Keys of a section stand in the order they were written.
    const std::string text = settingsText();
    // Each key is searched for from where the previous one was found, so a key written out of
    // order is missed and the expectation fails. Once a find returns npos, every later find also
    // returns npos.
    std::size_t at = text.find("[watermark]");
    for (const char* key : {"imagefile=", "top=", "left=", "enable=", "transparent=", "direction=",
                            "htype=", "vtype="}) {
        const std::size_t next = text.find(key, at);
        EXPECT_NE(next, std::string::npos) << key;
        at = next;
    }
    at = text.find("[scaling]");
    for (const char* key : {"enable=", "width=", "height=", "stype="}) {
        const std::size_t next = text.find(key, at);
        EXPECT_NE(next, std::string::npos) << key;
        at = next;
    }
    // storeAndClose closes the dialog. Running the posted deletions destroys it, after which the
    // main window reports that no output dialog is open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(mainWindow->outputSettingsOpen());
}

TEST_F(SettingsDialogsTest, OutputSettingsWithNoFormatCheckedStoreNoFormat) {
    // fr=7 checks no format button, as the load test shows, so "Ok" must leave both the number and
    // the saveas name as they were.
    writeSettings("[format]\nfr=7\n[main]\nsaveas=gif\n");
    OutputSettingsDialog d(paths, nullptr);
    d.storeAndClose();
    EXPECT_EQ(ini().readInteger("format", "fr", 0), 7);
    EXPECT_EQ(ini().readString("main", "saveas", ""), "gif");
}

// A folder inside the program folder shows as a whole path and is stored relative to the
// program folder, so that a copy of the folder saves into its own.
TEST_F(SettingsDialogsTest, FolderInsideTheProgramFolderShowsWholeAndIsStoredRelative) {
    writeSettings("[main]\nsaveto=screens/\n");
    OutputSettingsDialog d(paths, nullptr);
    // A relative saveto is shown joined to the program folder.
    EXPECT_EQ(d.folderEdit->text().toStdString(), paths.programDir + "/screens/");
    // The folder is chosen without a trailing slash. It is stored relative to the program folder,
    // with the slash added.
    d.setChosenFolder(QString::fromStdString(paths.programDir + "/screens/shots"));
    d.storeAndClose();
    EXPECT_EQ(ini().readString("main", "saveto", ""), "screens/shots/");
}

TEST_F(SettingsDialogsTest, CancelWritesNothing) {
    writeSettings("[main]\nsaveto=/x/\n");
    start();
    // The whole file is captured before the dialogs open, so the final comparison catches any
    // write at all, including a reordered or rewritten file.
    const std::string started = settingsText();
    auto* out = mainWindow->openOutputSettings(0);
    out->folderEdit->setText("/elsewhere/");
    out->gifButton->setChecked(true);
    out->closeWithoutStoring();
    auto* general = mainWindow->openGeneralSettings(1);
    general->hotkeyBoxes[1]->setValue(24663);
    general->closeWithoutStoring();
    auto* input = mainWindow->openInputSettings();
    input->startXEdit->setText("5");
    // Closing from the title bar must also store nothing.
    input->close();  // the title bar
    EXPECT_EQ(settingsText(), started);
    // Hotkeys set aside while a box had the keyboard come back as they were.
    ASSERT_FALSE(bound.empty());
    EXPECT_EQ(bound.back(), bound.front());
}

TEST_F(SettingsDialogsTest, EnableRulesFollowTheirCheckBoxes) {
    OutputSettingsDialog d(paths, nullptr);
    // The widgets governed by the watermark check. Each must be enabled exactly when the check is
    // on.
    const std::vector<QWidget*> watermark{
        d.watermarkFileEdit, d.watermarkFileButton, d.watermarkXUnitList, d.watermarkYUnitList,
        d.watermarkXBox,     d.watermarkYBox,       d.transparentCheck,   d.watermarkCornerList};
    const std::vector<QWidget*> scaling{d.scaledWidthBox, d.scaledHeightBox, d.percentButton,
                                        d.pixelsButton};
    // Both states are checked, so a rule that only ever enables its widgets, or only ever disables
    // them, fails.
    for (bool on : {true, false}) {
        d.watermarkCheck->setChecked(on);
        d.scalingCheck->setChecked(on);
        for (QWidget* w : watermark) {
            EXPECT_EQ(w->isEnabled(), on) << w->objectName().toStdString();
        }
        for (QWidget* w : scaling) {
            EXPECT_EQ(w->isEnabled(), on) << w->objectName().toStdString();
        }
        // The governing check boxes stay enabled either way; otherwise a switched-off feature
        // could never be switched back on.
        EXPECT_TRUE(d.watermarkCheck->isEnabled());
        EXPECT_TRUE(d.scalingCheck->isEnabled());
    }
}

TEST_F(SettingsDialogsTest, TemplateButtonsAppendAndThePreviewExpands) {
    OutputSettingsDialog d(paths, nullptr);
    d.fileNameTemplateEdit->setText("shot");
    d.fileNameTemplateEdit->setCursorPosition(
        0);  // the token goes to the end wherever the caret is
    d.appendNumberToken();
    EXPECT_EQ(d.fileNameTemplateEdit->text(), "shot<%SSNUM>");
    // The preview shows the template with the number token replaced by a number. The pattern
    // accepts "shot" followed by 0 to 19.
    EXPECT_TRUE(QRegularExpression("^shot(1?[0-9])$").match(d.sampleLabel->text()).hasMatch())
        << d.sampleLabel->text().toStdString();
    d.fileNameTemplateEdit->setText("");
    d.appendDateToken();
    d.appendTimeToken();
    EXPECT_EQ(d.fileNameTemplateEdit->text(), "<%DATE><%TIME>");
    // The date token gives four digits, dash, two digits, dash, two digits. The time token follows
    // with no separator as two digits, dash, two digits, dash, two digits.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d\\d\\d-\\d\\d-\\d\\d$")
                    .match(d.sampleLabel->text())
                    .hasMatch())
        << d.sampleLabel->text().toStdString();
    // A trailing slash is added only when the chosen folder lacks one: "/tmp/shots" becomes
    // "/tmp/shots/", while "/" and "/a/" stay as they are.
    for (const auto& [chosen, shown] :
         {std::pair{"/tmp/shots", "/tmp/shots/"}, std::pair{"/", "/"}, std::pair{"/a/", "/a/"}}) {
        d.setChosenFolder(chosen);
        EXPECT_EQ(d.folderEdit->text(), shown);
    }
}

TEST_F(SettingsDialogsTest, OkWarnsOfAnUnusableFolderAndStillStores) {
    start();
    auto* d = mainWindow->openOutputSettings(0);
    d->folderEdit->setText(QString::fromStdString(dir.path() + "/missing/"));
    d->storeAndClose();
    // Exactly one warning is shown, and it names the missing folder. The store still goes ahead
    // afterwards.
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_TRUE(boxes.seen[0].text.contains("missing/")) << boxes.seen[0].text.toStdString();
    EXPECT_EQ(ini().readString("main", "saveto", ""), "missing/");  // in the program folder
}

// A number typed past a box's range becomes its end at once, never a number cut digit by digit.
TEST_F(SettingsDialogsTest, NumbersTypedPastTheRangeAreHeldAtItsEnd) {
    struct Case {
        const char* box;
        const char* typed;
        int value;
    };
    // Each case names a spin box, the digits typed into it after selecting all, and the value it
    // must end with. For example, "150" in the quality box gives 100 at once, not 15 or a value
    // cut down digit by digit.
    const Case cases[] = {
        {"sejpegq", "150", 100}, {"sejpegq", "99", 99},         {"setop", "250", 100},
        {"seleft", "1000", 100}, {"sesclwidth", "12345", 9999}, {"sesclheight", "99999", 9999},
    };
    // Scaling and the watermark are switched on, so their boxes are enabled and take the typed
    // keys.
    writeSettings("[scaling]\nenable=1\nstype=2\n[watermark]\nenable=1\n");
    start();
    OutputSettingsDialog* d = mainWindow->openOutputSettings(OutputSettingsDialog::File);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        auto* box = d->findChild<QSpinBox*>(c.box);
        ASSERT_NE(box, nullptr);
        box->setFocus();
        // Ctrl+A selects the current text, so the typed digits replace it rather than being added
        // to it.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, c.typed);
        EXPECT_EQ(box->value(), c.value);
        EXPECT_EQ(box->text(), QString::number(c.value));
    }
    // The second case left 99 in the quality box, and the slider follows the box.
    EXPECT_EQ(d->jpegQualitySlider->value(), 99);
    d->jpegQualityBox->setFocus();
    QTest::keyClick(d->jpegQualityBox, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(d->jpegQualityBox, "150");
    EXPECT_EQ(d->jpegQualitySlider->value(), 100);
    // Return triggers "Ok", which stores the dialog with the clamped values still in the boxes.
    QTest::keyClick(d->jpegQualityBox, Qt::Key_Return);  // "Ok"
    EXPECT_EQ(ini().readInteger("compression", "jpegquality", 0), 100);
    EXPECT_EQ(ini().readInteger("settings", "jcq", 0), 100);
    EXPECT_EQ(ini().readInteger("watermark", "top", 0), 100);
    EXPECT_EQ(ini().readInteger("scaling", "width", 0), 9999);
}

// A scaling that no capture can be scaled to is refused at "Ok" with the field and its range:
// the dialog stays open on the field and nothing is stored. Values that can work are stored.
TEST_F(SettingsDialogsTest, OutputSettingsRefuseScalingNoCaptureCanHave) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    // The screen's size in device pixels: its geometry times the device pixel ratio. The percent
    // refusal must name this size.
    const QSize size = primary->geometry().size() * primary->devicePixelRatio();
    const QString screenText =
        QStringLiteral("the whole screen (%1 x %2)").arg(size.width()).arg(size.height());
    struct Case {
        bool enabled;
        bool pixels;
        int width, height;
        QString message;  // empty: stored
        const char* field;
    };
    // Each case gives: scaling on or off, pixels or percent, width, height, the message the
    // refusal must start with, and the field that must get the focus. For example, 9999 x 9999
    // pixels is 99,980,001 pixels and is stored. 9999 percent of both sides is refused. With
    // scaling off, 0 x 0 is never checked.
    const Case cases[] = {
        {true, true, 0, 90, "Width must be from 1 to 9999 with a height of 90", "sesclwidth"},
        {true, false, 100, 0, "Height must be from 1 to 9999 percent", "sesclheight"},
        {true, false, 9999, 9999, "Height must be from 1 to ", "sesclheight"},
        {false, true, 0, 0, "", nullptr},  // not used while scaling is off
        {true, true, 9999, 9999, "", nullptr},
        {true, false, 1, 1, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // A stored width of 50 differs from every case's width, so reading c.width back proves the
        // store happened.
        writeSettings("[scaling]\nwidth=50\n");
        boxes.seen.clear();
        start();
        OutputSettingsDialog* d = mainWindow->openOutputSettings(OutputSettingsDialog::File);
        d->scalingCheck->setChecked(c.enabled);
        (c.pixels ? d->pixelsButton : d->percentButton)->setChecked(true);
        d->scaledWidthBox->setValue(c.width);
        d->scaledHeightBox->setValue(c.height);
        // Taken after the dialog's edits but before "Ok", so a refusal must leave the file exactly
        // as it was.
        const std::string before = settingsText();
        d->storeAndClose();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(boxes.seen.empty());
            EXPECT_EQ(ini().readInteger("scaling", "width", -1), c.width);
            EXPECT_FALSE(d->isVisible());
        } else {
            ASSERT_EQ(boxes.seen.size(), 1u);
            EXPECT_TRUE(boxes.seen[0].text.startsWith(c.message))
                << boxes.seen[0].text.toStdString();
            EXPECT_EQ(settingsText(), before);
            EXPECT_TRUE(d->isVisible());
            // A refusal switches the dialog to the Scaling page and puts the focus on the field at
            // fault.
            EXPECT_EQ(d->pages()->currentIndex(), OutputSettingsDialog::Scaling);
            EXPECT_EQ(d->focusWidget(), d->findChild<QWidget*>(c.field));
        }
        mainWindow.reset();
    }
    // Percentages are held to what the screen scaled so can hold.
    writeSettings("");
    start();
    OutputSettingsDialog* d = mainWindow->openOutputSettings(OutputSettingsDialog::File);
    d->scalingCheck->setChecked(true);
    d->scaledWidthBox->setValue(9999);
    d->scaledHeightBox->setValue(9999);
    d->storeAndClose();
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_TRUE(boxes.seen[0].text.contains(screenText)) << boxes.seen[0].text.toStdString();
}

TEST_F(SettingsDialogsTest, OutputFolderIsStoredWithItsSlashAndAnEmptyOneIsNamed) {
    const QString existing = QString::fromStdString(dir.path() + "/shots");
    // The folder is created, so the first two cases exist and raise no warning.
    QDir().mkpath(existing);
    struct Case {
        QString typed;
        QString stored;
        QString warning;  // empty: none
    };
    // Each case gives the typed text, the stored value and the exact warning. An existing folder
    // is stored relative, with a slash added. A missing folder is stored relative and as typed,
    // with no slash added, and a warning. An empty name stores "screens/" and warns.
    const Case cases[] = {
        // Folders inside the program folder are stored relative to it.
        {existing, "shots/", ""},
        {existing + "/", "shots/", ""},
        {existing + "/missing", "shots/missing",
         "The folder " + existing +
             "/missing does not exist. Captures are saved in the "
             "screens folder until it can be used."},
        {"", "screens/", "The folder name is empty. Captures are saved in the screens folder."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        boxes.seen.clear();
        start();
        OutputSettingsDialog* d = mainWindow->openOutputSettings(OutputSettingsDialog::File);
        d->folderEdit->setText(c.typed);
        d->storeAndClose();
        EXPECT_EQ(QString::fromStdString(ini().readString("main", "saveto", "")), c.stored);
        if (c.warning.isEmpty()) {
            EXPECT_TRUE(boxes.seen.empty());
        } else {
            ASSERT_EQ(boxes.seen.size(), 1u);
            EXPECT_EQ(boxes.seen[0].text, c.warning);
        }
        mainWindow.reset();
    }
}

// A fixed region without area, or larger than a capture can hold, is refused at "Ok" with the
// field and its range; the dialog stays open on the field and nothing is stored.
TEST_F(SettingsDialogsTest, InputSettingsRefuseRegionsNoCaptureCanHave) {
    struct Case {
        const char* width;
        const char* height;
        const char* message;  // empty: stored
        const char* field;
    };
    // The limits come from a cap of 536870912 pixels per capture. With a height of 300, width may
    // reach 536870912 / 300 = 1789569.7, which rounds down to 1789569. With a width of 400, height
    // may reach 1342177. With a width of 30000, height may reach 17895. 23170 x 23170 = 536848900
    // stays under the cap and is stored. When both sides are at fault, as in -1 x 0, only the
    // width is named, and no height is attached.
    const Case cases[] = {
        {"0", "300", "Width must be from 1 to 1789569 with a height of 300", "txwidth"},
        {"400", "-5", "Height must be from 1 to 1342177 with a width of 400", "txheight"},
        {"-1", "0", "Width must be from 1 to 536870912", "txwidth"},
        {"30000", "30000",
         "Height must be from 1 to 17895 with a width of 30000: a capture holds at most "
         "536870912 pixels",
         "txheight"},
        {"600000000", "1",
         "Width must be from 1 to 536870912 with a height of 1: a capture holds at most "
         "536870912 pixels",
         "txwidth"},
        {"23170", "23170", "", nullptr},
        {"1", "1", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height);
        writeSettings("[settings]\nwct=4\n");
        boxes.seen.clear();
        start();
        FixedRegionSettingsDialog* d = mainWindow->openInputSettings();
        d->pages()->setCurrentIndex(FixedRegionSettingsDialog::GeneralOptions);
        d->widthEdit->setText(c.width);
        d->heightEdit->setText(c.height);
        const std::string before = settingsText();
        d->storeAndClose();
        // An empty message string marks a case that must be stored.
        if (*c.message == 0) {
            EXPECT_TRUE(boxes.seen.empty());
            // The sizes are stored exactly as typed.
            EXPECT_EQ(ini().readString("settings", "rwidth", ""), c.width);
            EXPECT_EQ(ini().readString("settings", "rheight", ""), c.height);
        } else {
            ASSERT_EQ(boxes.seen.size(), 1u);
            EXPECT_EQ(boxes.seen[0].text.toStdString(), c.message);
            EXPECT_EQ(settingsText(), before);
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(d->pages()->currentIndex(), FixedRegionSettingsDialog::FixedRegionOptions);
            EXPECT_EQ(d->focusWidget(), d->findChild<QWidget*>(c.field));
        }
        mainWindow.reset();
    }
}

TEST_F(SettingsDialogsTest, InputSettingsLoadStoreAndPick) {
    // No settings.ini: the initial values.
    {
        FixedRegionSettingsDialog d(paths.settingsFile(), nullptr, nullptr);
        EXPECT_EQ(d.startXEdit->text(), "100");
        EXPECT_EQ(d.startYEdit->text(), "100");
        // The region and the hint the program uses while the keys are missing.
        EXPECT_EQ(d.widthEdit->text(), "400");
        EXPECT_EQ(d.heightEdit->text(), "300");
        // The colour captures use while the key is missing: black, and "Ok" keeps it.
        EXPECT_EQ(d.backgroundColorBox->colorValue(), 0);
        EXPECT_TRUE(d.showHintCheck->isChecked());
        bool labelled = false;
        for (QLabel* label : d.findChildren<QLabel*>()) {
            labelled |= label->text() == "Non-rectangular areas background color";
        }
        EXPECT_TRUE(labelled);
        d.storeAndClose();
        EXPECT_EQ(ini().readString("general", "screenbgcolor", ""), "0");
    }
    // starty is not a number, so its box falls back to the initial value. screenbgcolor=255 is
    // red, because the colour value's low byte is red, as the ColorBox test shows.
    writeSettings("[general]\nshowhint=0\nscreenbgcolor=255\n[settings]\nstartx=7\nstarty=junk\n");
    int picks = 0;
    // The picker returns a region the first time and nothing afterwards, which stands for a
    // cancelled pick.
    FixedRegionSettingsDialog d(paths.settingsFile(), nullptr, [&]() -> std::optional<Rect> {
        return ++picks == 1 ? std::optional<Rect>(Rect{10, 20, 110, 70}) : std::nullopt;
    });
    EXPECT_FALSE(d.showHintCheck->isChecked());
    EXPECT_EQ(d.backgroundColorBox->color(), QColor(Qt::red));
    EXPECT_EQ(d.startXEdit->text(), "7");
    EXPECT_EQ(d.startYEdit->text(), "100");  // not a number: the initial value
    const std::string before = settingsText();
    d.selectAreaLink->click();
    // The region's first corner becomes the start, and the size is the difference between its
    // corners: 110 - 10 = 100 wide and 70 - 20 = 50 high.
    EXPECT_EQ(d.startXEdit->text(), "10");
    EXPECT_EQ(d.startYEdit->text(), "20");
    EXPECT_EQ(d.widthEdit->text(), "100");
    EXPECT_EQ(d.heightEdit->text(), "50");
    d.selectAreaLink->click();  // cancelled: unchanged
    EXPECT_EQ(d.widthEdit->text(), "100");
    // Picking fills the boxes but writes nothing until "Ok".
    EXPECT_EQ(settingsText(), before);

    // An incomplete number is refused with the box named, and nothing is written.
    d.heightEdit->setText("-");
    d.storeAndClose();
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, "Height must be a whole number");
    EXPECT_EQ(settingsText(), before);
    d.heightEdit->setText("50");
    d.backgroundColorBox->setColorValue(0x00FF00);
    d.storeAndClose();
    const IniFile f = ini();
    EXPECT_EQ(f.readString("settings", "startx", ""), "10");
    EXPECT_EQ(f.readString("settings", "rheight", ""), "50");
    EXPECT_EQ(f.readInteger("general", "screenbgcolor", 0), 0x00FF00);
    // showhint was stored as false, following the check box loaded as off.
    EXPECT_FALSE(f.readBool("general", "showhint", true));
}

TEST_F(SettingsDialogsTest, GeneralSettingsLoadStoreAndRebind) {
    start();
    {
        // Nothing stored for the dialog's keys: the hotkeys the main window binds then (not
        // one key for all nine); "Use Skins" off.
        std::filesystem::remove(paths.settingsFile());
        GeneralSettingsDialog d(paths.settingsFile(), nullptr, {"b", "a"}, nullptr);
        // The nine distinct values bound when nothing is stored. The first is F9 (120). Each of
        // the others is Ctrl+Shift with a letter; for example, 24646 is Ctrl+Shift+F.
        const std::uint32_t inEffect[] = {120,   24646, 24641, 24658, 24645,
                                          24660, 24648, 24655, 24647};
        for (std::size_t row = 0; row < 9; ++row) {
            EXPECT_EQ(d.hotkeyBoxes[row]->value(), inEffect[row]) << row;
            EXPECT_TRUE(d.hotkeyBoxes[row]->conflict().isEmpty()) << row;
        }
        EXPECT_FALSE(d.useSkinsCheck->isChecked());
        EXPECT_TRUE(d.autostartCheck->isChecked());
        EXPECT_TRUE(d.hideWhileCapturingCheck->isChecked());
        EXPECT_FALSE(d.startMinimizedCheck->isChecked());
        EXPECT_EQ(d.skinList->currentText(), "macos");
        d.storeAndClose();
        // "Ok" writes the defaults out, so they are stored explicitly from then on.
        EXPECT_EQ(ini().readInteger("main", "sshk", 0), 120);
        EXPECT_EQ(ini().readInteger("hotkeys", "freehand", 0), 24648);
    }
    writeSettings(
        "[main]\nsshk=120\nskin=MySkin\nrunmm=1\n[hotkeys]\nfullscreen=24646\n"
        "freehand=24648\nobject=24655\n[general]\nuseskins=1\n");
    // The main window is rebuilt, and the list of bindings is cleared, so bound holds only this
    // start's binding and the rebinding after "Ok".
    mainWindow.reset();
    bound.clear();
    start();
    auto* d = mainWindow->openGeneralSettings(1);
    EXPECT_EQ(d->hotkeyBoxes[0]->value(), 120u);
    EXPECT_EQ(d->hotkeyBoxes[1]->value(), 24646u);
    EXPECT_EQ(d->hotkeyBoxes[6]->value(), 24648u);  // the freehand box
    EXPECT_EQ(d->hotkeyBoxes[7]->value(), 24655u);  // the object box
    EXPECT_EQ(d->skinList->currentText(), "MySkin");
    EXPECT_TRUE(d->useSkinsCheck->isChecked() && d->startMinimizedCheck->isChecked());
    // Ctrl+Shift+W pressed in the whole-screen box.
    d->hotkeyBoxes[1]->setFocus();
    QTest::keyClick(d->hotkeyBoxes[1], Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    // Ctrl+Shift+W is 24663, which is 0x6057: 0x4000 for Ctrl, 0x2000 for Shift, and 0x57 for the
    // key.
    EXPECT_EQ(d->hotkeyBoxes[1]->value(), 24663u);
    d->skinList->setEditText("Fusion");
    d->storeAndClose();
    EXPECT_EQ(ini().readInteger("hotkeys", "fullscreen", 0), 24663);
    EXPECT_EQ(ini().readString("main", "skin", ""), "Fusion");
    // The start and the rebinding after "Ok" each add one entry, and the last entry carries the
    // new whole-screen key.
    ASSERT_GE(bound.size(), 2u);
    EXPECT_EQ(bound.back()[1], 24663u);
    EXPECT_EQ(bound.back()[8], 24648u);  // slot 8 is the freehand region
    EXPECT_EQ(mainWindow->skins().appliedSkin(), "Fusion");
}

TEST_F(SettingsDialogsTest, HotkeyBoxesNameTheirConflicts) {
    std::vector<std::uint32_t> asked;
    writeSettings(
        "[main]\nsshk=120\n[hotkeys]\nfullscreen=121\nactivewindow=122\nrectangle=123\n"
        "ellipse=124\nroundedrect=125\nobject=126\nfixedrect=127\nfreehand=128\n");
    // The checker records every value it is asked about and reports only 125 as held by another
    // program.
    GeneralSettingsDialog d(paths.settingsFile(), nullptr, {}, [&](std::uint32_t v) {
        asked.push_back(v);
        return v == 125;  // F14 is held by another program
    });
    for (std::size_t row = 0; row < 9; ++row) {
        // Only row 5, the row that holds 125, reports a conflict when the dialog opens.
        EXPECT_EQ(d.hotkeyBoxes[row]->conflict().isEmpty(), row != 5) << row;
    }
    EXPECT_EQ(d.hotkeyBoxes[5]->conflict(), "Another program holds this hotkey");
    // Giving row 2 the value of row 0 makes each of the two boxes name the other's action in its
    // conflict.
    d.hotkeyBoxes[2]->setValue(120);
    EXPECT_EQ(d.hotkeyBoxes[0]->conflict(),
              "This hotkey is also set for \"Capture active window\"");
    EXPECT_EQ(d.hotkeyBoxes[2]->conflict(),
              "This hotkey is also set for \"Capture with your settings\"");
    // Cleared, a box holds 0 and conflicts with nothing.
    d.hotkeyBoxes[2]->setFocus();
    // Backspace clears the box to 0, which removes both conflicts.
    QTest::keyClick(d.hotkeyBoxes[2], Qt::Key_Backspace);
    EXPECT_EQ(d.hotkeyBoxes[2]->value(), 0u);
    EXPECT_TRUE(d.hotkeyBoxes[0]->conflict().isEmpty());
    EXPECT_TRUE(d.hotkeyBoxes[2]->conflict().isEmpty());
    // A cleared value is never passed to the checker.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), 0u), 0);
}

// While a hotkey box has the focus it holds the keyboard: the window manager's combinations and
// those other programs have bound reach the box.
TEST_F(SettingsDialogsTest, AHotkeyBoxHoldsTheKeyboardWhileItHasTheFocus) {
    start();
    GeneralSettingsDialog* d = mainWindow->openGeneralSettings(GeneralSettingsDialog::Hotkeys);
    // The grab starts only once the dialog is the active window, so the test waits for that first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    EXPECT_EQ(QWidget::keyboardGrabber(), d->hotkeyBoxes[0]);
    // Tab moves the focus, and the grab moves to the next box with it.
    QTest::keyClick(d->hotkeyBoxes[0], Qt::Key_Tab);
    EXPECT_EQ(QWidget::keyboardGrabber(), d->hotkeyBoxes[1]);
    // While the box holds the keyboard, Alt+F4 is recorded as the box's text and does not close
    // the dialog.
    QTest::keyClick(d->hotkeyBoxes[1], Qt::Key_F4, Qt::AltModifier);
    EXPECT_EQ(d->hotkeyBoxes[1]->text(), "Alt+F4");
    EXPECT_TRUE(d->isVisible());
    // Moving the focus to a control that is not a hotkey box releases the grab.
    d->findChild<QWidget*>("cbskin")->setFocus();
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    d->hotkeyBoxes[2]->setFocus();
    // Closing while a hotkey box has the focus also releases the grab.
    d->close();
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
}

// After "Ok" the hotkeys that could not be bound are named at once, in the message of the
// start; the other dialogs, which change no hotkey, say nothing of them.
TEST_F(SettingsDialogsTest, OkInGeneralSettingsNamesTheHotkeysThatCouldNotBeBound) {
    writeSettings("[main]\nsshk=65656\n[hotkeys]\nfullscreen=24646\n");
    auto s = services();
    s.refusedHotkeySlots = [] { return std::vector<std::size_t>{0, 1}; };
    mainWindow = std::make_unique<MainWindow>(s);
    mainWindow->controller().start();
    GeneralSettingsDialog* d = mainWindow->openGeneralSettings(GeneralSettingsDialog::Hotkeys);
    EXPECT_EQ(d->hotkeyBoxes[0]->text(), "Win+F9");
    d->storeAndClose();
    auto* box = mainWindow->findChild<QMessageBox*>("refusedHotkeys");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(
        box->text().contains("Capture with your settings (Win+F9)\n"
                             "Capture whole screen (Ctrl+Shift+F)"))
        << box->text().toStdString();
    // The message is deleted, so the lookups below can only find a message the other dialogs
    // raise.
    delete box;
    mainWindow->openInputSettings()->storeAndClose();
    mainWindow->openOutputSettings(OutputSettingsDialog::File)->storeAndClose();
    EXPECT_EQ(mainWindow->findChild<QMessageBox*>("refusedHotkeys"), nullptr);
}

TEST_F(SettingsDialogsTest, StartUpNamesEveryRefusedHotkeyInOneMessage) {
    writeSettings("[hotkeys]\nfullscreen=24646\nfreehand=24648\n");
    // Slots 1 and 8 are refused; both go in one message, and a hotkey that was not refused stays
    // out of it.
    auto* box = startRefused({1, 8});
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains("Capture whole screen (Ctrl+Shift+F)"));
    EXPECT_TRUE(box->text().contains("Capture freehand region (Ctrl+Shift+H)"));
    EXPECT_FALSE(box->text().contains("Capture object"));
}

// Where the desktop lets no program bind hotkeys, the hotkey page and the start-up message say
// how to bind captures in the desktop instead; elsewhere neither mentions it.
TEST_F(SettingsDialogsTest, HotkeyHintShowsOnlyWhereTheDesktopBindsTheKeys) {
    const std::string hint = "bindsym Print exec pelko --capture screen";
    // The test runs once with a hint and once without. The label shows the given hint, and it is
    // visible only when the hint is not empty.
    for (const std::string& given : {hint, std::string()}) {
        SCOPED_TRACE(given);
        writeSettings("[hotkeys]\nfullscreen=24646\n");
        auto* box = startRefused({1}, given);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text().contains(QString::fromStdString(hint)), !given.empty());
        auto* d = mainWindow->openGeneralSettings(1);
        // isVisible is true only while the window is shown too, so the dialog is shown before the
        // label is checked.
        d->show();
        EXPECT_EQ(d->hotkeyHintLabel->isVisible(), !given.empty());
        EXPECT_EQ(d->hotkeyHintLabel->text().toStdString(), given);
        d->close();
        mainWindow.reset();
    }
}

// The advice to bind the captures in the desktop comes at one start only; a real conflict of
// hotkeys is reported at every start, and a refused hotkey's shortcut leaves the tray menu.
TEST_F(SettingsDialogsTest, BindingAdviceComesOnceButConflictsStay) {
    writeSettings("[hotkeys]\nfullscreen=24646\n");
    const std::string hint = "bindsym Print exec pelko --capture screen";
    // The first start with a hint shows the advice alone and clears shortcuts/bindinghint, so the
    // advice is not given again.
    QMessageBox* box = startRefused({1}, hint);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text().toStdString(), hint);
    EXPECT_EQ(mainWindow->findChild<QMessageBox*>("refusedHotkeys"), nullptr);
    EXPECT_FALSE(IniFile(paths.settingsFile()).readBool("shortcuts", "bindinghint", true));
    // The next start with the same hint finds the flag cleared and shows no message of either
    // kind.
    EXPECT_EQ(startRefused({1}, hint), nullptr);
    for (int start = 0; start < 2; ++start) {
        // Without a hint, the refusal is a conflict, and it is reported at each of the two starts.
        box = startRefused({1});  // a hotkey another program holds
        ASSERT_NE(box, nullptr) << start;
        EXPECT_TRUE(box->text().contains("Capture whole screen (Ctrl+Shift+F)"));
    }
    auto* menu = mainWindow->findChild<QMenu*>("trpopupmenu");
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* a : menu->actions()) {
        texts << a->text();
    }
    // The tray menu keeps the "Whole screen" action but drops the refused shortcut from its text.
    EXPECT_TRUE(texts.contains(QStringLiteral("Whole screen"))) << texts.join('|').toStdString();
    EXPECT_FALSE(texts.join('|').contains(QStringLiteral("Ctrl+Shift+F")));
}

TEST(HotkeyBox, KeysBecomeValues) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::uint32_t value;
    };
    // The value is the key's code in the low byte plus a bit for each modifier. For example, Alt+A
    // = 32833 = 0x8041: 0x8000 for Alt and 0x41 for A. Ctrl+5 = 0x4035, and F9 alone = 120 = 0x78.
    const Case cases[] = {
        {Qt::Key_A, Qt::AltModifier, 32833},
        {Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier, 24646},
        {Qt::Key_F9, Qt::NoModifier, 120},
        {Qt::Key_5, Qt::ControlModifier, 0x4035},
        {Qt::Key_Print, Qt::NoModifier, 0x2C},
    };
    for (const Case& c : cases) {
        HotkeyBox box;
        QTest::keyClick(&box, c.key, c.mods);
        EXPECT_EQ(box.value(), c.value) << c.key;
    }
    HotkeyBox box;
    box.setValue(0x10078);  // the Win bit comes from settings.ini only
    EXPECT_EQ(box.text(), "Win+F9");
    box.setValue(24646);
    EXPECT_EQ(box.text(), "Ctrl+Shift+F");
    QTest::keyClick(&box, Qt::Key_Shift, Qt::ShiftModifier);  // a modifier alone changes nothing
    EXPECT_EQ(box.value(), 24646u);
    // Delete clears the box to 0, just as Backspace does.
    QTest::keyClick(&box, Qt::Key_Delete);
    EXPECT_EQ(box.value(), 0u);
}

// Presses as the X server reports them on a US keyboard: the keycode, the keysym the press
// produced, and Qt's key, which is the character (Shift+2 is "@"). The box takes the key.
TEST(HotkeyBox, TheKeyCountsNotTheCharacterModifiersMake) {
    // The keysyms of each key used, column by column, as the US layout maps them.
    const std::map<std::uint32_t, std::vector<std::uint32_t>> usKeyboard{
        {10, {0x31, 0x21}},     {11, {0x32, 0x40}},
        {20, {0x2D, 0x5F}},     {38, {0x61, 0x41}},
        {47, {0x3B, 0x3A}},     {59, {0x2C, 0x3C}},
        {70, {0xFFC1}},         {87, {0xFF9C, 0xFFB1}},
        {84, {0xFF9D, 0xFFB5}}, {94, {0x3C, 0x3E, 0x7C, 0xA6}},
    };
    // Returns a keycode's keysyms, column by column. An unknown keycode gives an empty list.
    const auto keySymbols = [&](std::uint32_t keycode) {
        auto it = usKeyboard.find(keycode);
        return it == usKeyboard.end() ? std::vector<std::uint32_t>{} : it->second;
    };
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    struct Case {
        const char* what;
        int qtKey;
        Qt::KeyboardModifiers mods;
        std::uint32_t keycode, keysym;
        std::uint32_t value;
        // Without the layout, the box sees only the produced keysym. Cases marked as needing the
        // mapping are checked only when the layout is given.
        bool needsMapping;  // the produced keysym alone names another key or none
    };
    const Case cases[] = {
        {"Ctrl+Shift+2", Qt::Key_At, ctrlShift, 11, 0x40, 0x6032, true},
        {"Ctrl+Shift+1", Qt::Key_Exclam, ctrlShift, 10, 0x21, 0x6031, true},
        {"Ctrl+Shift+minus", Qt::Key_Underscore, ctrlShift, 20, 0x5F, 0x60BD, true},
        {"Ctrl+Shift+comma", Qt::Key_Less, ctrlShift, 59, 0x3C, 0x60BC, true},
        {"Ctrl+Shift+< of 102 keys", Qt::Key_Greater, ctrlShift, 94, 0x3E, 0x60E2, true},
        {"Ctrl+Alt+semicolon", Qt::Key_Semicolon, ctrlAlt, 47, 0x3B, 0xC0BA, false},
        {"Ctrl+Alt+KP_1, NumLock off", Qt::Key_End, ctrlAlt | Qt::KeypadModifier, 87, 0xFF9C,
         0xC061, true},
        {"Ctrl+Alt+KP_1, NumLock on", Qt::Key_1, ctrlAlt | Qt::KeypadModifier, 87, 0xFFB1, 0xC061,
         false},
        {"Ctrl+KP_5, NumLock on", Qt::Key_5, Qt::ControlModifier | Qt::KeypadModifier, 84, 0xFFB5,
         0x4065, false},
        {"Ctrl+A, Caps Lock on", Qt::Key_A, Qt::ControlModifier, 38, 0x41, 0x4041, false},
        {"Alt+F4", Qt::Key_F4, Qt::AltModifier, 70, 0xFFC1, 0x8073, false},
    };
    // Every case is run with the layout and again without it. This shows that keys whose produced
    // keysym already names the key do not depend on the mapping.
    for (bool mapped : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (mapped ? "" : ", mapping unknown"));
            HotkeyBox box;
            if (mapped) {
                box.setKeySymbols(keySymbols);
            }
            // The keycode goes in as the native scan code and the produced keysym as the native
            // virtual key, with no native modifiers. For Ctrl+Shift+2, the value 0x6032 takes its
            // low byte from the first keysym listed for keycode 11, not from the produced 0x40.
            QKeyEvent press(QEvent::KeyPress, c.qtKey, c.mods, c.keycode, c.keysym, 0);
            QCoreApplication::sendEvent(&box, &press);
            if (mapped || !c.needsMapping) {
                EXPECT_EQ(box.value(), c.value);
            }
        }
    }
}

TEST(ColorBox, HoldsWindowsColorValues) {
    ColorBox box;
    // An empty box reads as white.
    EXPECT_EQ(box.colorValue(), 0xFFFFFF);  // automatic: white
    const std::pair<std::int32_t, QColor> cases[] = {
        {0x0000FF, QColor(255, 0, 0)},                  // red is 0x00BBGGRR = 0x0000FF
        {0xFF0000, QColor(0, 0, 255)},                  // blue
        {0x123456, QColor(0x56, 0x34, 0x12)},           // not listed: gets its own entry
        {std::int32_t(0xFF00FF00), QColor(0, 255, 0)},  // bits above the colour dropped
    };
    for (const auto& [value, color] : cases) {
        // Setting the same value twice must add at most one entry. A listed colour adds none, and
        // an unlisted colour adds one the first time only.
        const int before = box.count();
        box.setColorValue(value);
        EXPECT_EQ(box.color(), color) << value;
        // Only the low 24 bits are kept, so 0xFF00FF00 reads back as 0x00FF00.
        EXPECT_EQ(box.colorValue(), value & 0xFFFFFF);
        box.setColorValue(value);
        EXPECT_LE(box.count(), before + 1);
    }
    // Added colours go before the last entry, so "Other..." stays at the end.
    EXPECT_EQ(box.itemText(box.count() - 1), "Other...");
}

}  // namespace
}  // namespace pelko::test
