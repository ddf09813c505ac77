// Opens the real main window on the current display, checks one address in it, and saves a picture
// of the window once the check has finished. Used by scripts/screenshot under a virtual display.

#include "net/CurlGlobal.h"
#include "ui/MainDialog.h"
#include "ui/Pictures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <QThread>

#include <iostream>

int main(int argc, char** argv)
{
    const quorvane::CurlGlobal curl;
    QApplication application(argc, argv);
    if (argc != 3) {
        std::cerr << "usage: quorvane-screenshot ADDRESS OUTPUT.png\n";
        return 2;
    }
    quorvane::ui::InitResources();
    QApplication::setWindowIcon(quorvane::ui::LoadAppIcon());

    quorvane::ui::MainDialog dialog;
    dialog.show();
    auto* url = dialog.findChild<QLineEdit*>(QStringLiteral("url"));
    auto* check = dialog.findChild<QPushButton*>(QStringLiteral("checkSiteLinks"));
    url->setText(QString::fromLocal8Bit(argv[1]));
    check->click();

    QElapsedTimer waited;
    waited.start();
    while (dialog.Results().IsChecking() && waited.elapsed() < 120000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    if (dialog.Results().IsChecking()) {
        std::cerr << "quorvane-screenshot: the check did not finish in time\n";
        return 1;
    }
    // Show a broken row selected, as a user looking at the result would.
    auto* results = dialog.findChild<QTableView*>(QStringLiteral("results"));
    for (int row = 0; row < dialog.Results().rowCount(); ++row) {
        if (dialog.Results().RowImage(row) == quorvane::ListImage::Broken) {
            results->selectRow(row);
            break;
        }
    }
    results->setFocus();
    for (int round = 0; round < 20; ++round) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    if (!dialog.grab().save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::cerr << "quorvane-screenshot: cannot write " << argv[2] << '\n';
        return 1;
    }
    dialog.close();
    return 0;
}
