/*
 * Builds and runs the FTP upload window. createControls lays out the fields and wires the buttons;
 * the constructor then makes the Uploader session and fills the fields from the settings file, and
 * every close writes them back. startUpload packs the fields into an UploadRequest and hands it to
 * the session together with the reports made by startReports. Each report is posted to the
 * window's thread and checked against m_stopCount, which stopped raises, so reports from a start
 * that "Cancel" or "Disconnect" ended leave the buttons alone. The transfer reports drive the
 * gauge and the status line, and startFinished settles the buttons, shows the error or the success
 * text, and emits startEnded.
 */
#include "ui/dialogs/publish_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <climits>
#include <exception>
#include <tuple>
#include <utility>

#include "core/settings/ftp_settings.h"
#include "ui/toolkit/app_icon.h"
#include "ui/toolkit/error_box.h"
#include "ui/toolkit/named.h"

namespace pelko {

namespace {

// The host the window shows until lib/ftp.ini names one.
const char* const kExampleHost = "ftp.example.com";

// Qt's toStdString gives the box's text as UTF-8.
std::string text(const QLineEdit* box) {
    return box->text().toStdString();
}

}  // namespace

// The controls must exist before loadSettings runs, because it reads their current values through
// shownSettings. The session must exist before any button can call into it.
UploadWindow::UploadWindow(std::string programDir, const MakeUploader& makeUploader,
                           QWidget* parent)
    : QWidget(parent, Qt::Window), m_programDir(std::move(programDir)) {
    setObjectName(QStringLiteral("Tfrmftp"));
    // An accepted close deletes the window, so the destructor runs right after closeEvent has
    // saved the settings.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Publish Web"));
    setWindowIcon(pelkoIcon());
    createControls();
    m_session = makeUploader();
    loadSettings();
}

UploadWindow::~UploadWindow() {
    // Stops a running transfer at once and closes the connection, before the controls that
    // its reports would touch are gone (reports still queued for this window are dropped).
    m_session.reset();
}

void UploadWindow::createControls() {
    // Makes a named label whose buddy is the given box.
    auto label = [this](const char* caption, const char* name, QWidget* buddy) {
        auto* l = named(new QLabel(QString::fromLatin1(caption), this), name);
        l->setBuddy(buddy);
        return l;
    };
    // The example host is only a starting value. loadSettings replaces it with whatever
    // readFtpSettings returns.
    hostEdit = named(new QLineEdit(QString::fromLatin1(kExampleHost), this), "txhost");
    loginEdit = named(new QLineEdit(this), "txlogin");
    passwordEdit = named(new QLineEdit(this), "txpassword");
    passwordEdit->setEchoMode(QLineEdit::Password);
    showPasswordBox = named(new QCheckBox(QStringLiteral("Show"), this), "cbshowpassword");
    showPasswordBox->setToolTip(QStringLiteral("Show the password as typed"));
    savePasswordBox = named(new QCheckBox(QStringLiteral("Save Password"), this), "cbsave");
    fileNameEdit = named(new QLineEdit(this), "txfilename");
    folderEdit = named(new QLineEdit(QStringLiteral("/public_html/"), this), "txdir");
    hostEdit->setToolTip(QStringLiteral("Server name, or name:port"));

    disconnectButton = named(new QPushButton(QStringLiteral("Disconnect"), this), "btndisconnect");
    disconnectButton->setEnabled(false);
    progressBar = named(new QProgressBar(this), "progressbar1");
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setFormat(QStringLiteral("%p%"));
    progressBar->setTextVisible(true);
    m_statusLabel = named(new QLabel(this), "lblstatus");
    // Gives the status line at least one text line of height, so its row keeps its size while the
    // label is empty.
    m_statusLabel->setMinimumHeight(m_statusLabel->fontMetrics().height());

    startButton = named(new QPushButton(QStringLiteral("Start"), this), "btnstart");
    cancelButton = named(new QPushButton(QStringLiteral("Cancel"), this), "btncancel");
    cancelButton->setEnabled(false);
    closeButton = named(new QPushButton(QStringLiteral("Close"), this), "sSpeedButton1");

    auto* grid = new QGridLayout(this);
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Places Host, Login and Password in rows 0 to 2. Column 0 holds the labels. The password box
    // spans one column so that "Show" can sit in column 2; the other boxes span columns 1 and 2.
    for (auto [caption, name, box] :
         {std::tuple{"Host", "lblhost", hostEdit}, std::tuple{"Login", "lbllogin", loginEdit},
          std::tuple{"Password", "lblpassword", passwordEdit}}) {
        grid->addWidget(label(caption, name, box), row, 0);
        grid->addWidget(box, row, 1, 1, box == passwordEdit ? 1 : 2);
        if (box == passwordEdit) {
            grid->addWidget(showPasswordBox, row, 2);
        }
        ++row;
    }
    // The full grid is: Save Password in row 3, File name and Folder in rows 4 and 5, the gauge
    // with Disconnect in row 6, the status in row 7 and the buttons in row 8.
    grid->addWidget(savePasswordBox, row++, 1, 1, 2);
    for (auto [caption, name, box] : {std::tuple{"File name", "lblfilename", fileNameEdit},
                                      std::tuple{"Folder", "lbldir", folderEdit}}) {
        grid->addWidget(label(caption, name, box), row, 0);
        grid->addWidget(box, row++, 1, 1, 2);
    }
    grid->addWidget(progressBar, row, 0, 1, 2);
    grid->addWidget(disconnectButton, row++, 2);
    grid->addWidget(m_statusLabel, row++, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(startButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    grid->addLayout(buttons, row++, 0, 1, 3);
    hostEdit->setMinimumWidth(260);

    // The tab order follows the layout from top to bottom. Each adjacent pair is chained, so the
    // 11 widgets need 10 setTabOrder calls.
    QWidget* order[] = {hostEdit,        loginEdit,        passwordEdit, showPasswordBox,
                        savePasswordBox, fileNameEdit,     folderEdit,   startButton,
                        cancelButton,    disconnectButton, closeButton};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }

    connect(showPasswordBox, &QCheckBox::toggled, this, [this](bool shown) {
        passwordEdit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
    connect(startButton, &QPushButton::clicked, this, &UploadWindow::startUpload);
    connect(cancelButton, &QPushButton::clicked, this, &UploadWindow::cancelUpload);
    connect(disconnectButton, &QPushButton::clicked, this, &UploadWindow::disconnectFromServer);
    connect(closeButton, &QPushButton::clicked, this, &UploadWindow::closeWindow);
}

// Assigning the ScratchFileUse replaces any earlier one. It lives as long as the window, which
// keeps the purge rule in force for the whole time the window may upload the file.
void UploadWindow::setFileToUpload(const std::string& path) {
    m_fileToUpload = path;
    m_fileUse = ScratchFileUse(path);
}

// The braces fill FtpSettings in the order loadSettings reads it back: savePassword, host, dir,
// login, password.
FtpSettings UploadWindow::shownSettings() const {
    return {savePasswordBox->isChecked(), text(hostEdit), text(folderEdit), text(loginEdit),
            text(passwordEdit)};
}

void UploadWindow::loadSettings() {
    FtpSettings s = readFtpSettings(ftpSettingsFile(m_programDir), shownSettings());
    savePasswordBox->setChecked(s.savePassword);
    hostEdit->setText(QString::fromStdString(s.host));
    folderEdit->setText(QString::fromStdString(s.dir));
    loginEdit->setText(QString::fromStdString(s.login));
    passwordEdit->setText(QString::fromStdString(s.password));
}

void UploadWindow::saveSettings() {
    saveFtpSettings(ftpSettingsFile(m_programDir), shownSettings());
}

// Runs inside runAction, so a throw from the request or from start leaves the buttons as they
// were; the state changes come after start. The remote name is the name part of fileNameEdit's
// text. When that is empty, m_uploadName uses the name part of the local path for the messages.
void UploadWindow::startUpload() {
    runAction(this, [this] {
        UploadRequest request{
            text(hostEdit),   text(loginEdit), text(passwordEdit),
            text(folderEdit), m_fileToUpload,  std::string(fileNamePart(text(fileNameEdit))),
        };
        m_uploadName = request.remoteName.empty() ? std::string(fileNamePart(m_fileToUpload))
                                                  : request.remoteName;
        // The host is read here because the request is moved into start on the next line.
        const QString host = hostEdit->text();
        // The reports are posted with a queued connection, so none of them can run before the rest
        // of this lambda has set m_starting and the buttons.
        m_session->start(std::move(request), startReports());
        // "Start" waits until this start has ended; "Cancel" stops it, also while the
        // connection is being made (a server may take the connection and never answer).
        m_starting = true;
        startButton->setEnabled(false);
        cancelButton->setEnabled(true);
        m_statusLabel->setText(QStringLiteral("Connecting to %1...").arg(host));
    });
}

void UploadWindow::cancelUpload() {
    // Does nothing while the window is idle. Otherwise the session is cancelled and stopped()
    // makes every later report of this start stale.
    if (!m_connected && !m_starting) {
        return;
    }
    m_session->cancel();
    stopped();
}

void UploadWindow::disconnectFromServer() {
    // Only an open connection can be dropped. A start that is still connecting is ended with
    // "Cancel".
    if (!m_connected) {
        return;
    }
    m_session->disconnect();
    stopped();
}

void UploadWindow::stopped() {
    // Invalidates every report of the running start. Example: a start made when m_stopCount was 3
    // gets reports tagged 3; after this line the count is 4, so isCurrentStart(3) is false and
    // those reports stop changing the buttons.
    ++m_stopCount;
    m_connected = false;
    m_starting = false;
    startButton->setEnabled(true);
    cancelButton->setEnabled(false);
    disconnectButton->setEnabled(false);
    // m_uploading is true only between begin and end. So the "stopped" text appears only when
    // bytes may already have reached the server; an earlier stop just clears the line.
    if (m_uploading) {
        // The server was told the transfer failed, but some servers keep what arrived.
        m_statusLabel->setText(
            QStringLiteral("Upload of %1 stopped; the file on the server may be incomplete.")
                .arg(QString::fromStdString(m_uploadName)));
        m_uploading = false;
    } else {
        m_statusLabel->clear();
    }
}

void UploadWindow::closeWindow() {
    // The close goes on whatever cancelUpload did. closeEvent saves the settings, and the deletion
    // then resets the session.
    if (m_connected) {
        cancelUpload();
    }
    close();
}

void UploadWindow::closeEvent(QCloseEvent* event) {
    // Settings are saved on every close, through runAction, before the base class handles the
    // event.
    runAction(this, [this] { saveSettings(); });
    QWidget::closeEvent(event);
}

UploadReports UploadWindow::startReports() {
    // The stop count at the time of the start tags every report below; isCurrentStart compares the
    // tag with the count when the report runs.
    const unsigned start = m_stopCount;
    // Each report runs on the user-interface thread, in the order the session made them.
    auto post = [this](auto&& f) {
        QMetaObject::invokeMethod(this, std::forward<decltype(f)>(f), Qt::QueuedConnection);
    };
    UploadReports r;
    // The connection was made. Disconnect is enabled only if no stop came in between.
    r.connected = [=, this] {
        post([=, this] {
            if (isCurrentStart(start)) {
                m_connected = true;
                disconnectButton->setEnabled(true);
            }
        });
    };
    // Once the folder is set, Start stays off and Cancel stays on while the upload runs.
    r.folderChanged = [=, this] {
        post([=, this] {
            if (isCurrentStart(start)) {
                startButton->setEnabled(false);
                cancelButton->setEnabled(true);
            }
        });
    };
    r.begin = [=, this](std::int64_t max) {
        post([=, this] {
            if (isCurrentStart(start)) {
                transferBegan(max);
            }
        });
    };
    r.work = [=, this](std::int64_t count) {
        post([=, this] {
            if (isCurrentStart(start)) {
                transferProgressed(count);
            }
        });
    };
    // transferEnded runs even for a stale start, so the gauge always returns to its idle state.
    // Its flag keeps a stale start from clearing the "stopped" text, and Start is re-enabled only
    // for the current start.
    r.end = [=, this] {
        post([=, this] {
            transferEnded(isCurrentStart(start));
            if (isCurrentStart(start)) {
                startButton->setEnabled(true);
            }
        });
    };
    // The final report carries the error (if any) and whether the control connection is still
    // open.
    r.finished = [=, this](std::exception_ptr error, bool connected) {
        post([=, this] {
            if (isCurrentStart(start)) {
                startFinished(error, connected);
            }
        });
    };
    return r;
}

// Resets the timer and the status formatter, then sizes the gauge for this transfer.
void UploadWindow::transferBegan(std::int64_t totalBytes) {
    m_uploading = true;
    m_transferStart.start();
    m_status.reset();
    m_transferSize = totalBytes;
    // The gauge counts in int: files past 2 GiB are counted in larger units.
    m_progressShift = 0;
    // Finds the smallest shift that makes the size fit in an int. Example: 5 GiB = 5368709120
    // bytes; shifting by 1 gives 2684354560, still above INT_MAX (2147483647), and shifting by 2
    // gives 1342177280, which fits. So the gauge counts 4-byte units.
    while ((totalBytes >> m_progressShift) > INT_MAX) {
        ++m_progressShift;
    }
    progressBar->setValue(0);
    // Unknown size: the gauge shows that it is busy.
    progressBar->setMaximum(totalBytes > 0 ? int(totalBytes >> m_progressShift) : 0);
}

void UploadWindow::transferProgressed(std::int64_t sentBytes) {
    // The sent count is capped at the transfer size before shifting, so the value never passes the
    // maximum. With an unknown size of 0 the value stays 0, and the bar stays busy.
    progressBar->setValue(int(std::min(sentBytes, m_transferSize) >> m_progressShift));
    double seconds = double(m_transferStart.elapsed()) / 1000.0;
    m_statusLabel->setText(
        QString::fromStdString(m_status.update(sentBytes, m_transferSize, seconds)));
}

void UploadWindow::transferEnded(bool current) {
    // Returns a busy gauge to its 0–100 range so the idle bar shows 0% again.
    if (progressBar->maximum() == 0) {
        progressBar->setMaximum(100);
    }
    progressBar->setValue(0);
    if (current) {
        // A stopped start keeps its "stopped" text.
        m_uploading = false;
        m_statusLabel->clear();
    }
    // Cancel is turned off here; startFinished and stopped decide the other buttons.
    cancelButton->setEnabled(false);
}

// The connection state comes from the session's last report. Disconnect stays on only while a
// connection remains open.
void UploadWindow::startFinished(const std::exception_ptr& error, bool connected) {
    m_connected = connected;
    m_starting = false;
    startButton->setEnabled(true);
    cancelButton->setEnabled(false);
    disconnectButton->setEnabled(connected);
    if (error) {
        m_statusLabel->clear();
        // The error is rethrown inside runAction so that it goes through the same handling as the
        // window's other actions. startEnded is emitted only after that has returned.
        runAction(this, [&] { std::rethrow_exception(error); });
    } else {
        m_statusLabel->setText(
            QStringLiteral("Uploaded %1.").arg(QString::fromStdString(m_uploadName)));
    }
    emit startEnded();
}

}  // namespace pelko
