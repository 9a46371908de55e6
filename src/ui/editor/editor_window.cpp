/*
 * Builds the editor window, which shows captured pictures as tabs. Each tab is backed by a BMP
 * file in the scratch folder that carries the tab's text as its name. Each tab's TabDocument,
 * found in m_documents by that text, keeps an EditHistory of pictures and annotations. The
 * AnnotationCanvas edits the current tab's history, and m_picture mirrors the picture of the
 * current step. Output commands go through runOutput, which first draws pending annotations in as
 * a new step; transforms go through runTransform, which writes the tab's file before committing.
 * stepChanged reloads the view and rewrites the file whenever the picture changes, and closing
 * asks before dropping annotations that were never output.
 */
#include "ui/editor/editor_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/annotate/flatten.h"
#include "core/codec/decode.h"
#include "core/codec/encode.h"
#include "core/editor/editor_transforms.h"
#include "core/output/paint_output.h"
#include "core/output/save_capture.h"
#include "core/output/scratch_file.h"
#include "core/settings/annotate_choices.h"
#include "ui/annotate/annotation_bar.h"
#include "ui/annotate/annotation_canvas.h"
#include "ui/annotate/shape_painter.h"
#include "ui/dialogs/output_windows.h"
#include "ui/editor/transform_dialogs.h"
#include "ui/toolkit/bitmap_image.h"
#include "ui/toolkit/capture_clipboard.h"
#include "ui/toolkit/error_box.h"

