/*
 * Tests how settings are loaded from, saved to and restored into the settings file of a program
 * folder, using a host that records its calls. Each test gets a fresh temporary program folder, a
 * default MainSettings and a fresh host. loadSettingsFile repairs the stored folder and file name
 * template, reads what the file holds and keeps the current state for missing keys. It then has
 * the host refresh controls, set autostart and bind hotkeys. restoreFactorySettings writes factory
 * values into the file and reloads it, while saveSettingsFile only writes and takes no host.
 */
#include "core/settings/main_settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/error.h"
#include "core/settings/ini_file.h"
#include "support/temp_dir.h"

namespace pelko {
namespace {

using test::readText;
using test::TempDir;
using test::writeText;

// Records each host call so the tests can check what loading asked for: how often hotkeys were
// bound and with which nine slots, which autostart state was set, and whether loading was still
// flagged during the refresh.
struct RecordingHost : SettingsHost {
    int binds = 0;
    std::array<std::uint32_t, 9> bound{};
    std::optional<bool> startup;
    // When set, setAutostart throws after recording, so a test can check that loading still
    // finishes despite the failure.
    bool failStartup = false;
    bool loadingDuringRefresh = false;
    void refreshControls(const MainSettings& s) override {
        // Captured here because the flag must be true while loading runs and false once it
        // returns.
        loadingDuringRefresh = s.settingsLoading;
    }
    void setAutostart(bool on) override {
        // Recorded before the throw, so the attempted value is visible even when setting it fails.
        startup = on;
        if (failStartup) {
            throw Error("Failed to set data for 'Pelko'");
        }
    }
    void bindHotkeys(const std::array<std::uint32_t, 9>& slots) override {
        ++binds;
        bound = slots;
    }
};

class MainSettingsTest : public ::testing::Test {
  protected:
    // Only the program folder and paint program are set: the settings file path follows from the
    // program folder, and the paint program comes back as the factory external editor.
    MainSettingsTest() {
        paths.programDir = dir.path();
        paths.paintProgram = "/usr/bin/paint";
    }
    std::string ini() const { return paths.settingsFile(); }
    TempDir dir;
    ProgramPaths paths;
    MainSettings s;
    RecordingHost host;
};

// With no file at all, loading writes the repaired folder and template and takes the first-start
// values. Hotkeys are bound once, with the same slots the settings hold.
TEST_F(MainSettingsTest, FirstStartWithoutFileRepairsFolderAndTemplate) {
    loadSettingsFile(s, paths, host);
    IniFile f(ini());
    EXPECT_EQ(f.readString("main", "saveto", ""), "screens/");
    EXPECT_EQ(f.readString("settings", "screensfilename", ""), "<%DATE> at <%TIME>");
    EXPECT_EQ(s.hotkeys[0], 120u);  // F9
    EXPECT_EQ(s.hotkeys[1], 24646u);
    EXPECT_EQ(s.hotkeys[8], 24648u);
    EXPECT_EQ(s.currentMode, 0);
    EXPECT_EQ(s.jpegQuality, 90);  // the factory quality, never 0 (which writes quality 1)
    EXPECT_EQ(s.skinName, "macos");
    EXPECT_TRUE(s.startWithSession);
    EXPECT_EQ(host.startup, true);
    EXPECT_EQ(host.binds, 1);
    EXPECT_EQ(host.bound, s.hotkeys);
    EXPECT_TRUE(host.loadingDuringRefresh);
    EXPECT_FALSE(s.settingsLoading);
}

// A stored folder that exists is kept as written, and an empty template is replaced. A folder that
// has vanished is kept too; only an empty saveto is reset.
TEST_F(MainSettingsTest, RepairsEmptyFolderAndTemplateKeepsAMissingFolder) {
    std::string shots = dir.file("shots/");
    std::filesystem::create_directory(shots);
    writeText(ini(), "[main]\nsaveto=" + shots + "\n[settings]\nscreensfilename=\n");
    loadSettingsFile(s, paths, host);
    EXPECT_EQ(IniFile(ini()).readString("main", "saveto", ""), shots);
    EXPECT_EQ(IniFile(ini()).readString("settings", "screensfilename", ""), "<%DATE> at <%TIME>");

    // An unmounted disk: the setting stays for when it is back.
    std::filesystem::remove(shots);
    loadSettingsFile(s, paths, host);
    EXPECT_EQ(IniFile(ini()).readString("main", "saveto", ""), shots);

    // An empty saveto, unlike a missing folder, falls back to the relative default.
    writeText(ini(), "[main]\nsaveto=\n");
    loadSettingsFile(s, paths, host);
    EXPECT_EQ(IniFile(ini()).readString("main", "saveto", ""), "screens/");
}

// The screens folder of a program folder is stored relative to it, so that a copy of the
// folder saves into its own; the pictures folder of an installed program is stored as it is.
TEST_F(MainSettingsTest, CopiedProgramFolderKeepsItsOwnScreensFolder) {
    // The first load stores the default folder relative to the program folder, so resolving the
    // same stored text against a copied folder points inside the copy.
    loadSettingsFile(s, paths, host);
    const std::string copy = dir.path() + "-copy";
    std::filesystem::copy(dir.path(), copy, std::filesystem::copy_options::recursive);
    ProgramPaths copied = paths;
    copied.programDir = copy;
    const std::string stored = IniFile(copied.settingsFile()).readString("main", "saveto", "");
    EXPECT_EQ(copied.resolvedFolder(stored), copy + "/screens/");
    std::filesystem::remove_all(copy);

    // Without a file, restoring factory settings stores an output folder outside the program
    // folder unchanged, as an absolute path.
    std::filesystem::remove(ini());
    paths.outputDir = "/home/someone/Pictures/Screenshots/";
    restoreFactorySettings(s, paths, host);
    EXPECT_EQ(IniFile(ini()).readString("main", "saveto", ""), paths.outputDir);
}

TEST(ProgramPaths, FoldersInsideTheProgramFolderAreStoredRelativeToIt) {
    ProgramPaths paths;
    paths.programDir = "/opt/pelko";
    struct Case {
        const char* folder;
        const char* stored;
    } cases[] = {
        {"/opt/pelko/screens/", "screens/"},
        {"/opt/pelko/a/b/", "a/b/"},
        {"/opt/pelko/", "./"},
        {"/opt/pelko2/screens/", "/opt/pelko2/screens/"},
        {"/home/u/shots/", "/home/u/shots/"},
        {"", ""},
    };
    // Each case checks both directions. The /opt/pelko2 case shows that a shared name prefix is
    // not enough: only folders below the program folder become relative, and the program folder
    // itself becomes ./. An empty folder stays empty both ways.
    for (const Case& c : cases) {
        EXPECT_EQ(paths.storedFolder(c.folder), c.stored) << c.folder;
        EXPECT_EQ(paths.resolvedFolder(c.stored), c.folder) << c.stored;
    }
    // A relative text that storedFolder never produced still resolves against the program folder.
    EXPECT_EQ(paths.resolvedFolder("shots/"), "/opt/pelko/shots/");
}

TEST_F(MainSettingsTest, JpegQualityZeroJunkOrAbsentIsTheFactoryQuality) {
    struct Case {
        const char* stored;  // nullptr: no key
        std::int32_t current, quality;
    };
    // A stored 0 always gives the factory quality 90, even over a current 75. An unreadable value
    // acts like an absent key: the current quality stays unless it is 0, which also becomes 90.
    // Only a readable nonzero number is taken.
    const Case cases[] = {
        {nullptr, 0, 90}, {"0", 0, 90},  {"0", 75, 90},     {"junk", 0, 90},
        {"junk", 60, 60}, {"55", 0, 55}, {nullptr, 70, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(absent)");
        // The absent case writes an empty file, so each round starts with that one key or with
        // none.
        writeText(ini(), c.stored ? std::string("[settings]\njcq=") + c.stored + "\n" : "");
        s.jpegQuality = c.current;
        loadSettingsFile(s, paths, host);
        EXPECT_EQ(s.jpegQuality, c.quality);
    }
}

// sshk is written in hex: 0x6046 is 24646, the value hotkeys[0] must read.
TEST_F(MainSettingsTest, ReadsValuesAndKeepsCurrentStateForMissingKeys) {
    writeText(ini(),
              "[main]\nsshk=0x6046\nssreccursor=1\n[settings]\nwct=9\njcq=75\nsaveac=1\n"
              "[hotkeys]\nobject=junk\n");
    s.outputs.clipboard = true;  // absent key: the current state stays
    s.language = "fi";
    loadSettingsFile(s, paths, host);
    EXPECT_EQ(s.hotkeys[0], 24646u);
    EXPECT_EQ(s.hotkeys[6], 24655u);  // not a number: the factory value
    EXPECT_EQ(s.currentMode, 9);      // kept as stored; the menu shows nothing for it
    EXPECT_EQ(s.jpegQuality, 75);
    // ssreccursor=1 sets drawPointer, and saveac=1 sets the save output.
    EXPECT_TRUE(s.drawPointer);
    EXPECT_TRUE(s.outputs.save);
    EXPECT_TRUE(s.outputs.clipboard);
    EXPECT_EQ(s.language, "fi");
}

// The whole file is compared, so exactly these thirteen keys come out, in this order and with
// blank lines between sections. An empty language is still written, as an empty value.
TEST_F(MainSettingsTest, SaveparamsWritesAllThirteenKeys) {
    s.hotkeys[0] = 121;
    s.currentMode = 3;
    s.skinName = "office2003";
    s.scalingEnabled = true;
    s.outputs.email = true;
    saveSettingsFile(s, paths);
    EXPECT_EQ(readText(ini()),
              "[main]\nsshk=121\nlanguage=\nskin=office2003\nssreccursor=0\n\n"
              "[settings]\nwct=3\nsaveac=1\nclipboardac=0\npaintac=0\n\n"
              "[watermark]\nenable=0\n\n[rightaftercapture]\nftpac=0\nemail=1\n\n"
              "[general]\nopeneditor=0\n\n[scaling]\nenable=1\n");
}

// Factory values overwrite the known keys, but a section the program does not know and the stored
// language are kept. The settings are then reloaded, which binds hotkeys once.
TEST_F(MainSettingsTest, DefaultsettingsWritesFactoryValuesThenReloads) {
    writeText(ini(), "[main]\nsshk=65\nlanguage=fi\n[custom]\nkept=yes\n");
    restoreFactorySettings(s, paths, host);
    IniFile f(ini());
    EXPECT_EQ(s.hotkeys[0], 121u);  // F10
    EXPECT_EQ(s.currentMode, 1);
    EXPECT_EQ(s.jpegQuality, 90);
    EXPECT_EQ(s.skinName, "office2003");
    EXPECT_TRUE(s.useSkins);
    EXPECT_EQ(f.readString("general", "useskins", ""), "1");
    EXPECT_EQ(f.readString("general", "exteditor", ""), "/usr/bin/paint");
    // The factory watermark image lies under the program folder.
    EXPECT_EQ(f.readString("watermark", "imagefile", ""), dir.path() + "/lib/images/watermark.bmp");
    EXPECT_EQ(f.readString("main", "saveas", ""), "jpg");
    EXPECT_EQ(f.readString("custom", "kept", ""), "yes");
    EXPECT_EQ(f.readString("main", "language", ""), "fi");
    EXPECT_EQ(f.readInteger("hotkeys", "freehand", 0), 24648);
    EXPECT_EQ(host.binds, 1);
}

// The autostart error still reaches the caller, but only after the stored values are taken, the
// hotkeys bound and the loading flag cleared.
TEST_F(MainSettingsTest, AutostartFailureStillLoadsEverythingAndBindsHotkeys) {
    writeText(ini(), "[settings]\nwct=4\n[main]\nsshk=122\n");
    host.failStartup = true;
    EXPECT_THROW(loadSettingsFile(s, paths, host), Error);
    EXPECT_EQ(s.currentMode, 4);
    EXPECT_EQ(host.binds, 1);
    EXPECT_EQ(host.bound[0], 122u);
    EXPECT_FALSE(s.settingsLoading);
}

// Bytes from a fixed formula, NULs and line breaks included, come before a valid section whose
// sshk has 4000 digits. The overflowing number falls back to the first-start hotkey, and the mode
// falls back to 0.
TEST_F(MainSettingsTest, JunkFileStartsWithDefaults) {
    std::string junk(3000, '\0');
    for (std::size_t i = 0; i < junk.size(); ++i) {
        junk[i] = char((i * 131 + 7) % 256);
    }
    writeText(ini(), junk + "\n[main]\nsshk=" + std::string(4000, '9') + "\n");
    loadSettingsFile(s, paths, host);
    EXPECT_EQ(s.hotkeys[0], 120u);
    EXPECT_EQ(s.currentMode, 0);
}

}  // namespace
}  // namespace pelko
