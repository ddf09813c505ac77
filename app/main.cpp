#include "net/CurlGlobal.h"
#include "net/Version.h"
#include "ui/MainDialog.h"
#include "ui/Pictures.h"

#include <QApplication>

#include <cstring>
#include <iostream>

int main(int argc, char** argv)
{
    // Answered before any window exists, so that it works without a display.
    if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-v") == 0)) {
        std::cout << "Quorvane " << quorvane::kVersionFull << '\n';
        return 0;
    }

    // Before any thread starts: libcurl's global set-up is not thread-safe.
    const quorvane::CurlGlobal curl;

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationVersion(QString::fromLatin1(quorvane::kVersionFull));
    QApplication::setOrganizationDomain(QStringLiteral("quorvane.example"));
    QApplication::setDesktopFileName(QStringLiteral("org.example.Quorvane"));
    quorvane::ui::InitResources();
    QApplication::setWindowIcon(quorvane::ui::LoadAppIcon());

    // The main window runs modally; the program ends when it closes, however it is closed.
    quorvane::ui::MainDialog dialog;
    dialog.exec();
    return 0;
}