namespace pelko {

namespace {

// The save dialog's filters, in the order of the format codes 1 to 4.
const QStringList& saveFilters() {
    // Each filter's position plus one is the format code, so the order must match the format box's
    // items. saveWithDialog maps the code back and forth with value and indexOf.
    static const QStringList filters = {QStringLiteral("Windows Bitmap (*.bmp)"),
                                        QStringLiteral("JPEG Image (*.jpg *.jpeg)"),
                                        QStringLiteral("Portable Network Graphics (*.png)"),
                                        QStringLiteral("CompuServe GIF (*.gif)")};
    return filters;
}

// One tool button: its object name, its caption, its tooltip and a standard icon from the style.
struct ButtonDesign {
    const char* name;
    const char* caption;
    const char* hint;
    QStyle::StandardPixmap glyph;
};

// The output commands sit on the first tool bar, followed by the "Close" button; the
// transforms sit on the second tool bar, after the format box.
constexpr ButtonDesign kSaveButton{"sb1", "Save", "Save Image As", QStyle::SP_DialogSaveButton};
constexpr ButtonDesign kCopyButton{"sb2", "Clipboard", "Copy image to the clipboard",
                                   QStyle::SP_FileDialogContentsView};
constexpr ButtonDesign kExternalEditorButton{
    "sb3", "Edit", "Edit image in specified graphic editor", QStyle::SP_FileDialogDetailedView};
constexpr ButtonDesign kEmailButton{"sb4", "Email", "Send image to email",
                                    QStyle::SP_MessageBoxInformation};
constexpr ButtonDesign kPublishButton{"sb5", "Web", "Publish image in the Web",
                                      QStyle::SP_DriveNetIcon};
constexpr ButtonDesign kScaleButton{"sb6", "Scale", "Scale image", QStyle::SP_TitleBarMaxButton};
constexpr ButtonDesign kWatermarkButton{"sb7", "Add Watermark", "Add specified watermark to image",
                                        QStyle::SP_FileIcon};
constexpr ButtonDesign kRotateButton{"sb8", "Rotate", "Rotate image", QStyle::SP_BrowserReload};

// The icon comes from the parent's style, so parent must not be null. Every button is auto-raised
// with a 16×16 icon.
QToolButton* makeButton(const ButtonDesign& design, Qt::ToolButtonStyle look, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(design.name));
    button->setText(QString::fromLatin1(design.caption));
    button->setToolTip(QString::fromLatin1(design.hint));
    button->setIcon(parent->style()->standardIcon(design.glyph));
    button->setIconSize(QSize(16, 16));
    button->setToolButtonStyle(look);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

// Centres the window on the primary screen's free area. Example: an area of 1920×1040 at the
// origin has centre (959, 519), and the 987×636 rect has centre (493, 317), so the window moves to
// (466, 202). With no screen, it stays where Qt puts it.
EditorWindow::EditorWindow(EditorServices services, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)) {
    setObjectName(QStringLiteral("Tfrmeditor"));
    setWindowTitle(QStringLiteral("Editor"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // An accepted close deletes the editor. Its child dialogs go with it.
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    resize(987, 636);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}

EditorWindow::~EditorWindow() = default;

void EditorWindow::buildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* outputBar = new QToolBar(this);
    outputBar->setObjectName(QStringLiteral("sToolBar1"));
    outputBar->setFixedHeight(49);
    const auto addOutputButton = [outputBar](const ButtonDesign& design) {
        QToolButton* button = makeButton(design, Qt::ToolButtonTextUnderIcon, outputBar);
        outputBar->addWidget(button);
        return button;
    };
    m_saveButton = addOutputButton(kSaveButton);
    m_copyButton = addOutputButton(kCopyButton);
    m_externalEditorButton = addOutputButton(kExternalEditorButton);
    m_emailButton = addOutputButton(kEmailButton);
    m_publishButton = addOutputButton(kPublishButton);
    // The save, copy, edit, mail and publish commands all reach the picture through runOutput.
    // That way pending annotations are drawn in, and the tab counts as sent only after the output
    // call returned without throwing.
    connect(m_saveButton, &QToolButton::clicked, this, [this] { saveWithDialog(); });
    connect(m_copyButton, &QToolButton::clicked, this, [this] {
        runAction(this, [this] {
            runOutput([this](const Bitmap& picture) {
                CopyCaptureToClipboard(picture, formatCode(), m_services.paths,
                                       *QGuiApplication::clipboard());
            });
        });
    });
    connect(m_externalEditorButton, &QToolButton::clicked, this, [this] {
        runAction(this, [this] {
            runOutput([this](const Bitmap& picture) {
                OpenCaptureInPaint(picture, formatCode(), scratchContext(),
                                   m_services.launchProgram);
            });
        });
    });
    connect(m_emailButton, &QToolButton::clicked, this, [this] {
        runAction(this, [this] {
            runOutput([this](const Bitmap& picture) {
                // Mail gets a scratch file in the format chosen in the box, not the tab's own BMP.
                const std::string path =
                    SaveCaptureToScratch(picture, formatCode(), scratchContext());
                sendFileByMail(m_services.mailer, path, this);
            });
        });
    });
    connect(m_publishButton, &QToolButton::clicked, this, [this] {
        runAction(this, [this] {
            runOutput([this](const Bitmap& picture) {
                // Each click saves a new scratch file and opens a new upload window for it, so
                // earlier windows keep their own files.
                const std::string path =
                    SaveCaptureToScratch(picture, formatCode(), scratchContext());
                showPublishWindow(path, m_services.paths.programDir, m_services.makeUploader, this);
            });
        });
    });
    outputBar->addSeparator();
    auto* closeButton =
        makeButton({"sSpeedButton4", "Close", "Close Editor", QStyle::SP_DialogCloseButton},
                   Qt::ToolButtonTextUnderIcon, outputBar);
    outputBar->addWidget(closeButton);
    // close() called from code is not spontaneous. The flag tells closeEvent that the user asked
    // for this close, so it may still ask about annotations. The flag is cleared again once
    // close() returns.
    connect(closeButton, &QToolButton::clicked, this, [this] {
        m_closingByUser = true;
        close();
        m_closingByUser = false;
    });
    layout->addWidget(outputBar);

    auto* transformBar = new QToolBar(this);
    transformBar->setObjectName(QStringLiteral("sToolBar2"));
    transformBar->setFixedHeight(29);
    m_formatBox = new QComboBox(transformBar);
    m_formatBox->setObjectName(QStringLiteral("fileformat"));
    m_formatBox->addItems({QStringLiteral("BMP - Windows Bitmap"),
                           QStringLiteral("JPG - JPEG Image"),
                           QStringLiteral("PNG - Portable Network Graphics"),
                           QStringLiteral("GIF - CompuServe GIF")});
    // The format box starts on JPG, which is format code 2.
    m_formatBox->setCurrentIndex(1);
    transformBar->addWidget(m_formatBox);
    auto* formatSettingsButton =
        makeButton({"sSpeedButton7", "", "Format properties", QStyle::SP_FileDialogInfoView},
                   Qt::ToolButtonIconOnly, transformBar);
    // Without a settings service, the button stays visible but disabled, and its tooltip says why.
    if (m_services.showFileFormatSettings) {
        connect(formatSettingsButton, &QToolButton::clicked, this,
                [this] { runAction(this, m_services.showFileFormatSettings); });
    } else {
        formatSettingsButton->setEnabled(false);
        formatSettingsButton->setToolTip(
            QStringLiteral("Format properties (the output settings are not available)"));
    }
    transformBar->addWidget(formatSettingsButton);
    transformBar->addSeparator();
    const auto addTransformButton = [transformBar](const ButtonDesign& design) {
        QToolButton* button = makeButton(design, Qt::ToolButtonTextBesideIcon, transformBar);
        transformBar->addWidget(button);
        return button;
    };
    m_scaleButton = addTransformButton(kScaleButton);
    m_watermarkButton = addTransformButton(kWatermarkButton);
    m_rotateButton = addTransformButton(kRotateButton);
    // Each transform button keeps at most one open dialog per kind through its QPointer. The
    // dialog calls back into the matching member to apply the change.
    connect(m_scaleButton, &QToolButton::clicked, this,
            [this] { openDialog<EditorScaleDialog>(m_scaleDialog, &EditorWindow::scalePicture); });
    connect(m_watermarkButton, &QToolButton::clicked, this, [this] {
        openDialog<EditorWatermarkDialog>(m_watermarkDialog, &EditorWindow::addWatermark);
    });
    connect(m_rotateButton, &QToolButton::clicked, this, [this] {
        openDialog<EditorRotateDialog>(m_rotateDialog, &EditorWindow::rotatePicture);
    });
    layout->addWidget(transformBar);

    auto* tabPanel = new QWidget(this);
    tabPanel->setObjectName(QStringLiteral("Panel1"));
    tabPanel->setFixedHeight(21);
    auto* strip = new QHBoxLayout(tabPanel);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    m_tabs = new QTabBar(tabPanel);
    m_tabs->setObjectName(QStringLiteral("pages"));
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setElideMode(Qt::ElideNone);
    // A tab the user picks is loaded here. addCapture and closeCurrentTab block this signal and
    // call loadTab themselves.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { tabSelected(index); });
    strip->addWidget(m_tabs, 1);
    auto* closeTabButton =
        makeButton({"sSpeedButton13", "", "Close Tab", QStyle::SP_TitleBarCloseButton},
                   Qt::ToolButtonIconOnly, tabPanel);
    closeTabButton->setFixedSize(20, 21);
    connect(closeTabButton, &QToolButton::clicked, this, [this] { closeCurrentTab(); });
    strip->addWidget(closeTabButton);
    layout->addWidget(tabPanel);

    // The annotation tools sit between the tab strip and the picture, so that the bars and the
    // strip above keep their places.
    buildAnnotationBar();
    layout->addWidget(m_annotateBar);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("sScrollBox1"));
    m_scrollArea->setWidgetResizable(false);
    m_scrollArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The scroll area is not resizable, so the picture keeps its own size and scroll bars appear
    // when it is larger than the view.
    m_scrollArea->setWidget(m_canvas);
    layout->addWidget(m_scrollArea, 1);
}

void EditorWindow::buildAnnotationBar() {
    // The canvas is created without a parent. The scroll area takes it over in buildControls,
    // which is why this method runs before setWidget.
    m_canvas = new AnnotationCanvas;
    m_canvas->setObjectName(QStringLiteral("Image"));
    // Returns nullopt when the user cancels the dialog. Otherwise it returns the typed text, which
    // may be empty.
    m_canvas->askText = [this](const std::string& current) -> std::optional<std::string> {
        bool ok = false;
        const QString text = QInputDialog::getText(
            this, QStringLiteral("Text"), QStringLiteral("Text of the annotation:"),
            QLineEdit::Normal, QString::fromStdString(current), &ok);
        return ok ? std::optional<std::string>(text.toStdString()) : std::nullopt;
    };
    // Every commit marks the tab unsent. With before set to null, stepChanged sees a picture
    // pointer that differs, so it rewrites the tab's file.
    m_canvas->committed = [this](bool pictureChanged) {
        TabDocument* doc = document();
        if (doc == nullptr) {
            return;
        }
        doc->unsent = true;
        if (pictureChanged) {
            runAction(this, [this] { stepChanged(nullptr); });
        }
        m_annotateBar->setUndoRedo(doc->history.canUndo(), doc->history.canRedo());
    };

    m_annotateBar = new AnnotationBar(this);
    AnnotateChoices choices;
    try {
        choices = readAnnotateChoices(IniFile(m_services.paths.settingsFile()));
    } catch (const std::exception&) {
        // Unreadable settings: the tools start from their defaults.
    }
    m_annotateBar->setChoices(choices.color, choices.width);
    m_canvas->setColor(choices.color);
    m_canvas->setStrokeWidth(choices.width);
    m_annotateBar->setUndoRedo(false, false);
    m_annotateBar->toolChosen = [this](AnnotateTool tool) { m_canvas->setTool(tool); };
    // Colour and width are written to the settings file at every change, so a new editor starts
    // with the last choice.
    m_annotateBar->colorChosen = [this](Rgb color) {
        m_canvas->setColor(color);
        rememberChoices();
    };
    m_annotateBar->widthChosen = [this](int width) {
        m_canvas->setStrokeWidth(width);
        rememberChoices();
    };
    m_annotateBar->openClicked = [this] { chooseFilesToOpen(); };
    m_annotateBar->undoClicked = [this] { undo(); };
    m_annotateBar->redoClicked = [this] { redo(); };

    // WindowShortcut fires while any widget of this window has focus, including the canvas inside
    // the scroll area.
    const auto shortcut = [this](const QKeySequence& keys, const std::function<void()>& run) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, run);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { undo(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] { redo(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { redo(); });
    // Ctrl+S and Ctrl+C follow their buttons' enabled state, so they do nothing while no tab is
    // open.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), [this] {
        if (m_saveButton->isEnabled()) {
            saveWithDialog();
        }
    });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_C), [this] {
        if (m_copyButton->isEnabled()) {
            m_copyButton->click();
        }
    });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_O), [this] { chooseFilesToOpen(); });
    // Delete removes whatever is selected on the canvas.
    shortcut(QKeySequence(Qt::Key_Delete), [this] { m_canvas->deleteSelected(); });
    setAcceptDrops(true);
}

