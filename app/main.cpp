#include "net/CurlGlobal.h"
#include "net/Version.h"
#include "ui/MainDialog.h"
#include "ui/Pictures.h"
#include "ui/StartArguments.h"

#include <QApplication>
#include <QTimer>

#include <iostream>

int main(int argc, char** argv)
{
    // Answered before any window exists, so that they work without a display.
    QStringList arguments;
    for (int index = 0; index < argc; ++index) {
        arguments.append(QString::fromLocal8Bit(argv[index]));
    }
    const quorvane::ui::StartArguments early = quorvane::ui::ParseStartArguments(arguments);
    if (early.action == quorvane::ui::StartArguments::Action::Version) {
        std::cout << "Quorvane " << quorvane::kVersionFull << '\n';
        return 0;
    }
    if (early.action == quorvane::ui::StartArguments::Action::Help) {
        std::cout << quorvane::ui::StartUsage().toStdString();
        return 0;
    }

    // Before any thread starts: libcurl's global set-up is not thread-safe.
    const quorvane::CurlGlobal curl;

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationVersion(QString::fromLatin1(quorvane::kVersionFull));
    QApplication::setOrganizationDomain(QStringLiteral("quorvane.example"));
    QApplication::setDesktopFileName(QStringLiteral("org.example.Quorvane"));
    // Qt's own options are gone from the arguments now.
    const quorvane::ui::StartArguments start = quorvane::ui::ParseStartArguments(QApplication::arguments());
    if (start.action == quorvane::ui::StartArguments::Action::Error) {
        std::cerr << "quorvane: " << start.error.toStdString() << "\nTry 'quorvane --help'.\n";
        return 2;
    }
    quorvane::ui::InitResources();
    QApplication::setWindowIcon(quorvane::ui::LoadAppIcon());

    // The main window runs modally; the program ends when it closes, however it is closed.
    quorvane::ui::MainDialog dialog;
    if (!start.address.isEmpty()) {
        // Once the window is up, as if the user had typed the address and pressed Enter.
        QTimer::singleShot(0, &dialog, [&dialog, address = start.address] { dialog.CheckAddress(address); });
    }
    dialog.exec();
    return 0;
}
