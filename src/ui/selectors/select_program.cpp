#include "ui/selectors/select_program.h"

#include <unistd.h>

#include <QApplication>
#include <string_view>

#include "core/capture/selection.h"
#include "core/codec/encode.h"
#include "core/codec/sink.h"
#include "core/file_descriptor.h"
#include "core/settings/main_settings.h"
#include "ui/selectors/selectors.h"

namespace pelko {

namespace {

std::vector<std::uint8_t> answerBytes(std::string_view head,
                                      const std::vector<std::uint8_t>& body = {}) {
    std::vector<std::uint8_t> bytes(head.begin(), head.end());
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

void writeAll(const std::vector<std::uint8_t>& bytes) {
    // A failure means the pelko command has gone: nobody is left to tell.
    writeAllBytes(STDOUT_FILENO, bytes.data(), bytes.size());
}

void writeAll(const std::string& text) {
    writeAll(answerBytes(text));
}

// The exit status of the selector program for its answer: 0 picture, 2 cancelled, 1 error.
int answerStatus(const std::vector<std::uint8_t>& answer) {
    const std::string_view text(reinterpret_cast<const char*>(answer.data()), answer.size());
    if (text.starts_with("picture\n")) {
        return 0;
    }
    return text.starts_with("cancelled\n") ? 2 : 1;
}

// The overlay works in device pixels: Qt's scaling would hand it pointer positions rounded to
// logical pixels, which a scale factor of 2 or more makes miss device pixels. This program
// shows only the overlay, so it runs unscaled.
void runUnscaled() {
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
}

}  // namespace

std::vector<std::uint8_t> selectionFailed(const std::string& message) {
    return answerBytes("error\n" + message);
}

std::vector<std::uint8_t> selectionAnswer(Selectors& selectors, int mode) {
    try {
        bool cancelled = false;
        const std::optional<Bitmap> picture = selectors.select(mode, cancelled);
        if (cancelled || !picture) {
            return answerBytes("cancelled\n");
        }
        VectorSink sink;
        if (!picture->empty()) {
            encodeBmp(sink, *picture);
        }
        return answerBytes("picture\n", sink.bytes);
    } catch (const std::exception& e) {
        return selectionFailed(e.what());
    }
}

int runSelectProgram(int& argc, char** argv, Screen& screen, WindowLocator* windows,
                     const MainSettings& settings, OverlayAbilities abilities, int mode) {
    runUnscaled();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelko"));
    std::vector<std::uint8_t> answer;
    try {
        Selectors selectors(screen, windows, settings, abilities);
        answer = selectionAnswer(selectors, mode);
    } catch (const std::exception& e) {
        answer = selectionFailed(e.what());
    }
    writeAll(answer);
    return answerStatus(answer);
}

int runPickRegionProgram(int& argc, char** argv, Screen& screen, const MainSettings& settings,
                         OverlayAbilities abilities) {
    runUnscaled();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelko"));
    try {
        const std::optional<Rect> picked =
            Selectors(screen, nullptr, settings, abilities).pickRegion();
        // A click or a straight drag selects no area: nothing a region could be made of.
        const std::optional<Rect> region = picked ? regionWithArea(*picked) : std::nullopt;
        if (!region) {
            writeAll("cancelled\n");
            return 2;
        }
        writeAll("region\n" + geometryText(*region) + "\n");
        return 0;
    } catch (const std::exception& e) {
        writeAll(std::string("error\n") + e.what());
        return 1;
    }
}

}  // namespace pelko
