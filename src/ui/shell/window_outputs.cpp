/*
 * Implements the tray program's capture outputs on top of the services the shell hands over. The
 * clipboard output acts at once; paint, upload and e-mail first write the capture to a scratch
 * file through one shared scratch context, then pass that path to the launcher, the upload window
 * or the mailer and report it as the file written. The built-in editor is held through a guarded
 * pointer: it is reused while it exists and reports itself open, replaced by a new window
 * otherwise, and deleted by the destructor if still alive.
 */
#include "ui/shell/window_outputs.h"

#include <QGuiApplication>
#include <QPointer>

#include "core/output/paint_output.h"
#include "ui/dialogs/output_windows.h"
#include "ui/editor/editor_window.h"
#include "ui/toolkit/capture_clipboard.h"

namespace pelko {

namespace {

// An empty path means nothing was written, so it gives an empty list rather than a list holding
// "".
std::vector<std::string> written(std::string path) {
    if (path.empty()) {
        return {};
    }
    return {std::move(path)};
}

}  // namespace

// QPointer becomes null by itself when the editor window is destroyed elsewhere, so this slot
// never dangles.
struct WindowOutputs::EditorSlot {
    QPointer<EditorWindow> window;
};

WindowOutputs::WindowOutputs(const ShellServices& services,
                             std::function<std::int32_t()> jpegQuality, QWidget* owner,
                             std::function<void()> showFileFormatSettings)
    : m_paths(services.paths),
      m_scratchDir(services.scratchDir),
      m_launch(services.launchProgram),
      m_mailer(services.mailer),
      m_makeUploader(services.makeUploader),
      m_jpegQuality(std::move(jpegQuality)),
      m_owner(owner),
      m_showFileFormatSettings(std::move(showFileFormatSettings)),
      m_editor(std::make_unique<EditorSlot>()) {}

WindowOutputs::~WindowOutputs() {
    // data() is null when the window is already gone, and deleting null does nothing.
    delete m_editor->window.data();
}

ScratchContext WindowOutputs::scratchContext() const {
    // JpegQuality is read from the main window at each output, so a change there applies to the
    // next capture; with no reader set, 0 is passed.
    return {m_paths, m_scratchDir, m_jpegQuality ? m_jpegQuality() : 0, localNow};
}

std::vector<std::string> WindowOutputs::copyToClipboard(const Bitmap& bitmap) {
    // Nothing goes to disk here, so no file is reported.
    CopyCaptureToClipboard(bitmap, 0, m_paths, *QGuiApplication::clipboard());
    return {};
}

std::vector<std::string> WindowOutputs::openInPaint(const Bitmap& bitmap) {
    return written(OpenCaptureInPaint(bitmap, 0, scratchContext(), m_launch));
}

std::vector<std::string> WindowOutputs::publishWeb(const Bitmap& bitmap) {
    // The path is reported as written before and whatever the upload window does with it later.
    std::string path = SaveCaptureToScratch(bitmap, 0, scratchContext());
    showPublishWindow(path, m_paths.programDir, m_makeUploader, m_owner);
    return written(std::move(path));
}

std::vector<std::string> WindowOutputs::sendEmail(const Bitmap& bitmap) {
    std::string path = SaveCaptureToScratch(bitmap, 0, scratchContext());
    sendFileByMail(m_mailer, path, m_owner);
    return written(std::move(path));
}

EditorWindow* WindowOutputs::editor() const {
    EditorWindow* window = m_editor->window.data();
    // A window that still exists but is no longer open counts as none, so shownEditor builds a
    // fresh one instead of reusing it.
    return window != nullptr && window->isOpen() ? window : nullptr;
}

EditorWindow* WindowOutputs::shownEditor() {
    EditorWindow* window = editor();
    if (window == nullptr) {
        EditorServices services{m_paths,  m_scratchDir,   m_jpegQuality,           m_launch,
                                m_mailer, m_makeUploader, m_showFileFormatSettings};
        // Created without a parent: its lifetime is tracked only by the QPointer and ended by the
        // destructor.
        window = new EditorWindow(std::move(services));
        m_editor->window = window;
        window->show();
    }
    return window;
}

std::vector<std::string> WindowOutputs::openInEditor(const Bitmap& bitmap) {
    EditorWindow* window = shownEditor();
    std::string path = window->addCapture(bitmap);
    // Raising and activating brings an editor that was already open, possibly behind other
    // windows, to the front for the new tab.
    window->raise();
    window->activateWindow();
    return written(std::move(path));
}

void WindowOutputs::openFilesInEditor(const std::vector<std::string>& paths) {
    EditorWindow* window = shownEditor();
    window->openFiles(paths);
    window->raise();
    window->activateWindow();
}

}  // namespace pelko
