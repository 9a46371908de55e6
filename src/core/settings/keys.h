#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

// Every key of settings.ini, declared once: section, name, the default its readers pass when
// the key is absent, the factory value "Set Settings To Default" writes, and the values the
// program gives it: a range for a number, a list of choices for a text. Keys whose main
// reader passes the value currently held in memory ("current") carry no fixed default.
// Factory values that depend on the program folder or the installed paint program are
// supplied by the code that writes them (see restoreFactorySettings).
//
// The dialogs take their boxes' limits and lists from here, and the checks of stored values
// their bounds. A stored value outside its range is handled as its reader always did: some
// are held within it, others fall back to a default.
namespace pelko::keys {

enum class KeyType { String, Int, Bool };

// The values a number key takes, both ends included. A key the program does not limit has
// the whole range of a stored number.
struct IntRange {
    std::int32_t min = std::numeric_limits<std::int32_t>::min();
    std::int32_t max = std::numeric_limits<std::int32_t>::max();
    constexpr bool contains(std::int32_t v) const { return v >= min && v <= max; }
    constexpr std::int32_t clamp(std::int32_t v) const { return v < min ? min : v > max ? max : v; }
};

struct StringKey {
    static constexpr KeyType type = KeyType::String;
    std::string_view section, name;
    std::string_view def;      // default of the readers that pass a fixed text
    std::string_view factory;  // written by restoreFactorySettings (empty: computed or none)
    // The texts the program writes, in the order of their codes (index + 1); empty: any text.
    std::span<const std::string_view> choices{};

