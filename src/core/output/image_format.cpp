/*
 * Maps a saved-as text or a numeric format code to an image format, gives each format its file
 * extension, and checks a file name's ending without regard to case. ResolveOutputFormat relies on
 * the choices of main/saveas being ordered by format code, and the static_assert enforces that
 * order at compile time.
 */
#include "core/output/image_format.h"

#include <algorithm>
#include <cctype>

#include "core/settings/keys.h"

namespace pelko {

// Reordering the list would break ResolveOutputFormat's mapping from index to code, so the build
// stops here instead.
static_assert(keys::kImageFormatNames.size() == 4 && keys::kImageFormatNames[0] == "bmp" &&
                  keys::kImageFormatNames[int(ImageFormat::Jpeg) - 1] == "jpg" &&
                  keys::kImageFormatNames[int(ImageFormat::Png) - 1] == "png" &&
                  keys::kImageFormatNames[int(ImageFormat::Gif) - 1] == "gif",
              "main/saveas names the formats in the order of their codes");

std::optional<ImageFormat> ResolveOutputFormat(std::string_view saveas, int formatOverride) {
    // A nonzero override takes precedence over the text, and a code outside 1 to 4 yields no
    // format rather than a fallback.
    if (formatOverride != 0) {
        if (formatOverride < 1 || formatOverride > 4) {
            return std::nullopt;
        }
        return ImageFormat(formatOverride);
    }
    // Hand-edited files say "JPG" or "Png" as often as "jpg".
    auto is = [saveas](std::string_view name) {
        return saveas.size() == name.size() &&
               std::equal(saveas.begin(), saveas.end(), name.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) == b;
               });
    };
    // The choices of main/saveas are in the order of the format codes.
    const auto& names = keys::saveas.choices;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (is(names[i])) {
            // The code is the index plus one: "JPG" matches index 1 and gives code 2, Jpeg.
            return ImageFormat(int(i) + 1);
        }
    }
    // An empty or unknown text falls back to BMP rather than failing.
    return ImageFormat::Bmp;
}

std::string_view extensionOf(ImageFormat format) {
    switch (format) {
        case ImageFormat::Jpeg:
            return ".jpg";
        case ImageFormat::Png:
            return ".png";
        case ImageFormat::Gif:
            return ".gif";
        case ImageFormat::Bmp:
            break;
    }
    return ".bmp";
}

namespace {

bool endsWithNoCase(std::string_view name, std::string_view ending) {
    if (name.size() < ending.size()) {
        return false;
    }
    const std::string_view tail = name.substr(name.size() - ending.size());
    for (std::size_t i = 0; i < ending.size(); ++i) {
        // Only ASCII capitals are lowered, because every ending compared against is lowercase.
        const char c = tail[i] >= 'A' && tail[i] <= 'Z' ? char(tail[i] - 'A' + 'a') : tail[i];
        if (c != ending[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool hasExtensionOf(std::string_view name, ImageFormat format) {
    // JPEG also accepts the four-letter ".jpeg" ending.
    return endsWithNoCase(name, extensionOf(format)) ||
           (format == ImageFormat::Jpeg && endsWithNoCase(name, ".jpeg"));
}

}  // namespace pelko