void EditorWindow::rememberChoices() {
    runAction(this, [this] {
        IniFile settings(m_services.paths.settingsFile());
        writeAnnotateChoices(settings, {m_canvas->color(), m_canvas->strokeWidth()});
    });
}

// Looks the document up by the current tab's text. The result is null with no tab, or for a tab
// whose file could not be read on its first load, since loadTab throws before it adds the
// document.
EditorWindow::TabDocument* EditorWindow::document() const {
    const int index = m_tabs->currentIndex();
    if (index < 0) {
        return nullptr;
    }
    const auto found = m_documents.find(m_tabs->tabText(index).toStdString());
    return found == m_documents.end() ? nullptr : found->second.get();
}

EditHistory* EditorWindow::history() const {
    TabDocument* doc = document();
    return doc ? &doc->history : nullptr;
}

// One unsent tab is enough to make closing the editor ask first.
bool EditorWindow::hasUnsentAnnotations() const {
    for (const auto& [name, doc] : m_documents) {
        if (doc->unsent) {
            return true;
        }
    }
    return false;
}

// If the canvas is not editing this tab's history (a view-only picture), the picture as shown is
// returned. A step without annotations returns its picture unchanged; otherwise the annotations
// are drawn in with QtShapeRenderer.
Bitmap EditorWindow::flattened() const {
    TabDocument* doc = document();
    if (doc == nullptr || m_canvas->history() != &doc->history) {
        return m_picture;
    }
    const EditState& state = doc->history.current();
    if (state.annotations.empty()) {
        return *state.picture;
    }
    return flatten(*state.picture, state.annotations, QtShapeRenderer());
}

