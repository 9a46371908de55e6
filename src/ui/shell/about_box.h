#pragma once

#include <QWidget>

namespace pelko {

// The About box: banner, a few words on Pelko, the version and build date, the project's web
// page and contact address, and "Close". It deletes itself when closed.
class AboutBox : public QWidget {
    Q_OBJECT

  public:
    explicit AboutBox(QWidget* parent = nullptr);

    static const char* const kWebSite;
    static const char* const kEmail;
};

}  // namespace pelko
