// The settings flow of the main window: load at start, save on every change, the reset.
#include <QMenu>

#include "shell_fixture.h"

namespace pelko::test {
namespace {

// The thirteen keys saveSettingsFile writes, as section/key.
const std::pair<const char*, const char*> kSavedKeys[] = {
    {"main", "sshk"},
    {"settings", "wct"},
    {"main", "language"},
    {"main", "skin"},
    {"watermark", "enable"},
    {"main", "ssreccursor"},
    {"settings", "saveac"},
    {"settings", "clipboardac"},
    {"settings", "paintac"},
    {"rightaftercapture", "ftpac"},
    {"rightaftercapture", "email"},
    {"general", "openeditor"},
    {"scaling", "enable"},
};

// The file's keys are each checked below against their control. Keys it leaves out keep their
// defaults: ftpac is absent, so mnftp is expected unchecked.
TEST_F(ShellTest, StartLoadsTheControlsAndBindsTheHotkeys) {
    writeSettings(
        "[main]\nssreccursor=1\nrunww=0\n[watermark]\nenable=1\n[general]\nopeneditor=0\n"
        "[scaling]\nenable=1\n[settings]\nsaveac=0\nclipboardac=1\npaintac=1\nwct=4\n"
        "[rightaftercapture]\nemail=1\n[hotkeys]\nrectangle=24646\n");
    start();
    EXPECT_TRUE(control<QCheckBox>("ssreccursor")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("cbenablewatermark")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("cbopenineditor")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("cbenablescaling")->isChecked());
    EXPECT_FALSE(action("mnsave")->isChecked());
    EXPECT_TRUE(action("mnclipboard")->isChecked());
    EXPECT_TRUE(action("mnpaint")->isChecked());
    EXPECT_FALSE(action("mnftp")->isChecked());
    EXPECT_TRUE(action("mnemail")->isChecked());
    // The caption lists only the checked outputs, in menu order. saveac=0 and ftpac is absent,
    // while clipboardac, paintac and email are 1, so it reads Clipboard, Editor, Email; Editor is
    // the caption of mnpaint.
    EXPECT_EQ(control<QPushButton>("btnafter")->text(), "Clipboard, Editor, Email");
    // wct=4 selects mnq7 because that item carries the tag 4 in the input menu, not because of its
    // name.
    EXPECT_TRUE(action("mnq7")->isChecked());
    EXPECT_EQ(control<QPushButton>("btninput")->text(), "Fixed Region");
    EXPECT_EQ(mainWindow->controller().settings().currentMode, 4);
    // A single recorded start-up value, false, is expected to follow from runww=0.
    EXPECT_EQ(startup, std::vector<bool>{false});
    // Start binds the hotkeys exactly once. The first value, 120, matches the sshk that a save
    // writes when the file has none (see the toggle test); the file's rectangle value 24646 must
    // appear among the slots.
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_EQ(bound[0], (std::array<std::uint32_t, 9>{120, 24646, 24641, 24646, 24645, 24660, 24655,
                                                      24647, 24648}));
}

// With no settings file the mode is 0. No input item carries the tag 0 (the tags run 1 to 8), so
// no item is checked and the button keeps its placeholder caption.
TEST_F(ShellTest, StartWithoutSettingsLeavesTheInputMenuUnchecked) {
    start();
    EXPECT_EQ(mainWindow->controller().settings().currentMode, 0);
    for (const char* item : {"mnq1", "mnq2", "mnq3", "mnq4", "mnq5", "mnq6", "mnq7", "mnq8"}) {
        EXPECT_FALSE(action(item)->isChecked()) << item;
    }
    EXPECT_EQ(control<QPushButton>("btninput")->text(), "Input");
    // A first start saves to files, so the first hotkey press leaves a picture behind.
    EXPECT_TRUE(action("mnsave")->isChecked());
    EXPECT_EQ(control<QPushButton>("btnafter")->text(), "File");
}

// wct=9 is kept as the mode as read. No menu tag matches it, so nothing is checked and the caption
// is not replaced.
TEST_F(ShellTest, KindOutsideTheMenuLeavesMenuAndButtonAsTheyAre) {
    writeSettings("[settings]\nwct=9\n");
    start();
    EXPECT_EQ(mainWindow->controller().settings().currentMode, 9);
    EXPECT_EQ(control<QPushButton>("btninput")->text(), "Input");
    for (QAction* item : control<QMenu>("menuinput")->actions()) {
        EXPECT_FALSE(item->isChecked()) << item->objectName().toStdString();
    }
}

// Only saveto and screensfilename may be added by the start. Any other of the thirteen keys in the
// file would mean that a check box set during loading triggered a save.
TEST_F(ShellTest, StartWritesNothingButTheFolderAndTemplateRepairs) {
    // The check boxes change while the file is read; none of that may be saved.
    writeSettings("[main]\nssreccursor=1\n[watermark]\nenable=1\n[settings]\nsaveac=1\n");
    start();
    IniFile f = ini();
    EXPECT_TRUE(f.valueExists("main", "saveto"));
    EXPECT_TRUE(f.valueExists("settings", "screensfilename"));
    for (const auto& [section, key] : kSavedKeys) {
        // True for exactly the three keys the file supplied: main/ssreccursor, watermark/enable
        // and settings/saveac.
        const bool wasThere = std::string_view(key) == "ssreccursor" ||
                              std::string_view(section) == "watermark" ||
                              std::string_view(key) == "saveac";
        EXPECT_EQ(f.valueExists(section, key), wasThere) << section << "/" << key;
    }
}

// One click saves every key, not only the changed one. The other values show the first-start
// defaults: mode 0 (no input kind chosen), saving to files on and clipboard off.
TEST_F(ShellTest, TogglingACheckBoxWritesAllThirteenKeys) {
    start();
    control<QCheckBox>("ssreccursor")->click();
    IniFile f = ini();
    for (const auto& [section, key] : kSavedKeys) {
        EXPECT_TRUE(f.valueExists(section, key)) << section << "/" << key;
    }
    EXPECT_EQ(f.readString("main", "ssreccursor", ""), "1");
    EXPECT_EQ(f.readString("main", "sshk", ""), "120");
    EXPECT_EQ(f.readString("main", "skin", ""), "macos");
    EXPECT_EQ(f.readString("settings", "wct", ""), "0");
    EXPECT_EQ(f.readString("settings", "saveac", ""), "1");
    EXPECT_EQ(f.readString("settings", "clipboardac", ""), "0");
}

// All four boxes start unchecked, because there is no settings file. The second click brings each
// box back, so the next case starts from the same state.
TEST_F(ShellTest, EachCheckBoxWritesItsOwnKey) {
    const struct {
        const char* box;
        const char* section;
        const char* key;
    } cases[] = {
        {"ssreccursor", "main", "ssreccursor"},
        {"cbenablewatermark", "watermark", "enable"},
        {"cbopenineditor", "general", "openeditor"},
        {"cbenablescaling", "scaling", "enable"},
    };
    start();
    for (const auto& c : cases) {
        control<QCheckBox>(c.box)->click();
        EXPECT_EQ(ini().readString(c.section, c.key, ""), "1") << c.box;
        control<QCheckBox>(c.box)->click();
        EXPECT_EQ(ini().readString(c.section, c.key, ""), "0") << c.box;
    }
}

// mnq5 carries the tag 7, so the mode comes from the item's tag and not from its name. Each
// trigger saves at once, and the exclusive group unchecks mnq5 when mnq2 is chosen.
TEST_F(ShellTest, ChoosingAnInputKindSetsTheModeAndSavesAtOnce) {
    start();
    action("mnq5")->trigger();  // "Rounded corners area"
    EXPECT_EQ(mainWindow->controller().settings().currentMode, 7);
    EXPECT_EQ(control<QPushButton>("btninput")->text(), "Rounded corners area");
    EXPECT_EQ(ini().readString("settings", "wct", ""), "7");
    action("mnq2")->trigger();
    EXPECT_FALSE(action("mnq5")->isChecked());
    EXPECT_TRUE(action("mnq2")->isChecked());
    EXPECT_EQ(ini().readString("settings", "wct", ""), "2");
}

struct OutputCase {
    std::vector<const char*> checked;
    const char* caption;
};

// Each case starts with every output off, then checks its own list. Triggering a checkable action
// toggles it, so only items already checked are triggered to clear them. The last case triggers
// the items in reverse, yet the caption still follows the fixed order File, Clipboard, Editor,
// Web, Email; no item gives "Nothing".
TEST_F(ShellTest, OutputButtonSummarisesTheCheckedOutputs) {
    const OutputCase cases[] = {
        {{}, "Nothing"},
        {{"mnclipboard"}, "Clipboard"},
        {{"mnsave", "mnclipboard", "mnemail"}, "File, Clipboard, Email"},
        {{"mnpaint", "mnftp"}, "Editor, Web"},
        {{"mnemail", "mnftp", "mnpaint", "mnclipboard", "mnsave"},
         "File, Clipboard, Editor, Web, Email"},
    };
    start();
    for (const OutputCase& c : cases) {
        for (const char* item : {"mnsave", "mnclipboard", "mnpaint", "mnftp", "mnemail"}) {
            if (action(item)->isChecked()) {
                action(item)->trigger();
            }
        }
        for (const char* item : c.checked) {
            action(item)->trigger();
        }
        EXPECT_EQ(control<QPushButton>("btnafter")->text(), QString::fromLatin1(c.caption));
    }
}

// The start state is read rather than assumed, because on a first start mnsave begins checked and
// the others unchecked. The expected value flips with it, and the second trigger restores the item
// for later cases.
TEST_F(ShellTest, OutputItemsToggleAndWriteTheirKeys) {
    const struct {
        const char* item;
        const char* section;
        const char* key;
    } cases[] = {
        {"mnsave", "settings", "saveac"},          {"mnclipboard", "settings", "clipboardac"},
        {"mnpaint", "settings", "paintac"},        {"mnftp", "rightaftercapture", "ftpac"},
        {"mnemail", "rightaftercapture", "email"},
    };
    start();
    for (const auto& c : cases) {
        const bool before = action(c.item)->isChecked();
        action(c.item)->trigger();
        EXPECT_NE(action(c.item)->isChecked(), before) << c.item;
        EXPECT_EQ(ini().readString(c.section, c.key, ""), before ? "0" : "1") << c.item;
        action(c.item)->trigger();
        EXPECT_EQ(ini().readString(c.section, c.key, ""), before ? "1" : "0") << c.item;
    }
}

// Answering No must leave the file text unchanged and the mode at the file's 3. The bound list
// staying at one entry shows that the hotkeys were not bound again.
TEST_F(ShellTest, ResetAnsweredNoChangesNothing) {
    writeSettings("[main]\nsshk=117\n[settings]\nwct=3\n");
    start();
    const std::string before = settingsText();
    boxes.answer = QMessageBox::No;
    // The confirmation box must appear exactly once, with only Yes and No, before anything is
    // written.
    action("SetSettingsToDefault1")->trigger();
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, "Do you really want to set all the program settings to default?");
    EXPECT_EQ(boxes.seen[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(settingsText(), before);
    EXPECT_EQ(mainWindow->controller().settings().currentMode, 3);
    EXPECT_EQ(bound.size(), 1u);
}

// Answering Yes overwrites the file's own values, sshk 117 and skin macos, with the factory ones.
// The reload then drives the controls: mode 1 checks mnq1, saving is back on, and the hotkey label
// and pmc1 text change.
TEST_F(ShellTest, ResetAnsweredYesWritesTheFactoryValuesAndReloads) {
    writeSettings("[main]\nsshk=117\nskin=macos\n[settings]\nwct=3\nsaveac=0\n");
    start();
    boxes.answer = QMessageBox::Yes;
    action("SetSettingsToDefault1")->trigger();
    ASSERT_EQ(boxes.seen.size(), 1u);
    IniFile f = ini();
    // The factory sshk, 121, replaces the file's 117 and is shown as F10 in the label and the tray
    // item below.
    EXPECT_EQ(f.readString("main", "sshk", ""), "121");
    EXPECT_EQ(f.readString("main", "skin", ""), "office2003");
    EXPECT_EQ(f.readString("general", "useskins", ""), "1");
    EXPECT_EQ(f.readString("settings", "wct", ""), "1");
    EXPECT_EQ(f.readString("settings", "jcq", ""), "90");
    EXPECT_TRUE(action("mnq1")->isChecked());
    EXPECT_EQ(control<QPushButton>("btninput")->text(), "Whole screen");
    EXPECT_TRUE(action("mnsave")->isChecked());
    EXPECT_EQ(control<QPushButton>("btnafter")->text(), "File");
    EXPECT_EQ(control<QLabel>("sLabel1")->text(), "F10");
    EXPECT_EQ(action("pmc1")->text(), "Capture with your settings\tF10");
    ASSERT_EQ(bound.size(), 2u) << "bound again by the reload";
    // The second binding, made by the reload, starts with the new factory value, 121.
    EXPECT_EQ(bound[1][0], 121u);
    EXPECT_EQ(mainWindow->skins().appliedSkin(), "office2003");
    mainWindow->skins().setEnabled(false);  // leave the application's look as it was
}

}  // namespace
}  // namespace pelko::test