// Has three paths. With no editable history, m_picture goes out as it is. With no annotations, the
// step's picture goes out and the tab becomes sent. Otherwise the flattened picture goes out
// first, and only if that call returns is it committed as a new step without annotations.
void EditorWindow::runOutput(const std::function<void(const Bitmap&)>& output) {
    TabDocument* doc = document();
    if (doc == nullptr || m_canvas->history() != &doc->history) {
        output(m_picture);
        return;
    }
    if (doc->history.current().annotations.empty()) {
        output(m_picture);
        doc->unsent = false;
        return;
    }
    auto flat = std::make_shared<const Bitmap>(flattened());
    output(*flat);
    const auto before = doc->history.current().picture;
    // The flattened step sits on top of the annotated one, so undo brings the separate annotations
    // back. stepChanged then writes the new picture to the tab's file, because before points at
    // the older picture.
    doc->history.commit(EditState{flat, {}});
    doc->unsent = false;
    stepChanged(before);
}

// before is the picture pointer of the step left behind. When the new step still points at the
// same picture object, only the view and the undo state are refreshed. A different picture
// replaces m_picture and is written to the tab's BMP.
void EditorWindow::stepChanged(const std::shared_ptr<const Bitmap>& before) {
    TabDocument* doc = document();
    if (doc == nullptr) {
        return;
    }
    const EditState& state = doc->history.current();
    m_canvas->reload();
    m_annotateBar->setUndoRedo(doc->history.canUndo(), doc->history.canRedo());
    if (state.picture != before) {
        m_picture = *state.picture;
        writeImageFile(m_picture, ImageFormat::Bmp, EncodeOptions{}, tabFilePath());
    }
}