    constexpr bool allows(std::string_view v) const {
        if (choices.empty()) {
            return true;
        }
        for (std::string_view c : choices) {
            if (c == v) {
                return true;
            }
        }
        return false;
    }
};
struct IntKey {
    static constexpr KeyType type = KeyType::Int;
    std::string_view section, name;
    std::int32_t def;      // default of the readers that pass a fixed value
    std::int32_t factory;  // written by restoreFactorySettings, where it writes the key
    IntRange range{};
    // The reader default lies outside the range on purpose: it marks a key never stored, which
    // the readers replace by their own value (the factory value, or a choice of their own).
    bool defMarksMissing = false;
};
struct BoolKey {
    static constexpr KeyType type = KeyType::Bool;
    std::string_view section, name;
    bool def;
    bool factory;
};

// The file formats of main/saveas, in the order of their codes 1 to 4 (format/fr).
inline constexpr std::array<std::string_view, 4> kImageFormatNames{"bmp", "jpg", "png", "gif"};

// A watermark's corner, 0 to 3: bottom-left, bottom-right, top-left, top-right.
inline constexpr IntRange kWatermarkCorners{0, 3};
// A watermark offset's unit: 0 pixels, 1 percent.
inline constexpr IntRange kWatermarkUnits{0, 1};
// The scaling's kind: 1 percent of the picture, 2 pixels.
inline constexpr IntRange kScalingKinds{1, 2};
// The GIF coding: 1 LZW, 2 run-length.
inline constexpr IntRange kGifMethods{1, 2};
// The rotate dialog's kind: 1 turn from left to right, 2 from top to down, 3 rotate to angle.
inline constexpr IntRange kRotateKinds{1, 3};
// The largest hotkey value: a key code with every modifier bit (see hotkey_value.h). The
// hotkey boxes give no other; bits above are ignored where a stored value is read.
inline constexpr IntRange kHotkeyValues{0, 0x1E0FF};

// [main]
inline constexpr BoolKey ssreccursor{"main", "ssreccursor", false, true};  // read with current
inline constexpr BoolKey runww{"main", "runww", true, true};
inline constexpr BoolKey runmm{"main", "runmm", false, false};
inline constexpr StringKey saveto{"main", "saveto", "", ""};  // factory "screens/" in ProgramDir
inline constexpr StringKey saveas{"main", "saveas", "bmp", "jpg", kImageFormatNames};
inline constexpr IntKey sshk{"main", "sshk", 120, 121, kHotkeyValues};
inline constexpr StringKey skin{"main", "skin", "macos", "office2003"};
inline constexpr StringKey language{"main", "language", "", ""};  // read with current

// [general]
inline constexpr BoolKey minimizewc{"general", "minimizewc", true, false};
inline constexpr BoolKey useskins{"general", "useskins", false, true};
inline constexpr BoolKey openeditor{"general", "openeditor", false, true};  // read with current
inline constexpr BoolKey showhint{"general", "showhint", true, true};
inline constexpr StringKey exteditor{"general", "exteditor", "", ""};     // factory: paint program
inline constexpr IntKey screenbgcolor{"general", "screenbgcolor", 0, 0};  // read with current

// [settings]
// The default capture kind, 1 to 8 (see CaptureMode); read with current.
inline constexpr IntKey wct{"settings", "wct", 0, 1, {1, 8}, true};
// Read with current; a stored 0, junk or no key at all means the factory quality.
inline constexpr IntKey jcq{"settings", "jcq", 0, 90, {1, 100}, true};
inline constexpr StringKey screensfilename{"settings", "screensfilename", "", "<%DATE> at <%TIME>"};
inline constexpr BoolKey saveac{"settings", "saveac", false, true};  // read with current
inline constexpr BoolKey clipboardac{"settings", "clipboardac", false, false};
inline constexpr BoolKey paintac{"settings", "paintac", false, false};
// A fixed region never stored is the factory region, not a 1 x 1 pixel. Its width and height
// are at least 1; a capture's number of pixels bounds them further (picture_size_checks.h).
inline constexpr IntKey startx{"settings", "startx", 100, 100};
inline constexpr IntKey starty{"settings", "starty", 100, 100};
inline constexpr IntKey rwidth{"settings", "rwidth", 400, 400, {1}};
inline constexpr IntKey rheight{"settings", "rheight", 300, 300, {1}};
inline constexpr IntKey imgwidth{"settings", "imgwidth", 0, 100};
inline constexpr IntKey imgheight{"settings", "imgheight", 0, 100};
inline constexpr IntKey imgpercent{"settings", "imgpercent", 0, 1};
// Every value but 2 codes LZW; the dialog reads it with 1.
inline constexpr IntKey gifcomp{"settings", "gifcomp", 0, 1, kGifMethods, true};

// [rightaftercapture]
inline constexpr BoolKey ftpac{"rightaftercapture", "ftpac", false, false};
inline constexpr BoolKey email{"rightaftercapture", "email", false, false};

// [watermark]
inline constexpr BoolKey watermarkEnable{"watermark", "enable", false, false};
inline constexpr BoolKey watermarkTransparent{"watermark", "transparent", true, false};
inline constexpr StringKey watermarkImagefile{"watermark", "imagefile", "", ""};  // ProgramDir
inline constexpr IntKey watermarkTop{"watermark", "top", 90, 90, {0, 100}};
inline constexpr IntKey watermarkLeft{"watermark", "left", 90, 90, {0, 100}};
inline constexpr IntKey watermarkDirection{"watermark", "direction", 1, 1, kWatermarkCorners};
inline constexpr IntKey watermarkHtype{"watermark", "htype", 0, 0, kWatermarkUnits};
inline constexpr IntKey watermarkVtype{"watermark", "vtype", 0, 0, kWatermarkUnits};

// [scaling]
inline constexpr BoolKey scalingEnable{"scaling", "enable", false, false};
inline constexpr IntKey scalingWidth{"scaling", "width", 100, 100, {0, 9999}};
inline constexpr IntKey scalingHeight{"scaling", "height", 100, 100, {0, 9999}};
inline constexpr IntKey scalingStype{"scaling", "stype", 1, 1, kScalingKinds};

// [format], [compression]: the choices of the output dialog's format page, not written by
// restoreFactorySettings. The encoders take their values from settings/saveas, jcq and gifcomp.
inline constexpr IntKey formatFr{"format", "fr", 1, 1, {1, std::int32_t(kImageFormatNames.size())}};
inline constexpr IntKey gifmethod{"compression", "gifmethod", 1, 1, kGifMethods};
// Written only: the quality box as it stands (0 is stored in settings/jcq as the lowest).
inline constexpr IntKey jpegquality{"compression", "jpegquality", 0, 0, {0, 100}};

// [rotate]: the editor's rotate dialog starts from these; it hands its values on through
// editor.ini (see editor_keys.h). Not written by restoreFactorySettings.
inline constexpr IntKey rotateAngle{"rotate", "angle", 0, 0, {0, 360}};  // read with current
inline constexpr IntKey rotateRtype{"rotate", "rtype", 1, 1, kRotateKinds};

// [filename]
inline constexpr IntKey ssnum{"filename", "ssnum", 1, 1};

// [hotkeys]: slots 1 to 8; slot 0 is main/sshk.
inline constexpr std::array<IntKey, 8> hotkeySlots{{
    {"hotkeys", "fullscreen", 24646, 24646, kHotkeyValues},    // Ctrl+Shift+F
    {"hotkeys", "activewindow", 24641, 24641, kHotkeyValues},  // Ctrl+Shift+A
    {"hotkeys", "rectangle", 24658, 24658, kHotkeyValues},     // Ctrl+Shift+R
    {"hotkeys", "ellipse", 24645, 24645, kHotkeyValues},       // Ctrl+Shift+E
    {"hotkeys", "roundedrect", 24660, 24660, kHotkeyValues},   // Ctrl+Shift+T
    {"hotkeys", "object", 24655, 24655, kHotkeyValues},        // Ctrl+Shift+O
    {"hotkeys", "fixedrect", 24647, 24647, kHotkeyValues},     // Ctrl+Shift+G
    {"hotkeys", "freehand", 24648, 24648, kHotkeyValues},      // Ctrl+Shift+H
}};

// [annotate]: the editor's last annotation colour (0x00BBGGRR) and line width.
inline constexpr IntKey annotateColor{"annotate", "color", 0x1E1EE6, 0x1E1EE6};
inline constexpr IntKey annotateWidth{"annotate", "width", 3, 3, {1, 20}};

// [notify]: whether a capture shows a desktop notice (0: none).
inline constexpr IntKey notifyEnabled{"notify", "enabled", 1, 1};

// [shortcuts]: whether the start-up message says again how to bind the captures in a desktop
// that binds global keys itself.
inline constexpr BoolKey bindinghint{"shortcuts", "bindinghint", true, true};

// The template every missing or empty template is repaired to.
inline constexpr std::string_view kDefaultTemplate = "<%DATE> at <%TIME>";

}  // namespace pelko::keys
