/*
 * Exercises the upload window (UploadWindow) end to end. It checks the controls, labels and tab
 * order, and the settings kept in lib/ftp.ini under a temporary home with owner-only mode and
 * byte-exact round trips of Windows-1252 text. It also checks uploads to a local FtpTestServer:
 * progress, failures, Cancel, Disconnect, Close, several windows at once and time-outs. The
 * fixture opens windows through open/openFor and keeps QPointer handles so teardown deletes only
 * windows still alive. MessageBoxes collects every box the window shows in boxes.seen, and
 * startAndWait synchronises with the background upload through the startEnded signal.
 */
#include "ui/dialogs/publish_window.h"
#include "platform/net/ftp_uploader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <memory>

#include "platform/net/ftp_test_helpers.h"
#include "support/temp_dir.h"
#include "ui/message_boxes.h"

namespace pelko {
namespace {

using namespace test;

// The states of "Start", "Cancel" and "Disconnect".
struct Buttons {
    bool start, cancel, disconnect;
    // The defaulted comparison lets EXPECT_EQ compare all three states at once.
    bool operator==(const Buttons&) const = default;
};
// Lets gtest print a failing Buttons value by name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const Buttons& b) {
    return out << "start " << b.start << ", cancel " << b.cancel << ", disconnect " << b.disconnect;
}
// Reads the buttons in the same order as the Buttons fields, so brace-initialised expectations
// such as {true, false, true} mean start, cancel, disconnect.
Buttons buttonsOf(const UploadWindow* w) {
    return {w->startButton->isEnabled(), w->cancelButton->isEnabled(),
            w->disconnectButton->isEnabled()};
}

// Every value the gauge took, with its maximum at that moment.
struct GaugeRecord {
    // Both vectors grow together, so values[i] was set while the maximum was maxima[i].
    std::vector<int> values, maxima;
    explicit GaugeRecord(QProgressBar* bar) {
        // The maximum is read inside the handler, at each change, so a test can tell which range a
        // value belonged to: the upload test expects 1,000,000 against a maximum of 1,000,000 just
        // before the reset to 0.
        QObject::connect(bar, &QProgressBar::valueChanged, [this, bar](int v) {
            values.push_back(v);
            maxima.push_back(bar->maximum());
        });
    }
};

class PublishWindow : public ::testing::Test {
  protected:
    // Windows delete themselves on close (WA_DeleteOnClose), and their QPointer then reads null,
    // so deleting data() here is a no-op for those and frees only the windows a test left open.
    ~PublishWindow() override {
        for (QPointer<UploadWindow>& w : m_windows) {
            delete w.data();
        }
    }

    // The window is given home.path() and keeps its settings in this file below it; tests read it
    // back or put a folder in its place.
    std::string iniFile() const { return home.path() + "/lib/ftp.ini"; }

    // A window as a capture opens it: the file set, its name in fileNameEdit, shown.
    UploadWindow* open(const std::string& file, const FtpTimeouts& timeouts = {}) {
        // A default FtpTimeouts gives the usual time-outs, which the never-answering-server test
        // relies on being far longer than it waits.
        auto* w = new UploadWindow(home.path(), ftpUploaders(timeouts));
        w->setFileToUpload(file);
        // Only the file name goes into the box, as a capture fills it; clearing the box later
        // makes the upload fall back to the local file's name.
        w->fileNameEdit->setText(QString::fromStdString(std::filesystem::path(file).filename()));
        w->show();
        // Tracked so the destructor can delete it if the test leaves it open.
        m_windows.emplace_back(w);
        return w;
    }

    // A window filled in for the server.
    UploadWindow* openFor(const FtpTestServer& server, const std::string& file,
                          const char* password = "secret", const char* folder = "/public_html/") {
        // Everything but host, login, password and folder comes from open; the failure cases
        // override the password, the folder or, afterwards, the host.
        UploadWindow* w = open(file);
        w->hostEdit->setText(QString::fromStdString(server.hostText()));
        w->loginEdit->setText(QStringLiteral("pelko"));
        w->passwordEdit->setText(QString::fromLatin1(password));
        w->folderEdit->setText(QString::fromLatin1(folder));
        return w;
    }