void EditorWindow::undo() {
    goToStep(&EditHistory::undo);
}

void EditorWindow::redo() {
    goToStep(&EditHistory::redo);
}

// step is EditHistory::undo or redo; a false return means there was no step to go to, and nothing
// changes. Landing on a step with annotations marks the tab unsent, while an already unsent tab
// stays that way.
void EditorWindow::goToStep(bool (EditHistory::*step)()) {
    TabDocument* doc = document();
    if (doc == nullptr || m_canvas->history() != &doc->history) {
        return;
    }
    const auto before = doc->history.current().picture;
    if ((doc->history.*step)()) {
        doc->unsent = doc->unsent || !doc->history.current().annotations.empty();
        runAction(this, [this, &before] { stepChanged(before); });
    }
}

// Each path gets its own runAction call, in order. Each picture that opens becomes a new tab
// through addCapture.
void EditorWindow::openFiles(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        runAction(this, [this, &path] { addCapture(openPictureFile(path)); });
    }
}

void EditorWindow::chooseFilesToOpen() {
    const QStringList files = QFileDialog::getOpenFileNames(
        this, QStringLiteral("Open Image"), QString(),
        QStringLiteral("Images (*.bmp *.png *.jpg *.jpeg *.gif);;All files (*)"));
    std::vector<std::string> paths;
    for (const QString& f : files) {
        paths.push_back(f.toStdString());
    }
    openFiles(paths);
}

// Any drag that carries URLs is accepted. dropEvent keeps only the local files among them, so a
// drop with none opens nothing.
void EditorWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void EditorWindow::dropEvent(QDropEvent* event) {
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            paths.push_back(url.toLocalFile().toStdString());
        }
    }
    event->acceptProposedAction();
    openFiles(paths);
}

