/*
 * Drives CapturePipeline against a fake 64x48 screen, a scripted host and outputs that record
 * their calls, with the settings written as an INI file in a temporary folder. run() builds a new
 * pipeline for each capture with a fixed clock, so saved names follow the template c<%ssnum> and
 * the counter the pipeline keeps in the settings file: the first save of a test is c1.bmp, the
 * next c2.bmp. The tests cover which mode runs, hiding and restoring the main window, cancelled
 * selections, output order and errors, scaling and watermark post-processing, and the region,
 * format and save overrides.
 */
#include "core/capture/pipeline.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/codec/encode.h"
#include "core/error.h"
#include "fake_screen.h"
#include "support/pictures.h"
#include "support/temp_dir.h"

namespace pelko {
namespace {

using test::FakeScreen;
using test::TempDir;
using test::writeText;

// Records hide, show and pause in call order in log; select hands back the scripted picture and
// cancel flag and remembers the mode it was asked for.
struct Host : CaptureHost {
    bool visible = false;
    std::vector<std::string> log;
    bool cancel = false;
    // A 5x5 picture by default, so a selector mode yields a capture unless a test changes it.
    std::optional<Bitmap> selection = Bitmap(5, 5, 24);
    int selectedMode = 0;
    bool mainWindowVisible() override { return visible; }
    void hideMainWindow() override {
        visible = false;
        log.push_back("hide");
    }
    void restoreMainWindow() override {
        visible = true;
        log.push_back("show");
    }
    void pause(int ms) override { log.push_back("pause " + std::to_string(ms)); }
    std::optional<Bitmap> select(int mode, bool& cancelled) override {
        selectedMode = mode;
        cancelled = cancel;
        return selection;
    }
};

// copyToClipboard keeps the picture it gets, so tests can inspect the result of scaling and
// watermarking, and throws instead when failClipboard is set.
struct Outputs : CaptureOutputs {
    std::vector<std::string> calls;
    bool failClipboard = false;
    Bitmap clipboard;  // the last picture put on the clipboard
    std::vector<std::string> record(const char* name) {
        calls.push_back(name);
        return {};
    }
    std::vector<std::string> copyToClipboard(const Bitmap& b) override {
        if (failClipboard) {
            throw Error("clipboard busy");
        }
        clipboard = b;
        return record("clipboard");
    }
    std::vector<std::string> openInPaint(const Bitmap&) override { return record("paint"); }
    std::vector<std::string> publishWeb(const Bitmap&) override { return record("ftp"); }
    std::vector<std::string> sendEmail(const Bitmap&) override { return record("email"); }
    std::vector<std::string> openInEditor(const Bitmap&) override { return record("editor"); }
};

class PipelineTest : public ::testing::Test {
  protected:
    // Saving is switched on for every test, so each run that gets a picture writes one numbered
    // file.
    PipelineTest() : sources(screen) {
        paths.programDir = dir.path();
        settings("");
        state.outputs.save = true;
    }
    // The output folder and name template of every test, plus the given lines.
    void settings(const std::string& extra) {
        // The whole file is rewritten, so keys from an earlier call do not carry over to the next
        // run.
        writeText(paths.settingsFile(), "[main]\nsaveto=" + dir.path() +
                                            "/\n[settings]\nscreensfilename=c<%ssnum>\n" + extra);
    }
    CaptureResult run(unsigned mode) {
        // The fixed clock keeps anything time-based in the run the same from one run to the next.
        CapturePipeline p(state, paths, sources, host, outputs,
                          [] { return LocalTime{2024, 3, 5, 9, 7, 2}; });
        return p.capture(mode);
    }
    TempDir dir;
    ProgramPaths paths;
    MainSettings state;
    FakeScreen screen;
    CaptureSources sources;
    Host host;
    Outputs outputs;
};

TEST_F(PipelineTest, ModeRunsForTheRunOnlyAndTheFileIsWritten) {
    state.currentMode = 3;
    // Mode 1 is passed for this run only: currentMode stays 3, and copies shows the screen was
    // read once.
    CaptureResult r = run(1);
    EXPECT_EQ(r.files, std::vector<std::string>{dir.path() + "/c1.bmp"});
    EXPECT_EQ(state.currentMode, 3);
    EXPECT_EQ(screen.copies, 1);
}

// Mode 0 means currentMode, so mode 5 reaches the selector; 0, 9 and -1 are not modes and still
// give one whole-screen file without being rewritten.
TEST_F(PipelineTest, ModeZeroUsesCurrentModeAndInvalidModesCaptureTheScreen) {
    state.currentMode = 5;
    run(0);
    EXPECT_EQ(host.selectedMode, 5);
    for (int mode : {0, 9, -1}) {
        state.currentMode = mode;
        EXPECT_EQ(run(0).files.size(), 1u);
        EXPECT_EQ(state.currentMode, mode);
    }
}

// A visible window is hidden, the pipeline waits 100 ms and shows it again; a hidden window or
// minimizewc=0 skips all three, and an error in mode 4 (rwidth=0) still restores the window and
// keeps currentMode.
TEST_F(PipelineTest, HidesVisibleWindowWithPauseAndRestoresItAlsoOnError) {
    host.visible = true;
    run(1);
    EXPECT_EQ(host.log, (std::vector<std::string>{"hide", "pause 100", "show"}));

    host.log.clear();
    host.visible = false;  // in the tray: no hiding, no pause
    run(1);
    EXPECT_TRUE(host.log.empty());

    settings("[general]\nminimizewc=0\n");
    host.visible = true;
    run(1);
    EXPECT_TRUE(host.log.empty());

    settings("rwidth=0\n");
    host.visible = true;
    state.currentMode = 2;
    EXPECT_THROW(run(4), Error);
    EXPECT_EQ(host.log, (std::vector<std::string>{"hide", "pause 100", "show"}));
    EXPECT_EQ(state.currentMode, 2);
}

TEST_F(PipelineTest, ActiveWindowOrWholeScreenWhenThereIsNone) {
    // The active window 4,4 to 14,9 is 10x5 pixels: 30 bytes per row padded to 32, so c1.bmp is 54
    // + 150 + 10 bytes; without one, mode 2 falls back to the whole 64x48 screen, whose 192-byte
    // rows need no padding.
    screen.active = Rect{4, 4, 14, 9};
    run(2);
    screen.active.reset();
    state.currentMode = 7;
    CaptureResult r = run(2);
    EXPECT_EQ(r.files,
              std::vector<std::string>{dir.path() + "/c2.bmp"});  // one file, from the nested run
    EXPECT_EQ(state.currentMode, 7);
    EXPECT_EQ(std::filesystem::file_size(dir.path() + "/c1.bmp"), 54u + 10 * 5 * 3 + 5 * 2);
    EXPECT_EQ(std::filesystem::file_size(dir.path() + "/c2.bmp"), 54u + 64 * 48 * 3);
}

// A cancel, no picture, or a 0x0 picture all count as cancelled: no output runs, currentMode is
// kept and no ssnum counter is written to the settings.
TEST_F(PipelineTest, CancelledOrEmptySelectionHasNoOutputsAndNoNumber) {
    struct Case {
        const char* name;
        bool cancel;
        std::optional<Bitmap> selection;
    };
    const Case cases[] = {{"cancelled", true, Bitmap(5, 5, 24)},
                          {"no image", false, std::nullopt},
                          {"zero-size selection", false, Bitmap(0, 0, 24)}};
    state.outputs.clipboard = true;
    state.currentMode = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.cancel = c.cancel;
        host.selection = c.selection;
        CaptureResult r = run(3);
        EXPECT_TRUE(r.cancelled);
        EXPECT_TRUE(outputs.calls.empty());
        EXPECT_EQ(state.currentMode, 1);
        EXPECT_FALSE(IniFile(paths.settingsFile()).valueExists("filename", "ssnum"));
    }
}

// All outputs run in a fixed order; when the clipboard throws, none after it runs, yet the file
// saved before it (c2, as the first run took c1) stays.
TEST_F(PipelineTest, OutputsRunInOrderAndAnErrorSkipsTheRest) {
    state.outputs = {true, true, true, true, true};
    state.openInEditor = true;
    CaptureResult r = run(1);
    EXPECT_EQ(outputs.calls,
              (std::vector<std::string>{"clipboard", "paint", "ftp", "email", "editor"}));
    outputs.calls.clear();
    outputs.failClipboard = true;
    EXPECT_THROW(run(1), Error);
    EXPECT_TRUE(outputs.calls.empty());
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/c2.bmp"));  // the save before it stays
}

// Runs with scaling and the watermark: the picture reaches the clipboard output only.
class PostProcessingTest : public PipelineTest {
  protected:
    // Saving is off, so no file is written and the clipboard output alone shows the processed
    // picture.
    PostProcessingTest() { state.outputs = {false, true, false, false, false}; }
    // The test's settings, always with the output folder in the test's folder.
    void settings(const std::string& text) {
        // Replaces the base class's settings: no name template, as no file is saved here.
        writeText(paths.settingsFile(), "[main]\nsaveto=" + dir.path() + "/\n" + text);
    }
    // A stamp file: a picture whose bottom-left pixel (the transparent colour) is white.
    void writeStamp(const std::string& path, const Bitmap& stamp) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        VectorSink sink;
        encodeBmp(sink, stamp);
        writeText(path, std::string(sink.bytes.begin(), sink.bytes.end()));
    }
    static std::uint32_t rgb(const Bitmap& b, int x, int y) { return b.pixel32(x, y) & 0xFFFFFF; }
};