    // Presses "Start" and waits until the start has ended (and its error box was answered).
    static void startAndWait(UploadWindow* w) {
        // The spy exists before the click, so an emission during the click itself is counted;
        // count() > 0 covers that case, and wait() otherwise runs the event loop for up to 20 s.
        QSignalSpy ended(w, &UploadWindow::startEnded);
        QTest::mouseClick(w->startButton, Qt::LeftButton);
        // ASSERT_TRUE in a void helper returns only from the helper; the calling test goes on
        // after a time-out but has already failed.
        ASSERT_TRUE(ended.count() > 0 || ended.wait(20000));
    }

    std::string localFile(const std::string& name, const std::string& data) {
        // The file lives in the separate files directory, so uploads never read from the settings
        // home.
        std::string path = files.file(name);
        writeText(path, data);
        return path;
    }

    // home holds lib/ftp.ini, files holds the pictures to upload, and boxes stays empty unless the
    // window reported an error.
    TempDir home;
    TempDir files;
    MessageBoxes boxes;

  private:
    std::vector<QPointer<UploadWindow>> m_windows;
};

TEST_F(PublishWindow, ShowsEveryControl) {
    UploadWindow* w = open(files.file("shot 1.png"));
    EXPECT_EQ(w->windowTitle(), "Publish Web");
    EXPECT_EQ(w->objectName(), "Tfrmftp");
    EXPECT_TRUE(w->testAttribute(Qt::WA_DeleteOnClose));
    struct Control {
        const char* name;
        const char* text;
        bool enabled;
    } controls[] = {
        {"txhost", "ftp.example.com", true},
        {"txlogin", "", true},
        {"txpassword", "", true},
        {"cbshowpassword", "Show", true},
        {"cbsave", "Save Password", true},
        {"txfilename", "shot 1.png", true},
        {"txdir", "/public_html/", true},
        {"btndisconnect", "Disconnect", false},
        {"btnstart", "Start", true},
        {"btncancel", "Cancel", false},
        {"sSpeedButton1", "Close", true},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        // Controls are looked up by object name, so this table also pins the names other code may
        // look them up by.
        auto* widget = w->findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_TRUE(widget);
        // The "text" property is read generically, so line edits, check boxes and buttons are
        // checked alike.
        EXPECT_EQ(widget->property("text").toString(), QString::fromUtf8(c.text));
        EXPECT_EQ(widget->isEnabled(), c.enabled);
    }
    // The password is masked until "Show" is checked.
    EXPECT_EQ(w->passwordEdit->echoMode(), QLineEdit::Password);
    w->showPasswordBox->setChecked(true);
    EXPECT_EQ(w->passwordEdit->echoMode(), QLineEdit::Normal);
    w->showPasswordBox->setChecked(false);
    EXPECT_EQ(w->passwordEdit->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(w->savePasswordBox->isChecked());

    // Each box has its label.
    std::map<QString, QString> labels;
    for (QLabel* l : w->findChildren<QLabel*>()) {
        // Only labels tied to a box through setBuddy count; the status label and others without a
        // buddy are skipped.
        if (l->buddy()) {
            labels[l->buddy()->objectName()] = l->text();
        }
    }
    EXPECT_EQ(labels, (std::map<QString, QString>{{"txhost", "Host"},
                                                  {"txlogin", "Login"},
                                                  {"txpassword", "Password"},
                                                  {"txfilename", "File name"},
                                                  {"txdir", "Folder"}}));

    EXPECT_EQ(w->progressBar->value(), 0);
    EXPECT_EQ(w->progressBar->text(), "0%");

    // Tab order of the boxes and the check box.
    std::vector<QString> order;
    QWidget* at = w->hostEdit;
    // Walks the focus chain from the host box, skipping widgets that take no Tab focus, and
    // collects the next seven that do.
    for (int i = 0; i < 7; ++i, at = at->nextInFocusChain()) {
        while (!(at->focusPolicy() & Qt::TabFocus)) {
            at = at->nextInFocusChain();
        }
        order.push_back(at->objectName());
    }
    EXPECT_EQ(order, (std::vector<QString>{"txhost", "txlogin", "txpassword", "cbshowpassword",
                                           "cbsave", "txfilename", "txdir"}));
}

TEST_F(PublishWindow, KeepsItsSettingsInFtpIniOwnerOnly) {
    // No lib/ftp.ini: the window's own values; closing creates the file without a password.
    UploadWindow* w = open(files.file("a.png"));
    w->passwordEdit->setText(QStringLiteral("typed"));
    QTest::mouseClick(w->closeButton, Qt::LeftButton);
    QPointer<UploadWindow> closed(w);
    // QTRY_VERIFY keeps the event loop running because deletion on close happens later, through
    // the event loop.
    QTRY_VERIFY(closed.isNull());  // deleted on close
    EXPECT_EQ(readText(iniFile()),
              "[main]\nsavepass=0\nhost=ftp.example.com\ndir=/public_html/\nlogin=\n");
    struct stat st {};
    ASSERT_EQ(::stat(iniFile().c_str(), &st), 0);
    // Masking with 07777 keeps the permission and special bits, so any group or other access, or a
    // stray setuid bit, fails the check.
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // "Save Password" checked: the password is stored; the next window loads everything.
    w = open(files.file("b.png"));
    w->hostEdit->setText(QStringLiteral("ftp.pelko.test:2121"));
    w->loginEdit->setText(QStringLiteral("me"));
    w->passwordEdit->setText(QStringLiteral("pw"));
    w->folderEdit->setText(QStringLiteral("/www/"));
    w->savePasswordBox->setChecked(true);
    // close() takes the same path as the title bar's close button, and the settings must be
    // written either way.
    w->close();  // as by the title bar
    EXPECT_EQ(readText(iniFile()),
              "[main]\nsavepass=1\nhost=ftp.pelko.test:2121\ndir=/www/\nlogin=me\npassword=pw\n");
    w = open(files.file("c.png"));
    EXPECT_TRUE(w->savePasswordBox->isChecked());
    EXPECT_EQ(w->hostEdit->text(), "ftp.pelko.test:2121");
    EXPECT_EQ(w->loginEdit->text(), "me");
    EXPECT_EQ(w->passwordEdit->text(), "pw");
    EXPECT_EQ(w->folderEdit->text(), "/www/");
    EXPECT_EQ(w->fileNameEdit->text(), "c.png");

    // Unchecked and closed: the stored password is removed and no longer loaded.
    w->savePasswordBox->setChecked(false);
    w->close();
    EXPECT_EQ(readText(iniFile()),
              "[main]\nsavepass=0\nhost=ftp.pelko.test:2121\ndir=/www/\nlogin=me\n");
    w = open(files.file("d.png"));
    EXPECT_FALSE(w->savePasswordBox->isChecked());
    EXPECT_EQ(w->passwordEdit->text(), "");
    EXPECT_TRUE(boxes.seen.empty());
}

TEST_F(PublishWindow, ShowsTextWrittenOnWindowsAndKeepsItsBytes) {
    // Written on Windows, in its ANSI code page (Windows-1252).
    std::filesystem::create_directories(home.path() + "/lib");
    // CRLF line endings and single-byte Windows-1252 characters; the window must show them as
    // Unicode and write them back unchanged.
    const std::string windows =
        "[main]\r\nsavepass=1\r\nhost=ftp.example.com\r\ndir=/Gr\xF6\xDF"
        "e/\r\nlogin=j\xF6rg\r\npassword=p\xE4ss\x80\r\n";
    writeText(iniFile(), windows);
    UploadWindow* w = open(files.file("a.png"));
    EXPECT_EQ(w->folderEdit->text(), QString::fromUtf8("/Größe/"));
    EXPECT_EQ(w->loginEdit->text(), QString::fromUtf8("jörg"));
    EXPECT_EQ(w->passwordEdit->text(), QString::fromUtf8("päss€"));
    w->close();
    // Nothing was edited, so the file must match byte for byte, line endings and code page
    // included.
    EXPECT_EQ(readText(iniFile()), windows);  // unedited: byte for byte

    w = open(files.file("b.png"));
    // An edited password is written back in the same code page and with CRLF, next to the
    // untouched lines.
    w->passwordEdit->setText(QString::fromUtf8("pässwört€"));
    w->close();
    EXPECT_EQ(readText(iniFile()),
              "[main]\r\nsavepass=1\r\nhost=ftp.example.com\r\ndir=/Gr\xF6\xDF"
              "e/\r\nlogin=j\xF6rg\r\npassword=p\xE4ssw\xF6rt\x80\r\n");
    w = open(files.file("c.png"));
    EXPECT_EQ(w->passwordEdit->text(), QString::fromUtf8("pässwört€"));
    EXPECT_TRUE(boxes.seen.empty());
}

TEST_F(PublishWindow, UnwritableSettingsShowTheErrorAndStillClose) {
    // A directory at the ini path makes the write fail on close.
    std::filesystem::create_directories(home.path() + "/lib/ftp.ini");  // a folder in its place
    QPointer<UploadWindow> w = open(files.file("a.png"));
    w->close();
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text.toStdString(), "Unable to write to " + iniFile());
    // The error box does not keep the window alive: it is still deleted.
    QTRY_VERIFY(w.isNull());
}

TEST_F(PublishWindow, StartUploadsTheFileWithProgressInBytes) {
    FtpTestServer server;
    std::string data = randomBytes(1'000'000);
    UploadWindow* w = openFor(server, localFile("shot.png", data));
    w->fileNameEdit->setText(QStringLiteral("web shot.png"));
    GaugeRecord gauge(w->progressBar);
    startAndWait(w);
    EXPECT_TRUE(boxes.seen.empty());
    EXPECT_EQ(readText(server.root() + "/public_html/web shot.png"), data);
    ASSERT_GE(gauge.values.size(), 2u);
    // The second-to-last change reaches the file size while the maximum equals that size; the very
    // last one resets the gauge to 0.
    EXPECT_EQ(gauge.maxima[gauge.values.size() - 2], 1'000'000);
    EXPECT_EQ(gauge.values[gauge.values.size() - 2], 1'000'000);  // up to the size...
    EXPECT_EQ(gauge.values.back(), 0);                            // ...then 0
    // All changes before the final reset must be non-decreasing.
    EXPECT_TRUE(std::is_sorted(gauge.values.begin(), gauge.values.end() - 1));
    EXPECT_EQ(w->findChild<QLabel*>("lblstatus")->text(), "Uploaded web shot.png.");
    // The connection stays open: "Start" again uploads over it.
    EXPECT_EQ(buttonsOf(w), (Buttons{true, false, true}));

    // fileNameEdit cleared: the local file's name.
    w->fileNameEdit->clear();
    startAndWait(w);
    EXPECT_EQ(readText(server.root() + "/public_html/shot.png"), data);
    // One USER command for two uploads shows the second Start reused the open connection.
    EXPECT_EQ(countCommands(server.log(), "USER"), 1);

    QTest::mouseClick(w->disconnectButton, Qt::LeftButton);
    EXPECT_EQ(buttonsOf(w), (Buttons{true, false, false}));
    // QUIT reaches the server asynchronously, so the log is polled.
    QTRY_COMPARE(countCommands(server.log(), "QUIT"), 1);
}

TEST_F(PublishWindow, FailuresShowTheClientsMessageWithSaneButtons) {
    FtpTestServer server;
    FtpTestServer dropping({.dropAfter = 200000});
    std::string file = localFile("shot.png", randomBytes(8'000'000));
    // A port with nothing listening, for the refused case.
    std::uint16_t closed = closedPort();
    struct Case {
        const char* what;
        const FtpTestServer* server;
        std::string host;  // instead of the server's, when not empty
        const char* password;
        const char* folder;
        std::string message;  // "refused": libcurl's message for a refused connection
        // Disconnect stays enabled only when log-on succeeded and the connection remains open, as
        // with the unknown folder.
        Buttons after;
    } cases[] = {
        {"wrong password",
         &server,
         "",
         "wrong",
         "/public_html/",
         "530 Authentication failed.",
         {true, false, false}},
        {"unknown folder",
         &server,
         "",
         "secret",
         "/nope/",
         "550 No such file or directory.",
         {true, false, true}},
        {"refused connection",
         &server,
         "127.0.0.1:" + std::to_string(closed),
         "secret",
         "/",
         "refused",
         {true, false, false}},
        {"dropped transfer",
         &dropping,
         "",
         "secret",
         "/public_html/",
         "Failed sending data to the peer",
         {true, false, false}},
        {"bad port",
         &server,
         "127.0.0.1:0",
         "secret",
         "/",
         "Invalid port number in \"127.0.0.1:0\"",
         {true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.seen.clear();
        UploadWindow* w = openFor(*c.server, file, c.password, c.folder);
        if (!c.host.empty()) {
            w->hostEdit->setText(QString::fromStdString(c.host));
        }
        QTest::mouseClick(w->startButton, Qt::LeftButton);
        // The error box is the sign that the start has ended; polled for up to 20 s.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.seen.size(), 1u, 20000);
        EXPECT_EQ(boxes.seen[0].title, "Pelko");
        EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Critical);
        std::string message = boxes.seen[0].text.toStdString();
        // The refused case is checked by isRefusedMessage with the closed port rather than by
        // exact text.
        if (c.message == "refused") {
            EXPECT_TRUE(isRefusedMessage(message, closed)) << message;
        } else {
            EXPECT_EQ(message, c.message);
        }
        // Lets the event loop run briefly after the box before the buttons and gauge are read.
        QTest::qWait(20);
        EXPECT_EQ(buttonsOf(w), c.after);
        EXPECT_EQ(w->progressBar->value(), 0);
    }
    // A failed log-on or CWD must end the start before any STOR is sent.
    EXPECT_EQ(countCommands(server.log(), "STOR"), 0);  // nothing after a failed log-on or CWD
    EXPECT_FALSE(std::filesystem::exists(server.root() + "/shot.png"));
}

// "Cancel" and "Disconnect" during a throttled upload: the window answers at once, the
// transfer stops (at its next progress report, or at once), no error is shown, and a second
// "Start" works.
TEST_F(PublishWindow, CancelAndDisconnectStopAnUploadAndLeaveTheWindowUsable) {
    // At 200,000 bytes a second, 16,000,000 bytes would take 80 s, so each stop below happens well
    // before the transfer could finish.
    FtpTestServer server({.rate = 200000});
    std::string big = localFile("big.png", randomBytes(16'000'000));
    std::string small = localFile("small.png", "small");
    for (const char* button : {"btncancel", "btndisconnect"}) {
        SCOPED_TRACE(button);
        UploadWindow* w = openFor(server, big);
        QTest::mouseClick(w->startButton, Qt::LeftButton);
        // Waits until the transfer has reported progress, so the click lands mid-upload.
        QTRY_VERIFY_WITH_TIMEOUT(w->progressBar->value() > 0, 20000);
        EXPECT_EQ(w->progressBar->maximum(), 16'000'000);
        // During an upload only Cancel and Disconnect are usable.
        EXPECT_EQ(buttonsOf(w), (Buttons{false, true, true}));
        EXPECT_FALSE(w->findChild<QLabel*>("lblstatus")->text().isEmpty());

        // The click returns with the window's answer: the whole transfer would take 80 s.
        QTest::mouseClick(w->findChild<QPushButton*>(button), Qt::LeftButton);
        // Checked straight after the click with no waiting: the window must update before the
        // worker has stopped.
        EXPECT_EQ(buttonsOf(w), (Buttons{true, false, false}));
        EXPECT_EQ(w->findChild<QLabel*>("lblstatus")->text(),
                  "Upload of big.png stopped; the file on the server may be incomplete.");
        // The gauge returning to 0 marks the worker's end; the state must not change once it does.
        QTRY_COMPARE_WITH_TIMEOUT(w->progressBar->value(), 0, 5000);  // the transfer's end
        QTest::qWait(50);
        EXPECT_EQ(buttonsOf(w), (Buttons{true, false, false}));
        EXPECT_EQ(w->findChild<QLabel*>("lblstatus")->text(),
                  "Upload of big.png stopped; the file on the server may be incomplete.");
        EXPECT_TRUE(boxes.seen.empty());
        // The partial file stays on the server, as the status text warns.
        EXPECT_LT(std::filesystem::file_size(server.root() + "/public_html/big.png"), 16'000'000u);

        // The same window uploads a new file after the stop, proving it is usable again.
        w->setFileToUpload(small);
        w->fileNameEdit->clear();
        startAndWait(w);
        EXPECT_TRUE(boxes.seen.empty());
        EXPECT_EQ(readText(server.root() + "/public_html/small.png"), "small");
        EXPECT_EQ(buttonsOf(w), (Buttons{true, false, true}));
    }
}

TEST_F(PublishWindow, CloseDuringAnUploadStopsItAndSavesTheSettings) {
    FtpTestServer server({.rate = 200000});
    QPointer<UploadWindow> w = openFor(server, localFile("big.png", randomBytes(16'000'000)));
    QTest::mouseClick(w->startButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w->progressBar->value() > 0, 20000);
    // Clicking Close mid-upload must stop the transfer, save settings and delete the window, all
    // without an error box.
    QTest::mouseClick(w->closeButton, Qt::LeftButton);
    QTRY_VERIFY(w.isNull());
    // Stopped, not finished: the whole transfer would take 80 s.
    EXPECT_LT(std::filesystem::file_size(server.root() + "/public_html/big.png"), 16'000'000u);
    EXPECT_TRUE(std::filesystem::exists(iniFile()));
    EXPECT_TRUE(boxes.seen.empty());
}

TEST_F(PublishWindow, SeveralWindowsUploadTheirOwnFiles) {
    FtpTestServer server;
    std::string a = randomBytes(2'000'000, 1), b = randomBytes(2'000'000, 2);
    UploadWindow* first = openFor(server, localFile("a.png", a));
    UploadWindow* second = openFor(server, localFile("b.png", b));
    // Both spies exist before either click, so neither window's end can be missed.
    QSignalSpy firstEnded(first, &UploadWindow::startEnded),
        secondEnded(second, &UploadWindow::startEnded);
    QTest::mouseClick(first->startButton, Qt::LeftButton);
    QTest::mouseClick(second->startButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(firstEnded.count() == 1 && secondEnded.count() == 1, 20000);
    EXPECT_EQ(readText(server.root() + "/public_html/a.png"), a);
    EXPECT_EQ(readText(server.root() + "/public_html/b.png"), b);
    // Two USER commands: each window opened its own connection.
    EXPECT_EQ(countCommands(server.log(), "USER"), 2);  // a connection each
    EXPECT_TRUE(boxes.seen.empty());
}

// A server that takes the connection and never answers: "Cancel" works while the window
// connects (no error, the connection closed, "Start" usable again), and otherwise the time-out
// ends the start with a message.
TEST_F(PublishWindow, AServerThatNeverAnswersCanBeCancelledAndTimesOut) {
    // Accepts connections and never answers, so the window stays in its connecting state.
    SilentServer silent;
    const std::string file = localFile("shot.png", "picture");
    const QString host = QString::fromStdString(silent.hostText());
    const QString connecting = QStringLiteral("Connecting to %1...").arg(host);
    QLabel* status = nullptr;
    {
        SCOPED_TRACE("Cancel while connecting");
        UploadWindow* w = open(file);  // the usual time-outs, far longer than this test waits
        w->hostEdit->setText(host);
        status = w->findChild<QLabel*>("lblstatus");
        QTest::mouseClick(w->startButton, Qt::LeftButton);
        // While connecting, only Cancel is usable; Disconnect stays off as there is no session
        // yet.
        EXPECT_EQ(buttonsOf(w), (Buttons{false, true, false}));
        EXPECT_EQ(status->text(), connecting);
        QTRY_COMPARE_WITH_TIMEOUT(silent.accepted(), 1, 20000);
        QTest::mouseClick(w->cancelButton, Qt::LeftButton);
        EXPECT_EQ(buttonsOf(w), (Buttons{true, false, false}));
        EXPECT_EQ(status->text(), "");
        // silent.open() falling to 0 shows the connection was closed after the Cancel, not left to
        // a time-out.
        QTRY_COMPARE_WITH_TIMEOUT(silent.open(), 0, 20000);  // the worker let go at once
        EXPECT_TRUE(boxes.seen.empty());
    }
    {
        SCOPED_TRACE("time-out");
        // All three time-outs set to one second, so the silent server ends the start quickly.
        UploadWindow* w =
            open(file, {std::chrono::seconds(1), std::chrono::seconds(1), std::chrono::seconds(1)});
        w->hostEdit->setText(host);
        status = w->findChild<QLabel*>("lblstatus");
        QTest::mouseClick(w->startButton, Qt::LeftButton);
        EXPECT_EQ(status->text(), connecting);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.seen.size(), 1u, 20000);
        // The message names the one-second time-out that expired.
        EXPECT_EQ(boxes.seen[0].text, "The server did not answer within 1 second.");
        EXPECT_EQ(buttonsOf(w), (Buttons{true, false, false}));
        EXPECT_EQ(status->text(), "");
        QTRY_COMPARE_WITH_TIMEOUT(silent.open(), 0, 20000);
    }
}

}  // namespace
}  // namespace pelko