// No is the default button, so pressing Enter keeps what would be lost.
bool EditorWindow::confirmDiscard(const QString& what) {
    return QMessageBox::question(this, QStringLiteral("Editor"), what,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

// Without a JPEG quality service, the quality passed on is 0.
ScratchContext EditorWindow::scratchContext() const {
    return {m_services.paths, m_services.scratchDir,
            m_services.jpegQuality ? m_services.jpegQuality() : 0, localNow};
}

// Maps the box index 0–3 to the format codes 1–4. For example, JPG at index 1 gives 2.
int EditorWindow::formatCode() const {
    return m_formatBox->currentIndex() + 1;
}

// The tab's text is appended straight to scratchDir, so scratchDir has to end with a separator.
// With no tab, the path is empty.
std::string EditorWindow::tabFilePath() const {
    const int index = m_tabs->currentIndex();
    if (index < 0) {
        return {};
    }
    return m_services.scratchDir + m_tabs->tabText(index).toStdString();
}

// The capture is saved in format 1 (BMP, first in the filter order) to the scratch folder. The tab
// is named after the text after the last '/'. If the path has no '/', rfind gives npos, npos + 1
// wraps to 0, and the whole path becomes the name.
std::string EditorWindow::addCapture(const Bitmap& capture) {
    const std::string path = SaveCaptureToScratch(capture, 1, scratchContext());
    const std::size_t slash = path.rfind('/');
    const QString name = QString::fromStdString(path.substr(slash + 1));
    {
        // Selecting the new tab from here loads it below, not through tabSelected.
        const QSignalBlocker quiet(m_tabs);
        m_tabs->setCurrentIndex(m_tabs->addTab(name));
    }
    // Loading directly, outside the blocked signal, lets a read error leave this method as an
    // exception for the caller.
    loadTab(m_tabs->currentIndex());
    enablePictureCommands(true);
    return path;
}

// A name not seen before gets a new document whose history starts with the loaded picture. A known
// name is compared with its current step, so switching back to an unchanged tab adds no step.
void EditorWindow::loadTab(int index) {
    if (index < 0) {
        return;
    }
    const std::string name = m_tabs->tabText(index).toStdString();
    auto found = m_documents.find(name);
    Bitmap loaded;
    try {
        loaded = decodeBmp(readFileBytes(m_services.scratchDir + name));
    } catch (const std::exception&) {
        // The picture seen before stays, as a view that edits nothing: the tab's annotations
        // are kept for when its file can be read again.
        m_canvas->setHistory(nullptr, &m_picture);
        m_annotateBar->setUndoRedo(false, false);
        throw;
    }
    if (found == m_documents.end()) {
        found = m_documents
                    .emplace(name, std::make_unique<TabDocument>(
                                       EditState{std::make_shared<const Bitmap>(loaded), {}}))
                    .first;
    } else {
        // A file changed on disk becomes a step of its own, under the tab's annotations.
        EditHistory& history = found->second->history;
        const Bitmap& shown = *history.current().picture;
        // Width, height, depth and palette are compared before the bytes. The four-iterator
        // std::equal also returns false when the byte lengths differ.
        if (shown.width() != loaded.width() || shown.height() != loaded.height() ||
            shown.depth() != loaded.depth() || shown.palette() != loaded.palette() ||
            !std::equal(shown.data(), shown.data() + shown.byteSize(), loaded.data(),
                        loaded.data() + loaded.byteSize())) {
            history.commit(
                EditState{std::make_shared<const Bitmap>(loaded), history.current().annotations});
        }
    }
    m_picture = std::move(loaded);
    // The canvas switches to the tab's history only after the load succeeded; a failed load leaves
    // the view-only fallback set in the catch.
    m_canvas->setHistory(&found->second->history);
    m_annotateBar->setUndoRedo(found->second->history.canUndo(), found->second->history.canRedo());
}

// Shows a picture with no history behind it. Annotation tools have nothing to commit to, and undo
// and redo stay off.
void EditorWindow::showPicture(Bitmap picture) {
    m_picture = std::move(picture);
    m_canvas->setHistory(nullptr, &m_picture);
    m_annotateBar->setUndoRedo(false, false);
}

void EditorWindow::tabSelected(int index) {
    runAction(this, [this, index] { loadTab(index); });
}

// Switches the eight picture buttons. The format box and its settings button are not touched.
void EditorWindow::enablePictureCommands(bool on) {
    for (QToolButton* button :
         {m_saveButton, m_copyButton, m_externalEditorButton, m_emailButton, m_publishButton,
          m_scaleButton, m_watermarkButton, m_rotateButton}) {
        button->setEnabled(on);
    }
}

void EditorWindow::closeCurrentTab() {
    const int i = m_tabs->currentIndex();
    if (i < 0) {
        return;
    }
    // Asks only when the tab has unsent annotations. A No leaves both the tab and its document in
    // place.
    if (TabDocument* doc = document();
        doc != nullptr && doc->unsent &&
        !confirmDiscard(QStringLiteral("The annotations of this tab were not saved or sent "
                                       "anywhere. Close the tab?"))) {
        return;
    }
    // The document is erased while the tab still exists, because its key is the text of tab i.
    m_documents.erase(m_tabs->tabText(i).toStdString());
    runAction(this, [this, i] {
        const QSignalBlocker quiet(m_tabs);
        // Picks the tab that becomes current. Example: with tabs A, B, C, closing B (i = 1)
        // selects A. Closing A (i = 0) selects B as the new first tab. Closing the only tab clears
        // the view and disables the commands.
        if (i > 0) {
            m_tabs->removeTab(i);
            m_tabs->setCurrentIndex(i - 1);
        } else if (m_tabs->count() == 1) {
            m_tabs->removeTab(0);
            showPicture(Bitmap());
            enablePictureCommands(false);
            return;
        } else {
            m_tabs->removeTab(0);
            m_tabs->setCurrentIndex(0);
        }
        enablePictureCommands(true);
        loadTab(m_tabs->currentIndex());
    });
}

// The dialog opens on the filter matching the format box and asks before overwriting a file. The
// chosen filter, not the box, decides the saved format.
void EditorWindow::saveWithDialog() {
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setNameFilters(saveFilters());
    dialog.selectNameFilter(saveFilters().value(formatCode() - 1));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    // The selected filter's position plus one gives the format code. For example, the PNG filter
    // at position 2 gives 3.
    const int filter = int(saveFilters().indexOf(dialog.selectedNameFilter())) + 1;
    const std::string target = dialog.selectedFiles().first().toStdString();
    runAction(this, [this, filter, &target] { saveAs(target, filter); });
}

// Returns the saved path, or an empty string when SaveCaptureToFile yields no value. Like the
// other outputs, it draws pending annotations in through runOutput.
std::string EditorWindow::saveAs(const std::string& target, int formatOverride) {
    const SaveContext ctx{m_services.paths, m_services.jpegQuality ? m_services.jpegQuality() : 0,
                          localNow};
    std::string saved;
    runOutput([&](const Bitmap& picture) {
        saved = SaveCaptureToFile(picture, formatOverride, target, ctx).value_or(std::string());
    });
    return saved;
}

void EditorWindow::runTransform(const std::function<void(Bitmap&)>& transform) {
    // With no tab there is nothing to transform, and no file to write.
    if (m_tabs->currentIndex() < 0) {
        return;
    }
    // The transform works on the picture with its annotations drawn in.
    Bitmap changed = flattened();
    transform(changed);
    // The file first: a picture that cannot be written leaves the view as it was too.
    writeImageFile(changed, ImageFormat::Bmp, EncodeOptions{}, tabFilePath());
    TabDocument* doc = document();
    if (doc == nullptr || m_canvas->history() != &doc->history) {
        showPicture(std::move(changed));
        return;
    }
    // The new step has no annotations, because they are already drawn into the transformed
    // picture. Undo returns to the step that still had them separate.
    doc->history.commit(EditState{std::make_shared<const Bitmap>(std::move(changed)), {}});
    m_picture = *doc->history.current().picture;
    m_canvas->reload();
    m_annotateBar->setUndoRedo(doc->history.canUndo(), doc->history.canRedo());
}

// The scale, watermark and rotate commands take their parameters from the editor's ini file, which
// their dialogs edit.
void EditorWindow::scalePicture() {
    runTransform(
        [this](Bitmap& picture) { scalePictureFromIni(picture, editorIniPath(m_services.paths)); });
}

void EditorWindow::addWatermark() {
    runTransform([this](Bitmap& picture) {
        watermarkPictureFromIni(picture, editorIniPath(m_services.paths),
                                m_services.paths.defaultWatermark());
    });
}

void EditorWindow::rotatePicture() {
    runTransform([this](Bitmap& picture) {
        rotatePictureFromIni(picture, editorIniPath(m_services.paths));
    });
}

template <class Dialog>
void EditorWindow::openDialog(QPointer<TransformDialog>& mark, void (EditorWindow::*transform)()) {
    // A closed dialog is hidden until it is deleted: only a visible one is still open.
    if (TransformDialog* open = mark.data(); open != nullptr && open->isVisible()) {
        open->raise();
        open->activateWindow();
        return;
    }
    TransformDialogFiles files{m_services.paths.settingsFile(), editorIniPath(m_services.paths),
                               m_services.paths.defaultWatermark()};
    // The dialog is the editor's child: closing the editor takes the dialog with it, so no
    // dialog can act on an editor that is gone.
    auto* dialog = new Dialog(
        std::move(files), [this, transform] { (this->*transform)(); }, this);
    // mark now follows the new dialog. Being a QPointer, it turns null once that dialog is
    // deleted.
    mark = dialog;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void EditorWindow::closeEvent(QCloseEvent* event) {
    // Only a close the user asks for (the "Close" button, the window's close box) can wait for
    // an answer: when the program ends (Exit, a signal, the session's end) the editor goes, as
    // every window does, and a question would keep the program from ending.
    const bool byUser = m_closingByUser || event->spontaneous();
    if (byUser && hasUnsentAnnotations() &&
        !confirmDiscard(QStringLiteral("Some annotations were not saved or sent anywhere. "
                                       "Close the editor?"))) {
        event->ignore();
        return;
    }
    // m_open is cleared only when the close is accepted.
    m_open = false;
    event->accept();
}

}  // namespace pelko