// 33 percent of 1001x768 gives 330x253 (330.33 and 253.44 cut down); stype=2 takes 640x480 as
// pixels; an unchecked box or an empty file leaves the size as captured, and every result is
// device-dependent.
TEST_F(PostProcessingTest, ScalesByTheRunsValuesWhenTheBoxIsChecked) {
    screen.width = 1001;
    screen.height = 768;
    struct Case {
        std::string settings;
        bool checked;
        int width, height;
    } cases[] = {
        {"[scaling]\nwidth=33\nheight=33\n", true, 330, 253},  // scaling/stype absent: percent
        {"[scaling]\nwidth=640\nheight=480\nstype=2\n", true, 640, 480},
        {"[scaling]\nwidth=33\nheight=33\n", false, 1001, 768},
        {"", true, 1001, 768},
    };
    for (const Case& c : cases) {
        settings(c.settings);
        state.scalingEnabled = c.checked;
        run(1);
        EXPECT_EQ(outputs.clipboard.width(), c.width) << c.settings;
        EXPECT_EQ(outputs.clipboard.height(), c.height) << c.settings;
        EXPECT_TRUE(outputs.clipboard.deviceDependent());
    }
    // 100 % (the defaults): the capture unchanged, pixel for pixel.
    for (int y = 0; y < 768; y += 97) {
        for (int x = 0; x < 1001; x += 89) {
            ASSERT_EQ(rgb(outputs.clipboard, x, y), FakeScreen::pixelAt(x, y));
        }
    }
}

