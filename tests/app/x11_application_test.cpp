// The tray program's hold on the application's X11 connection: its event hook and the display
// it connects to. Runs without a display (QT_QPA_PLATFORM=offscreen).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>
#include <vector>

#include "app/x11_application_display.h"
#include "app/x11_event_hook.h"

namespace pelko {
namespace {

// The filter calls the callback only for the "xcb_generic_event_t" type and returns its verdict;
// any other type is refused without calling it, so seen holds the event once.
TEST(X11EventHook, PassesOnlyX11EventsAndTheirVerdict) {
    std::vector<const void*> seen;
    X11EventHook hook([&](const xcb_generic_event_t* e) {
        seen.push_back(e);
        return true;
    });
    xcb_generic_event_t event{};
    EXPECT_TRUE(hook.nativeEventFilter("xcb_generic_event_t", &event, nullptr));
    EXPECT_FALSE(hook.nativeEventFilter("windows_generic_MSG", &event, nullptr));
    EXPECT_EQ(seen, std::vector<const void*>{&event});
}

TEST(X11Display, ScreenNumberOfADisplayName) {
    // The screen is the number after the dot following the display number; dots before the colon
    // do not count, and a missing, non-numeric, negative or overflowing part gives 0.
    const std::pair<const char*, int> cases[] = {
        {":0", 0},
        {":1.2", 2},
        {"host:3.1", 1},
        {"unix:7.0", 0},
        {"[::1]:0.3", 3},
        {"", 0},
        {":0.x", 0},
        {":0.-1", 0},
        {"/tmp/launch-1/org.x:0", 0},
        {":0.99999999999999", 0},
    };
    for (const auto& [name, screen] : cases) {
        EXPECT_EQ(screenNumberOf(name), screen) << name;
    }
}

TEST(X11Display, NoConnectionOffTheX11Platform) {
    // Off X11 there is no connection to share, yet the screen number still comes from the name.
    if (QGuiApplication::platformName() == "xcb") {
        GTEST_SKIP() << "running on X11";
    }
    EXPECT_EQ(applicationX11Display(":0.1").connection, nullptr);
    EXPECT_EQ(applicationX11Display(":0.1").screenNumber, 1);
}

TEST(X11Display, TheDisplayArgumentBeforeTheVariable) {
    ::setenv("DISPLAY", ":5", 1);
    // A "-display" value wins over DISPLAY; a "-display" with nothing after it is ignored, and
    // with neither the name is empty.
    char name[] = "pelko", option[] = "-display", value[] = ":7.1", other[] = "--home";
    char* withOption[] = {name, other, option, value};
    char* without[] = {name, other};
    char* dangling[] = {name, option};
    EXPECT_EQ(displayNameOf(4, withOption), ":7.1");
    EXPECT_EQ(displayNameOf(2, without), ":5");
    EXPECT_EQ(displayNameOf(2, dangling), ":5");
    ::unsetenv("DISPLAY");
    EXPECT_EQ(displayNameOf(2, without), "");
}

}  // namespace
}  // namespace pelko

int main(int argc, char** argv) {
    // Offscreen is chosen only when no platform is set, so a run on a real display can still be
    // asked for; the application must exist before the tests query its platform name.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
