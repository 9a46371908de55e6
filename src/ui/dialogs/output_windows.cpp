/*
 * Opens the upload window for a file, prefilled with the file's name, and mails a file, showing an
 * error box when no mailer is given or sending fails.
 */
#include "ui/dialogs/output_windows.h"

#include <QLineEdit>
#include <QMessageBox>

#include "ui/dialogs/publish_window.h"

namespace pelko {

namespace {

// What follows the last "/" of a path.
std::string fileNameOf(const std::string& path) {
    // Example: "/tmp/shot.png" gives "shot.png"; a path without "/" is returned whole, one ending
    // in "/" gives an empty name.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

UploadWindow* showPublishWindow(const std::string& path, const std::string& programDir,
                                const MakeUploader& makeUploader, QWidget* owner) {
    auto* window = new UploadWindow(programDir, makeUploader, owner);
    // Qt::Window makes it a top-level window though it has an owner; WA_DeleteOnClose deletes it
    // when closed, so the returned pointer is valid only until then.
    window->setWindowFlag(Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setFileToUpload(path);
    window->fileNameEdit->setText(QString::fromStdString(fileNameOf(path)));
    window->show();
    return window;
}

void sendFileByMail(Mailer* mailer, const std::string& path, QWidget* owner) {
    // A missing mailer and a failed send show the same message.
    if (mailer == nullptr || !mailer->SendMailWithAttachment(path)) {
        QMessageBox::critical(owner, QStringLiteral("Error"),
                              QStringLiteral("Error while trying to send email"));
    }
}

}  // namespace pelko