// Three different bad scaling settings all end in the same division-by-zero error after the window
// was hidden and restored, with no output run and currentMode kept.
TEST_F(PostProcessingTest, AScalingErrorEndsTheRunWithoutOutputs) {
    state.scalingEnabled = true;
    host.visible = true;
    state.currentMode = 4;
    for (const char* text :
         {"[scaling]\nstype=3\n", "[scaling]\nwidth=1\n", "[scaling]\nheight=0\nstype=2\n"}) {
        settings(text);
        host.log.clear();
        try {
            run(1);
            ADD_FAILURE() << "no error for " << text;
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "Floating point division by zero");
        }
        EXPECT_TRUE(outputs.calls.empty());
        EXPECT_EQ(host.log, (std::vector<std::string>{"hide", "pause 100", "show"}));
        EXPECT_EQ(state.currentMode, 4);
    }
}

TEST_F(PostProcessingTest, WatermarkGoesOnTheScaledPicture) {
    // An empty image file means the program folder's stamp.
    Bitmap stamp = test::makePicture(3, 2, [](int x, int y) {
        return x == 0 && y == 1 ? 0xFFFFFFu : 0xFF0000u + std::uint32_t(x);
    });
    writeStamp(paths.defaultWatermark(), stamp);
    // 50 percent of 64x48 gives 32x24; the stamp lands with its top-left at (3,2), so (3,2) is
    // stamp (0,0), (5,2) and (5,3) are stamp column 2, (3,3) is the white pixel left out, and
    // (6,2) is past the stamp.
    settings(
        "[scaling]\nwidth=50\nheight=50\n[watermark]\nenable=1\nimagefile=\n"
        "direction=2\nleft=3\ntop=2\n");
    state.scalingEnabled = true;
    run(1);
    const Bitmap& b = outputs.clipboard;
    ASSERT_EQ(b.width(), 32);
    ASSERT_EQ(b.height(), 24);
    EXPECT_EQ(rgb(b, 3, 2), 0xFF0000u);
    EXPECT_EQ(rgb(b, 5, 2), 0xFF0002u);
    EXPECT_EQ(rgb(b, 5, 3), 0xFF0002u);
    EXPECT_NE(rgb(b, 3, 3), 0xFFFFFFu);  // the transparent colour is left out
    EXPECT_NE(rgb(b, 6, 2), 0xFF0002u);

    // Watermark switched off in the file: no stamp, whatever the other keys say.
    settings("[watermark]\nenable=0\ndirection=2\nleft=0\ntop=0\n");
    state.scalingEnabled = false;
    run(1);
    EXPECT_EQ(rgb(outputs.clipboard, 0, 0), FakeScreen::pixelAt(0, 0));
}

