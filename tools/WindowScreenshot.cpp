// Opens the real main window on the current display, checks one address in it, and saves two
// pictures of the window: one while the check is in progress (rows still waiting, the progress
// line counting) and one once it has finished. Used by scripts/screenshot under a virtual display,
// against a sample server slow enough that the check can be caught in progress.

#include "net/CurlGlobal.h"
#include "ui/MainDialog.h"
#include "ui/Pictures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QThread>

#include <functional>
#include <iostream>

namespace {

// Runs the event loop until `done` holds or two minutes have passed; false when they have.
bool WaitFor(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 120000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return done();
}

// Lets the window paint what it has, then saves it.
bool Save(quorvane::ui::MainDialog& dialog, const char* path)
{
    for (int round = 0; round < 20; ++round) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    if (!dialog.grab().save(QString::fromLocal8Bit(path), "PNG")) {
        std::cerr << "quorvane-screenshot: cannot write " << path << '\n';
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const quorvane::CurlGlobal curl;
    QApplication application(argc, argv);
    if (argc != 4) {
        std::cerr << "usage: quorvane-screenshot ADDRESS IN-PROGRESS.png FINISHED.png\n";
        return 2;
    }
    quorvane::ui::InitResources();
    QApplication::setWindowIcon(quorvane::ui::LoadAppIcon());

    quorvane::ui::MainDialog dialog;
    dialog.show();
    dialog.CheckAddress(QString::fromLocal8Bit(argv[1]));

    // In progress: some rows marked, some still waiting, and the progress line saying so.
    const quorvane::ui::ResultsListModel& results = dialog.Results();
    const bool caught = WaitFor([&] {
        const quorvane::ui::ProbeCounts& counts = results.Counts();
        return !results.IsChecking() ||
               (counts.checked * 2 >= counts.addresses && counts.checked < counts.addresses &&
                dialog.ProgressText().startsWith(QStringLiteral("Checked")));
    });
    if (!caught || !results.IsChecking()) {
        std::cerr << "quorvane-screenshot: the check was not caught in progress\n";
        return 1;
    }
    if (!Save(dialog, argv[2])) {
        return 1;
    }

    if (!WaitFor([&] { return !results.IsChecking(); })) {
        std::cerr << "quorvane-screenshot: the check did not finish in time\n";
        return 1;
    }
    // Show a broken row selected, as a user looking at the result would.
    auto* list = dialog.findChild<QTableView*>(QStringLiteral("results"));
    for (int row = 0; row < results.rowCount(); ++row) {
        if (results.RowImage(row) == quorvane::ListImage::Broken) {
            list->selectRow(row);
            break;
        }
    }
    list->setFocus();
    if (!Save(dialog, argv[3])) {
        return 1;
    }
    dialog.close();
    return 0;
}