TEST_F(PostProcessingTest, AWatermarkErrorEndsTheRunWithItsMessage) {
    // The missing stamp ends the run before any save although saving is on, so the watermark comes
    // before the file is written.
    const std::string missing = dir.file("nowhere/stamp.bmp");
    settings("[watermark]\nenable=1\nimagefile=" + missing + "\n");
    state.outputs.save = true;
    try {
        run(1);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file \"" + missing + "\". No such file or directory");
    }
    EXPECT_TRUE(outputs.calls.empty());
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_NE(entry.path().extension(), ".bmp") << entry.path();  // nothing saved
    }

    // The factory path when the key is absent too.
    settings("[watermark]\nenable=1\n");
    EXPECT_THROW(run(1), Error);
    writeStamp(paths.defaultWatermark(), test::filledPicture(2, 2, 0x00FF00));
    state.outputs.save = false;
    settings("[watermark]\nenable=1\ntransparent=0\ntop=0\nleft=0\n");
    run(1);
    EXPECT_EQ(rgb(outputs.clipboard, 63, 47), 0x00FF00u);  // bottom-right, opaque
}

}  // namespace
}  // namespace pelko

namespace pelko {
namespace {

// The region must overlap the 64x48 screen: regions that only touch its right, left or bottom edge
// throw, while one partly off-screen keeps its full 10x10 size, its first on-screen pixel matching
// the screen; mode 4's selector is never asked, as selectedMode stays 0.
TEST_F(PipelineTest, RegionOverrideReplacesTheModesSourceAndMustTouchTheScreen) {
    struct Case {
        Rect region;
        bool fits;
    };
    for (const Case& c :
         {Case{{10, 5, 30, 25}, true}, Case{{-5, -5, 5, 5}, true}, Case{{64, 0, 80, 10}, false},
          Case{{-10, 0, 0, 10}, false}, Case{{0, 48, 10, 60}, false}}) {
        SCOPED_TRACE(c.region.left);
        state.outputs = {};
        state.outputs.clipboard = true;
        outputs.clipboard = Bitmap();
        state.currentMode = 4;  // rectangle: its selector is never shown
        CapturePipeline p(state, paths, sources, host, outputs);
        p.regionOverride = c.region;
        if (!c.fits) {
            EXPECT_THROW(p.capture(0), Error);
            continue;
        }
        p.capture(0);
        ASSERT_EQ(outputs.clipboard.width(), c.region.width());
        ASSERT_EQ(outputs.clipboard.height(), c.region.height());
        const int x = std::max(0, -c.region.left), y = std::max(0, -c.region.top);
        EXPECT_EQ(outputs.clipboard.pixel32(x, y) & 0xFFFFFF,
                  FakeScreen::pixelAt(c.region.left + x, c.region.top + y));
        EXPECT_EQ(host.selectedMode, 0);
    }
}

// formatOverride gives PNG without touching the settings; saveOverride replaces the save step, its
// list becomes the run's files, and no c2.bmp is written.
TEST_F(PipelineTest, SaveOverrideAndFormatOverrideLeaveTheSettingsFormat) {
    CapturePipeline p(state, paths, sources, host, outputs);
    p.formatOverride = int(ImageFormat::Png);
    EXPECT_EQ(p.capture(1).files, std::vector<std::string>{dir.path() + "/c1.png"});
    int saved = 0;
    p.saveOverride = [&](const Bitmap& b) {
        ++saved;
        EXPECT_EQ(b.width(), 64);
        return std::vector<std::string>{"elsewhere"};
    };
    EXPECT_EQ(p.capture(1).files, std::vector<std::string>{"elsewhere"});
    EXPECT_EQ(saved, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/c2.bmp"));
}

}  // namespace
}  // namespace pelko
